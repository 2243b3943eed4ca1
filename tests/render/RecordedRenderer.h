#pragma once

#include "ProgramModule.h"
#include "RecordingDirect3D.h"
#include "RendererState.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

// Runs the real InitRenderer against the recording Direct3D, with the built
// program's bitmaps, on a 320 x 200 window.
class RecordedRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = CreateTestWindow(DefWindowProcA, 320, 200);
        program = OpenProgramResources();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override
    {
        FreeLibrary(program);
        DestroyWindow(window);
    }

    void Initialise(const RecordingScript& script = RecordingScript{})
    {
        ResetRendererState();
        StartRecording(script);
        InitRenderer(window, program);
    }

    HWND window = nullptr;
    HMODULE program = nullptr;
};
