#pragma once

#include <windows.h>

#include <d3d11.h>

// The input layout of Vertex: position, normal and texture coordinate from
// slot 0 at byte offsets 0, 12 and 24.
extern const D3D11_INPUT_ELEMENT_DESC VERTEX_INPUT_ELEMENTS[3];
