#pragma once

#include <cstdint>

// A 4x4 single-precision matrix, row by row, in row-vector convention: a point
// is the row vector (x, y, z, 1) multiplied on the left, translations sit in
// row 3, and A x B applies A first. Aligned so that each row is one vector.
struct alignas(16) Matrix4 {
    float m[4][4];
};

constexpr float NEAR_PLANE = 0.125f;
constexpr float FAR_PLANE = 20.0f;
constexpr float DEPTH_SCALE = FAR_PLANE / (FAR_PLANE - NEAR_PLANE);
constexpr float DEPTH_OFFSET = DEPTH_SCALE * -NEAR_PLANE;
// Argument, in radians, of the sine and cosine that give the vertical scale.
constexpr double HALF_ANGLE_ARGUMENT = 22.5;

extern Matrix4 viewMatrix;
extern Matrix4 projectionMatrix;
extern Matrix4 worldMatrix;
extern Matrix4 worldViewMatrix;
extern Matrix4 worldViewProjMatrix;

Matrix4 IdentityMatrix();

// a x b, each element summed as (a0*b0 + a2*b2) + (a1*b1 + a3*b3) in single
// precision.
Matrix4 MultiplyMatrices(const Matrix4& a, const Matrix4& b);

// Rotation about +Y by cameraYaw.
Matrix4 CameraRotationMatrix();

// viewMatrix from cameraPosition and cameraYaw.
void ComputeViewMatrix();

// projectionMatrix for a client area of width x height pixels.
void ComputeProjectionMatrix(int32_t width, int32_t height);

// worldMatrix for the cell, then worldViewMatrix and worldViewProjMatrix from
// the current viewMatrix and projectionMatrix.
void ComputeCellMatrices(int row, int column);
