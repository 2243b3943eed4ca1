/*
 * Tests FindStartCell and the built-in grid in levelMap. FindStartCell scans the grid in storage
 * order, moves the camera to the centre of the first start cell and rewrites that cell as floor.
 * It leaves the camera and grid untouched when no start cell remains. SceneStateTest saves
 * levelMap before each test and restores it afterwards, so tests may write start codes freely.
 */
#include "SceneState.h"

#include <utility>
#include <vector>

namespace {

class LevelMapTest : public SceneStateTest {};

TEST_F(LevelMapTest, BuiltInGridStartsTheCameraInRowFiveColumnOne)
{
    FindStartCell();

    EXPECT_EQ(cameraPosition.x, 2.0f);
    EXPECT_EQ(cameraPosition.y, 0.0f);
    EXPECT_EQ(cameraPosition.z, -10.0f);
    int walls = 0;
    int openCells = 0;
    for (int index = 0; index < MAP_ROWS * MAP_COLS; ++index) {
        // The found start cell is the only one expected to differ from the grid saved at set-up.
        if (index == 5 * MAP_COLS + 1) {
            EXPECT_EQ(levelMap[index], CELL_FLOOR);
        } else {
            EXPECT_EQ(levelMap[index], savedLevel[index]) << "element " << index;
        }
        walls += levelMap[index] == CELL_WALL;
        openCells += levelMap[index] == CELL_FLOOR;
    }
    // Together 56 cells, all of the 7 by 8 grid: once the start is taken, no start code is left.
    EXPECT_EQ(walls, 34);
    EXPECT_EQ(openCells, 22);
}

TEST_F(LevelMapTest, TheBuiltInGridCellByCell)
{
    const int32_t expected[MAP_ROWS][MAP_COLS] = {
        {1, 1, 1, 1, 1, 1, 1, 1},
        {1, 0, 0, 1, 0, 0, 0, 1},
        {1, 0, 1, 0, 0, 1, 0, 1},
        {1, 0, 0, 0, 1, 1, 0, 1},
        {1, 1, 0, 1, 0, 1, 0, 1},
        {1, -1, 0, 0, 0, 0, 0, 1},
        {1, 1, 1, 1, 1, 1, 1, 1},
    };
    for (int row = 0; row < MAP_ROWS; ++row) {
        for (int column = 0; column < MAP_COLS; ++column) {
            EXPECT_EQ(levelMap[row * MAP_COLS + column], expected[row][column]) << "row " << row << ", column "
                                                                                  << column;
        }
    }
}

TEST_F(LevelMapTest, OuterRingIsAllWall)
{
    for (int row = 0; row < MAP_ROWS; ++row) {
        for (int column = 0; column < MAP_COLS; ++column) {
            const bool onRing = row == 0 || row == MAP_ROWS - 1 || column == 0 || column == MAP_COLS - 1;
            if (onRing) {
                EXPECT_EQ(levelMap[row * MAP_COLS + column], CELL_WALL) << row << "," << column;
            }
        }
    }
}

struct StartCase {
    const char* name;
    std::vector<std::pair<int, int>> startCells;  // (row, column), written as CELL_START
    Float3 expectedCamera;
    std::vector<std::pair<int, int>> cellsLeftAsStart;
};

TEST_F(LevelMapTest, TheFirstStartCodeInStorageOrderIsTaken)
{
    // Row-major order decides: (1, 6) precedes (3, 2), giving x = 2 * 6 = 12 and z = -2 * 1 = -2;
    // in one row, column 2 precedes column 5, giving (4, -8); the last cell (6, 7) gives (14,
    // -12); with no code, the camera stays at the origin set below.
    const std::vector<StartCase> cases = {
        {"later row holds the second code", {{1, 6}, {3, 2}}, {12.0f, 0.0f, -2.0f}, {{3, 2}}},
        {"two codes in one row", {{4, 5}, {4, 2}}, {4.0f, 0.0f, -8.0f}, {{4, 5}}},
        {"code on the last cell", {{6, 7}}, {14.0f, 0.0f, -12.0f}, {}},
        {"no start code", {}, {0.0f, 0.0f, 0.0f}, {}},
    };
    for (const StartCase& startCase : cases) {
        SCOPED_TRACE(startCase.name);
        // Clears the built-in start code, so that only this case's codes are in the grid.
        for (int32_t& cell : levelMap) {
            if (cell == CELL_START) {
                cell = CELL_FLOOR;
            }
        }
        for (const auto& [row, column] : startCase.startCells) {
            levelMap[row * MAP_COLS + column] = CELL_START;
        }
        int32_t before[MAP_ROWS * MAP_COLS];
        std::memcpy(before, levelMap, sizeof levelMap);
        cameraPosition = Float3{0.0f, 0.0f, 0.0f};

        FindStartCell();

        EXPECT_EQ(cameraPosition.x, startCase.expectedCamera.x);
        EXPECT_EQ(cameraPosition.y, startCase.expectedCamera.y);
        EXPECT_EQ(cameraPosition.z, startCase.expectedCamera.z);
        int changed = 0;
        for (int index = 0; index < MAP_ROWS * MAP_COLS; ++index) {
            changed += levelMap[index] != before[index];
        }
        // Exactly the taken start cell changes, or no cell when there was none.
        EXPECT_EQ(changed, startCase.startCells.empty() ? 0 : 1);
        for (const auto& [row, column] : startCase.cellsLeftAsStart) {
            EXPECT_EQ(levelMap[row * MAP_COLS + column], CELL_START);
        }
    }
}

TEST_F(LevelMapTest, ASecondSearchFindsNothing)
{
    // The first search consumes the built-in start code, so the second finds nothing and moves
    // neither the map nor the camera.
    FindStartCell();
    cameraPosition = Float3{5.0f, 0.0f, 5.0f};
    int32_t before[MAP_ROWS * MAP_COLS];
    std::memcpy(before, levelMap, sizeof levelMap);

    FindStartCell();

    EXPECT_EQ(std::memcmp(before, levelMap, sizeof levelMap), 0);
    EXPECT_EQ(cameraPosition.x, 5.0f);
    EXPECT_EQ(cameraPosition.z, 5.0f);
}

// Each step of a column adds 2 to x and each step of a row subtracts 2 from z, and a negative
// index simply extends the line.
TEST(CellCentre, ColumnsRunAlongPlusXAndRowsAlongMinusZ)
{
    EXPECT_EQ(CellCentreX(0), 0.0f);
    EXPECT_EQ(CellCentreZ(0), 0.0f);
    EXPECT_EQ(CellCentreX(7), 14.0f);
    EXPECT_EQ(CellCentreZ(6), -12.0f);
    EXPECT_EQ(CellCentreX(-3), -6.0f);
}

}  // namespace
