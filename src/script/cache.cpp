/*
 * Keeps loaded scripts in a fixed set of slots and answers label and constant lookups from indexes
 * built once at load. SCRloadScript finds a slot by base name or picks a victim, reads the file,
 * applies its directives to a private text, moves that text into the slot, builds the indexes and
 * gives the slot a new generation. Includes change the text itself, while define lines and define
 * files fill a table that is shared by the slots and outlives them. SCRcacheReset must run before
 * the first load.
 */
#include "script/cache.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/fileio.h"
#include "script/calc.h"
#include "script/cell.h"
#include "script/errors.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/text.h"

namespace {

constexpr size_t kMaxDefines = 8192;
constexpr size_t kMaxConsts = 8192;
constexpr size_t kMaxIncdefs = 20;
constexpr int kMaxIncludes = 128;                // a file that includes itself stops here
constexpr size_t kMaxText = size_t(16) << 20;    // and a script never grows beyond this

// The last labels found in a slot, by their exact bytes: a loop finds its label without folding it.
struct LabelMemo {
  char name[24];
  uint32_t len = 0;  // 0: empty
  uint32_t target;
};
constexpr size_t kLabelMemos = 8;

struct Slot {
  char baseName[32] = {};
  char fileName[32] = {};
  std::vector<char> text;                         // ends with a 0 byte
  std::vector<uint32_t> labels;                   // offsets after each column-1 ':'
  std::unordered_map<std::string, uint32_t> labelIndex;  // folded name -> offset after the name
  std::unordered_map<std::string, int32_t> consts;       // folded name -> value (first wins)
  uint32_t constCount = 0;
  // Assigning a fresh Slot clears these too, so a remembered target cannot outlive the text it
  // points into.
  LabelMemo labelMemo[kLabelMemos];
  bool used() const { return baseName[0] != 0; }
};

struct Define {
  std::string name;
  int32_t value;
};
struct Incdef {
  char name[32];
  std::vector<char> text;
};

Slot gSlots[SCR_SLOT_COUNT];
// Slot numbers, most recently loaded first. SCRcacheReset makes it a permutation of all slots,
// which touch relies on: its search has no end test.
int32_t gOrder[SCR_SLOT_COUNT];
std::vector<Define> gDefines;
// Holds positions instead of pointers, because gDefines moves its elements when it grows.
std::unordered_map<std::string, size_t> gDefineIndex;
std::vector<Incdef> gIncdefs;
uint32_t gLoadSerial;    // never goes back, so a reloaded slot never repeats a generation
}  // namespace

uint32_t ScrSlotGen[SCR_SLOT_COUNT];

namespace {
uint32_t gDefineSerial;  // counts the changes of the define table

std::string fold(const char* p, size_t n) {
  std::string k(p, n);
  for (char& c : k) c = SCRlower(c);
  return k;
}

bool slotValid(int32_t s) { return s >= 0 && s < SCR_SLOT_COUNT && gSlots[s].used(); }

// Moves s to the front and shifts those before it back by one: 3 1 2 with s = 2 becomes 2 3 1.
void touch(int32_t s) {
  int i = 0;
  while (gOrder[i] != s) ++i;
  for (; i > 0; --i) gOrder[i] = gOrder[i - 1];
  gOrder[0] = s;
}

bool readResource(const char* name, std::vector<char>& out, char* tried, size_t cap) {
  // tried starts as the plain name, so an error report has something to show even when no reader
  // is installed.
  std::snprintf(tried, cap, "%s", name);
  out.clear();
  return ScrReadFile && ScrReadFile(name, "Script", out, tried, cap);
}

void loadError(const char* name, const char* tried) {
  (void)name;
  SCRreportError("Script Load Error:[%s]\n", tried);
}

// The value slot of a define, appended when the name is new; null when the table is full.
int32_t* defineSlot(const char* name, size_t len) {
  std::string key = fold(name, SCRidentLen(name) < len ? SCRidentLen(name) : len);
  auto it = gDefineIndex.find(key);
  ++gDefineSerial;
  if (it != gDefineIndex.end()) return &gDefines[it->second].value;
  if (gDefines.size() >= kMaxDefines) {
    std::fprintf(stderr, "SCRsetDefine : more than %zu defines\n", kMaxDefines);
    return nullptr;
  }
  gDefineIndex.emplace(key, gDefines.size());
  gDefines.push_back({std::string(name, len), 0});
  // The pointer holds only until the next append, which may move the table.
  return &gDefines.back().value;
}

// "#define NAME expression" from the directive word on (p after "define").
void defineFromLine(const char* p) {
  p = SCRskipBlanks(p);
  const char* name = p;
  while (*p && !SCRisSpace(*p)) p += SCRcharLen(p);
  // The name is registered before its expression is evaluated, so the table already holds it, with
  // its old value or 0, while the expression runs.
  int32_t* slot = defineSlot(name, size_t(p - name));
  p = SCRskipBlanks(p);
  char expr[SCR_STATEMENT_CAP];
  // The copy stops at the line end, so the evaluator cannot read on into the next line.
  SCRcopyText(expr, sizeof expr, p, size_t(SCRlineEnd(p) - p));
  // SCRcalc leaves v alone when the expression has no term, so a bare redefinition keeps the
  // earlier value.
  int32_t v = slot ? *slot : 0;
  SCRcalc(expr, &v);
  if (slot) *slot = v;
  // defineSlot counted the registration, but the value is only set now; a second count retires
  // what was derived in between.
  ++gDefineSerial;
}

// Registers the #define lines of a define file once. A name already listed is skipped without
// reading, while a file that failed to load is not listed and is tried again at the next request.
void incdef(const char* name) {
  for (const Incdef& d : gIncdefs)
    if (SCRequalNoCase(d.name, name)) return;
  char tried[FIL_DISK_PATH_MAX];  // a game folder and a name
  if (std::strlen(name) > 31) return loadError(name, name);
  if (gIncdefs.size() >= kMaxIncdefs) {
    std::fprintf(stderr, "SCRincdef : more than %zu define files, %s skipped\n", kMaxIncdefs, name);
    return;
  }
  Incdef d{};
  std::strcpy(d.name, name);
  if (!readResource(name, d.text, tried, sizeof tried)) return loadError(name, tried);
  if (d.text.empty() || d.text.back() != 0) d.text.push_back(0);
  gIncdefs.push_back(std::move(d));
  for (const char* p = gIncdefs.back().text.data(); *p; p = SCRskipBreaks(SCRlineEnd(p))) {
    p = SCRskipBlanks(p);
    if (SCRmatchKeyword(p, "#define", 7) && SCRisSpace(p[7])) defineFromLine(p + 7);
  }
}

// Applies the directives: includes are spliced in place, define files and defines registered.
void applyDirectives(std::vector<char>& text) {
  std::vector<char> buf(SCR_STATEMENT_CAP);
  size_t pos = 0;
  int includes = 0;
  for (;;) {
    int kind;
    const char* start;
    const char* t = text.data();
    const char* next = SCRscanLine(t + pos, buf.data(), buf.size(), &kind, &start);
    if (kind == SCR_LINE_END) return;
    // Kept as offsets, since splicing below may move the text and leave t, start and next
    // dangling.
    size_t at = size_t(start - t), after = size_t(next - t);
    pos = after;
    if (kind == SCR_LINE_INCLUDE) {
      std::vector<char> file;
      char tried[FIL_DISK_PATH_MAX];  // a game folder and a name
      if (++includes > kMaxIncludes || !readResource(buf.data(), file, tried, sizeof tried)) {
        loadError(buf.data(), tried);
        continue;
      }
      while (!file.empty() && file.back() == 0) file.pop_back();
      if (text.size() - (after - at) + file.size() > kMaxText) {
        loadError(buf.data(), tried);
        continue;
      }
      // The directive gives way to the file, whose trailing 0 bytes were dropped because one in
      // the middle would end the script early.
      text.erase(text.begin() + long(at), text.begin() + long(after));
      text.insert(text.begin() + long(at), file.begin(), file.end());
      pos = at;  // included files may include further files
    } else if (kind == SCR_LINE_INCDEF) {
      incdef(buf.data());
    } else if (kind == SCR_LINE_DEFINE) {
      defineFromLine(start + 7);
    }
  }
}

void buildIndexes(Slot& s) {
  const char* t = s.text.data();
  for (const char* p = t; *p; p = SCRskipBreaks(SCRlineEnd(p))) {
    if (*p != ':') continue;
    // A text starting with ":top" gives label offset 1 and the index entry top -> 4. A repeated
    // name keeps its first target, because emplace does not replace.
    uint32_t at = uint32_t(p + 1 - t);
    s.labels.push_back(at);
    size_t n = SCRidentLen(p + 1);
    s.labelIndex.emplace(fold(p + 1, n), at + uint32_t(n));
  }
  // Per-script constants: '#' in column 1, the value is the first run of digits after the next '='.
  for (const char* p = t; *p;) {
    if (*p != '#') {
      p = SCRskipBreaks(SCRlineEnd(p));
      continue;
    }
    if (s.constCount >= kMaxConsts) break;
    const char* name = p + 1;
    const char* q = name;
    while (*q && *q != '=') ++q;
    while (*q && !SCRisDigit(*q)) ++q;
    // A line "#speed = 12" stores 12 under speed. The sum is unsigned, so too many digits wrap
    // instead of overflowing a signed value.
    uint32_t v = 0;
    while (SCRisDigit(*q)) v = v * 10 + uint32_t(*q++ - '0');
    s.consts.emplace(fold(name, SCRidentLen(name)), int32_t(v));
    ++s.constCount;
    p = SCRskipBreaks(SCRlineEnd(q));
  }
}

// Least recently used slot that is free, else one no task runs in; -1 when all are taken.
int32_t pickVictim() {
  // Both passes walk from the least recent end. Free slots go first, so a failed load, which
  // leaves an empty slot at the front, does not cost a loaded script.
  for (int i = SCR_SLOT_COUNT - 1; i >= 0; --i)
    if (!gSlots[gOrder[i]].used()) return gOrder[i];
  for (int i = SCR_SLOT_COUNT - 1; i >= 0; --i) {
    int32_t s = gOrder[i];
    // The main task is tested on its own, besides the listed ones; evicting a script that a task
    // runs would free the text under it.
    bool busy = CellTable[SCR_MAIN_TASK] && CellTable[SCR_MAIN_TASK]->scriptSlot == s;
    for (int32_t j = 0; j < CellTaskCount && !busy; ++j) {
      Cell* c = CellTable[CellTaskList[j]];
      busy = c && c->scriptSlot == s;
    }
    if (!busy) return s;
  }
  return -1;
}

// Steps by whole characters, so a byte inside a longer character that equals a backslash is not
// taken for a separator.
const char* lastSep(const char* p, bool dotToo) {
  const char* sep = nullptr;
  for (; *p; p += SCRcharLen(p))
    if (*p == '\\' || (dotToo && *p == '.')) sep = p;
  return sep;
}

}  // namespace

int32_t SCRfindSlot(const char* name) {
  char want[260];
  SCRcopyText(want, sizeof want, name, std::strlen(name));
  // A dot counts only when no backslash follows it, so a dot in a folder name cuts nothing.
  const char* sep = lastSep(want, true);
  if (sep && *sep == '.') want[sep - want] = 0;
  for (int32_t s : gOrder)
    if (gSlots[s].used() && SCRequalNoCase(gSlots[s].baseName, want)) return s;
  return -1;
}

void SCRfreeSlot(int32_t slot) {
  if (slot < 0 || slot >= SCR_SLOT_COUNT) return;
  gSlots[slot] = Slot{};
  ScrSlotGen[slot] = 0;
}

int32_t SCRloadScript(const char* name) {
  if (std::strlen(name) > 31) {  // the name fields hold 31 bytes; a cut name would reload another file
    loadError(name, name);
    return -1;
  }
  int32_t s = SCRfindSlot(name);
  if (s >= 0) {
    touch(s);
    return s;
  }
  s = pickVictim();
  if (s < 0) {
    SCRreportError("Script Load Overflow\n", nullptr);
    SCRreportError("Script Load Overflow:[%s]\n", name);
    return -1;
  }
  SCRfreeSlot(s);
  touch(s);
  Slot& slot = gSlots[s];
  std::vector<char> text;
  char tried[FIL_DISK_PATH_MAX];  // a game folder and a name
  if (!readResource(name, text, tried, sizeof tried)) {
    loadError(name, tried);
    return -1;
  }
  if (text.empty() || text.back() != 0) text.push_back(0);
  applyDirectives(text);
  // Until the base name below is set the slot counts as free, so the early return above leaves
  // nothing half loaded.
  slot.text = std::move(text);
  const char* sep = lastSep(name, false);
  SCRcopyText(slot.baseName, sizeof slot.baseName, sep ? sep + 1 : name, std::strlen(sep ? sep + 1 : name));
  if (char* dot = std::strchr(slot.baseName, '.')) std::memset(dot, 0, sizeof slot.baseName - size_t(dot - slot.baseName));
  if (!slot.baseName[0]) std::strcpy(slot.baseName, ".");  // never looks free once loaded
  std::strcpy(slot.fileName, name);
  buildIndexes(slot);
  ScrSlotGen[s] = ++gLoadSerial;
  return s;
}

const char* SCRslotText(int32_t slot) { return slotValid(slot) ? gSlots[slot].text.data() : nullptr; }
uint32_t SCRslotSize(int32_t slot) { return slotValid(slot) ? uint32_t(gSlots[slot].text.size()) : 0; }
const char* SCRslotBaseName(int32_t slot) {
  static const char kNoName[32] = {};
  return slotValid(slot) ? gSlots[slot].baseName : kNoName;
}
const char* SCRslotFileName(int32_t slot) { return slotValid(slot) ? gSlots[slot].fileName : ""; }
uint32_t SCRslotLabelCount(int32_t slot) { return slotValid(slot) ? uint32_t(gSlots[slot].labels.size()) : 0; }
uint32_t SCRslotLabel(int32_t slot, uint32_t i) {
  return i < SCRslotLabelCount(slot) ? gSlots[slot].labels[i] : 0;
}

uint32_t SCRclampPc(int32_t slot, uint32_t pc) {
  // The last valid offset is size - 1, the 0 byte: with size 10 an offset of 40 becomes 9. Size 0
  // is tested first because size - 1 would wrap.
  uint32_t size = SCRslotSize(slot);
  return size == 0 ? 0 : (pc > size - 1 ? size - 1 : pc);
}

uint32_t SCRdefineGeneration() { return gDefineSerial; }

int64_t SCRlabelTarget(int32_t slot, const char* name) {
  if (!slotValid(slot)) return SCR_NO_LABEL;
  Slot& s = gSlots[slot];
  size_t n = SCRidentLen(name);
  // The name "top" goes to entry (3 + 116) % 8 = 7. "Top" lands there too, but the byte compare
  // fails, so it takes the folded lookup and replaces the entry. Names longer than 24 bytes bypass
  // the memo.
  LabelMemo* memo = n > 0 && n <= sizeof memo->name ? &s.labelMemo[(n + uint8_t(name[0])) % kLabelMemos] : nullptr;
  if (memo && memo->len == n && std::memcmp(memo->name, name, n) == 0) return memo->target;
  auto it = s.labelIndex.find(fold(name, n));
  if (it == s.labelIndex.end()) return SCR_NO_LABEL;
  if (memo) {
    std::memcpy(memo->name, name, n);
    memo->len = uint32_t(n);
    memo->target = it->second;
  }
  // 64 bits keep every offset apart from SCR_NO_LABEL, which is negative.
  return int64_t(it->second);
}

int SCRfindLabel(const char* name, uint32_t* target, int required) {
  int64_t t = SCRlabelTarget(ScrCurSlot, name);
  if (t < 0) {
    if (required) {
      char msg[300];
      std::snprintf(msg, sizeof msg, "Label not found : %s", name);
      SCRerrorBox(msg);
    }
    return 0;
  }
  *target = uint32_t(t);
  return 1;
}

int32_t SCRfindExtLabel(const char* label, const char* script, uint32_t* target, int required) {
  int32_t s = SCRloadScript(script);
  int64_t t = SCR_NO_LABEL;
  if (s >= 0) {
    // A named target lies after the label's name, but the first-label default lies right after its
    // ':', before the name.
    if (label && *label)
      t = SCRlabelTarget(s, label);
    else if (!gSlots[s].labels.empty())
      t = gSlots[s].labels[0];
  }
  if (t < 0) {
    if (required) SCRerrorBox("ExtLabel not found");
    return -1;
  }
  *target = uint32_t(t);
  return s;
}

int SCRlookupConst(int32_t slot, const char* ident, size_t len, int32_t* value) {
  std::string key = fold(ident, len);
  if (slotValid(slot)) {
    auto it = gSlots[slot].consts.find(key);
    if (it != gSlots[slot].consts.end()) {
      *value = it->second;
      return 1;
    }
  }
  auto it = gDefineIndex.find(key);
  if (it == gDefineIndex.end()) return 0;
  *value = gDefines[it->second].value;
  return 1;
}

void SCRsetDefine(const char* name, size_t len, int32_t value) {
  if (int32_t* v = defineSlot(name, len)) *v = value;
  ++gDefineSerial;
}

void SCRcacheReset() {
  for (int32_t i = 0; i < SCR_SLOT_COUNT; ++i) {
    gSlots[i] = Slot{};
    ScrSlotGen[i] = 0;
    gOrder[i] = i;
  }
  gDefines.clear();
  gDefineIndex.clear();
  gIncdefs.clear();
  ++gDefineSerial;
}
