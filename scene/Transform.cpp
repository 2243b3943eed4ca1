/*
 * Builds the row-vector matrices that carry a map cell to the screen and keeps them in five shared
 * globals. The view comes from the camera's position and yaw, and the projection from the client
 * area's size. ComputeCellMatrices chains the cell's world matrix through both of them.
 * ComputeViewMatrix and ComputeProjectionMatrix must therefore run before any cell's matrices are
 * worked out, and again whenever the camera or the window size changes.
 */
#include "Transform.h"

#include "Camera.h"
#include "LevelMap.h"

#include <cmath>

Matrix4 viewMatrix = {};
Matrix4 projectionMatrix = {};
Matrix4 worldMatrix = {};
Matrix4 worldViewMatrix = {};
Matrix4 worldViewProjMatrix = {};

Matrix4 IdentityMatrix()
{
    Matrix4 identity = {};
    for (int i = 0; i < 4; ++i) {
        identity.m[i][i] = 1.0f;
    }
    return identity;
}

// Every element of the result is written, so the result needs no initialiser.
Matrix4 MultiplyMatrices(const Matrix4& a, const Matrix4& b)
{
    // Row i of the result is the sum of b's rows weighted by row i of a.
    Matrix4 result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const float evenTerms = a.m[i][0] * b.m[0][j] + a.m[i][2] * b.m[2][j];
            const float oddTerms = a.m[i][1] * b.m[1][j] + a.m[i][3] * b.m[3][j];
            result.m[i][j] = evenTerms + oddTerms;
        }
    }
    return result;
}

Matrix4 CameraRotationMatrix()
{
    // The sine and cosine are taken in double and rounded to float once. At yaw 0 the matrix is
    // the identity.
    const float sy = static_cast<float>(std::sin(static_cast<double>(cameraYaw)));
    const float cy = static_cast<float>(std::cos(static_cast<double>(cameraYaw)));
    Matrix4 rotation = IdentityMatrix();
    rotation.m[0][0] = cy;
    rotation.m[0][2] = -sy;
    rotation.m[2][0] = sy;
    rotation.m[2][2] = cy;
    return rotation;
}

void ComputeViewMatrix()
{
    // Negation flips the sign bit, so a coordinate of 0 gives -0.
    Matrix4 translation = IdentityMatrix();
    translation.m[3][0] = -cameraPosition.x;
    translation.m[3][1] = -cameraPosition.y;
    translation.m[3][2] = -cameraPosition.z;
    // Translation is the left operand, so it is applied first. A point at the camera's position
    // goes to the origin and is then turned by the yaw.
    viewMatrix = MultiplyMatrices(translation, CameraRotationMatrix());
}

void ComputeProjectionMatrix(int32_t width, int32_t height)
{
    // HALF_ANGLE_ARGUMENT is passed as radians.
    const float cosine = static_cast<float>(std::cos(HALF_ANGLE_ARGUMENT));
    const float sine = static_cast<float>(std::sin(HALF_ANGLE_ARGUMENT));
    const float yScale = cosine / sine;
    // A client area without width or height (a minimised window) has no aspect
    // ratio; a square one keeps the matrix finite.
    float aspect = 1.0f;
    if (width > 0 && height > 0) {
        aspect = static_cast<float>(static_cast<double>(width) / static_cast<double>(height));
    }
    const float xScale = yScale / aspect;

    projectionMatrix = Matrix4{};
    projectionMatrix.m[0][0] = xScale;
    projectionMatrix.m[1][1] = yScale;
    // These depth terms give z' = z*DEPTH_SCALE + DEPTH_OFFSET, and m[2][3] copies z into w. At z
    // = 0.125 this gives z' = 0, so depth is 0. At z = 20 it gives z' = DEPTH_SCALE*19.875 = 20,
    // and the divide by w = 20 gives depth 1.
    projectionMatrix.m[2][2] = DEPTH_SCALE;
    projectionMatrix.m[2][3] = 1.0f;
    projectionMatrix.m[3][2] = DEPTH_OFFSET;
}

void ComputeCellMatrices(int row, int column)
{
    // Only the translation row is set, so each cell is placed without rotation or scale.
    worldMatrix = IdentityMatrix();
    worldMatrix.m[3][0] = CellCentreX(column);
    worldMatrix.m[3][2] = CellCentreZ(row);
    // Both products read viewMatrix and projectionMatrix as they stand, so stale globals give
    // stale cells.
    worldViewMatrix = MultiplyMatrices(worldMatrix, viewMatrix);
    worldViewProjMatrix = MultiplyMatrices(worldViewMatrix, projectionMatrix);
}
