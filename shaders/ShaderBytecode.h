#pragma once

#include <cstddef>

// The compiled shaders, built into the program at build time. The lengths are
// those of the compiler's output.
extern const unsigned char VERTEX_SHADER_BYTECODE[];
extern const size_t VERTEX_SHADER_BYTECODE_SIZE;
extern const unsigned char PIXEL_SHADER_BYTECODE[];
extern const size_t PIXEL_SHADER_BYTECODE_SIZE;
