// The table commands over the parameter-table registry: palettes, line tables, 16-pixel grids and
// per-line raster shifts.
#include "scene/tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "base/fix.h"
#include "blit/prmtbl.h"
#include "files/fileio.h"
#include "files/report.h"
#include "files/resolve.h"
#include "scene/commands.h"
#include "script/regs.h"

namespace {
// Allocates, loads, reads and changes the typed tables kept in parameter-table slots. Palettes,
// line tables and raster tables are bare arrays whose length follows from the block size, while a
// grid begins with its columns and rows. The handlers reach entries through words, gridPoint and
// rasterLine, which return null outside the block, and the handler then does nothing. The two file
// loaders read the whole file before they allocate, so a palette that fails to load leaves the
// slot alone.
enum : size_t { NAME_CAP = 260, RST_ENTRY = 6, GRID_HEAD = 4 };

// Entry count times size as a block size, 0 when it is negative or does not fit 32 bits.
bool blockSize(int64_t count, uint64_t each, uint64_t head, uint32_t* size) {
  if (count < 0) return false;
  // A grid of 65535 by 65535 comes to 17179344904 bytes here, which only a 64-bit sum can show to
  // be too large. On refusal *size is not written.
  const uint64_t s = uint64_t(count) * each + head;
  if (s > UINT32_MAX) return false;
  *size = uint32_t(s);
  return true;
}

// Slot n's words of `each` bytes, and their count; null when the slot is empty or out of range.
template <typename T>
T* words(int32_t n, uint32_t* count, size_t offset = 0) {
  // Asking for at least offset bytes keeps the size subtraction below from wrapping.
  const PrmTblSlotRec* s = TBLget(n, offset);
  if (!s || !s->data) return nullptr;
  *count = uint32_t((s->size - offset) / sizeof(T));
  return reinterpret_cast<T*>(s->data + offset);
}

bool loadFile(const char* name, const char* kind, std::vector<uint8_t>& out) {
  char path[FIL_PATH_MAX];
  if (!FILresolvePath(path, sizeof path, nullptr, name, kind, FIL_RESOLVE_DEFAULT)) return false;
  return FILloadWhole(path, out) == 1;
}

// These are the lead byte ranges of Shift-JIS; the parser uses them to step over a two-byte
// character whole.
bool sjisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

uint32_t palMix(uint32_t o, uint32_t c, int32_t mode, int32_t level) {
  uint32_t r = 0;
  // Only the three low bytes are mixed, so the top byte of the result is 0.
  for (int sh = 0; sh < 24; sh += 8) {
    const int32_t ob = int32_t((o >> sh) & 0xFF), cb = int32_t((c >> sh) & 0xFF);
    int32_t v = 0;
    // Mode 1 blends towards c: 100 and 200 at level 51 give 120. Modes 2 and 3 add or subtract c's
    // share and stop at 255 or 0.
    if (mode == 1) v = (ob * (255 - level) + cb * level) / 255;
    else if (mode == 2) v = std::min(ob + cb * level / 255, 255);
    else v = std::max(ob - cb * level / 255, 0);
    // The clamp stops a level outside 0..255 from spilling into the neighbouring channel.
    r |= uint32_t(std::clamp(v, 0, 255)) << sh;
  }
  return r;
}

void palChange(uint32_t& e, uint32_t colour, int32_t mode, int32_t level) {
  // Outside modes 1 to 3 the colour replaces the entry whole, top byte included.
  e = mode >= 1 && mode <= 3 ? palMix(e, colour, mode, level) : colour;
}

struct GridHead {
  uint16_t cols, rows;
};

// Point (i, j) of slot n's grid, null outside it.
int16_t* gridPoint(int32_t n, int32_t i, int32_t j) {
  const PrmTblSlotRec* s = TBLget(n, GRID_HEAD);
  if (!s) return nullptr;
  GridHead h;
  std::memcpy(&h, s->data, sizeof h);
  if (i < 0 || j < 0 || i >= h.cols || j >= h.rows) return nullptr;
  // Rows follow each other after the header: in a grid 10 wide, point (3, 2) is at 4 + 23 * 4 =
  // 96.
  const uint64_t at = GRID_HEAD + (uint64_t(j) * h.cols + uint64_t(i)) * 4;
  // The header's counts are not enough on their own; the point must also lie within the block.
  if (at + 4 > s->size) return nullptr;
  return reinterpret_cast<int16_t*>(s->data + at);
}

// Entry line of slot n's raster table, null outside it.
int16_t* rasterLine(int32_t n, int32_t line) {
  if (line < 0) return nullptr;
  const PrmTblSlotRec* s = TBLget(n, (uint64_t(line) + 1) * RST_ENTRY);
  return s ? reinterpret_cast<int16_t*>(s->data + size_t(line) * RST_ENTRY) : nullptr;
}

// slot, file name, result register: loads the file into the slot and stores the entry count.
void loadTable(ScrArgs& a, uint8_t* (*load)(int32_t n, const char* name, int32_t* count)) {
  const int32_t n = a.calc(-1);
  char name[NAME_CAP];
  a.str(name, sizeof name);
  const int32_t var = a.calc(-1);
  int32_t count = 0;
  // The returned pointer is not needed: both loaders set count to 0 first, so the script sees 0
  // after a failure.
  load(n, name, &count);
  SCRsetReg(var, count);
}

}  // namespace

// Reads numbers into entries of LTBL_VALUES values. An entry closes when it is full or its line
// ends, and values not given are taken from the entry before.
void TBLparseLTbl(const char* text, size_t size, int32_t* out, size_t maxEntries, size_t* entries) {
  const std::string s(text, size);  // terminated for strtoll
  const char* p = s.c_str();
  const char* end = p + size;
  int32_t cur[LTBL_VALUES] = {};
  int fill = 0;
  size_t count = 0;
  // Before the first entry there is nothing to repeat, so the value is 0.
  auto prev = [&](int f) { return count ? out[(count - 1) * LTBL_VALUES + size_t(f)] : 0; };
  // Entries past maxEntries are read and dropped: the entry being filled starts again either way.
  auto close = [&] {
    if (count < maxEntries) {
      for (int f = fill; f < LTBL_VALUES; ++f) cur[f] = prev(f);
      std::memcpy(out + count * LTBL_VALUES, cur, sizeof cur);
      ++count;
    }
    fill = 0;
  };
  auto put = [&](int32_t v) {
    cur[fill++] = v;
    // Closing at once keeps fill below LTBL_VALUES, so the next write stays inside cur.
    if (fill == LTBL_VALUES) close();
  };
  while (p < end) {
    const uint8_t c = uint8_t(*p);
    if (c == '\n') {
      // A blank line, or the end of a line whose entry is already full, adds nothing.
      if (fill) close();
      ++p;
    } else if (c == '/' && p + 1 < end && p[1] == '/') {
      while (p < end && *p != '\n') p += sjisLead(uint8_t(*p)) && p + 1 < end ? 2 : 1;
    } else if (c == '*') {
      // A star repeats the previous entry's value in the same position.
      put(prev(fill));
      ++p;
    } else if ((c >= '0' && c <= '9') || ((c == '-' || c == '+') && p + 1 < end && p[1] >= '0' && p[1] <= '9')) {
      char* stop = nullptr;
      // Base 0 accepts C prefixes: 0x10 is 16 and 010 is 8. The branch needs a digit, so stop
      // always moves forward.
      const long long v = std::strtoll(p, &stop, 0);
      // Keeps the low 32 bits, so 0xFFFFFFFF becomes -1.
      put(int32_t(uint32_t(uint64_t(v))));
      p = stop;
    } else {
      p += sjisLead(c) && p + 1 < end ? 2 : 1;  // blanks, one ',' after a value, anything else
    }
  }
  // The last line may lack a newline.
  if (fill) close();
  *entries = count;
}

uint8_t* TBLloadPal(int32_t n, const char* name, int32_t* count) {
  *count = 0;
  if (n < 0 || n >= PRM_TBL_SLOTS) return nullptr;
  std::vector<uint8_t> file;
  // Bytes beyond the last full group of four are dropped: 1026 bytes give 256 entries.
  const size_t entries = loadFile(name, "Graph", file) ? file.size() / 4 : 0;
  if (entries == 0 || entries > INT32_MAX) {
    APPreportError(0, APP_ERR_DATA, "Palette Load Error:[%s]", name);
    return nullptr;
  }
  uint8_t* data = TBLalloc(n, uint32_t(entries * 4));
  if (!data) return nullptr;
  std::memcpy(data, file.data(), entries * 4);
  *count = int32_t(entries);
  return data;
}

uint8_t* TBLloadLTbl(int32_t n, const char* name, int32_t* count) {
  *count = 0;
  if (n < 0 || n >= PRM_TBL_SLOTS) return nullptr;
  std::vector<uint8_t> file;
  // A file that cannot be loaded counts as empty text, so the slot is allocated with 0 entries and
  // no error is reported here.
  if (!loadFile(name, "Dat", file)) file.clear();
  // Every entry takes at least one character of text, so the text's size bounds the entry count.
  const size_t cap = std::min<size_t>(file.size() + 1, UINT32_MAX / (LTBL_VALUES * 4));
  std::vector<int32_t> values(cap * LTBL_VALUES);
  size_t entries = 0;
  TBLparseLTbl(reinterpret_cast<const char*>(file.data()), file.size(), values.data(), cap, &entries);
  uint8_t* data = TBLalloc(n, uint32_t(entries * LTBL_VALUES * 4));
  if (!data) return nullptr;
  std::memcpy(data, values.data(), entries * LTBL_VALUES * 4);
  *count = int32_t(entries);
  return data;
}

// PalFree, LTblFree, PDiv16Free and RstExFree.
void SCRcomTblFree(ScrArgs& a) { TBLfree(a.calc(-1)); }

void SCRcomPalAlloc(ScrArgs& a) {
  const int32_t n = a.calc(-1), count = a.calc(0);
  uint32_t size = 0;
  if (blockSize(count, 4, 0, &size)) TBLalloc(n, size);
}

void SCRcomPalLoad(ScrArgs& a) { loadTable(a, TBLloadPal); }

void SCRcomPalGet(ScrArgs& a) {
  const int32_t n = a.calc(-1), start = a.calc(0), count = a.calc(0), var = a.calc(-1);
  uint32_t have = 0;
  const uint32_t* pal = words<uint32_t>(n, &have);
  if (!pal || var < 0) return;
  for (int64_t k = 0; k < count; ++k) {
    const int64_t i = int64_t(start) + k;
    // An index outside the palette leaves its register alone but still uses up its place: with
    // start -2, entry 0 goes to var + 2.
    if (i >= 0 && i < int64_t(have)) SCRsetReg(int32_t(int64_t(var) + k), int32_t(pal[i]));
    if (int64_t(var) + k >= SCR_REG_COUNT) break;
  }
}

void SCRcomPalSet(ScrArgs& a) {
  const int32_t n = a.calc(-1), index = a.calc(0), colour = a.calc(0), mode = a.calc(0), level = a.calc(0);
  uint32_t have = 0;
  uint32_t* pal = words<uint32_t>(n, &have);
  if (pal && index >= 0 && uint32_t(index) < have) palChange(pal[index], uint32_t(colour), mode, level);
}

void SCRcomPalSetGroup(ScrArgs& a) {
  const int32_t n = a.calc(-1);
  const uint32_t andMask = uint32_t(a.calc(0)), orMask = uint32_t(a.calc(0)), match = uint32_t(a.calc(0));
  const int32_t colour = a.calc(0), mode = a.calc(0), level = a.calc(0);
  uint32_t have = 0;
  uint32_t* pal = words<uint32_t>(n, &have);
  if (!pal) return;
  // The masks choose entries by index, not by colour: andMask 0xF0, orMask 0 and match 0x10 pick
  // entries 16 to 31.
  for (uint32_t i = 0; i < have; ++i)
    if (((i & andMask) | orMask) == match) palChange(pal[i], uint32_t(colour), mode, level);
}

void SCRcomLTblAlloc(ScrArgs& a) {
  const int32_t n = a.calc(-1), count = a.calc(0);
  uint32_t size = 0;
  if (blockSize(count, LTBL_VALUES * 4, 0, &size)) TBLalloc(n, size);
}

void SCRcomLTblLoad(ScrArgs& a) { loadTable(a, TBLloadLTbl); }

void SCRcomLTblSet(ScrArgs& a) {
  const int32_t n = a.calc(-1), index = a.calc(0), var = a.calc(-1);
  uint32_t have = 0;
  int32_t* t = words<int32_t>(n, &have);
  // Only whole entries count; left over values at the end cannot be reached.
  if (!t || index < 0 || uint64_t(index) >= have / LTBL_VALUES) return;
  for (int32_t f = 0; f < LTBL_VALUES; ++f) t[size_t(index) * LTBL_VALUES + size_t(f)] = SCRgetReg(var + f);
}

void SCRcomLTblSet2(ScrArgs& a) {
  const int32_t n = a.calc(-1), start = a.calc(0), count = a.calc(0), field = a.calc(0), value = a.calc(0);
  uint32_t have = 0;
  int32_t* t = words<int32_t>(n, &have);
  if (!t || field < 0 || field >= LTBL_VALUES) return;
  const int64_t entries = have / LTBL_VALUES;
  // The range is cut to the table: start -2 with count 5 sets entries 0 to 2. The sum is made in
  // 64 bits so it cannot overflow.
  for (int64_t i = std::max<int64_t>(start, 0); i < std::min<int64_t>(int64_t(start) + count, entries); ++i)
    t[i * LTBL_VALUES + field] = value;
}

void SCRcomPDiv16Alloc(ScrArgs& a) {
  const int32_t n = a.calc(-1), cols = a.calc(0), rows = a.calc(0);
  // The header keeps 16 bits of each; a larger grid could not be described by it.
  if (cols < 0 || rows < 0 || cols > UINT16_MAX || rows > UINT16_MAX) return;
  uint32_t size = 0;
  if (!blockSize(int64_t(cols) * rows, 4, GRID_HEAD, &size)) return;
  if (uint8_t* d = TBLalloc(n, size)) {
    const GridHead h{uint16_t(cols), uint16_t(rows)};
    std::memcpy(d, &h, sizeof h);
  }
}

void SCRcomPDiv16Get(ScrArgs& a) {
  const int32_t n = a.calc(-1), i = a.calc(0), j = a.calc(0), varX = a.calc(-1), varY = a.calc(-1);
  const int16_t* p = gridPoint(n, i, j);
  // For a point outside the grid both registers keep their values.
  if (!p) return;
  if (varX >= 0) SCRsetReg(varX, p[0]);
  if (varY >= 0) SCRsetReg(varY, p[1]);
}

void SCRcomPDiv16Set(ScrArgs& a) {
  const int32_t n = a.calc(-1), i = a.calc(0), j = a.calc(0), mode = a.calc(0);
  int32_t pa = a.calc(0), pb = a.calc(0), pc = a.calc(0), pd = a.calc(0);
  int16_t* p = gridPoint(n, i, j);
  if (!p) return;
  // Mode 32 turns the point (pa, pb) into angle and length and adds pc and pd to them. From (100,
  // 0), pc 16384 and pd 0 give about (0, 100).
  if (mode == 32) {
    const double turn = 2 * std::numbers::pi;
    // The sum is unsigned so that it wraps, where signed overflow would be undefined.
    pc = int32_t(uint32_t(pc) + uint32_t(int64_t(std::atan2(double(pb), double(pa)) * 65536 / turn)));
    pd = int32_t(uint32_t(pd) + uint32_t(int64_t(std::sqrt(double(pa) * pa + double(pb) * pb))));
  }
  // Mode 16 takes pc as angle and pd as length directly; mode 32 arrives here with its sums. Other
  // modes store pa and pb unchanged.
  if (mode == 16 || mode == 32) {
    pa = int32_t((int64_t(FIXcos(pc)) * pd) >> 16);
    pb = int32_t((int64_t(FIXsin(pc)) * pd) >> 16);
  }
  p[0] = int16_t(pa);
  p[1] = int16_t(pb);
}

void SCRcomRstExAlloc(ScrArgs& a) {
  const int32_t n = a.calc(-1), lines = a.calc(0), keep = a.calc(0);
  uint32_t size = 0;
  if (!blockSize(lines, RST_ENTRY, 0, &size)) return;
  const PrmTblSlotRec* s = TBLget(n, 0);
  // With keep 0 a table that already has this size stays, contents included; any other value
  // allocates again.
  if (keep == 0 && s && s->data && s->size == size) return;
  TBLalloc(n, size);
}

void SCRcomRstExGet(ScrArgs& a) {
  const int32_t n = a.calc(-1), line = a.calc(0);
  int32_t var[3];
  for (int32_t& v : var) v = a.calc(-1);
  const int16_t* e = rasterLine(n, line);
  if (!e) return;
  // A register left out is -1 and is skipped, so single fields can be read.
  for (int f = 0; f < 3; ++f)
    if (var[f] >= 0) SCRsetReg(var[f], e[f]);
}

void SCRcomRstExSet(ScrArgs& a) {
  const int32_t n = a.calc(-1), line = a.calc(0);
  int32_t var[3];
  for (int32_t& v : var) v = a.calc(-1);
  int16_t* e = rasterLine(n, line);
  if (!e) return;
  // Each field keeps the low 16 bits of its register.
  for (int f = 0; f < 3; ++f) e[f] = int16_t(SCRgetReg(var[f]));
}
