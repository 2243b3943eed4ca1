/*
 * Turns a bitmap resource into a float texture by selecting it into a memory device context
 * compatible with the window and reading every pixel with GetPixel. Channels become floats from 0
 * to 1 in a heap array of width × height × 4, which serves as the texture's initial data and is
 * then freed. A missing bitmap, an invalid size or a failed allocation returns early with nothing
 * created. GDI objects are released before any Direct3D call.
 */
#include "TextureLoader.h"

#include "Pipeline.h"
#include "Renderer.h"

#include <new>

namespace {

float ChannelToFloat(COLORREF colour, int shift)
{
    // Example: 0x80 in the shifted byte gives 128 / 255, about 0.502.
    return static_cast<float>(((colour >> shift) & 0xFF) / 255.0);
}

}  // namespace

void LoadTextureFromBitmap(HINSTANCE instance, HWND window, int resourceId, ID3D11Texture2D** texture,
                           ID3D11ShaderResourceView** view)
{
    HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(resourceId));
    if (bitmap == nullptr) {
        return;
    }
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HGDIOBJ previousBitmap = SelectObject(memoryDc, bitmap);

    // No valid size, no texture. Direct3D 11 textures are at most 16384 wide.
    BITMAP size = {};
    const bool sized = GetObjectA(bitmap, sizeof size, &size) != 0 && size.bmWidth > 0 && size.bmHeight > 0 &&
                       size.bmWidth <= D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION &&
                       size.bmHeight <= D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;
    const UINT width = sized ? static_cast<UINT>(size.bmWidth) : 0;
    const UINT height = sized ? static_cast<UINT>(size.bmHeight) : 0;
    // With nothrow, a failed allocation yields null and takes the same path as an invalid size.
    float* texels = sized ? new (std::nothrow) float[static_cast<size_t>(width) * height * 4] : nullptr;

    // Top row first; COLORREF holds red in its lowest byte.
    if (texels != nullptr) {
        float* texel = texels;
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                const COLORREF colour = GetPixel(memoryDc, static_cast<int>(x), static_cast<int>(y));
                texel[0] = ChannelToFloat(colour, 0);
                texel[1] = ChannelToFloat(colour, 8);
                texel[2] = ChannelToFloat(colour, 16);
                texel[3] = ChannelToFloat(colour, 24);
                texel += 4;
            }
        }
    }

    // The pixels are read: the GDI objects are not needed any more.
    ReleaseDC(window, windowDc);
    // The old bitmap goes back first, since a bitmap still selected into a device context cannot
    // be deleted.
    SelectObject(memoryDc, previousBitmap);
    DeleteDC(memoryDc);
    DeleteObject(bitmap);
    if (texels == nullptr) {
        return;
    }

    const D3D11_TEXTURE2D_DESC description =
        DescribeTexture2D(width, height, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
    D3D11_SUBRESOURCE_DATA initialData = {};
    initialData.pSysMem = texels;
    // Each texel is 4 floats, 16 bytes, so a 64-pixel row is 1024 bytes.
    initialData.SysMemPitch = width * 16;
    initialData.SysMemSlicePitch = width * height * 16;
    device->CreateTexture2D(&description, &initialData, texture);
    if (*texture != nullptr) {
        device->CreateShaderResourceView(*texture, nullptr, view);
    }

    delete[] texels;
}
