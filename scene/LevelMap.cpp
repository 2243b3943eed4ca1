/*
 * Holds the level grid and places the camera at its start cell, turning that code into open floor
 * so RenderFrame draws it.
 */
#include "LevelMap.h"

#include "Camera.h"

// The start cell, -1, is at row 5, column 1.
int32_t levelMap[MAP_ROWS * MAP_COLS] = {
    1, 1,  1, 1, 1, 1, 1, 1,
    1, 0,  0, 1, 0, 0, 0, 1,
    1, 0,  1, 0, 0, 1, 0, 1,
    1, 0,  0, 0, 1, 1, 0, 1,
    1, 1,  0, 1, 0, 1, 0, 1,
    1, -1, 0, 0, 0, 0, 0, 1,
    1, 1,  1, 1, 1, 1, 1, 1,
};

float CellCentreX(int column)
{
    return CELL_SIZE * static_cast<float>(column);
}

float CellCentreZ(int row)
{
    // Rows run toward -z: row 5 is centred at z = -10.
    return -CELL_SIZE * static_cast<float>(row);
}

void FindStartCell()
{
    for (int row = 0; row < MAP_ROWS; ++row) {
        for (int column = 0; column < MAP_COLS; ++column) {
            int32_t& cell = levelMap[row * MAP_COLS + column];
            if (cell == CELL_START) {
                cell = CELL_FLOOR;
                cameraPosition = Float3{CellCentreX(column), 0.0f, CellCentreZ(row)};
                return;
            }
        }
    }
}
