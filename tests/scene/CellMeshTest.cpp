#include "CellMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

namespace {

using Vector3 = std::array<float, 3>;

Vector3 Position(unsigned index)
{
    const float* p = cellMesh[index].position;
    return {p[0], p[1], p[2]};
}

Vector3 Normal(unsigned index)
{
    const float* n = cellMesh[index].normal;
    return {n[0], n[1], n[2]};
}

Vector3 Subtract(const Vector3& a, const Vector3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vector3 Scale(float factor, const Vector3& v)
{
    return {factor * v[0], factor * v[1], factor * v[2]};
}

TEST(CellMesh, RecordLayout)
{
    EXPECT_EQ(sizeof(Vertex), 32u);
    EXPECT_EQ(offsetof(Vertex, position), 0u);
    EXPECT_EQ(offsetof(Vertex, normal), 12u);
    EXPECT_EQ(offsetof(Vertex, texcoord), 24u);
    EXPECT_EQ(sizeof cellMesh, 1536u);
    EXPECT_EQ(CUBE_FIRST_VERTEX + CUBE_VERTEX_COUNT, FLOOR_FIRST_VERTEX);
    EXPECT_EQ(FLOOR_FIRST_VERTEX + FLOOR_VERTEX_COUNT, CEILING_FIRST_VERTEX);
    EXPECT_EQ(CEILING_FIRST_VERTEX + CEILING_VERTEX_COUNT, CELL_MESH_VERTEX_COUNT);
}

TEST(CellMesh, EveryTriangleWindsClockwiseSeenFromItsNormal)
{
    // In a left-handed frame, (Q - P) x (R - P) along the normal means clockwise
    // on screen from the side the normal points to; each triangle covers half a
    // 2 by 2 face, so the cross product is 4 times the unit normal.
    for (unsigned first = 0; first < CELL_MESH_VERTEX_COUNT; first += 3) {
        SCOPED_TRACE(testing::Message() << "triangle from vertex " << first);
        const Vector3 p = Position(first);
        const Vector3 cross = Cross(Subtract(Position(first + 1), p), Subtract(Position(first + 2), p));
        EXPECT_EQ(cross, Scale(4.0f, Normal(first)));
        EXPECT_EQ(Normal(first + 1), Normal(first));
        EXPECT_EQ(Normal(first + 2), Normal(first));
    }
}

struct Face {
    const char* name;
    unsigned firstVertex;
    Vector3 centre;
    Vector3 normal;
    Vector3 uDirection;  // where u grows on the face
    Vector3 vDirection;  // where v grows on the face
};

TEST(CellMesh, FacesMapTheWholeImageUprightAndUnmirrored)
{
    const std::vector<Face> faces = {
        {"cube -Z side", 0, {0, 0, -1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {"cube +X side", 6, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"cube +Z side", 12, {0, 0, 1}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        {"cube -X side", 18, {-1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
        {"cube top", 24, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"cube bottom", 30, {0, -1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"floor square", 36, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"ceiling square", 42, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    // Corners in the order top-left, top-right, bottom-left, top-right, bottom-right, bottom-left.
    const float cornerU[6] = {0, 1, 0, 1, 1, 0};
    const float cornerV[6] = {0, 0, 1, 0, 1, 1};
    for (const Face& face : faces) {
        SCOPED_TRACE(face.name);
        // Unmirrored from the front: u to the viewer's right, v downward.
        EXPECT_EQ(Cross(face.uDirection, face.vDirection), face.normal);
        for (unsigned corner = 0; corner < 6; ++corner) {
            const Vertex& vertex = cellMesh[face.firstVertex + corner];
            EXPECT_EQ(vertex.texcoord[0], cornerU[corner]);
            EXPECT_EQ(vertex.texcoord[1], cornerV[corner]);
            EXPECT_EQ(Normal(face.firstVertex + corner), face.normal);
            Vector3 expected = face.centre;
            for (int axis = 0; axis < 3; ++axis) {
                expected[axis] += (2.0f * cornerU[corner] - 1.0f) * face.uDirection[axis] +
                                  (2.0f * cornerV[corner] - 1.0f) * face.vDirection[axis];
            }
            EXPECT_EQ(Position(face.firstVertex + corner), expected) << "corner " << corner;
        }
    }
}

}  // namespace
