// The shader containers built into the program: each carries its own right
// checksum (Direct3D refuses a container whose checksum is wrong), its
// committed listing is its own, and the pixel shader is the three
// instructions with one temporary that its source asks for.
#include "DxbcContainer.h"
#include "ShaderBytecode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace {

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

struct Embedded {
    const char* name;
    const unsigned char* bytes;
    size_t size;
};

std::vector<Embedded> EmbeddedShaders()
{
    return {{"VertexShader", VERTEX_SHADER_BYTECODE, VERTEX_SHADER_BYTECODE_SIZE},
        {"PixelShader", PIXEL_SHADER_BYTECODE, PIXEL_SHADER_BYTECODE_SIZE}};
}

// What a listing says: its header's counts, its profile line, its temporaries
// and the name of each instruction (with its modifiers, such as mul_sat).
struct Listing {
    unsigned headerInstructions = 0;
    unsigned headerTemporaries = 0;
    std::string profile;
    unsigned temporaries = 0;
    std::vector<std::string> instructions;
};

Listing ReadListing(const std::string& path)
{
    Listing listing;
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::string line;
    std::getline(file, line);
    std::smatch match;
    EXPECT_TRUE(std::regex_search(line, match, std::regex(R"(: (\d+) instructions, (\d+) temporar(y|ies)$)")))
        << path << " has no header with its counts: " << line;
    if (!match.empty()) {
        listing.headerInstructions = static_cast<unsigned>(std::stoul(match[1]));
        listing.headerTemporaries = static_cast<unsigned>(std::stoul(match[2]));
    }
    while (std::getline(file, line)) {
        if (line.empty()) {
            continue;
        }
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) {
            continue;
        }
        const std::string word = line.substr(start, line.find(' ', start) - start);
        if (std::regex_match(word, std::regex("[vp]s_[0-9]_[0-9]"))) {
            listing.profile = word;
        } else if (word == "dcl_temps") {
            listing.temporaries = static_cast<unsigned>(std::stoul(line.substr(start + word.size())));
        } else if (word.compare(0, 4, "dcl_") != 0) {
            listing.instructions.push_back(word);
        }
    }
    return listing;
}

// The committed listing LISTING_PATH is that of the container: its profile,
// its temporaries, and each instruction's name, modifiers and all.
void ExpectListingOfContainer(const unsigned char* bytes, size_t size, const std::string& listingPath)
{
    ShaderProgram program;
    std::string error;
    ASSERT_TRUE(ReadShaderProgram(bytes, size, program, error)) << error;
    const Listing listing = ReadListing(listingPath);
    std::ostringstream profile;
    profile << (program.isPixelShader ? "ps_" : "vs_") << program.majorVersion << '_' << program.minorVersion;
    EXPECT_EQ(listing.profile, profile.str());
    EXPECT_EQ(listing.temporaries, program.temporaries);
    EXPECT_EQ(listing.headerTemporaries, program.temporaries);
    EXPECT_EQ(listing.headerInstructions, program.instructions.size());
    EXPECT_EQ(listing.instructions, program.instructions);
}

TEST(ShaderContainer, ChecksumIsComputedAsDirect3DDoes)
{
    // Containers whose checksums their compilers wrote, Wine 8's and vkd3d
    // 2.1's, with 0, 52, 56 and 60 bytes after their last full block: the
    // last two finish in two blocks (tests/fixtures/README.md).
    for (const char* fixture :
        {"Wine8PixelShader.dxbc", "Wine8TailOf52.dxbc", "Modifiers.dxbc", "TwoBlockTail.dxbc"}) {
        const std::vector<unsigned char> bytes = ReadFile(std::string(FIXTURES_DIR "/") + fixture);
        ASSERT_GT(bytes.size(), 20u) << fixture;
        EXPECT_EQ(StoredChecksum(bytes.data(), bytes.size()), ContainerChecksum(bytes.data(), bytes.size()))
            << fixture;
        std::vector<unsigned char> changed = bytes;
        changed.back() ^= 1;
        EXPECT_NE(StoredChecksum(changed.data(), changed.size()), ContainerChecksum(changed.data(), changed.size()))
            << fixture << " with its last byte changed";
    }
}

TEST(ShaderContainer, EmbeddedContainersAreTheCommittedOnesWithTheirOwnChecksums)
{
    for (const Embedded& shader : EmbeddedShaders()) {
        const std::vector<unsigned char> committed = ReadFile(std::string(SHADERS_DIR "/") + shader.name + ".dxbc");
        EXPECT_EQ(std::vector<unsigned char>(shader.bytes, shader.bytes + shader.size), committed) << shader.name;
        EXPECT_EQ(StoredChecksum(shader.bytes, shader.size), ContainerChecksum(shader.bytes, shader.size))
            << shader.name;
    }
}

TEST(ShaderContainer, CommittedListingsAreTheContainers)
{
    for (const Embedded& shader : EmbeddedShaders()) {
        SCOPED_TRACE(shader.name);
        ExpectListingOfContainer(shader.bytes, shader.size, std::string(SHADERS_DIR "/") + shader.name + ".asm");
    }
}

// The names of instructions with modifiers are read as the compiler lists
// them: a discard that tests for non-zero, a saturated product.
TEST(ShaderContainer, ListingWithModifiersIsTheContainers)
{
    const std::vector<unsigned char> bytes = ReadFile(FIXTURES_DIR "/Modifiers.dxbc");
    ExpectListingOfContainer(bytes.data(), bytes.size(), FIXTURES_DIR "/Modifiers.asm");
    const Listing listing = ReadListing(FIXTURES_DIR "/Modifiers.asm");
    EXPECT_EQ(listing.instructions, (std::vector<std::string>{"sample", "lt", "discard_nz", "mul_sat", "ret"}));
}

TEST(ShaderContainer, PixelShaderIsThreeInstructionsWithOneTemporary)
{
    ShaderProgram program;
    std::string error;
    ASSERT_TRUE(ReadShaderProgram(PIXEL_SHADER_BYTECODE, PIXEL_SHADER_BYTECODE_SIZE, program, error)) << error;
    EXPECT_TRUE(program.isPixelShader);
    EXPECT_EQ(program.instructions, (std::vector<std::string>{"sample", "mul", "ret"}));
    EXPECT_EQ(program.temporaries, 1u);
}

} // namespace
