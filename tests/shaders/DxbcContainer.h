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
    std::vector<std::string> instructions; // names as listed (mul_sat, if_nz), declarations left out
};

std::array<uint32_t, 4> StoredChecksum(const unsigned char* container, size_t size);

// The container's checksum: MD5 over everything after the tag "DXBC" and the
// checksum's own field, finished in the container's own way.
std::array<uint32_t, 4> ContainerChecksum(const unsigned char* container, size_t size);

// Reads the SHDR chunk of shader model 4.0; false, with the reason, where the
// container holds none, is malformed, or holds what is not read here.
bool ReadShaderProgram(const unsigned char* container, size_t size, ShaderProgram& program, std::string& error);
