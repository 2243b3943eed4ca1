#pragma once

// One vertex of the cell mesh: 32 bytes, no gaps.
struct Vertex {
    float position[3];  // relative to the cell centre, world units
    float normal[3];    // unit normal, pointing to the side the face is drawn from
    float texcoord[2];  // (0, 0) is the image's top-left corner; v grows downward
};

constexpr unsigned CELL_MESH_VERTEX_COUNT = 48;

// Draw ranges: a wall cell draws the cube, an open cell the floor and the ceiling.
constexpr unsigned CUBE_FIRST_VERTEX = 0;
constexpr unsigned CUBE_VERTEX_COUNT = 36;
constexpr unsigned FLOOR_FIRST_VERTEX = 36;
constexpr unsigned FLOOR_VERTEX_COUNT = 6;
constexpr unsigned CEILING_FIRST_VERTEX = 42;
constexpr unsigned CEILING_VERTEX_COUNT = 6;

// The mesh shared by every cell, a plain triangle list around the cell centre
// spanning -1 to +1: the cube's six faces (-Z, +X, +Z, -X, top, bottom), then
// the floor square and the ceiling square. Each face runs top-left, top-right,
// bottom-left, top-right, bottom-right, bottom-left, clockwise seen from the
// side its normal points to.
extern const Vertex cellMesh[CELL_MESH_VERTEX_COUNT];
