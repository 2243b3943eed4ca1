#pragma once

#include "Camera.h"
#include "FrameClock.h"
#include "LevelMap.h"

#include <gtest/gtest.h>

#include <cstring>

// The camera heading as the program starts, read before any test runs.
extern const float YAW_AT_PROGRAM_START;

// Puts the module-level scene state back to its program-start values around
// each test, so that tests may change it freely.
class SceneStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedLevel, levelMap, sizeof levelMap);
        std::memset(keyDown, 0, sizeof keyDown);
        cameraYaw = YAW_AT_PROGRAM_START;
        cameraPosition = Float3{0.0f, 0.0f, 0.0f};
        lastTick = 0;
        frameTime = 0;
    }
    void TearDown() override { std::memcpy(levelMap, savedLevel, sizeof levelMap); }

    int32_t savedLevel[MAP_ROWS * MAP_COLS];
};
