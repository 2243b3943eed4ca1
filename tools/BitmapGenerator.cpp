// Paints the program's three 512 x 512 texture bitmaps and writes them as
// 24-bit uncompressed .bmp files. Deterministic: integer hashing and a fixed
// pseudo-random sequence, no library randomness, no trigonometry.
//   BitmapGenerator OUTPUT_DIRECTORY
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 512;

// Channels are nominally 0..1. Painting may push them above 1, and only ToByte clamps them.
struct Colour {
    float r;
    float g;
    float b;
};

Colour Scale(Colour c, float factor)
{
    return {c.r * factor, c.g * factor, c.b * factor};
}

Colour Mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Stored row by row with y = 0 as the top row. At does no bounds check, so callers keep x and y
// within 0..511.
class Image {
public:
    Image() : pixels(SIZE * SIZE, Colour{0, 0, 0}) {}
    Colour& At(int x, int y) { return pixels[y * SIZE + x]; }
    const Colour& At(int x, int y) const { return pixels[y * SIZE + x]; }

private:
    std::vector<Colour> pixels;
};

// Mixes the three inputs into 32 bits so that neighbouring lattice points get unrelated values.
// The same inputs always give the same result.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float HashUnit(uint32_t x, uint32_t y, uint32_t seed)
{
    // Keeping only the low 24 bits lets the value fit a float's mantissa exactly, giving an even
    // spread over 0..1 inclusive.
    return static_cast<float>(Hash(x, y, seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

float SmoothStep(float edge0, float edge1, float value)
{
    // Clamping first makes values outside the edges give exactly 0 or 1. edge0 must differ from
    // edge1.
    const float t = std::clamp((value - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Smooth value noise in 0..1 on a lattice of cellWidth x cellHeight pixels,
// wrapping at the image edge so the texture tiles.
float Noise(int x, int y, int cellWidth, int cellHeight, uint32_t seed)
{
    // Assumes the cell size divides 512. Taking the +1 corner modulo the count makes the last cell
    // blend back into column 0, so the texture tiles. For example, cellWidth 128 gives 4 columns,
    // and at x = 500 the right corner uses column (3 + 1) % 4 = 0.
    const int columns = SIZE / cellWidth;
    const int rows = SIZE / cellHeight;
    const int cx = x / cellWidth;
    const int cy = y / cellHeight;
    const float fx = SmoothStep(0.0f, 1.0f, static_cast<float>(x % cellWidth) / cellWidth);
    const float fy = SmoothStep(0.0f, 1.0f, static_cast<float>(y % cellHeight) / cellHeight);
    const auto corner = [&](int i, int j) {
        return HashUnit(static_cast<uint32_t>((cx + i) % columns), static_cast<uint32_t>((cy + j) % rows), seed);
    };
    const float top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * fx;
    const float bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * fx;
    return top + (bottom - top) * fy;
}

// Several octaves of noise, each half the size and half the weight.
float Fractal(int x, int y, int cellWidth, int cellHeight, uint32_t seed)
{
    float sum = 0.0f;
    float weight = 0.5f;
    // Stops after four octaves, or as soon as a cell side would drop below 2. With 4 x 128 cells,
    // the second octave is 2 x 64 and the third would be 1 x 32, so only two octaves run.
    for (int octave = 0; octave < 4 && cellWidth >= 2 && cellHeight >= 2; ++octave) {
        sum += weight * Noise(x, y, cellWidth, cellHeight, seed + octave);
        cellWidth /= 2;
        cellHeight /= 2;
        weight *= 0.5f;
    }
    // After the loop, weight * 2 is the last weight used, so 1 - weight * 2 is the total weight:
    // 0.75 for two octaves, 0.9375 for four. Dividing by it normalises to 0..1, and * 0.5 + 0.25
    // then maps that to 0.25..0.75. The 1e-6 keeps the division finite when no octave runs.
    return sum / (1.0f - weight * 2.0f + 1e-6f) * 0.5f + 0.25f;
}

// The well-known 13/17/5 xorshift sequence. A zero seed would stay 0 forever, so every seed used
// here is nonzero.
class Random {
public:
    explicit Random(uint32_t seed) : state(seed) {}
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Unit() { return static_cast<float>(Next() & 0xFFFFFFu) / static_cast<float>(0xFFFFFF); }
    float Between(float low, float high) { return low + (high - low) * Unit(); }

private:
    uint32_t state;
};

// Thin straight scratches: each multiplies the pixels it crosses by `factor`
// (below 1 darkens), fading out toward its ends. `inside` says where they may go.
template <typename Inside>
void Scratch(Image& image, int count, float minLength, float maxLength, float factor, uint32_t seed, Inside inside)
{
    // A fresh generator on each call, so each texture's scratches depend on its seed alone.
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        const float x0 = random.Between(0.0f, SIZE);
        const float y0 = random.Between(0.0f, SIZE);
        float dx = random.Between(-1.0f, 1.0f);
        float dy = random.Between(-1.0f, 1.0f);
        const float length = std::sqrt(dx * dx + dy * dy);
        // Near-zero directions are skipped rather than normalised by a tiny length. The four
        // numbers already drawn stay consumed, so later scratches are unaffected in their order.
        if (length < 0.05f) {
            continue;
        }
        dx /= length;
        dy /= length;
        const float scratchLength = random.Between(minLength, maxLength);
        const float depth = random.Between(0.5f, 1.0f);
        // Half-pixel steps leave no gaps on diagonal lines. A pixel can be hit twice and so
        // darkened twice.
        for (float t = 0.0f; t < scratchLength; t += 0.5f) {
            const int x = static_cast<int>(x0 + dx * t);
            const int y = static_cast<int>(y0 + dy * t);
            if (x < 0 || y < 0 || x >= SIZE || y >= SIZE || !inside(x, y)) {
                continue;
            }
            // fade ramps from 0 to 1 over the first and last 6 units. For example, t = 3 on a
            // 40-unit scratch gives 0.5.
            const float fade = std::min(1.0f, std::min(t, scratchLength - t) / 6.0f);
            // With factor 0.65, depth 1 and fade 1, amount is 0.65. At the very ends fade is 0, so
            // the pixel is left unchanged.
            const float amount = 1.0f - (1.0f - factor) * depth * fade;
            image.At(x, y) = Scale(image.At(x, y), amount);
        }
    }
}

// Wood with its grain along y (vertical) or along x.
Colour Wood(int x, int y, bool grainAlongY, Colour base, uint32_t seed)
{
    // Swapping u and v back restores x and y in both cases, so only the cell shape changes: 4 x
    // 128 for grain along y and 128 x 4 otherwise, which stretches the streaks along the grain.
    const int u = grainAlongY ? x : y;
    const int v = grainAlongY ? y : x;
    const float streaks = Fractal(grainAlongY ? u : v, grainAlongY ? v : u, grainAlongY ? 4 : 128,
                                  grainAlongY ? 128 : 4, seed);
    const float knots = Noise(x, y, 32, 32, seed + 17);
    // streaks lies in 0.25..0.75, so shade runs from about 0.83 to 1.06, with up to 0.05 either
    // way from the knots.
    const float shade = 0.72f + 0.45f * streaks + 0.1f * (knots - 0.5f);
    return Scale(base, shade);
}

Image PaintCeiling()
{
    const Colour beamBrown = {0.46f, 0.29f, 0.15f};
    const Colour panelGrey = {0.80f, 0.80f, 0.78f};
    // Edge beams form a 32-pixel border, and the cross beams are the 64-pixel band 224..287
    // through the middle.
    const auto onEdgeBeam = [](int c) { return c < 32 || c >= SIZE - 32; };
    const auto onCrossBeam = [](int c) { return c >= 224 && c < 288; };
    const auto isBeam = [&](int x, int y) {
        return onEdgeBeam(x) || onEdgeBeam(y) || onCrossBeam(x) || onCrossBeam(y);
    };
    Image image;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            if (isBeam(x, y)) {
                // Beams along y where a vertical beam runs, along x elsewhere.
                const bool vertical = (onEdgeBeam(x) || onCrossBeam(x)) && !(onEdgeBeam(y) || onCrossBeam(y));
                Colour wood = Wood(x, y, vertical, beamBrown, 11);
                // A darker rim where the beam meets a panel.
                int nearPanel = 99;
                for (int d = 1; d <= 4; ++d) {
                    if ((x - d >= 0 && !isBeam(x - d, y)) || (x + d < SIZE && !isBeam(x + d, y)) ||
                        (y - d >= 0 && !isBeam(x, y - d)) || (y + d < SIZE && !isBeam(x, y + d))) {
                        nearPanel = std::min(nearPanel, d);
                    }
                }
                if (nearPanel <= 4) {
                    // A panel 1 pixel away gives a factor of 0.7; at 4 pixels the factor is 1.0,
                    // so the rim darkens toward the panel.
                    wood = Scale(wood, 0.6f + 0.1f * nearPanel);
                }
                image.At(x, y) = wood;
            } else {
                // Panels span 32..223 and 288..479: darker toward their edges.
                const int px = x < 224 ? x - 32 : x - 288;
                const int py = y < 224 ? y - 32 : y - 288;
                // edge is the distance to the nearest side of the 192-pixel panel. darkening is
                // 0.84 at the side and reaches 1 from 70 pixels in.
                const int edge = std::min(std::min(px, 191 - px), std::min(py, 191 - py));
                const float darkening = 0.84f + 0.16f * SmoothStep(0.0f, 70.0f, static_cast<float>(edge));
                const float grain = 0.96f + 0.08f * Fractal(x, y, 32, 32, 23);
                image.At(x, y) = Scale(panelGrey, darkening * grain);
            }
        }
    }
    // Scratches go on the panels only, and are applied after painting so they darken the final
    // colours.
    Scratch(image, 90, 8.0f, 40.0f, 0.94f, 0xC311u, [&](int x, int y) { return !isBeam(x, y); });
    return image;
}

Image PaintFloor()
{
    const Colour boardBrown = {0.34f, 0.21f, 0.11f};
    const Colour seam = {0.06f, 0.04f, 0.02f};
    Image image;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const int board = x / 64;
            // Each of the eight 64-pixel boards gets its own shade here and its own wood seed, 31
            // + board.
            const float boardShade = 0.85f + 0.3f * HashUnit(static_cast<uint32_t>(board), 0, 5);
            Colour wood = Wood(x, y, true, Scale(boardBrown, boardShade), 31 + board);
            const int column = x % 64;
            // Column 63 of one board, column 0 and column 1 of the next together form a 3-pixel
            // dark joint, with a solid seam in the middle.
            if (column == 0) {
                wood = seam;
            } else if (column == 1 || column == 63) {
                wood = Mix(wood, seam, 0.5f);
            }
            image.At(x, y) = wood;
        }
    }
    // Only the seam column itself is kept free of scratches.
    Scratch(image, 200, 6.0f, 50.0f, 0.65f, 0xF100Du, [](int x, int) { return x % 64 != 0; });
    return image;
}

Image PaintWall()
{
    const Colour stripBrown = {0.44f, 0.27f, 0.14f};
    const Colour plaster = {0.64f, 0.70f, 0.79f};
    Image image;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            // The top 32 rows are a wood strip with its grain along x, and its first and last rows
            // are darkened.
            if (y < 32) {
                Colour wood = Wood(x, y, false, stripBrown, 47);
                if (y == 0 || y == 31) {
                    wood = Scale(wood, 0.65f);
                }
                image.At(x, y) = wood;
                continue;
            }
            // Brightest under the strip, darkening steadily toward the bottom.
            const float fall = 1.0f - 0.5f * static_cast<float>(y - 32) / static_cast<float>(SIZE - 33);
            const float texture = 0.93f + 0.12f * Fractal(x, y, 64, 64, 53);
            // Rises from 0.55 at y of 32 and above to 1 at y of 46 and below, giving a shadow cast
            // under the strip.
            const float shadow = 0.55f + 0.45f * SmoothStep(32.0f, 46.0f, static_cast<float>(y));
            image.At(x, y) = Scale(plaster, fall * texture * shadow);
        }
    }
    // Starting at y = 36 keeps scratches off the strip and its edge row.
    Scratch(image, 120, 6.0f, 36.0f, 0.92f, 0x3A11u, [](int, int y) { return y >= 36; });
    return image;
}

void PutLittleEndian(std::string& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        // Least significant byte first, as the BMP headers require.
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

uint8_t ToByte(float channel)
{
    // Clamps, scales and rounds half away from zero. For example, 0.5 maps to 127.5 and then to
    // 128.
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

bool WriteBitmap(const Image& image, const std::string& path)
{
    // 512 * 3 = 1536 bytes, already a multiple of 4, so rows need no padding.
    constexpr uint32_t rowBytes = SIZE * 3;
    constexpr uint32_t imageBytes = rowBytes * SIZE;
    std::string bytes;
    // File header.
    bytes += "BM";
    // The 14-byte file header plus the 40-byte info header plus 786432 pixel bytes.
    PutLittleEndian(bytes, 14 + 40 + imageBytes, 4);
    PutLittleEndian(bytes, 0, 4);
    // The pixel data starts straight after the two headers.
    PutLittleEndian(bytes, 14 + 40, 4);
    // BITMAPINFOHEADER: bottom-up, 24 bits, BI_RGB, 2835 pixels per metre.
    PutLittleEndian(bytes, 40, 4);
    PutLittleEndian(bytes, SIZE, 4);
    PutLittleEndian(bytes, SIZE, 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, 24, 2);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, imageBytes, 4);
    PutLittleEndian(bytes, 2835, 4);
    PutLittleEndian(bytes, 2835, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, 0, 4);
    // Rows are written from y = 511 up to 0 to match the positive height, with channels stored
    // blue, green, red.
    for (int y = SIZE - 1; y >= 0; --y) {
        for (int x = 0; x < SIZE; ++x) {
            const Colour& c = image.At(x, y);
            bytes.push_back(static_cast<char>(ToByte(c.b)));
            bytes.push_back(static_cast<char>(ToByte(c.g)));
            bytes.push_back(static_cast<char>(ToByte(c.r)));
        }
    }
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's state reports both a failure to open the file and a failure to write it.
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, 1 a failed write and 0 success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: BitmapGenerator OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    // && stops at the first failed write, so the later images are neither painted nor written.
    const bool written = WriteBitmap(PaintCeiling(), directory + "/ceiling.bmp") &&
                         WriteBitmap(PaintFloor(), directory + "/floor.bmp") &&
                         WriteBitmap(PaintWall(), directory + "/wall.bmp");
    if (!written) {
        std::fprintf(stderr, "cannot write the bitmaps into %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
