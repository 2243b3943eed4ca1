#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A Direct3D shader container read for the tests: its stored checksum, the
// checksum of its bytes, and the program in its SHDR chunk.
struct ShaderProgram {
    bool isPixelShader = false;
    unsigned majorVersion = 0;
    unsigned minorVersion = 0;
    unsigned temporaries = 0;
    std::vector<std::string> instructions; // mnemonics, declarations left out
};

std::array<uint32_t, 4> StoredChecksum(const unsigned char* container, size_t size);

// The container's checksum: MD5 over everything after the checksum's own
// field and the reserved word, finished in the container's own way.
std::array<uint32_t, 4> ContainerChecksum(const unsigned char* container, size_t size);

// Reads the SHDR chunk; false where the container holds none or is malformed.
bool ReadShaderProgram(const unsigned char* container, size_t size, ShaderProgram& program, std::string& error);
