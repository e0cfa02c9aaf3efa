// Matrix and vector helpers.
#include "display/mat3d.h"

#include <cmath>

#include "display/d3d.h"

namespace {

// Sine and cosine in extended precision, stored as floats.
float Sin(float a) { return static_cast<float>(std::sin(static_cast<long double>(a))); }
float Cos(float a) { return static_cast<float>(std::cos(static_cast<long double>(a))); }

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

// Adds or subtracts one turn at most, which is enough for the arctangent results passed in here:
// -1.57 becomes about 4.71.
float Wrap(float a) {
  if (a > kTwoPi) return a - kTwoPi;
  if (a < 0) return a + kTwoPi;
  return a;
}

}  // namespace

void MAT3Dzero(Mat3D* m) { *m = Mat3D{}; }

void MAT3Didentity(Mat3D* m) {
  *m = Mat3D{};
  for (int i = 0; i < 4; ++i) m->m[i][i] = 1;
}

void MAT3Dtranslation(Mat3D* m, const Vec3D* v) {
  MAT3Didentity(m);
  // The offset sits in the last row because points are row vectors multiplied from the left.
  m->m[3][0] = v->x;
  m->m[3][1] = v->y;
  m->m[3][2] = v->z;
}

// A positive angle turns +y towards +z; the Y rotation turns +z towards +x, and the Z rotation +x
// towards +y.
void MAT3DrotationX(Mat3D* m, float a) {
  MAT3Didentity(m);
  m->m[1][1] = Cos(a);
  m->m[1][2] = Sin(a);
  m->m[2][1] = -Sin(a);
  m->m[2][2] = Cos(a);
}

void MAT3DrotationY(Mat3D* m, float a) {
  MAT3Didentity(m);
  m->m[0][0] = Cos(a);
  m->m[0][2] = -Sin(a);
  m->m[2][0] = Sin(a);
  m->m[2][2] = Cos(a);
}

void MAT3DrotationZ(Mat3D* m, float a) {
  MAT3Didentity(m);
  m->m[0][0] = Cos(a);
  m->m[0][1] = Sin(a);
  m->m[1][0] = -Sin(a);
  m->m[1][1] = Cos(a);
}

void MAT3DrotationXYZ(Mat3D* m, const Vec3D* a) {
  Mat3D x, y;
  MAT3DrotationZ(m, a->z);
  MAT3DrotationX(&x, a->x);
  MAT3DrotationY(&y, a->y);
  // With row vectors the leftmost factor acts first, so a point turns about Z, then X, then Y.
  // D3DGLsetView relies on this order.
  MAT3Dmultiply(m, m, &x);
  MAT3Dmultiply(m, m, &y);
}

void MAT3Dmultiply(Mat3D* out, const Mat3D* a, const Mat3D* b) {
  // Summed in a local so that out may be a or b, as the in-place calls need.
  Mat3D r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a->m[i][k] * b->m[k][j];
  *out = r;
}

void MAT3DtransformPoint(Vec3D* out, const Vec3D* v, const Mat3D* m) {
  const Vec3D p = *v;
  out->x = p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0] + m->m[3][0];
  out->y = p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1] + m->m[3][1];
  out->z = p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + m->m[3][2];
}

void MAT3DprojectPoint(Vec3D* out, const Vec3D* v, const Mat3D* m) {
  const Vec3D p = *v;
  // Taken from the copy, since out may be v. It must not be zero; with the matrix from
  // MAT3Dperspective it equals the point's z.
  const float w = p.x * m->m[0][3] + p.y * m->m[1][3] + p.z * m->m[2][3] + m->m[3][3];
  MAT3DtransformPoint(out, &p, m);
  out->x /= w;
  out->y /= w;
  out->z /= w;
}

double MAT3Dlength(const Vec3D* v) {
  return std::sqrt(double{v->x} * v->x + double{v->y} * v->y + double{v->z} * v->z);
}

void MAT3Dnormalize(Vec3D* v) {
  const double len = MAT3Dlength(v);
  // A zero vector has no direction and is left unchanged.
  if (len == 0) return;
  v->x = static_cast<float>(v->x / len);
  v->y = static_cast<float>(v->y / len);
  v->z = static_cast<float>(v->z / len);
}

// Yields the inverse times the determinant, without dividing. Translation is dropped, as the
// fourth row and column become those of the identity.
void MAT3Dadjugate3(Mat3D* m) {
  const auto& a = m->m;
  Mat3D r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cofactor of a[j][i], so r is the transposed cofactor matrix.
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      // The cyclic indices carry the cofactor signs: i = 0, j = 1 gives a[2][1] * a[0][2] -
      // a[2][2] * a[0][1].
      r.m[i][j] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
    }
  r.m[3][3] = 1;
  *m = r;
}

void MAT3DdirectionAngles(Vec3D* out, const Vec3D* v) {
  const float heading = v->x == 0 && v->z == 0 ? 0.0f : std::atan2(v->x, v->z);
  // Level is 0 and upward is negative before wrapping, so straight up (0, 1, 0) comes out as about
  // 4.71. Turning +z by the resulting angles gives the direction back.
  const float elevation = std::atan2(std::sqrt(v->z * v->z + v->x * v->x), v->y) - kHalfPi;
  *out = {Wrap(elevation), Wrap(heading), 0};
}

// Maps depth nearZ to 0 and farZ to 1 after the divide by w. farZ must differ from nearZ.
Mat3D* MAT3Dperspective(Mat3D* out, float nearZ, float farZ, float angle) {
  const float cot = Cos(angle / 2) / Sin(angle / 2);
  const float q = farZ / (farZ - nearZ);
  MAT3Dzero(out);
  out->m[0][0] = cot;
  // Reads the shared viewport, which must be set beforehand with a nonzero height. At 800 x 600 a
  // cotangent of 2 becomes about 2.67.
  out->m[1][1] = cot * static_cast<float>(D3DGLcam.viewport.width) / static_cast<float>(D3DGLcam.viewport.height);
  out->m[2][2] = q;
  out->m[2][3] = 1;
  out->m[3][2] = -q * nearZ;
  return out;
}
