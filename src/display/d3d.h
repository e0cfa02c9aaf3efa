#pragma once
// The camera, projection and viewport that the particles project with. There is no 3D device here, so the
// scene operations report 0.
#include <cstdint>

#include "display/mat3d.h"

struct D3DGLViewport {
  int32_t x, y, width, height;
  float minZ, maxZ;
};

struct D3DGLCamera {
  int32_t deviceWidth, deviceHeight;
  float vx0, vy0, vx1, vy1;      // viewport as fractions of the device size
  int32_t px0, py0, px1, py1;    // the same in pixels
  D3DGLViewport viewport;
  int32_t originX, originY;      // pixel x0, y0 for the 2D users
  float scaleX, scaleY;          // width / 800, height / 600
  float fov, nearZ, farZ;
  Mat3D projection;
  Vec3D pivot;
  float distance;
  Vec3D angles;
  Vec3D eye;
  Mat3D view;
};

extern D3DGLCamera D3DGLcam;

int D3DGLsetScreenScale(float x0, float y0, float x1, float y1, float farZ);
int D3DGLsetViewport(float x0, float y0, float x1, float y1, float farZ);
int D3DGLsetFov(float value);
int D3DGLsetCamera(const Vec3D* pivot, float distance, const Vec3D* angles);
int D3DGLorbitCamera(const Vec3D* pivot, float distance, const Vec3D* angles);
int D3DGLsetView(const Vec3D* eye, const Vec3D* angles);
int D3DGLclearZ();
int D3DGLbeginScene();
int D3DGLendScene();
int D3DGLflush();

// The start values.
void D3DGLresetCamera();
