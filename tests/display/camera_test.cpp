/*
 * Checks the matrix helpers by pushing known points and angles through them, then checks the
 * shared camera state D3DGLcam that the screen-scale and camera calls fill in. Points are row
 * vectors, so a product applies its left matrix first. The fixture resets the display and then the
 * camera around global state, so no test depends on another. Only the screen-scale test creates a
 * device; the rest run on the state left by the resets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "display/d3d.h"
#include "display/display.h"
#include "display/mat3d.h"
#include "display/surface.h"

namespace {

constexpr float kPi = 3.14159265f;

// The tolerance is absolute because float trigonometry leaves residue: the cosine of kPi / 2 is a
// tiny nonzero number, so an exact comparison with 0 would fail.
void ExpectVec(const Vec3D& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4);
  EXPECT_NEAR(v.y, y, 1e-4);
  EXPECT_NEAR(v.z, z, 1e-4);
}

struct CameraTest : ::testing::Test {
  void SetUp() override {
    DXGLreset();
    D3DGLresetCamera();
  }
  void TearDown() override { DXGLreset(); }
};

TEST_F(CameraTest, RotationsTurnRowVectors) {
  Mat3D m, n;
  Vec3D out;
  const Vec3D x{1, 0, 0};
  MAT3DrotationZ(&m, kPi / 2);
  MAT3DtransformPoint(&out, &x, &m);
  ExpectVec(out, 0, 1, 0);
  const Vec3D a{0, 0.7f, 0};
  MAT3DrotationXYZ(&m, &a);
  MAT3DrotationY(&n, 0.7f);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(m.m[i][j], n.m[i][j]);
  // Z first, then X, then Y.
  const Vec3D b{kPi / 2, 0, kPi / 2};
  // The angles are chosen so that order shows: the Z quarter turn takes (1,0,0) to (0,1,0), then
  // the X quarter turn takes that to (0,0,1). With X first the result would be (0,1,0).
  MAT3DrotationXYZ(&m, &b);
  MAT3DtransformPoint(&out, &x, &m);
  ExpectVec(out, 0, 0, 1);
}

TEST_F(CameraTest, MultiplyMayWriteIntoAnInput) {
  Mat3D m, n, want;
  MAT3DrotationX(&m, 0.3f);
  const Vec3D t{1, 2, 3};
  MAT3Dtranslation(&n, &t);
  MAT3Dmultiply(&want, &m, &n);
  // The output is also the left input, so a product written in place would read elements it had
  // already replaced. The memcmp demands bit-for-bit equality with the separate result.
  MAT3Dmultiply(&m, &m, &n);
  EXPECT_EQ(std::memcmp(&m, &want, sizeof m), 0);
}

TEST_F(CameraTest, AdjugateOfARotationIsItsTranspose) {
  Mat3D m, t;
  const Vec3D a{0.4f, 1.1f, -0.6f};
  MAT3DrotationXYZ(&m, &a);
  // Nonzero values are planted outside the 3x3 part to prove that the adjugate clears them instead
  // of carrying them over.
  m.m[3][0] = 5;
  m.m[0][3] = 7;
  t = m;
  MAT3Dadjugate3(&t);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(t.m[i][j], m.m[j][i], 1e-5);
  EXPECT_EQ(t.m[3][0], 0);
  EXPECT_EQ(t.m[0][3], 0);
  EXPECT_EQ(t.m[3][3], 1);
}

TEST_F(CameraTest, PerspectiveMapsNearAndFarToZeroAndOne) {
  Mat3D p;
  MAT3Dperspective(&p, 1.0f, 5000.0f, kPi / 2);
  Vec3D out;
  const Vec3D nearP{0, 0, 1}, farP{0, 0, 5000};
  MAT3DprojectPoint(&out, &nearP, &p);
  EXPECT_NEAR(out.z, 0, 1e-6);
  MAT3DprojectPoint(&out, &farP, &p);
  EXPECT_NEAR(out.z, 1, 1e-6);
  EXPECT_NEAR(p.m[0][0], 1, 1e-6);
  EXPECT_NEAR(p.m[1][1], 800.0f / 600.0f, 1e-6);  // y is scaled by cot x width / height
}

TEST_F(CameraTest, DirectionAngles) {
  Vec3D out;
  const Vec3D up{0, 1, 0}, side{1, 0, 0};
  MAT3DdirectionAngles(&out, &up);
  // Straight up comes out as 3 pi / 2, about 4.712, and not as the equivalent -pi / 2.
  EXPECT_NEAR(out.x, 3 * kPi / 2, 1e-5);
  EXPECT_EQ(out.y, 0);
  MAT3DdirectionAngles(&out, &side);
  EXPECT_NEAR(out.y, kPi / 2, 1e-6);
  EXPECT_EQ(out.z, 0);
  Vec3D v{3, 4, 0};
  EXPECT_DOUBLE_EQ(MAT3Dlength(&v), 5.0);
  MAT3Dnormalize(&v);
  EXPECT_NEAR(MAT3Dlength(&v), 1.0, 1e-6);
}

TEST_F(CameraTest, ScreenScaleSetsViewportOriginAndScales) {
  ASSERT_EQ(D3DGLcreate(nullptr, 800, 600, 32, 0x300), 1);
  // Painted white first, so that the 0 read back below can only come from the clearing.
  DXGLfillRect(SurfFrame, nullptr, 0x00FFFFFF);
  ASSERT_EQ(D3DGLsetScreenScale(0, 0, 1, 1, 5000.0f), 1);
  EXPECT_EQ(D3DGLcam.px1, 800);
  EXPECT_EQ(D3DGLcam.py1, 600);
  EXPECT_EQ(D3DGLcam.originX, 0);
  EXPECT_FLOAT_EQ(D3DGLcam.scaleX, 1.0f);
  EXPECT_FLOAT_EQ(D3DGLcam.scaleY, 1.0f);
  EXPECT_FLOAT_EQ(D3DGLcam.farZ, 5000.0f);
  EXPECT_EQ(DXGLlockSurf(SurfFrame, 1)[0], 0);  // cleared
  // Fractions of 800 pixels: 0.25 gives origin 200, 0.75 gives edge 600, hence width 400 and scale
  // 0.5. The offset sits in originX while viewport.x stays 0.
  ASSERT_EQ(D3DGLsetScreenScale(0.25f, 0, 0.75f, 1, 5000.0f), 1);
  EXPECT_EQ(D3DGLcam.originX, 200);
  EXPECT_EQ(D3DGLcam.originY, 0);
  EXPECT_FLOAT_EQ(D3DGLcam.scaleX, 0.5f);
  EXPECT_FLOAT_EQ(D3DGLcam.scaleY, 1.0f);
  EXPECT_EQ(D3DGLcam.viewport.x, 0);
  EXPECT_EQ(D3DGLcam.viewport.width, 400);
  EXPECT_EQ(D3DGLcam.viewport.height, 600);
}

TEST_F(CameraTest, CameraOrbitsItsPivot) {
  const Vec3D pivot{0, 0, 0}, zero{0, 0, 0}, turned{0, kPi / 2, 0};
  ASSERT_EQ(D3DGLsetCamera(&pivot, 20, &zero), 1);
  ExpectVec(D3DGLcam.eye, 0, 0, -20);
  Vec3D out;
  MAT3DtransformPoint(&out, &pivot, &D3DGLcam.view);
  ExpectVec(out, 0, 0, 20);
  ASSERT_EQ(D3DGLsetCamera(&pivot, 20, &turned), 1);
  EXPECT_NEAR(std::fabs(D3DGLcam.eye.x), 20, 1e-4);
  EXPECT_NEAR(D3DGLcam.eye.y, 0, 1e-4);
  EXPECT_NEAR(D3DGLcam.eye.z, 0, 1e-4);
  const Vec3D p2{1, 2, 3}, a2{0.3f, -1.2f, 0.8f};
  // Whatever the angles, the view must put the pivot straight ahead at the given distance, here
  // (0,0,7).
  D3DGLsetCamera(&p2, 7, &a2);
  MAT3DtransformPoint(&out, &p2, &D3DGLcam.view);
  ExpectVec(out, 0, 0, 7);
}

TEST_F(CameraTest, NoDeviceMeansSceneCallsReportZero) {
  EXPECT_FALSE(D3DGLdeviceExists());
  EXPECT_EQ(D3DGLclearZ(), 0);
  EXPECT_EQ(D3DGLbeginScene(), 0);
  EXPECT_EQ(D3DGLendScene(), 0);
  EXPECT_EQ(D3DGLflush(), 0);
  EXPECT_FLOAT_EQ(D3DGLcam.fov, 0.5f);
  EXPECT_FLOAT_EQ(D3DGLcam.farZ, 2000.0f);
  EXPECT_NEAR(D3DGLcam.projection.m[0][0], 2.0f, 1e-5);  // cot(atan(0.5))
}

}  // namespace
