// Draws the maze seen from above as an SVG, from the program's own grid and
// start: walls, open cells, and the start cell with the starting heading.
// North (+z, towards row 0) is up and east (+x, towards higher columns) is
// right, so the picture reads like the grid in the source.
//   MapGenerator OUTPUT_DIRECTORY (writes maze-map.svg there)
#include "Camera.h"
#include "LevelMap.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int CELL_PIXELS = 48;
constexpr int MARGIN = 28;  // room for the row and column numbers
constexpr int WIDTH = 2 * MARGIN + MAP_COLS * CELL_PIXELS;
constexpr int HEIGHT = 2 * MARGIN + MAP_ROWS * CELL_PIXELS;

// Picture coordinates of a world point on the floor: x grows to the right,
// z grows upwards, and a cell centre sits in the middle of its square.
long PictureX(double worldX)
{
    return std::lround(MARGIN + (worldX / CELL_SIZE + 0.5) * CELL_PIXELS);
}

long PictureY(double worldZ)
{
    return std::lround(MARGIN + (-worldZ / CELL_SIZE + 0.5) * CELL_PIXELS);
}

void DrawCells(std::ostream& svg)
{
    for (int row = 0; row < MAP_ROWS; ++row) {
        for (int column = 0; column < MAP_COLS; ++column) {
            const bool wall = levelMap[row * MAP_COLS + column] == CELL_WALL;
            svg << "  <rect x=\"" << MARGIN + column * CELL_PIXELS << "\" y=\"" << MARGIN + row * CELL_PIXELS
                << "\" width=\"" << CELL_PIXELS << "\" height=\"" << CELL_PIXELS << "\" class=\""
                << (wall ? "wall" : "open") << "\"/>\n";
        }
    }
}

void DrawNumbers(std::ostream& svg)
{
    for (int column = 0; column < MAP_COLS; ++column) {
        svg << "  <text x=\"" << MARGIN + column * CELL_PIXELS + CELL_PIXELS / 2 << "\" y=\"" << MARGIN - 9
            << "\">" << column << "</text>\n";
    }
    for (int row = 0; row < MAP_ROWS; ++row) {
        svg << "  <text x=\"" << MARGIN / 2 << "\" y=\"" << MARGIN + row * CELL_PIXELS + CELL_PIXELS / 2 + 5
            << "\">" << row << "</text>\n";
    }
}

// The start: a dot on the camera's place and an arrow along its heading, the
// forward direction (-sin yaw, cos yaw) in x and z.
void DrawStart(std::ostream& svg)
{
    const double x = cameraPosition.x;
    const double z = cameraPosition.z;
    const double forwardX = -std::sin(static_cast<double>(cameraYaw));
    const double forwardZ = std::cos(static_cast<double>(cameraYaw));
    const double reach = 0.8 * CELL_SIZE / 2.0;
    svg << "  <circle cx=\"" << PictureX(x) << "\" cy=\"" << PictureY(z) << "\" r=\"6\" class=\"start\"/>\n"
        << "  <line x1=\"" << PictureX(x) << "\" y1=\"" << PictureY(z) << "\" x2=\""
        << PictureX(x + reach * forwardX) << "\" y2=\"" << PictureY(z + reach * forwardZ)
        << "\" class=\"heading\" marker-end=\"url(#arrow)\"/>\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MapGenerator OUTPUT_DIRECTORY\n");
        return 2;
    }
    // The grid as built into the program, with its start cell found and
    // opened the way the program does it at start-up.
    FindStartCell();

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << WIDTH << "\" height=\"" << HEIGHT
        << "\" viewBox=\"0 0 " << WIDTH << " " << HEIGHT << "\">\n"
        << "  <title>The maze from above: " << MAP_ROWS << " rows, " << MAP_COLS
        << " columns; north (+z) is up</title>\n"
        << "  <style>\n"
        << "    .wall { fill: #6b4a3a; stroke: #3b2a20; }\n"
        << "    .open { fill: #e8e2d0; stroke: #b8b2a0; }\n"
        << "    .start { fill: #c0392b; }\n"
        << "    .heading { stroke: #c0392b; stroke-width: 4; }\n"
        << "    text { font: 14px sans-serif; fill: #333; text-anchor: middle; }\n"
        << "  </style>\n"
        << "  <defs>\n"
        << "    <marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"5\" refY=\"5\" markerWidth=\"4\" "
           "markerHeight=\"4\" orient=\"auto\">\n"
        << "      <path d=\"M 0 0 L 10 5 L 0 10 z\" fill=\"#c0392b\"/>\n"
        << "    </marker>\n"
        << "  </defs>\n"
        << "  <rect width=\"" << WIDTH << "\" height=\"" << HEIGHT << "\" fill=\"white\"/>\n";
    DrawCells(svg);
    DrawNumbers(svg);
    DrawStart(svg);
    svg << "</svg>\n";

    std::ofstream output(std::string(argv[1]) + "/maze-map.svg", std::ios::binary);
    output << svg.str();
    return output ? 0 : 1;
}
