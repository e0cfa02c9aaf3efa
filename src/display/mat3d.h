#pragma once
// 4x4 float matrices for row vectors (v' = v x M, translation in row 3) and float 3-vectors.
#include <cstdint>

struct Mat3D {
  float m[4][4];
};
struct Vec3D {
  float x, y, z;
};

void MAT3Didentity(Mat3D* m);
void MAT3Dzero(Mat3D* m);
void MAT3Dtranslation(Mat3D* m, const Vec3D* v);
void MAT3DrotationX(Mat3D* m, float a);
void MAT3DrotationY(Mat3D* m, float a);
void MAT3DrotationZ(Mat3D* m, float a);
// RotationZ(a.z) x RotationX(a.x) x RotationY(a.y).
void MAT3DrotationXYZ(Mat3D* m, const Vec3D* angles);
// out = a x b; out may be a or b.
void MAT3Dmultiply(Mat3D* out, const Mat3D* a, const Mat3D* b);
void MAT3DtransformPoint(Vec3D* out, const Vec3D* v, const Mat3D* m);
void MAT3DprojectPoint(Vec3D* out, const Vec3D* v, const Mat3D* m);
double MAT3Dlength(const Vec3D* v);
void MAT3Dnormalize(Vec3D* v);
void MAT3Dadjugate3(Mat3D* m);
// out.x: elevation, out.y: heading, out.z: 0 (radians in [0, 2 pi]).
void MAT3DdirectionAngles(Vec3D* out, const Vec3D* v);
// Uses the current viewport's width and height (d3d.h) for the aspect.
Mat3D* MAT3Dperspective(Mat3D* out, float nearZ, float farZ, float angle);
