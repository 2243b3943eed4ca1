#pragma once

// A recording stand-in for Direct3D 11: the test executable links its own
// D3D11CreateDeviceAndSwapChain, which hands out a fake device, immediate
// context and swap chain. Every call on them is logged in order; the objects
// they create are named by kind and number ("Buffer1", "Texture2D2", ...).

#include <windows.h>

#include <d3d11.h>

#include <set>
#include <string>
#include <vector>

struct RecordingScript {
    HRESULT createDeviceResult = S_OK;
    HRESULT getBufferResult = S_OK;
    HRESULT createRenderTargetViewResult = S_OK;
    // Creations that fail, by method and 1-based call number: "CreateBuffer#3".
    std::set<std::string> failingCreations;
    // 1-based numbers of the Map calls that fail.
    std::set<int> failingMaps;
};

struct BufferCreation {
    D3D11_BUFFER_DESC description;
    bool hasInitialData;
    std::vector<unsigned char> initialData;
};

struct TextureCreation {
    D3D11_TEXTURE2D_DESC description;
    bool hasInitialData;
    UINT rowPitch;
    UINT slicePitch;
    std::vector<float> firstTexels;  // the first 4 texels of the initial data
};

// One Map/Unmap of a buffer: the bytes present at Unmap.
struct Upload {
    std::string buffer;
    std::vector<float> contents;
};

struct Recording {
    std::vector<std::string> calls;
    DXGI_SWAP_CHAIN_DESC swapChainDescription;
    std::vector<BufferCreation> buffers;
    std::vector<D3D11_INPUT_ELEMENT_DESC> inputElements;
    std::vector<std::string> inputSemantics;
    SIZE_T inputLayoutBytecodeLength;
    std::vector<SIZE_T> shaderBytecodeLengths;
    std::vector<TextureCreation> textures;
    D3D11_RASTERIZER_DESC rasterizerDescription;
    D3D11_SAMPLER_DESC samplerDescription;
    std::vector<D3D11_VIEWPORT> viewports;
    std::vector<Upload> uploads;
    bool failedMapWasWritten;
    // Calls that handed a null object where the platform requires a valid one.
    std::vector<std::string> invalidUses;
    // How many readings of the (fake) tick counter came before the device.
    size_t tickReadingsBeforeDevice;
};

extern Recording recording;

// Clears the log and arms the failures of the script for the next calls.
void StartRecording(const RecordingScript& script = RecordingScript{});

// The name the fake gave an object, "null" for a null pointer.
std::string NameOf(const void* object);

// The logged calls whose text starts with the prefix.
std::vector<std::string> CallsStartingWith(const std::string& prefix);
