/*
 * Checks that StoreTransposed writes a Matrix4 into a constant-buffer member so that register k
 * (floats 4k to 4k+3) holds column k, that is, float 4k + i is m[i][k].
 */
#include "ConstantBuffers.h"

#include <gtest/gtest.h>

namespace {

TEST(ConstantBuffers, ATranslationIsStoredColumnByColumn)
{
    Matrix4 translation = IdentityMatrix();
    // The translation sits in row 3, so after the store it shows up as the last float of registers
    // 0 to 2.
    translation.m[3][0] = 3.0f;
    translation.m[3][1] = -4.0f;
    translation.m[3][2] = 5.0f;
    VS_CONSTANT_BUFFER_VAR buffer = {};

    StoreTransposed(translation, buffer.matWorldViewProj);

    const float expected[16] = {
        1, 0, 0, 3,   // register 0: column 0
        0, 1, 0, -4,  // register 1
        0, 0, 1, 5,   // register 2
        0, 0, 0, 1,   // register 3
    };
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(buffer.matWorldViewProj[i], expected[i]) << "float " << i;
    }
}

TEST(ConstantBuffers, EveryElementLandsInItsColumnsRegister)
{
    // Element [i][k] holds 10 i + k: register k holds column k, rows 0 to 3.
    Matrix4 matrix;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            // Every value is unique, so a misplaced float shows where it came from: 21 at float 6
            // means m[2][1] went to register 1.
            matrix.m[i][k] = static_cast<float>(10 * i + k);
        }
    }
    float member[16];
    StoreTransposed(matrix, member);

    const float expected[16] = {
        0, 10, 20, 30,  // register 0: column 0
        1, 11, 21, 31,  // register 1
        2, 12, 22, 32,  // register 2
        3, 13, 23, 33,  // register 3
    };
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(member[i], expected[i]) << "float " << i;
    }
}

}  // namespace
