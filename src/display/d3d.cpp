// Camera, projection and viewport state.
#include "display/d3d.h"

#include <cmath>

#include "display/surface.h"

// Keeps one shared camera record and derives the viewport, projection matrix and view matrix from
// it. The viewport and field-of-view setters store their inputs first and then rebuild the
// projection, which reads the stored viewport. The orbit calls turn a pivot, distance and angles
// into an eye point and pass it on to the view setter.
D3DGLCamera D3DGLcam;

namespace {

void Rebuild() {
  // The half angle is atan(fov / nearZ), so fov is half the view's extent at the near plane: 0.5
  // at nearZ 1 gives a cotangent of 2.
  MAT3Dperspective(&D3DGLcam.projection, D3DGLcam.nearZ, D3DGLcam.farZ,
                   2.0f * std::atan(D3DGLcam.fov / D3DGLcam.nearZ));
}

}  // namespace

int D3DGLsetViewport(float x0, float y0, float x1, float y1, float farZ) {
  D3DGLCamera& c = D3DGLcam;
  c.vx0 = x0;
  c.vy0 = y0;
  c.vx1 = x1;
  c.vy1 = y1;
  c.farZ = farZ;
  c.px0 = static_cast<int32_t>(x0 * c.deviceWidth);
  c.py0 = static_cast<int32_t>(y0 * c.deviceHeight);
  c.px1 = static_cast<int32_t>(x1 * c.deviceWidth);
  c.py1 = static_cast<int32_t>(y1 * c.deviceHeight);
  c.viewport = {0, 0, c.px1 - c.px0, c.py1 - c.py0, 0.0f, 1.0f};
  Rebuild();
  return 1;
}

int D3DGLsetScreenScale(float x0, float y0, float x1, float y1, float farZ) {
  if (!D3DGLsetViewport(x0, y0, x1, y1, farZ)) return 0;
  DXGLfillRect(SurfFrame, nullptr, 0);
  D3DGLCamera& c = D3DGLcam;
  c.originX = c.px0;
  c.originY = c.py0;
  // The factors are 1/800 and 1/600, so a viewport 400 pixels wide gives scaleX 0.5.
  c.scaleX = static_cast<float>(c.px1 - c.px0) * 0.00125f;
  c.scaleY = static_cast<float>(c.py1 - c.py0) * 0.0016666667f;
  return 1;
}

int D3DGLsetFov(float value) {
  D3DGLcam.fov = value;
  Rebuild();
  return 1;
}

int D3DGLsetView(const Vec3D* eye, const Vec3D* a) {
  D3DGLcam.eye = *eye;
  D3DGLcam.angles = *a;
  const Vec3D back{-eye->x, -eye->y, -eye->z};
  Mat3D r;
  MAT3Dtranslation(&D3DGLcam.view, &back);
  // Undoes MAT3DrotationXYZ, which turns Z, X, Y: the angles are negated and applied in reverse
  // order, after moving the eye to the origin.
  MAT3DrotationY(&r, -a->y);
  MAT3Dmultiply(&D3DGLcam.view, &D3DGLcam.view, &r);
  MAT3DrotationX(&r, -a->x);
  MAT3Dmultiply(&D3DGLcam.view, &D3DGLcam.view, &r);
  MAT3DrotationZ(&r, -a->z);
  MAT3Dmultiply(&D3DGLcam.view, &D3DGLcam.view, &r);
  return 1;
}

int D3DGLorbitCamera(const Vec3D* pivot, float distance, const Vec3D* angles) {
  Mat3D r;
  MAT3DrotationXYZ(&r, angles);
  const Vec3D back{0, 0, -distance};
  Vec3D offset;
  MAT3DtransformPoint(&offset, &back, &r);
  const Vec3D eye{pivot->x + offset.x, pivot->y + offset.y, pivot->z + offset.z};
  return D3DGLsetView(&eye, angles);
}

int D3DGLsetCamera(const Vec3D* pivot, float distance, const Vec3D* angles) {
  D3DGLcam.pivot = *pivot;
  D3DGLcam.distance = distance;
  D3DGLcam.angles = *angles;
  return D3DGLorbitCamera(pivot, distance, angles);
}

int D3DGLclearZ() { return 0; }
int D3DGLbeginScene() { return 0; }
int D3DGLendScene() { return 0; }
int D3DGLflush() { return 0; }

void D3DGLresetCamera() {
  D3DGLcam = D3DGLCamera{};
  D3DGLcam.deviceWidth = 800;
  D3DGLcam.deviceHeight = 600;
  D3DGLcam.scaleX = D3DGLcam.scaleY = 1.0f;
  D3DGLcam.fov = 0.5f;
  D3DGLcam.nearZ = 1.0f;
  // Needs the device size, fov and nearZ set above, since it computes pixels and rebuilds the
  // projection at once.
  D3DGLsetViewport(0, 0, 1, 1, 2000.0f);
  MAT3Didentity(&D3DGLcam.view);
}

namespace {
// The camera holds its start values from program start.
const int kStarted = (D3DGLresetCamera(), 1);
}  // namespace
