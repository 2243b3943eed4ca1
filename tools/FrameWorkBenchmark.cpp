// Times the program's own work per frame, without Direct3D: the camera update,
// view and projection, and for each of the 56 cells its matrices packed into a
// 208-byte per-draw record.
#include "Camera.h"
#include "ConstantBuffers.h"
#include "FrameClock.h"
#include "LevelMap.h"
#include "Transform.h"

#include <windows.h>

#include <cstdio>

int main()
{
    FindStartCell();
    keyDown[KEY_W] = 1;
    keyDown[KEY_A] = 1;
    frameTime = 16;

    static VS_CONSTANT_BUFFER_VAR uploads[MAP_ROWS * MAP_COLS];
    constexpr int FRAMES = 20000;
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int frame = 0; frame < FRAMES; ++frame) {
        UpdateCamera();
        ComputeViewMatrix();
        ComputeProjectionMatrix(1280, 720);
        int upload = 0;
        for (int row = 0; row < MAP_ROWS; ++row) {
            for (int column = 0; column < MAP_COLS; ++column) {
                ComputeCellMatrices(row, column);
                FillCellConstants(uploads[upload++]);
            }
        }
    }
    QueryPerformanceCounter(&end);

    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    std::printf("frame_work_us %.2f\n", seconds * 1e6 / FRAMES);
    // Keeps the work observable, so that none of it is optimised away.
    std::printf("checksum %.3f\n", uploads[55].matWorldViewProj[3] + cameraPosition.x);
    return 0;
}
