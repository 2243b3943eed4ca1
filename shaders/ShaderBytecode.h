#pragma once

#include <cstddef>

// The compiled shaders (the containers beside their sources), built into the
// program. The lengths are those of the containers.
extern const unsigned char VERTEX_SHADER_BYTECODE[];
extern const size_t VERTEX_SHADER_BYTECODE_SIZE;
extern const unsigned char PIXEL_SHADER_BYTECODE[];
extern const size_t PIXEL_SHADER_BYTECODE_SIZE;
