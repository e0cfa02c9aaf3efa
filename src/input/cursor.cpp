// Custom cursor files and the pointer shape.
#include "input/cursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "input/curfile.h"
#include "input/devices.h"
#include "input/state.h"
#include "platform/input.h"

CursorStateRec CursorState;
CURHooks CURhook;

namespace {

// A null buffer asks the hook only whether the file exists. With no hook set, nothing is found.
bool exists(const char* path) { return CURhook.readFile && CURhook.readFile(path, nullptr); }

// Copies at most cap - 1 bytes and a terminator.
void copyText(char* out, size_t cap, const char* text) {
  // cap must be at least 1, or cap - 1 wraps.
  size_t n = std::min(std::strlen(text), cap - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

// Folds ASCII letters only; other bytes must match exactly. The final comparison makes a mere
// prefix unequal.
bool sameText(const char* a, const char* b) {
  for (; *a && *b; a++, b++) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return *a == *b;
}

// Offset of the extension's first byte (after the last '.'); '.' is never a trail byte.
size_t extensionAt(char* name) {
  // A name without a dot gets one: "hand" becomes "hand." and the result is 5. If there is no room
  // for it, the offset of the terminator is returned.
  char* dot = std::strrchr(name, '.');
  if (!dot) {
    size_t n = std::strlen(name);
    if (n + 1 >= CUR_PATH_MAX) return n;
    name[n] = '.';
    name[n + 1] = 0;
    return n + 1;
  }
  return static_cast<size_t>(dot + 1 - name);
}

// The search of the given name in its folders, trying the extensions from the given one on.
bool search(char* name, size_t ext, char* found) {
  // Each round tries up to four places under one extension, then moves on from ANI to CUR to OVL,
  // so a start at OVL gets one round. On a miss, name keeps the last extension and found the last
  // candidate.
  for (;;) {
    const char* root = CURhook.dataRoot ? CURhook.dataRoot() : nullptr;
    char tries[4][CUR_PATH_MAX * 2];
    int n = 0;
    copyText(tries[n++], sizeof tries[0], name);
    std::snprintf(tries[n++], sizeof tries[0], "Cursor\\%s", name);
    if (root && *root) {
      std::snprintf(tries[n++], sizeof tries[0], "%s\\%s", root, name);
      std::snprintf(tries[n++], sizeof tries[0], "%s\\Cursor\\%s", root, name);
    }
    for (int i = 0; i < n; i++) {
      copyText(found, CUR_PATH_MAX, tries[i]);
      // A candidate too long for found is skipped, as its cut copy would name another file.
      if (std::strlen(tries[i]) < CUR_PATH_MAX && exists(tries[i])) return true;
    }
    if (sameText(name + ext, "ANI"))
      copyText(name + ext, CUR_PATH_MAX - ext, "CUR");
    else if (sameText(name + ext, "CUR"))
      copyText(name + ext, CUR_PATH_MAX - ext, "OVL");
    else
      return false;
  }
}

void freeShape() {
  // The arrow is a fixed platform shape and 0 means none; only handles above it were created here
  // and need freeing.
  if (CursorState.handle > PLT_CURSOR_ARROW) PLTcursorFree(CursorState.handle);
  CursorState.handle = 0;
}

int32_t makeShape(const char* path) {
  std::vector<uint8_t> bytes;
  CurFile file;
  if (!CURhook.readFile || !CURhook.readFile(path, &bytes) || !CURreadFile(bytes.data(), bytes.size(), &file))
    return 0;
  std::vector<PLTCursorFrame> frames;
  // The frames borrow the pixels held by file, which therefore has to live until PLTcursorCreate
  // returns.
  for (const CurImage& f : file.frames) frames.push_back({f.w, f.h, f.hotX, f.hotY, f.argb.data()});
  return PLTcursorCreate(frames.data(), static_cast<int32_t>(frames.size()), file.seq.data(), file.rate.data(),
                         static_cast<int32_t>(file.seq.size()));
}

}  // namespace

int CURreadDiskFile(const char* path, std::vector<uint8_t>* out) {
  if (!out) return FILexists(path);
  PLTFile* f = FILopenRead(path);
  if (!f) return 0;
  int64_t size = PLTfileSize(f);
  // A cursor file is small; anything near this bound is no cursor.
  bool ok = size >= 0 && size <= (64 << 20);
  if (ok) {
    out->resize(static_cast<size_t>(size));
    // A short read counts as failure.
    ok = PLTread(f, out->data(), out->size()) == size;
  }
  PLTclose(f);
  return ok ? 1 : 0;
}

const char* CURload(const char* name) {
  // No name means no shape: the current one is freed and the path emptied.
  if (!name || !*name) {
    freeShape();
    CursorState.path[0] = 0;
    return CursorState.path;
  }
  char base[CUR_PATH_MAX];
  copyText(base, sizeof base, name);
  size_t ext = extensionAt(base);
  // Replaces whatever extension the caller gave: "hand.cur" becomes "hand.ANI" or "hand.OVL",
  // depending on the flag.
  copyText(base + ext, sizeof base - ext, CURhook.aniFlag && CURhook.aniFlag() ? "ANI" : "OVL");
  char found[CUR_PATH_MAX];
  bool hit = search(base, ext, found);
  // Finding the path already loaded keeps the current shape and skips decoding the file again.
  if (CursorState.path[0] && sameText(found, CursorState.path)) return CursorState.path;
  freeShape();
  CursorState.handle = hit ? makeShape(found) : 0;
  if (CursorState.handle) {
    copyText(CursorState.path, sizeof CursorState.path, found);
  } else if (sameText(name, "_arrow_")) {
    // Reached only when no file gave a shape, so a usable file found under this name wins over the
    // built-in arrow.
    CursorState.handle = PLT_CURSOR_ARROW;
    copyText(CursorState.path, sizeof CursorState.path, "_arrow_");
  } else {
    // No shape, yet the path is still set, to the name with the last extension tried.
    copyText(CursorState.path, sizeof CursorState.path, base);
  }
  return CursorState.path;
}

const char* CURcurrentPath() { return CursorState.path; }

void CURupdate(int force) {
  // The desktop draws its own pointer over the window frame, so the frame-arrow state stays 0 here.
  int32_t frameArrow = 0;
  int32_t hide = CURhook.cursorHide ? CURhook.cursorHide() : 0;
  int hidden = CURhook.msgHidden ? CURhook.msgHidden() : 0;
  // Without a shape nothing is visible. With one, shown wins over everything else, while mode
  // gives way to either bit of 0x101 and to msgHidden.
  int32_t visible =
      CursorState.handle && (CursorState.shown || (CursorState.mode && !(hide & 0x101) && !hidden)) ? 1 : 0;
  if (!force && visible == CursorState.visible && frameArrow == CursorState.frameArrow) return;
  CursorState.visible = visible;
  CursorState.frameArrow = frameArrow;
  PLTcursorShow(frameArrow ? PLT_CURSOR_ARROW : visible ? CursorState.handle : PLT_CURSOR_NONE);
}

int CURsetPos(int32_t x, int32_t y) {
  DILsetMousePos(x, y);
  return 1;
}

void CURforget() {
  freeShape();
  // An empty path also makes the next CURload of the same file load it afresh.
  CursorState.path[0] = 0;
  CursorState.mode = 0;
  CursorState.shown = 0;
  PLTcursorShow(PLT_CURSOR_NONE);
}

void CURanimate(uint32_t nowMs) { PLTcursorTick(nowMs); }

void CURreset() {
  // Freed first, because the assignment below overwrites the only copy of the handle.
  freeShape();
  CursorState = CursorStateRec{};
}
