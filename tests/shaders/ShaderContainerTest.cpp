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
// and the mnemonic of each instruction (modifiers such as _sat left off).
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
        const std::string word = line.substr(0, line.find(' '));
        if (std::regex_match(word, std::regex("[vp]s_[0-9]_[0-9]"))) {
            listing.profile = word;
        } else if (word == "dcl_temps") {
            listing.temporaries = static_cast<unsigned>(std::stoul(line.substr(word.size())));
        } else if (word.compare(0, 4, "dcl_") != 0) {
            listing.instructions.push_back(word);
        }
    }
    return listing;
}

TEST(ShaderContainer, ChecksumIsComputedAsDirect3DDoes)
{
    // Containers of other compilers, whose checksums are known right: Wine 8's
    // pixel shader, and one whose last block leaves no room for the length.
    for (const char* fixture : {"Wine8PixelShader.dxbc", "TwoBlockTail.dxbc"}) {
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

TEST(ShaderContainer, EmbeddedContainersCarryTheirOwnChecksums)
{
    for (const Embedded& shader : EmbeddedShaders()) {
        EXPECT_EQ(StoredChecksum(shader.bytes, shader.size), ContainerChecksum(shader.bytes, shader.size))
            << shader.name;
    }
}

TEST(ShaderContainer, CommittedListingsAreTheContainers)
{
    for (const Embedded& shader : EmbeddedShaders()) {
        SCOPED_TRACE(shader.name);
        ShaderProgram program;
        std::string error;
        ASSERT_TRUE(ReadShaderProgram(shader.bytes, shader.size, program, error)) << error;
        const Listing listing = ReadListing(std::string(SHADERS_DIR "/") + shader.name + ".asm");
        std::ostringstream profile;
        profile << (program.isPixelShader ? "ps_" : "vs_") << program.majorVersion << '_' << program.minorVersion;
        EXPECT_EQ(listing.profile, profile.str());
        EXPECT_EQ(listing.temporaries, program.temporaries);
        EXPECT_EQ(listing.headerTemporaries, program.temporaries);
        EXPECT_EQ(listing.headerInstructions, program.instructions.size());
        ASSERT_EQ(listing.instructions.size(), program.instructions.size());
        for (size_t i = 0; i < program.instructions.size(); ++i) {
            const std::string& listed = listing.instructions[i];
            const std::string& contained = program.instructions[i];
            EXPECT_TRUE(listed == contained || listed.compare(0, contained.size() + 1, contained + "_") == 0)
                << "instruction " << i << ": the listing has " << listed << ", the container " << contained;
        }
    }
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
