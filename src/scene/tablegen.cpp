// The table generators: axis maps, scatter maps, grid displacements and raster-line changes built from
// parameters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "base/fix.h"
#include "blit/prmtbl.h"
#include "scene/commands.h"

namespace {
// Computes lookup maps, displacement grids and raster shifts into parameter-table slots. The axis
// and prm generators allocate the slot they fill, while the raster and grid generators change a
// block that must already be there. Angles count 65536 to a turn and FIXsin and FIXcos results
// count 65536 as one, so products are shifted down by 16 bits. The handlers at the end read the
// script's numbers and hand them to the generators.
enum : uint32_t { AXIS_HEAD = 20, RST_ENTRY = 6 };
constexpr double Pi = std::numbers::pi;

// The product is formed in 64 bits: 32768 times 100 gives 50. The shift rounds down, so small
// negative products become -1, not 0.
int32_t fixMul(int64_t fix, int64_t v) { return int32_t((fix * v) >> 16); }
int16_t* pairAt(uint8_t* base, int64_t i) { return reinterpret_cast<int16_t*>(base + 4 * i); }
// The mask turns negative angles into the upper half of the turn: -Pi/2 gives -16384, which
// becomes 49152.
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
  // A negative size would become a huge unsigned one in the sums below.
  if (hd[0] < 0 || hd[1] < 0 || hd[2] < 0 || hd[3] < 0) return false;
  const uint64_t cells = uint64_t(hd[0]) * uint64_t(hd[1]);
  // Every part is made of 4-byte pairs. A 2 by 2 map with range 3 and scale 1 needs 20 + 4 * (4 +
  // 3 + 1) = 52 bytes.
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
  // The sizes can pass the 16-bit test and still be too large together: four times 32767 gives
  // 4294967312 bytes, just past 32 bits.
  if (size > UINT32_MAX) return false;
  uint8_t* d = TBLalloc(n, uint32_t(size));
  if (!d) return false;
  const int16_t hd[4] = {int16_t(w), int16_t(h), int16_t(range), int16_t(scale)};
  std::memcpy(d, hd, sizeof hd);
  // Reading the header back through axisView fills v with the pointers into the new block.
  return axisView(n, v);
}

// Goes through the map row by row and keeps the low 16 bits of both values f returns.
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
    // p[1] is the number of waves over the array and p[2] the starting phase. With 256 entries and
    // 2 waves, entry 64 is at 32768, half a turn.
    const int32_t phase = int32_t((int64_t(i) << 16) * p[1] / count + p[2]);
    if (kind == 0) {
      // A ramp from p[1] at index p[0] to p[3] at index p[2]: from 0 at 10 to 100 at 20, index 15
      // gets 50. When p[2] is below p[0] the first two tests catch every index, so the division
      // sees only a positive length.
      if (i < p[0]) value = p[1];
      else if (i > p[2]) value = p[3];
      else if (p[2] == p[0]) value = p[1];  // a ramp of no length starts and ends at p2
      else value = ((int64_t(p[2]) - i) * p[1] + (int64_t(i) - p[0]) * p[3]) / (int64_t(p[2]) - p[0]);
    } else if (kind == 1) {
      value = fixMul(FIXsin(phase), p[0]);
    } else {
      // The amplitude falls in a straight line to 0 at index p[3]: 100 with p[3] 50 leaves 50 at
      // index 25. The test also keeps the divisor above 0.
      const int64_t amp = i < p[3] ? (int64_t(p[3]) - i) * p[0] / p[3] : 0;
      value = fixMul(FIXsin(phase), amp);
    }
    pairAt(arr, i)[field] = int16_t(value);
  }
}

void axisCtrl(int32_t op, int32_t n, const int32_t (&p)[4]) {
  AxisView v{};
  // These three operations allocate a new map and take p as its four sizes. All others need a map
  // that axisView accepts.
  if (op == 0 || op == 1 || op == 16) {
    if (!axisBuild(n, p[0], p[1], p[2], p[3], v)) return;
    eachMapEntry(v, [&](int32_t x, int32_t y) -> std::pair<int64_t, int64_t> {
      const double dx = x - v.w / 2, dy = y - v.h / 2;
      const int64_t r = int64_t(std::sqrt(dx * dx + dy * dy));
      // Polar lookup: distance from the centre, held below range, and the angle spread over scale.
      // A quarter turn with scale 360 gives 90.
      if (op == 0) return {std::min<int64_t>(r, v.range - 1), (int64_t(angle16(dy, dx)) * v.scale) >> 16};
      // Tunnel lookup: the angle spread over range, and a value that shrinks with distance. With
      // scale 256 it is 256 at the centre and 85 at distance 625, before the cap. The added 80000
      // keeps the divisor above 0 at the centre.
      if (op == 16)
        return {(int64_t(angle16(dy, dx)) * v.range) >> 16,
                std::min<int64_t>(int64_t(v.scale) * 80000 / (r * v.scale + 80000), v.range - 1)};
      // The reverse layout: the row is the angle and the column the distance, shifted to the
      // middle of range and scale. In a map 256 high, row 64 is a quarter turn.
      const int32_t a = int32_t((int64_t(y) << 16) / v.h);
      return {fixMul(FIXcos(a), x) + v.range / 2, fixMul(FIXsin(a), x) + v.scale / 2};
    });
    return;
  }
  if (!axisView(n, v)) return;
  if (op == 256 || op == 257) {
    // The operation number picks the value of the pair: 256 sets the first and 257 the second.
    for (int64_t i = 0; i < int64_t(v.w) * v.h; ++i) pairAt(v.map, i)[op - 256] = int16_t(p[0]);
  } else if (op == 258 || op == 259) {
    for (int32_t i = 0; i < v.scale; ++i) pairAt(v.aux2, i)[op - 258] = int16_t(p[0]);
  } else if (op >= 272 && op <= 307 && (op & 15) < 4) {
    // The low two bits choose array and value. Operation 290 gives kind 1, aux2 and the first
    // value of the pair.
    const int32_t kind = (op - 272) >> 4;  // 0 ramp, 1 sine, 2 fading sine
    axisArray(v, kind, (op >> 1) & 1, op & 1, p);
  }
}

void prmMap(int32_t n, int32_t a, int32_t b, int32_t c, int32_t d) {
  // b and c of at least 1 keep steps and N - 1 from being 0, and both are divisors, as is d. A sum
  // of 28 makes the block 2 to the power 31 bytes, which still fits 32 bits.
  if (a < 0 || b < 1 || c < 1 || d == 0 || a + b + c > 28) return;
  uint8_t* data = TBLalloc(n, 8u << (a + b + c));
  if (!data) return;
  // Dividing the turn by one less than the number of angles makes the last angle a full turn, so
  // it repeats the first.
  const int64_t N = int64_t(1) << c, steps = (int64_t(1) << b) - 1;
  uint8_t* e = data;
  for (int64_t i = 0; i < (int64_t(1) << a); ++i)
    for (int64_t j = 0; j <= steps; ++j) {
      const double t = double(j) * 2 * Pi / double(steps);
      for (int64_t k = 0; k < N; ++k, e += 8) {
        // Falls along a curve from 255 at k 0 to 0 at the last k; with N 4, k 2 gives 141. Bytes 0
        // to 2 are not written.
        e[3] = uint8_t(255 * ((N - 1) * (N - 1) - k * k) / (N - 1) / (N - 1));
        // The distance from the origin is i * k / d, so the whole first block, i 0, holds zero
        // points.
        const int16_t xy[2] = {int16_t(int64_t(double(i * k) * std::cos(t) / d)),
                               int16_t(int64_t(std::sin(t) * double(i * k) / d))};
        std::memcpy(e + 4, xy, sizeof xy);
      }
    }
}

// One raster op on field f of lines from..to-1 of a table of `lines` entries.
void rasterOp(int16_t* t, int64_t lines, int32_t f, int32_t op, int32_t from, int32_t to, const int32_t (&p)[6]) {
  // Only lines inside the table are touched, but from and to stay as given, so a partly outside
  // range keeps its shape.
  const int64_t lo = std::max<int64_t>(from, 0), hi = std::min<int64_t>(to, lines);
  auto at = [&](int64_t line) -> int16_t& { return t[line * 3 + f]; };
  if (op == 48) {
    for (int64_t line = lo; line < hi; ++line) {
      const int64_t other = from + int64_t(FIXrandom(uint32_t(to - from)));
      // A partner line outside the table is skipped, not drawn again.
      if (other >= lo && other < hi) std::swap(at(line), at(other));
    }
    return;
  }
  if (op == 49) {
    for (int32_t b = 0; b < p[4]; ++b) {
      const int64_t centre = from + int64_t(FIXrandom(uint32_t(to - from)));
      const int64_t amp = p[0] + int64_t(FIXrandom(uint32_t(p[1] - p[0])));
      const int64_t w = p[2] + int64_t(FIXrandom(uint32_t(p[3] - p[2])));
      // The width is a divisor below, so a wave without one is dropped.
      if (w <= 0) continue;
      // Adds one full sine wave around centre. With w 16 the phase is 0 eight lines before it,
      // 16384 (the peak) four lines before and 32768 at the centre, after which the wave turns
      // negative.
      for (int64_t line = std::max(centre - w / 2, lo); line < std::min(centre + w / 2, hi); ++line)
        at(line) = int16_t(at(line) + int64_t(FIXsin(int32_t((line - centre + w / 2) * 65536 / w))) * amp / 65536);
    }
    return;
  }
  for (int64_t line = from; line < to; ++line) {
    // The phase starts at p[1] on line from and advances by p[2] a line, wrapped to one turn.
    const int32_t u = int32_t((int64_t(p[1]) + (line - from) * p[2]) & 0xFFFF);
    if (line < lo || line >= hi) continue;
    int64_t s = at(line);
    switch (op) {
      case 16: s += ((line - from) * p[1] + (to - line) * int64_t(p[0])) / (int64_t(to) - from); break;
      case 32: s += u < 0x8000 ? p[0] : -int64_t(p[0]); break;
      // A triangle wave: 0 at phase 0, p[0] at 0x4000, 0 at 0x8000 and -p[0] at 0xC000.
      case 33: s += (u <= 0x3FFF ? u : u < 0xC000 ? 0x8000 - u : u - 0x10000) * int64_t(p[0]) / 16384; break;
      case 34: s += int64_t(FIXsin(u)) * p[0] / 65536; break;
      case 35: s += int64_t(FIXrandom(uint32_t(2 * int64_t(p[0]) + 1))) - p[0]; break;
      // 65536 leaves the value as it is and 32768 halves it.
      case 50: s = s * p[0] / 65536; break;
      case 255: s = 0; break;
      default: return;
    }
    at(line) = int16_t(s);
  }
}
// The grid generators of PDiv16Auto; p[k] is parameter p(k + 3).
struct GridGen {
  int32_t mode;
  const int32_t* p;
  // The handler stores parameter 3 in p[0], so valid k runs from 3 to 14.
  int32_t P(int k) const { return p[k - 3]; }
};

std::pair<int64_t, int64_t> polarPoint(int32_t a, int64_t r) { return {fixMul(FIXcos(a), r), fixMul(FIXsin(a), r)}; }

// Twisted points keep their distance and turn by a, less their own offset.
std::pair<int64_t, int64_t> turned(int32_t a, int64_t r, int64_t dx, int64_t dy) {
  const auto [x, y] = polarPoint(a, r);
  return {x - dx, y - dy};
}

std::pair<int64_t, int64_t> ripple(const GridGen& g, int32_t angle, int64_t dist) {
  int64_t amp = g.P(6);
  const int64_t p8 = g.P(8), p9 = g.P(9);
  // With p8 above 0 the wave is full up to p8, fades along a quarter cosine and is 0 beyond p9.
  // From 100 to 200, distance 150 keeps about 71 percent.
  if (p8 > 0) {
    if (dist > p9) amp = 0;
    else if (p8 < p9 && dist > p8) amp = fixMul(FIXcos(int32_t((dist - p8) * 16384 / (p9 - p8))), amp);
  }
  if (g.P(7) == 0) return {0, 0};  // no wavelength: no wave
  const int64_t wave = fixMul(FIXcos(int32_t(((dist % g.P(7)) << 16) / g.P(7) + g.P(5))), amp);
  // A negative P(10) moves points along their own line from the centre; otherwise it is one
  // direction for all.
  return polarPoint(g.P(10) < 0 ? angle : g.P(10), wave);
}

std::pair<int64_t, int64_t> swirl(const GridGen& g, int32_t angle, int64_t dist, int64_t dx, int64_t dy) {
  const int64_t r = g.P(6);
  // The turn grows from 0 at the centre to P(7) at distance r and stays there beyond it. A radius
  // of 0 takes the first branch, which avoids dividing by it.
  const int64_t turn = dist > r || r == 0 ? g.P(7) : fixMul(FIXcos(int32_t((r - dist) * 16384 / r)), g.P(7));
  return turned(int32_t(angle + turn + g.P(5)), dist, dx, dy);
}

std::pair<int64_t, int64_t> lens(const GridGen& g, int32_t angle, int64_t dist, int64_t dx, int64_t dy) {
  const int64_t R = g.P(6), T = g.P(7), S = g.P(5);
  if (R < 1) return {0, 0};
  const int64_t K = 2 * T - R;
  if (R >= T && K <= 0) return {-4096, -4096};
  if (dist >= R) return {0, 0};
  // With R below T distances stay and only the angle changes, by S at the centre down to nothing
  // at R.
  if (R < T) return turned(int32_t((angle - (R - dist) * S / R) & 0xFFFF), dist, dx, dy);
  // Distances are stretched by T / K: R 100 and T 80 give K 60, so distance 30 reads from 40.
  const int64_t m = std::min(dist, 2 * K) * T / K;
  return turned(int32_t((angle - (R - m) * S / R) & 0xFFFF), std::min<int64_t>(m, 2048), dx, dy);
}

// The perspective plane: each point is where the grid position lands on a turned, scaled plane.
struct Plane {
  double A, B, C, E, F, G, D, p7, p8, p9;
  explicit Plane(const GridGen& g) {
    const auto rad = [](int32_t v) { return double(v) * 2 * Pi / 65536; };
    const double c1 = std::cos(rad(g.P(14))), s1 = std::sin(rad(g.P(14))), c2 = std::cos(rad(g.P(12))),
                 s2 = std::sin(rad(g.P(12))), c3 = std::cos(rad(g.P(13))), s3 = std::sin(rad(g.P(13)));
    const double sx = double(g.P(10)) / 65536, sy = double(g.P(11)) / 65536;
    D = g.P(6);
    p7 = g.P(7);
    p8 = g.P(8);
    p9 = g.P(9);
    // A, B, C and E already carry the factor D of the projection, while F and G give the depth
    // gained per step along the plane's axes.
    A = ((s3 * s2) * s1 + c3 * c1) * sx * D;
    B = ((s3 * s2) * c1 - c3 * s1) * sy * D;
    C = sx * c2 * s1 * D;
    E = sy * c2 * c1 * D;
    F = (c3 * s2 * s1 - s3 * c1) * sx;
    G = (c3 * s2 * c1 + s3 * s1) * sy;
  }
  std::pair<int64_t, int64_t> at(double u, double v) const {
    // Multiplying the projection out by its depth leaves two linear equations, X*U + Y*V = W and
    // X*P + Y*Q = R1, which the lines below solve by determinants.
    const double P = C - F * v, Q = E - G * v, R1 = (p9 + D) * v - p8 * D;
    const double U = A - F * u, V = B - G * u, W = (p9 + D) * u - p7 * D;
    const double dx = Q * U - P * V, dy = P * V - Q * U;
    double X = dx == 0 ? 16384 : (Q * W - R1 * V) / dx, Y = dy == 0 ? 16384 : (P * W - R1 * U) / dy;
    // A negative depth means the point lies behind the viewer, so it is sent to the limit on the
    // opposite side.
    if (X * F + Y * G + p9 + D < 0) {
      X = X < 0 ? 16384 : -16384;
      Y = Y < 0 ? 16384 : -16384;
    }
    const auto lim = [](double t) { return int64_t(std::clamp(t, -16384.0, 16384.0)); };
    return {lim(X - u), lim(Y - v)};
  }
};

void gridAuto(int32_t n, const GridGen& g) {
  const PrmTblSlotRec* s = TBLget(n, 4);
  if (!s) return;
  uint16_t hd[2];
  std::memcpy(hd, s->data, sizeof hd);
  const int64_t cols = hd[0], rows = hd[1];
  if (uint64_t(cols) * uint64_t(rows) * 4 + 4 > s->size) return;
  const bool known = g.mode == 0 || g.mode == 1 || g.mode == 16 || g.mode == 17 || g.mode == 18 || g.mode == 19 ||
                     g.mode == 128;
  // An unknown mode leaves before the first write, so the grid keeps its contents.
  if (!known) return;
  const Plane plane(g);
  // Running angles for mode 0: a gains P(7) a column and P(8) a row, while b gains P(10) a row.
  int64_t rowAngle = g.P(5), b = g.P(9);
  for (int64_t j = 0; j < rows; ++j, rowAngle += g.P(8), b += g.P(10)) {
    int64_t a = rowAngle;
    for (int64_t i = 0; i < cols; ++i, a += g.P(7)) {
      // Grid points are 16 apart, measured from the centre given by P(3) and P(4).
      const int64_t dx = 16 * i - g.P(3), dy = 16 * j - g.P(4);
      int32_t angle = 0, len = 0;
      FIXpolar(&angle, &len, int32_t(dx), int32_t(dy));
      const int64_t dist = len >> 8;
      std::pair<int64_t, int64_t> pt;
      switch (g.mode) {
        // Adding 65536 moves the cosine from -1..1 to 0..2, so the radius swings between 0 and
        // P(6).
        case 0: pt = polarPoint(int32_t(a), (int64_t(FIXcos(int32_t(b))) + 65536) * g.P(6) / 131072); break;
        case 1: {
          // The direction is drawn in its own statement because C++ leaves the evaluation order of
          // arguments open; this fixes which random draw comes first.
          const int32_t ra = int32_t(FIXrandom(65536));
          pt = polarPoint(ra, fixMul(FIXcos(int32_t(FIXrandom(16384))), g.P(6)));
          break;
        }
        case 16: pt = ripple(g, angle, dist); break;
        case 17:
        case 18: pt = swirl(g, angle, dist, dx, dy); break;
        case 19: pt = lens(g, angle, dist, dx, dy); break;
        default: pt = plane.at(double(dx), double(dy)); break;
      }
      int16_t* e = pairAt(s->data + 4, j * cols + i);
      e[0] = int16_t(pt.first);
      e[1] = int16_t(pt.second);
    }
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
  // An empty range stops here, which also keeps the ramp's divisor, to - from, above 0.
  if (!s || !s->data || to <= from) return;
  auto* t = reinterpret_cast<int16_t*>(s->data);
  // Each byte of ops is the operation for one field, lowest first, and 0 skips the field: 0x2210
  // runs 16 on field 0 and 34 on field 1.
  for (int32_t f = 0; f < 3; ++f)
    if (const int32_t op = (ops >> (8 * f)) & 0xFF) rasterOp(t, s->size / RST_ENTRY, f, op, from, to, p);
}

void SCRcomPDiv16Auto(ScrArgs& a) {
  const int32_t n = a.calc(-1), mode = a.calc(0);
  int32_t p[12];
  for (int32_t& v : p) v = a.calc(0);
  gridAuto(n, GridGen{mode, p});
}
