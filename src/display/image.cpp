// The three picture loaders.
#include "display/image.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "display/rebuild_log.h"
#include "files/fileio.h"
#include "files/report.h"
#include "files/resolve.h"

namespace {

// Loads bitmap files into surfaces, either as a new surface, pasted into an existing one, or
// blended through a mask picture. A name is resolved to a path, the file is read whole through the
// replaceable hooks, its header is checked, and the rows are converted to the surface's depth.
// Each loader then notes what it did in the rebuild log, unless SurfReloadFlag is set. The
// blending loader builds on the plain one, loading its two pictures under borrowed surface ids.
int ResolveGraph(char* out, size_t outSize, const char* name) {
  return FILresolvePath(out, static_cast<uint32_t>(outSize), nullptr, name, "Graph", FIL_RESOLVE_DEFAULT);
}
uint8_t* LoadWhole(const char* path, size_t* size) {
  uint32_t n = 0;
  uint8_t* data = FILload(path, &n, 0, 0);
  *size = n;
  return data;
}
void FreeData(uint8_t* data) { FILfree(data); }

}  // namespace

const DXGLFileHooks DXGLfileLayer = {ResolveGraph, LoadWhole, FreeData};
// The working copy may be replaced; the constant table above keeps the defaults to restore from.
DXGLFileHooks DXGLfiles = DXGLfileLayer;

namespace {

constexpr size_t kPathMax = 260;
// 14 bytes of file header plus those 40 bytes make 54.
constexpr size_t kHeaderEnd = 54;  // the palette of an 8-bit file follows the 40-byte information header

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Owns the file data and releases it on every way out of a loader. Pass it by reference, since a
// copy would release the same data twice.
struct Picture {
  uint8_t* data = nullptr;
  size_t size = 0;
  char path[kPathMax] = {};
  DXGLBmpInfo info{};
  ~Picture() {
    if (data && DXGLfiles.release) DXGLfiles.release(data);
  }
};

// Up to four attempts to resolve and read the name.
bool ReadPicture(const char* name, Picture& p) {
  // The loop stops at the first successful load, and the path that worked stays in p.path, where
  // the loaders later take the file id from.
  if (!DXGLfiles.resolve || !DXGLfiles.load || !name) return false;
  for (int attempt = 0; attempt < 4 && !p.data; ++attempt)
    if (DXGLfiles.resolve(p.path, sizeof p.path, name)) p.data = DXGLfiles.load(p.path, &p.size);
  return p.data != nullptr;
}

// Reads and validates; a failure is reported (and asks the main window to close) under the loader's name.
bool ReadChecked(const char* name, const char* format, Picture& p) {
  if (ReadPicture(name, p) && DXGLparseBmp(p.data, p.size, &p.info)) return true;
  APPreportError(1, APP_ERR_GRAPH, format, name);
  return false;
}

// The top image row (the last row of the file) at column x0.
const uint8_t* TopRow(const Picture& p, int32_t skipRows, int32_t x0) {
  // Bitmap rows run bottom-up, so the top row is the furthest into the data. With 24 bits, width 2
  // (stride 8), height 3 and pixel offset 54, column 1 of the top row is at 54 + 2 * 8 + 3 = 73.
  return p.data + p.info.pixelOffset + (int64_t{p.info.height} - 1 - skipRows) * p.info.stride +
         int64_t{x0} * (p.info.bits / 8);
}

bool Convert(const Picture& p, DXGLSurf* s, uint8_t* dst, int32_t skipCols, int32_t skipRows, int32_t w, int32_t h,
             uint32_t key) {
  // Key 0xFFFFFFFF means no colour key. A zero stride marks a bit count without conversion;
  // nothing is written to the surface then.
  const PixelConv conv = p.info.stride ? DXGLpixelConv(p.info.bits, s->bitsPerPixel, key != 0xFFFFFFFFu) : nullptr;
  if (!conv) return false;
  // The source step is negative because the walk starts at the top row and goes back through the
  // file.
  conv(TopRow(p, skipRows, skipCols), w, h, key, dst, -p.info.stride, s->pitch, p.data + kHeaderEnd);
  return true;
}

uint32_t WithMemoryBits(SurfId id, uint32_t flags) {
  if (id & SurfIdVideoMem) flags |= DXGLCapsVideoMem;
  if (id & SurfIdSystemMem) flags |= DXGLCapsSystemMem;
  return flags;
}

// 0 stands for no known file, which is also the answer while no hook is installed.
int32_t FileId(const char* path) { return DXGLfileIdHook ? DXGLfileIdHook(path) : 0; }

// -1 during a reload keeps loads made then from being logged.
int LoggedSlot(SurfId id) { return SurfReloadFlag ? -1 : DXGLlogSlot(id & SurfIdMask); }

uint8_t* PixelAt(DXGLSurf* s, uint8_t* base, int32_t x, int32_t y) {
  return base + int64_t{y} * s->pitch + int64_t{x} * s->bytesPerPixel;
}

}  // namespace

int DXGLparseBmp(const uint8_t* data, size_t size, DXGLBmpInfo* info) {
  // Covers every header byte read below, the last being byte 29.
  if (!data || size < kHeaderEnd) return 0;
  DXGLBmpInfo b{};
  b.pixelOffset = U32(data + 10);
  b.width = static_cast<int32_t>(U32(data + 18));
  b.height = static_cast<int32_t>(U32(data + 22));
  b.bits = static_cast<uint16_t>(data[28] | data[29] << 8);
  if (b.width < 1 || b.height < 1) return 0;  // includes top-down files, which cannot be loaded
  // Bounded before any product, so that the row arithmetic below cannot wrap.
  if (b.width > DXGLPictureMaxSide || b.height > DXGLPictureMaxSide ||
      int64_t{b.width} * b.height > DXGLPictureMaxPixels)
    return 0;
  switch (b.bits) {
    // File rows are padded to a multiple of 4 bytes: 5 pixels take 8 bytes at 8 bits, and 16 at 24
    // bits (15 rounded up).
    case 8: b.stride = (int64_t{b.width} + 3) / 4 * 4; break;
    case 16: b.stride = (2 * int64_t{b.width} + 3) / 4 * 4; break;
    case 24: b.stride = (3 * int64_t{b.width} + 3) / 4 * 4; break;
    case 32: b.stride = 4 * int64_t{b.width}; break;
    default: b.stride = 0;
  }
  // The palette has 256 entries of 4 bytes, so an 8-bit file needs at least 54 + 1024 = 1078
  // bytes.
  if (b.bits == 8 && size < kHeaderEnd + 1024) return 0;
  if (b.stride) {
    // The last file row must end inside the file; the last row need not carry its padding.
    const int64_t last = int64_t{b.pixelOffset} + (int64_t{b.height} - 1) * b.stride + int64_t{b.width} * (b.bits / 8);
    // For 5 x 2 pixels at 24 bits and offset 54, last is 54 + 16 + 15 = 85. The output is filled
    // in only after this check, so a rejected file leaves *info untouched.
    if (b.pixelOffset < kHeaderEnd || last > static_cast<int64_t>(size)) return 0;
  }
  *info = b;
  return 1;
}

int DXGLloadSurf(SurfId id, const char* name, uint32_t flags) {
  Picture p;
  if (!ReadChecked(name, "DXGLloadSurf:Surface Load Error:[%s]\n", p)) return 0;
  const uint32_t all = WithMemoryBits(id, flags);
  const int slot = LoggedSlot(id);
  // Reached only after the picture has been read and checked, so a failed read leaves the old
  // surface and its log alone.
  if (slot >= 0) SurfRebuildLog.count[slot] = 0;
  if (!DXGLcreateSurf(id, p.info.width, p.info.height, all)) return 0;
  if (slot >= 0) SurfRebuildLog.count[slot] = 0;  // drops the create the creation logged
  DXGLSurf* s = DXGLgetSurf(id);
  Convert(p, s, DXGLlockSurf(id, 1), 0, 0, p.info.width, p.info.height, 0xFFFFFFFFu);
  if (slot >= 0) {
    if (const int32_t file = FileId(p.path)) {
      SurfRebuildLog.fileId[slot][0] = file;
      SurfRebuildLog.op[slot][0] = {{uint32_t(p.info.width) & 0xFFFF, uint32_t(p.info.height) & 0xFFFF, all,
                                     0xFFFFFFFFu, 0, 0}};
      // The load becomes the slot's sole entry, as the new surface owes nothing to earlier
      // operations.
      SurfRebuildLog.count[slot] = 1;
    } else {
      DXGLlogUnresolved(slot);
    }
  }
  return 1;
}

int DXGLloadSurfAdjust(SurfId id, int32_t x, int32_t y, const char* name, uint32_t flags, uint32_t key) {
  DXGLSurf* s = DXGLgetSurf(id);
  if (!s || !s->surface) return 0;
  Picture p;
  if (!ReadChecked(name, "DXGLloadSurfAdjust:Surface Load Error:[%s]\n", p)) return 0;
  // Negated in 64 bits because the lowest int32 has no positive counterpart; the cap at the
  // picture width makes the result fit again.
  const int32_t skipCols = x < 0 ? static_cast<int32_t>(std::min<int64_t>(-int64_t{x}, p.info.width)) : 0;
  const int32_t skipRows = y < 0 ? static_cast<int32_t>(std::min<int64_t>(-int64_t{y}, p.info.height)) : 0;
  const int32_t dx = std::max(x, 0), dy = std::max(y, 0);
  // With x = -10, a picture 64 wide and a surface 50 wide, 10 columns are skipped and min(54, 50)
  // = 50 are copied.
  const int64_t w = std::min<int64_t>(p.info.width - skipCols, int64_t{s->width} - dx);
  const int64_t h = std::min<int64_t>(p.info.height - skipRows, int64_t{s->height} - dy);
  // A picture wholly outside the surface returns 0 before anything is locked or logged.
  if (w < 1 || h < 1) return 0;
  uint8_t* base = DXGLlockSurf(id, 1);
  Convert(p, s, PixelAt(s, base, dx, dy), skipCols, skipRows, int32_t(w), int32_t(h), key);
  if (const int slot = LoggedSlot(id); slot >= 0) {
    // The entry packs the clipped size above the unclipped position: width 50 at x = -10 gives
    // 0x0032FFF6.
    if (const int32_t file = FileId(p.path))
      DXGLlogAppend(slot, file, {{uint32_t(w) << 16 | (uint32_t(x) & 0xFFFF), uint32_t(h) << 16 | (uint32_t(y) & 0xFFFF),
                                  WithMemoryBits(id, flags), key, 0, 0}});
    else
      DXGLlogUnresolved(slot);
  }
  return 1;
}

namespace {

// Merges one colour picture pixel c through mask byte sm into colour pixel n and alpha pixel m.
void MergePixel(uint8_t* n, uint8_t* m, const uint8_t* c, uint32_t sm) {
  // Coverage a and mask strength sm combine to A. For a = sm = 128, A is 192 and the weights are
  // k1 = 84 and k2 = 170, so n = 100 and c = 200 give 166. The weights never add up to more than
  // 255, so the result fits a byte.
  const uint32_t a = m[0];
  const uint32_t A = 255 - (255 - a) * (255 - sm) / 255;
  if (A != a) m[0] = m[1] = m[2] = static_cast<uint8_t>(A);
  // Both weights divide by A, so a pixel with no coverage at all must stop here.
  if (A == 0) return;
  const uint32_t k1 = a * (255 - sm) / A, k2 = sm * 255 / A;
  for (int i = 0; i < 3; ++i) n[i] = static_cast<uint8_t>((n[i] * k1 + c[i] * k2) / 255);
}

// Borrows a reserved id for a temporary picture and gives its record back afterwards.
struct Borrowed {
  uint32_t id;
  DXGLSurf* kept;
  // Emptying the slot hides the kept record from the load that follows.
  explicit Borrowed(uint32_t i) : id(i), kept(DXGLSurfTable[i]) { DXGLSurfTable[i] = nullptr; }
  ~Borrowed() {
    // The temporary must go before the record returns, or the release would hit the kept surface.
    DXGLreleaseSurf(id);
    DXGLSurfTable[id] = kept;
  }
};

}  // namespace

int DXGLloadSurfAlpha(SurfId colour, SurfId alpha, int32_t x, int32_t y, const char* colourName,
                      const char* maskName, uint32_t flags) {
  DXGLSurf* n = DXGLgetSurf(colour);
  DXGLSurf* m = DXGLgetSurf(alpha);
  if (!n || !m || !n->surface || !m->surface || !DXGLfiles.resolve || !colourName || !maskName) return 0;
  char colourPath[kPathMax] = {}, maskPath[kPathMax] = {};
  Borrowed tc(SurfPrimary), tm(SurfBackBuffer);
  // Resolved here so that both paths are at hand for the file ids in the log entry.
  if (!DXGLfiles.resolve(colourPath, sizeof colourPath, colourName) ||
      !DXGLfiles.resolve(maskPath, sizeof maskPath, maskName))
    return 0;
  if (!DXGLloadSurf(SurfPrimary, colourPath, flags) || !DXGLloadSurf(SurfBackBuffer, maskPath, flags)) return 0;
  DXGLSurf* c = DXGLSurfTable[SurfPrimary];
  DXGLSurf* k = DXGLSurfTable[SurfBackBuffer];
  const int bpp = n->bytesPerPixel;
  // Merging works on whole colour bytes, so all four surfaces must share a depth of 3 or 4 bytes;
  // otherwise the pixels stay as they are.
  if ((bpp == 3 || bpp == 4) && m->bytesPerPixel == bpp && c->bytesPerPixel == bpp && k->bytesPerPixel == bpp) {
    uint8_t *pc = DXGLlockSurf(SurfPrimary, 1), *pk = DXGLlockSurf(SurfBackBuffer, 1);
    uint8_t *pn = DXGLlockSurf(colour, 1), *pm = DXGLlockSurf(alpha, 1);
    // Only where both pictures and both surfaces have the pixel.
    const int32_t w = std::min(c->width, k->width), h = std::min(c->height, k->height);
    for (int32_t j = 0; j < h; ++j) {
      const int64_t ty = int64_t{y} + j;
      if (ty < 0 || ty >= n->height || ty >= m->height) continue;
      for (int32_t i = 0; i < w; ++i) {
        const int64_t tx = int64_t{x} + i;
        if (tx < 0 || tx >= n->width || tx >= m->width) continue;
        // Only the first byte of the mask pixel is used as its strength.
        MergePixel(PixelAt(n, pn, int32_t(tx), int32_t(ty)), PixelAt(m, pm, int32_t(tx), int32_t(ty)),
                   PixelAt(c, pc, i, j), PixelAt(k, pk, i, j)[0]);
      }
    }
  }
  if (SurfReloadFlag) return 1;
  const int ns = DXGLlogSlot(colour & SurfIdMask), ms = DXGLlogSlot(alpha & SurfIdMask);
  if (ns < 0 || ms < 0) return 1;
  const int32_t cid = FileId(colourPath), mid = FileId(maskPath);
  if (!cid || !mid) {
    DXGLlogUnresolved(ns);
    return 1;
  }
  // One entry in the colour surface's slot describes the whole merge, naming the alpha surface's
  // slot and the mask's file id. Unlike the paste loader, it stores the colour picture's full
  // size.
  DXGLlogAppend(ns, cid, {{uint32_t(c->width) << 16 | (uint32_t(x) & 0xFFFF), uint32_t(c->height) << 16 | (uint32_t(y) & 0xFFFF),
                           WithMemoryBits(colour, flags), 0xFFFFFFFFu, uint32_t(ms), uint32_t(mid)}});
  return 1;
}
