#include "ConstantBuffers.h"

#include <gtest/gtest.h>

namespace {

TEST(ConstantBuffers, ATranslationIsStoredColumnByColumn)
{
    Matrix4 translation = IdentityMatrix();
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

TEST(ConstantBuffers, EveryElementLandsAtFourTimesColumnPlusRow)
{
    Matrix4 matrix;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            matrix.m[i][k] = static_cast<float>(10 * i + k);
        }
    }
    float member[16];
    StoreTransposed(matrix, member);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(member[4 * k + i], matrix.m[i][k]);
        }
    }
}

}  // namespace
