#pragma once

#include <windows.h>

#include <d3d11.h>

// One loaded texture and its shader-resource view.
struct TextureSlot {
    ID3D11Texture2D* texture;
    ID3D11ShaderResourceView* view;
};

// Reads the bitmap resource pixel by pixel into a 32-bit float RGBA texture
// (top row first, alpha 0) and creates its view, through `device`. Whatever
// cannot be made is left null.
void LoadTextureFromBitmap(HINSTANCE instance, HWND window, int resourceId, ID3D11Texture2D** texture,
                           ID3D11ShaderResourceView** view);
