#pragma once

#include "Transform.h"

#include <cstddef>

// Processor-side images of the vertex shader's two constant buffers, byte for
// byte. Matrices are stored transposed (column k of the program's matrix in
// register k), which is what the shader's column-major packing expects.

// Slot 0 (b0): the light. Written once, never changed.
struct VS_CONSTANT_BUFFER_CONST {
    float colLight[4];
    float dirLight[4];
};

// Slot 1 (b1): one draw's matrices and material.
struct VS_CONSTANT_BUFFER_VAR {
    float matWorldView[16];
    float matView[16];
    float matWorldViewProj[16];
    float colMaterial[4];
};

static_assert(sizeof(VS_CONSTANT_BUFFER_CONST) == 32, "two registers");
static_assert(offsetof(VS_CONSTANT_BUFFER_CONST, dirLight) == 16, "dirLight in register 1");
static_assert(sizeof(VS_CONSTANT_BUFFER_VAR) == 208, "thirteen registers");
static_assert(offsetof(VS_CONSTANT_BUFFER_VAR, matView) == 64, "matView in registers 4 to 7");
static_assert(offsetof(VS_CONSTANT_BUFFER_VAR, matWorldViewProj) == 128, "matWorldViewProj in registers 8 to 11");
static_assert(offsetof(VS_CONSTANT_BUFFER_VAR, colMaterial) == 192, "colMaterial in register 12");

// Writes a row-vector matrix into a matrix member: the float at 4k + i is M[i][k].
inline void StoreTransposed(const Matrix4& matrix, float (&member)[16])
{
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 4; ++i) {
            member[4 * k + i] = matrix.m[i][k];
        }
    }
}

// The per-draw record of the cell whose matrices were computed last: its
// world-view and world-view-projection matrices, an identity view (the view
// reaches the shader only through the products) and a white material.
inline void FillCellConstants(VS_CONSTANT_BUFFER_VAR& constants)
{
    StoreTransposed(worldViewMatrix, constants.matWorldView);
    StoreTransposed(IdentityMatrix(), constants.matView);
    StoreTransposed(worldViewProjMatrix, constants.matWorldViewProj);
    for (float& channel : constants.colMaterial) {
        channel = 1.0f;
    }
}
