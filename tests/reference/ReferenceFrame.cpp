#include "ReferenceFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace reference {

namespace {

// The level: 1 a wall cube, 0 an open cell with floor and ceiling. The start
// cell (row 5, column 1) is open.
constexpr int ROWS = 7;
constexpr int COLUMNS = 8;
constexpr int LEVEL[ROWS][COLUMNS] = {
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 1, 0, 0, 0, 1},
    {1, 0, 1, 0, 0, 1, 0, 1},
    {1, 0, 0, 0, 1, 1, 0, 1},
    {1, 1, 0, 1, 0, 1, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
};
constexpr double CELL = 2.0;

// The light at the eye fades to nothing at 13 units; surfaces seen edge-on
// keep three quarters of it.
constexpr double LIGHT_REACH = 13.0;
constexpr double LEAST_FACING = 0.75;

// Projection: the vertical scale is cot(22.5) with 22.5 in radians, not
// degrees; depth runs from 0 at z = 0.125 to 1 at z = 20.
constexpr double NEAR_Z = 0.125;
constexpr double FAR_Z = 20.0;

struct Vec3 {
    double x, y, z;
};

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One square face of the cell mesh, by its corners as the image shows them,
// and the side it is seen from. Each face is two triangles: (top-left,
// top-right, bottom-left) and (top-right, bottom-right, bottom-left).
struct Face {
    Vec3 topLeft, topRight, bottomLeft, bottomRight;
    Vec3 normal;
};

constexpr Face CUBE[] = {
    {{-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {0, 0, -1}},  // -Z side
    {{1, 1, -1}, {1, 1, 1}, {1, -1, -1}, {1, -1, 1}, {1, 0, 0}},      // +X side
    {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {0, 0, 1}},      // +Z side
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 0, 0}}, // -X side
    {{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {0, 1, 0}},      // top
    {{-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {0, -1, 0}}, // bottom
};
constexpr Face FLOOR = {{-1, -1, 1}, {1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {0, 1, 0}};
constexpr Face CEILING = {{-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {0, -1, 0}};

// A vertex after the vertex stage: clip-space position, texture coordinate and
// grey light level.
struct ClipVertex {
    double x, y, z, w;
    double u, v;
    double light;
};

ClipVertex Mix(const ClipVertex& a, const ClipVertex& b, double t)
{
    auto mix = [t](double p, double q) { return p + (q - p) * t; };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w),
            mix(a.u, b.u), mix(a.v, b.v), mix(a.light, b.light)};
}

// Keeps the part of a convex polygon where inside(vertex) >= 0.
template <typename Distance>
std::vector<ClipVertex> ClipPolygon(const std::vector<ClipVertex>& polygon, Distance inside)
{
    std::vector<ClipVertex> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const ClipVertex& a = polygon[i];
        const ClipVertex& b = polygon[(i + 1) % polygon.size()];
        const double da = inside(a);
        const double db = inside(b);
        if (da >= 0) {
            kept.push_back(a);
        }
        if ((da >= 0) != (db >= 0)) {
            kept.push_back(Mix(a, b, da / (da - db)));
        }
    }
    return kept;
}

class Frame {
public:
    Frame(int width, int height, const CameraState& camera, const Textures& textures, int step,
          const Sampling& sampling)
        : width_(width), height_(height), step_(step), sampling_(sampling), camera_(camera), textures_(textures),
          columns_(width / step), rows_(height / step),
          colour_(static_cast<size_t>(columns_) * rows_ * 3, 0.0),
          depth_(static_cast<size_t>(columns_) * rows_, 1.0),
          depthSlope_(static_cast<size_t>(columns_) * rows_, Slope{0, 0}),
          covered_(static_cast<size_t>(columns_) * rows_, false)
    {
        const double yScale = std::cos(22.5) / std::sin(22.5);
        yScale_ = yScale;
        xScale_ = yScale / (static_cast<double>(width) / height);
        sinYaw_ = std::sin(camera.yaw);
        cosYaw_ = std::cos(camera.yaw);
    }

    void DrawLevel()
    {
        for (int row = 0; row < ROWS; ++row) {
            for (int column = 0; column < COLUMNS; ++column) {
                const Vec3 centre = {CELL * column, 0.0, -CELL * row};
                if (LEVEL[row][column] == 1) {
                    for (const Face& face : CUBE) {
                        DrawFace(face, centre, textures_.wall);
                    }
                } else {
                    DrawFace(FLOOR, centre, textures_.floor);
                    DrawFace(CEILING, centre, textures_.ceiling);
                }
            }
        }
    }

    Image Result() const
    {
        Image image;
        image.width = columns_;
        image.height = rows_;
        image.rgb.resize(colour_.size());
        for (size_t i = 0; i < colour_.size(); ++i) {
            const double clamped = std::min(std::max(colour_[i], 0.0), 1.0);
            image.rgb[i] = static_cast<uint8_t>(std::lround(clamped * 255.0));
        }
        return image;
    }

private:
    // World to view space: move the eye to the origin, then turn its heading,
    // (-sin yaw, 0, cos yaw), onto +Z.
    Vec3 ToView(Vec3 world) const
    {
        const Vec3 p = {world.x - camera_.x, world.y, world.z - camera_.z};
        return {p.x * cosYaw_ + p.z * sinYaw_, p.y, -p.x * sinYaw_ + p.z * cosYaw_};
    }
    Vec3 DirectionToView(Vec3 direction) const
    {
        return {direction.x * cosYaw_ + direction.z * sinYaw_, direction.y,
                -direction.x * sinYaw_ + direction.z * cosYaw_};
    }

    // The vertex stage: placement and the eye-carried light.
    ClipVertex Shade(Vec3 corner, Vec3 centre, Vec3 normal, double u, double v) const
    {
        const Vec3 eye = ToView({corner.x + centre.x, corner.y + centre.y, corner.z + centre.z});
        const double distance = std::sqrt(Dot(eye, eye));
        const double fade = 1.0 - std::min(distance / LIGHT_REACH, 1.0);
        double facing = LEAST_FACING;
        if (distance > 0) {
            const Vec3 n = DirectionToView(normal);
            facing = std::max(-Dot(eye, n) / distance, LEAST_FACING);
        }
        const double depthScale = FAR_Z / (FAR_Z - NEAR_Z);
        return {eye.x * xScale_, eye.y * yScale_, eye.z * depthScale - NEAR_Z * depthScale, eye.z, u, v,
                fade * facing};
    }

    void DrawFace(const Face& face, Vec3 centre, const Texture& texture)
    {
        const ClipVertex topLeft = Shade(face.topLeft, centre, face.normal, 0, 0);
        const ClipVertex topRight = Shade(face.topRight, centre, face.normal, 1, 0);
        const ClipVertex bottomLeft = Shade(face.bottomLeft, centre, face.normal, 0, 1);
        const ClipVertex bottomRight = Shade(face.bottomRight, centre, face.normal, 1, 1);
        DrawTriangle({topLeft, topRight, bottomLeft}, texture);
        DrawTriangle({topRight, bottomRight, bottomLeft}, texture);
    }

    struct ScreenVertex {
        double x, y, depth;
        double inverseW, uOverW, vOverW, lightOverW;
    };

    ScreenVertex ToScreen(const ClipVertex& vertex) const
    {
        const double inverseW = 1.0 / vertex.w;
        return {(vertex.x * inverseW + 1.0) * 0.5 * width_, (1.0 - vertex.y * inverseW) * 0.5 * height_,
                vertex.z * inverseW, inverseW, vertex.u * inverseW, vertex.v * inverseW,
                vertex.light * inverseW};
    }

    // Clips to the near and far planes, drops triangles that turn their back on
    // the eye (front faces run clockwise on the screen), and fills the rest.
    void DrawTriangle(const std::vector<ClipVertex>& triangle, const Texture& texture)
    {
        std::vector<ClipVertex> polygon = ClipPolygon(triangle, [](const ClipVertex& p) { return p.z; });
        polygon = ClipPolygon(polygon, [](const ClipVertex& p) { return p.w - p.z; });
        if (polygon.size() < 3) {
            return;
        }
        std::vector<ScreenVertex> screen;
        for (const ClipVertex& vertex : polygon) {
            screen.push_back(ToScreen(vertex));
        }
        double area = 0;
        for (size_t i = 0; i < screen.size(); ++i) {
            const ScreenVertex& a = screen[i];
            const ScreenVertex& b = screen[(i + 1) % screen.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (area <= 0) {
            return;  // counter-clockwise on a screen whose y runs down: a back face
        }
        for (size_t i = 1; i + 1 < screen.size(); ++i) {
            Fill(screen[0], screen[i], screen[i + 1], texture);
        }
    }

    struct Slope {
        double x, y;
    };

    // Whether a surface of this depth and slope at the pixel takes it from the
    // one there. The nearer takes it, except that within the hidden reach of
    // the line where the two depths are equal (the change of their difference
    // over that many pixels, either way, covers it) the farther does.
    bool Takes(double depth, Slope slope, size_t at) const
    {
        const double held = depth_[at];
        if (sampling_.hiddenReach > 0 && covered_[at]) {
            const double reach = sampling_.hiddenReach *
                                 (std::fabs(slope.x - depthSlope_[at].x) + std::fabs(slope.y - depthSlope_[at].y));
            if (std::fabs(depth - held) <= reach) {
                return depth > held;
            }
        }
        return depth < held;
    }

    static double Edge(const ScreenVertex& a, const ScreenVertex& b, double x, double y)
    {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    }

    // Fills a clockwise triangle at the pixel centres it covers (each moved by
    // the sampling's shift), with perspective-correct texture coordinates and
    // light, and the depth test "less" (or, within the sampling's hidden reach
    // of where two depths cross, "greater").
    void Fill(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const Texture& texture)
    {
        const double area = Edge(a, b, c.x, c.y);
        if (area <= 0) {
            return;
        }
        const double left = std::min({a.x, b.x, c.x});
        const double right = std::max({a.x, b.x, c.x});
        const double top = std::min({a.y, b.y, c.y});
        const double bottom = std::max({a.y, b.y, c.y});
        const double centreX = 0.5 + sampling_.shiftX;
        const double centreY = 0.5 + sampling_.shiftY;
        // Depth is affine on the screen: its change per pixel across and down.
        const Slope slope{(-(c.y - b.y) * a.depth - (a.y - c.y) * b.depth - (b.y - a.y) * c.depth) / area,
                          ((c.x - b.x) * a.depth + (a.x - c.x) * b.depth + (b.x - a.x) * c.depth) / area};
        const int firstColumn = std::max(0, static_cast<int>(std::ceil((left - centreX) / step_)));
        const int lastColumn = std::min(columns_ - 1, static_cast<int>(std::floor((right - centreX) / step_)));
        const int firstRow = std::max(0, static_cast<int>(std::ceil((top - centreY) / step_)));
        const int lastRow = std::min(rows_ - 1, static_cast<int>(std::floor((bottom - centreY) / step_)));
        for (int row = firstRow; row <= lastRow; ++row) {
            const double y = row * step_ + centreY;
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const double x = column * step_ + centreX;
                const double wa = Edge(b, c, x, y) / area;
                const double wb = Edge(c, a, x, y) / area;
                const double wc = Edge(a, b, x, y) / area;
                if (wa < 0 || wb < 0 || wc < 0) {
                    continue;
                }
                const size_t at = static_cast<size_t>(row) * columns_ + column;
                const double depth = wa * a.depth + wb * b.depth + wc * c.depth;
                if (!Takes(depth, slope, at)) {
                    continue;
                }
                depth_[at] = depth;
                depthSlope_[at] = slope;
                covered_[at] = true;
                const double w = 1.0 / (wa * a.inverseW + wb * b.inverseW + wc * c.inverseW);
                const double u = (wa * a.uOverW + wb * b.uOverW + wc * c.uOverW) * w;
                const double v = (wa * a.vOverW + wb * b.vOverW + wc * c.vOverW) * w;
                const double light = (wa * a.lightOverW + wb * b.lightOverW + wc * c.lightOverW) * w;
                double texel[3];
                Sample(texture, u, v, texel);
                for (int channel = 0; channel < 3; ++channel) {
                    colour_[at * 3 + channel] = texel[channel] * light;
                }
            }
        }
    }

    // Bilinear filtering between the four nearest texel centres, wrapping
    // around at the edges (one mip level, so the level of detail never matters).
    static void Sample(const Texture& texture, double u, double v, double texel[3])
    {
        const int size = texture.size;
        const double x = u * size - 0.5;
        const double y = v * size - 0.5;
        const double x0 = std::floor(x);
        const double y0 = std::floor(y);
        const double fx = x - x0;
        const double fy = y - y0;
        auto wrap = [size](double i) { return ((static_cast<int>(i) % size) + size) % size; };
        const int columns[2] = {wrap(x0), wrap(x0 + 1)};
        const int rows[2] = {wrap(y0), wrap(y0 + 1)};
        const double weights[2][2] = {{(1 - fx) * (1 - fy), fx * (1 - fy)}, {(1 - fx) * fy, fx * fy}};
        texel[0] = texel[1] = texel[2] = 0;
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                const float* source = &texture.rgb[(static_cast<size_t>(rows[j]) * size + columns[i]) * 3];
                for (int channel = 0; channel < 3; ++channel) {
                    texel[channel] += weights[j][i] * source[channel];
                }
            }
        }
    }

    int width_, height_, step_;
    Sampling sampling_;
    CameraState camera_;
    const Textures& textures_;
    int columns_, rows_;
    double xScale_ = 0, yScale_ = 0, sinYaw_ = 0, cosYaw_ = 0;
    std::vector<double> colour_;
    std::vector<double> depth_;
    std::vector<Slope> depthSlope_;  // of the surface that holds each pixel
    std::vector<bool> covered_;      // whether a surface holds it
};

Texture LoadBitmapFile(const std::string& path)
{
    Texture texture;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return texture;
    }
    uint8_t header[54];
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    auto number = [&header](int at) {
        return static_cast<int32_t>(header[at] | header[at + 1] << 8 | header[at + 2] << 16 |
                                    static_cast<uint32_t>(header[at + 3]) << 24);
    };
    const int width = number(18);
    const int height = number(22);
    const int bits = header[28] | header[29] << 8;
    if (!read || header[0] != 'B' || header[1] != 'M' || width != height || width <= 0 || bits != 24) {
        std::fclose(file);
        return texture;
    }
    std::fseek(file, number(10), SEEK_SET);
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> pixels(rowBytes * height);
    const bool complete = std::fread(pixels.data(), 1, pixels.size(), file) == pixels.size();
    std::fclose(file);
    if (!complete) {
        return texture;
    }
    texture.size = width;
    texture.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* stored = &pixels[(height - 1 - y) * rowBytes];  // rows are stored bottom-up
        for (int x = 0; x < width; ++x) {
            float* texel = &texture.rgb[(static_cast<size_t>(y) * width + x) * 3];
            texel[0] = stored[x * 3 + 2] / 255.0f;
            texel[1] = stored[x * 3 + 1] / 255.0f;
            texel[2] = stored[x * 3 + 0] / 255.0f;
        }
    }
    return texture;
}

}  // namespace

Textures LoadTextures(const std::string& folder)
{
    return {LoadBitmapFile(folder + "/ceiling.bmp"), LoadBitmapFile(folder + "/floor.bmp"),
            LoadBitmapFile(folder + "/wall.bmp")};
}

Image RenderFrame(int width, int height, const CameraState& camera, const Textures& textures, int step,
                  const Sampling& sampling)
{
    Frame frame(width, height, camera, textures, step, sampling);
    frame.DrawLevel();
    return frame.Result();
}

void WritePpm(const std::string& path, const Image& image)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
        std::fwrite(image.rgb.data(), 1, image.rgb.size(), file);
        std::fclose(file);
    }
}

}  // namespace reference
