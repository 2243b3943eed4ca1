#pragma once

#include <cstdint>

// The level: a fixed grid of cell codes, stored row by row, row 0 first.
constexpr int MAP_ROWS = 7;
constexpr int MAP_COLS = 8;

constexpr int32_t CELL_WALL = 1;
constexpr int32_t CELL_FLOOR = 0;
constexpr int32_t CELL_START = -1;

// Width of one cell in world units. Row i, column j is centred at (2j, 0, -2i).
constexpr float CELL_SIZE = 2.0f;

extern int32_t levelMap[MAP_ROWS * MAP_COLS];

// World x and z of a cell centre. The integers are converted and multiplied by
// CELL_SIZE, so every centre is an exact whole number.
float CellCentreX(int column);
float CellCentreZ(int row);

// Turns the first start cell (in storage order) into an open cell and puts the
// camera on it. Without a start cell nothing changes.
void FindStartCell();
