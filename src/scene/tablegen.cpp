// The table generators: axis maps, scatter maps and raster-line changes built from parameters.
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "blit/prmtbl.h"
#include "scene/commands.h"
#include "script/fix.h"

namespace {
enum : uint32_t { AXIS_HEAD = 20, RST_ENTRY = 6 };
constexpr double Pi = std::numbers::pi;

int32_t fixMul(int64_t fix, int64_t v) { return int32_t((fix * v) >> 16); }
int16_t* pairAt(uint8_t* base, int64_t i) { return reinterpret_cast<int16_t*>(base + 4 * i); }
int32_t angle16(double dy, double dx) { return int32_t(int64_t(std::atan2(dy, dx) * 32768 / Pi) & 0xFFFF); }

// An axis map's parts; false when slot n holds none its header describes.
struct AxisView {
  int32_t w, h, range, scale;
  uint8_t *map, *aux1, *aux2;
};
bool axisView(int32_t n, AxisView& v) {
  const PrmTblSlotRec* s = TBLget(n, AXIS_HEAD);
  if (!s) return false;
  int16_t hd[4];
  std::memcpy(hd, s->data, sizeof hd);
  if (hd[0] < 0 || hd[1] < 0 || hd[2] < 0 || hd[3] < 0) return false;
  const uint64_t cells = uint64_t(hd[0]) * uint64_t(hd[1]);
  if (s->size < AXIS_HEAD + 4 * (cells + uint64_t(hd[2]) + uint64_t(hd[3]))) return false;
  v = {hd[0], hd[1], hd[2], hd[3], s->data + AXIS_HEAD, s->data + AXIS_HEAD + 4 * cells,
       s->data + AXIS_HEAD + 4 * (cells + uint64_t(hd[2]))};
  return true;
}

// A new map of w by h with range and scale lookup entries; false when a size does not fit 16 bits.
bool axisBuild(int32_t n, int32_t w, int32_t h, int32_t range, int32_t scale, AxisView& v) {
  for (const int32_t d : {w, h, range, scale})
    if (d < 0 || d > INT16_MAX) return false;
  const uint64_t size = (uint64_t(w) * uint64_t(h) + uint64_t(range) + uint64_t(scale)) * 4 + AXIS_HEAD;
  if (size > UINT32_MAX) return false;
  uint8_t* d = TBLalloc(n, uint32_t(size));
  if (!d) return false;
  const int16_t hd[4] = {int16_t(w), int16_t(h), int16_t(range), int16_t(scale)};
  std::memcpy(d, hd, sizeof hd);
  return axisView(n, v);
}

template <typename F>
void eachMapEntry(const AxisView& v, F f) {
  for (int32_t y = 0; y < v.h; ++y)
    for (int32_t x = 0; x < v.w; ++x) {
      int16_t* e = pairAt(v.map, int64_t(y) * v.w + x);
      const auto [a, b] = f(x, y);
      e[0] = int16_t(a);
      e[1] = int16_t(b);
    }
}

// The lookup-array ops 272..307; which picks aux1 (0) or aux2 (1), field the value in the pair.
void axisArray(const AxisView& v, int32_t kind, int32_t which, int32_t field, const int32_t (&p)[4]) {
  uint8_t* arr = which ? v.aux2 : v.aux1;
  const int32_t count = which ? v.scale : v.range;
  for (int32_t i = 0; i < count; ++i) {
    int64_t value = 0;
    const int32_t phase = int32_t((int64_t(i) << 16) * p[1] / count + p[2]);
    if (kind == 0) {
      if (i < p[0]) value = p[1];
      else if (i > p[2]) value = p[3];
      else if (p[2] == p[0]) value = p[1];  // a ramp of no length starts and ends at p2
      else value = ((int64_t(p[2]) - i) * p[1] + (int64_t(i) - p[0]) * p[3]) / (int64_t(p[2]) - p[0]);
    } else if (kind == 1) {
      value = fixMul(FIXsin(phase), p[0]);
    } else {
      const int64_t amp = i < p[3] ? (int64_t(p[3]) - i) * p[0] / p[3] : 0;
      value = fixMul(FIXsin(phase), amp);
    }
    pairAt(arr, i)[field] = int16_t(value);
  }
}

void axisCtrl(int32_t op, int32_t n, const int32_t (&p)[4]) {
  AxisView v{};
  if (op == 0 || op == 1 || op == 16) {
    if (!axisBuild(n, p[0], p[1], p[2], p[3], v)) return;
    eachMapEntry(v, [&](int32_t x, int32_t y) -> std::pair<int64_t, int64_t> {
      const double dx = x - v.w / 2, dy = y - v.h / 2;
      const int64_t r = int64_t(std::sqrt(dx * dx + dy * dy));
      if (op == 0) return {std::min<int64_t>(r, v.range - 1), (int64_t(angle16(dy, dx)) * v.scale) >> 16};
      if (op == 16)
        return {(int64_t(angle16(dy, dx)) * v.range) >> 16,
                std::min<int64_t>(int64_t(v.scale) * 80000 / (r * v.scale + 80000), v.range - 1)};
      const int32_t a = int32_t((int64_t(y) << 16) / v.h);
      return {fixMul(FIXcos(a), x) + v.range / 2, fixMul(FIXsin(a), x) + v.scale / 2};
    });
    return;
  }
  if (!axisView(n, v)) return;
  if (op == 256 || op == 257) {
    for (int64_t i = 0; i < int64_t(v.w) * v.h; ++i) pairAt(v.map, i)[op - 256] = int16_t(p[0]);
  } else if (op == 258 || op == 259) {
    for (int32_t i = 0; i < v.scale; ++i) pairAt(v.aux2, i)[op - 258] = int16_t(p[0]);
  } else if (op >= 272 && op <= 307 && (op & 15) < 4) {
    const int32_t kind = (op - 272) >> 4;  // 0 ramp, 1 sine, 2 fading sine
    axisArray(v, kind, (op >> 1) & 1, op & 1, p);
  }
}

void prmMap(int32_t n, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (a < 0 || b < 1 || c < 1 || d == 0 || a + b + c > 28) return;
  uint8_t* data = TBLalloc(n, 8u << (a + b + c));
  if (!data) return;
  const int64_t N = int64_t(1) << c, steps = (int64_t(1) << b) - 1;
  uint8_t* e = data;
  for (int64_t i = 0; i < (int64_t(1) << a); ++i)
    for (int64_t j = 0; j <= steps; ++j) {
      const double t = double(j) * 2 * Pi / double(steps);
      for (int64_t k = 0; k < N; ++k, e += 8) {
        e[3] = uint8_t(255 * ((N - 1) * (N - 1) - k * k) / (N - 1) / (N - 1));
        const int16_t xy[2] = {int16_t(int64_t(double(i * k) * std::cos(t) / d)),
                               int16_t(int64_t(std::sin(t) * double(i * k) / d))};
        std::memcpy(e + 4, xy, sizeof xy);
      }
    }
}

// One raster op on field f of lines from..to-1 of a table of `lines` entries.
void rasterOp(int16_t* t, int64_t lines, int32_t f, int32_t op, int32_t from, int32_t to, const int32_t (&p)[6]) {
  const int64_t lo = std::max<int64_t>(from, 0), hi = std::min<int64_t>(to, lines);
  auto at = [&](int64_t line) -> int16_t& { return t[line * 3 + f]; };
  if (op == 48) {
    for (int64_t line = lo; line < hi; ++line) {
      const int64_t other = from + int64_t(FIXrandom(uint32_t(to - from)));
      if (other >= lo && other < hi) std::swap(at(line), at(other));
    }
    return;
  }
  if (op == 49) {
    for (int32_t b = 0; b < p[4]; ++b) {
      const int64_t centre = from + int64_t(FIXrandom(uint32_t(to - from)));
      const int64_t amp = p[0] + int64_t(FIXrandom(uint32_t(p[1] - p[0])));
      const int64_t w = p[2] + int64_t(FIXrandom(uint32_t(p[3] - p[2])));
      if (w <= 0) continue;
      for (int64_t line = std::max(centre - w / 2, lo); line < std::min(centre + w / 2, hi); ++line)
        at(line) = int16_t(at(line) + int64_t(FIXsin(int32_t((line - centre + w / 2) * 65536 / w))) * amp / 65536);
    }
    return;
  }
  for (int64_t line = from; line < to; ++line) {
    const int32_t u = int32_t((int64_t(p[1]) + (line - from) * p[2]) & 0xFFFF);
    if (line < lo || line >= hi) continue;
    int64_t s = at(line);
    switch (op) {
      case 16: s += ((line - from) * p[1] + (to - line) * int64_t(p[0])) / (int64_t(to) - from); break;
      case 32: s += u < 0x8000 ? p[0] : -int64_t(p[0]); break;
      case 33: s += (u <= 0x3FFF ? u : u < 0xC000 ? 0x8000 - u : u - 0x10000) * int64_t(p[0]) / 16384; break;
      case 34: s += int64_t(FIXsin(u)) * p[0] / 65536; break;
      case 35: s += int64_t(FIXrandom(uint32_t(2 * int64_t(p[0]) + 1))) - p[0]; break;
      case 50: s = s * p[0] / 65536; break;
      case 255: s = 0; break;
      default: return;
    }
    at(line) = int16_t(s);
  }
}
}  // namespace

void SCRcomAxisMapCtrl(ScrArgs& a) {
  const int32_t op = a.calc(0), n = a.calc(-1);
  int32_t p[4];
  for (int32_t& v : p) v = a.calc(0);
  axisCtrl(op, n, p);
}

void SCRcomPrmMapCtrl(ScrArgs& a) {
  const int32_t mode = a.calc(0), n = a.calc(-1);
  int32_t p[4];
  for (int32_t& v : p) v = a.calc(0);
  if (mode == 0) prmMap(n, p[0], p[1], p[2], p[3]);
  else if (mode == 255) TBLfree(n);
}

void SCRcomRstExAuto(ScrArgs& a) {
  const int32_t n = a.calc(-1), ops = a.calc(0), from = a.calc(0), to = a.calc(0);
  int32_t p[6];
  for (int32_t& v : p) v = a.calc(0);
  const PrmTblSlotRec* s = TBLget(n, 0);
  if (!s || !s->data || to <= from) return;
  auto* t = reinterpret_cast<int16_t*>(s->data);
  for (int32_t f = 0; f < 3; ++f)
    if (const int32_t op = (ops >> (8 * f)) & 0xFF) rasterOp(t, s->size / RST_ENTRY, f, op, from, to, p);
}
