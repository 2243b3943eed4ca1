#pragma once

#include "CellMesh.h"
#include "Transform.h"

#include <windows.h>

#include <d3d11.h>

#include <vector>

// What one off-screen draw with the program's shaders is given.
struct ShaderScene {
    Matrix4 worldView = IdentityMatrix();
    Matrix4 view = IdentityMatrix();
    Matrix4 worldViewProj = IdentityMatrix();
    bool storeTransposed = true;
    float colLight[4] = {1, 1, 1, 1};
    float dirLight[4] = {0, -0.5f, 1, 0};
    float colMaterial[4] = {1, 1, 1, 1};
    float texel[4] = {1, 1, 1, 1};  // the whole texture: one texel
    std::vector<Vertex> vertices;
};

// Renders with the program's vertex and pixel shaders on the real device into
// a float target and reads it back.
class ShaderHarness {
public:
    static constexpr UINT SIZE = 16;

    ShaderHarness();
    ~ShaderHarness();
    ShaderHarness(const ShaderHarness&) = delete;
    ShaderHarness& operator=(const ShaderHarness&) = delete;

    // A triangle covering the whole target, every vertex with this normal.
    static std::vector<Vertex> FullScreenTriangle(float nx, float ny, float nz);

    // RGBA of every pixel, row by row from the top.
    std::vector<float> Render(const ShaderScene& scene);

    ID3D11Device* Device() const { return device; }

private:
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ID3D11Texture2D* target = nullptr;
    ID3D11RenderTargetView* targetView = nullptr;
    ID3D11Texture2D* staging = nullptr;
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    ID3D11InputLayout* inputLayout = nullptr;
    ID3D11RasterizerState* rasterizer = nullptr;
    ID3D11SamplerState* sampler = nullptr;
};

// A world-view matrix that puts every vertex of the full-screen triangle (all at
// z = 0) at the view-space point `eye` and turns the normal (0, 0, 1) into
// `normal`: rows 0 and 1 are zero, row 2 carries the normal, row 3 the point.
Matrix4 PlaceAt(const float (&eye)[3], const float (&normal)[3]);

// The pixel (x, y) of a rendered picture.
const float* PixelAt(const std::vector<float>& picture, UINT x, UINT y);
