// Built with the C view of the COM headers: each fake fills the named slots of
// a vtable and leaves the rest on a trap that fails the test.
#define CINTERFACE
#define COBJMACROS

#include "RecordingDirect3D.h"

#include "FakeTickCounter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

// The single shared log. StartRecording replaces it with a value-initialised Recording, and the
// fake methods below append to it.
Recording recording;

namespace {

// Laid out as a C-view COM object: lpVtbl comes first, so a pointer to this struct can be handed
// out as any interface pointer and called through its vtable. references is the count kept by
// AddRef and Release, and name is what NameOf reports.
struct FakeObject {
    const void* lpVtbl;
    ULONG references;
    std::string name;
};

// The failures armed by the last StartRecording call.
RecordingScript script;
// A deque, so push_back never moves earlier elements and the pointers handed out as interfaces
// stay valid. Nothing here clears it, so objects from earlier tests keep their names for NameOf.
std::deque<FakeObject> objects;
// Per-kind counters behind the numbered names. The third Buffer created since StartRecording is
// named Buffer3.
std::map<std::string, int> createdCount;
// Per-method counters used by FailsNow. Create reaches them only after any method-specific script
// check has passed.
std::map<std::string, int> callCount;
// Numbers the Map calls from 1 for matching against failingMaps, and counts failed Maps as well as
// successful ones.
int mapCount = 0;

// Size of the memory each Map hands out and the RowPitch and DepthPitch it reports. Unmap copies
// exactly this many bytes, 208 / 4 = 52 floats, into an Upload.
constexpr size_t VAR_BUFFER_BYTES = 208;
// Every successful Map returns this same buffer, so only one mapping can be meaningfully open at a
// time.
unsigned char mapMemory[VAR_BUFFER_BYTES];
// Handed out by failing Maps. Any byte that no longer equals GARBAGE shows that the renderer wrote
// through a mapping that had failed.
unsigned char guardMemory[VAR_BUFFER_BYTES];
constexpr unsigned char GARBAGE = 0xCD;

// Built once by BuildVtables. unknownVtbl serves every object that is only passed around
// (resources, views, shaders, states), so calling anything on them except the IUnknown methods
// hits the trap.
IUnknownVtbl unknownVtbl;
ID3D11DeviceVtbl deviceVtbl;
ID3D11DeviceContextVtbl contextVtbl;
IDXGISwapChainVtbl swapChainVtbl;

void Log(const std::string& call)
{
    recording.calls.push_back(call);
}

void Unexpected()
{
    // This trap stands in for slots of every signature. Calling it through another method's type
    // is undefined behaviour, so it aborts instead of returning. The flush matters because abort
    // does not flush stdio, which would lose the gtest failure text.
    ADD_FAILURE() << "the renderer called a Direct3D method the recording fake does not offer";
    std::fflush(stdout);
    std::abort();
}

template <typename Vtbl>
void FillWithTraps(Vtbl& vtbl)
{
    // Treats the vtable struct as a plain array of function pointers. This relies on it holding
    // only pointer-sized slots.
    void (**slots)() = reinterpret_cast<void (**)()>(&vtbl);
    for (size_t i = 0; i < sizeof(Vtbl) / sizeof(void*); ++i) {
        slots[i] = &Unexpected;
    }
}

FakeObject* NewObject(const void* vtbl, const std::string& name)
{
    // Objects start at one reference, as returned from a creation call.
    objects.push_back(FakeObject{vtbl, 1, name});
    return &objects.back();
}

FakeObject* NewNumberedObject(const std::string& kind)
{
    // The counter is incremented before use, so names start at 1. For example, the second
    // Texture2D gives "Texture2D2".
    const int number = ++createdCount[kind];
    return NewObject(&unknownVtbl, kind + std::to_string(number));
}

// True when the script makes this call of the method fail.
bool FailsNow(const std::string& method)
{
    // The counter is incremented before the lookup, so the first call is #1. With
    // {"CreateBuffer#2"}, the first CreateBuffer counts 1 and succeeds; the second counts 2 and
    // fails.
    const int number = ++callCount[method];
    return script.failingCreations.count(method + "#" + std::to_string(number)) != 0;
}

std::string Names(const void* const* list, UINT count)
{
    // Reads count entries and formats them as "[Buffer1, null]". A count of 0 gives "[]".
    std::string text = "[";
    for (UINT i = 0; i < count; ++i) {
        text += (i ? ", " : "") + NameOf(list[i]);
    }
    return text + "]";
}

std::string Numbers(const UINT* list, UINT count)
{
    std::string text = "[";
    for (UINT i = 0; i < count; ++i) {
        text += (i ? ", " : "") + std::to_string(list[i]);
    }
    return text + "]";
}

// The platform needs a valid object here; a null one is recorded as a fault.
void RequireObject(const void* object, const char* method)
{
    if (object == nullptr) {
        // The call still goes ahead after this entry, so a null resource still produces a view or
        // a mapping in the log.
        recording.invalidUses.push_back(std::string(method) + " with a null object");
    }
}

void CheckGuard()
{
    // Runs at Map, Unmap, Draw and Present, so a write through a failed mapping is caught at the
    // next of these calls. The flag then stays set until StartRecording resets the recording.
    for (unsigned char byte : guardMemory) {
        if (byte != GARBAGE) {
            recording.failedMapWasWritten = true;
        }
    }
}

// Creates a named object for a creation call, or fails it as the script says.
template <typename Interface>
HRESULT Create(const std::string& method, const std::string& kind, const std::string& arguments,
               Interface** result)
{
    // A scripted failure creates no object, so the kind's numbering does not advance. After a
    // failed first CreateBuffer, the next successful one is still Buffer1.
    if (FailsNow(method)) {
        if (result) {
            *result = nullptr;
        }
        Log(method + arguments + " -> failed");
        return E_OUTOFMEMORY;
    }
    FakeObject* object = NewNumberedObject(kind);
    if (result) {
        *result = reinterpret_cast<Interface*>(object);
    }
    Log(method + arguments + " -> " + object->name);
    return S_OK;
}

// IUnknown, shared by every fake.
HRESULT STDMETHODCALLTYPE FakeQueryInterface(FakeObject*, REFIID, void** result)
{
    *result = nullptr;
    // Every fake refuses every interface, so code that asks for another interface gets
    // E_NOINTERFACE and a null pointer.
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FakeAddRef(FakeObject* object)
{
    return ++object->references;
}

ULONG STDMETHODCALLTYPE FakeRelease(FakeObject* object)
{
    // Each release is logged by name so tests can check cleanup order. The object is never freed,
    // so its name stays available to NameOf even after the count reaches zero.
    Log("Release " + object->name);
    return --object->references;
}

template <typename Vtbl>
void SetUnknownMethods(Vtbl& vtbl)
{
    // The casts hide the difference between FakeObject* and each interface's own this-pointer
    // type. This works because all three methods take the object pointer as their first argument.
    vtbl.QueryInterface = reinterpret_cast<decltype(vtbl.QueryInterface)>(&FakeQueryInterface);
    vtbl.AddRef = reinterpret_cast<decltype(vtbl.AddRef)>(&FakeAddRef);
    vtbl.Release = reinterpret_cast<decltype(vtbl.Release)>(&FakeRelease);
}

// ID3D11Device
HRESULT STDMETHODCALLTYPE CreateBuffer(ID3D11Device*, const D3D11_BUFFER_DESC* description,
                                       const D3D11_SUBRESOURCE_DATA* initialData, ID3D11Buffer** buffer)
{
    // The description and ByteWidth bytes of initial data are recorded before Create. A creation
    // that the script makes fail therefore still leaves an entry in recording.buffers.
    BufferCreation creation{*description, initialData != nullptr, {}};
    if (initialData) {
        const auto* bytes = static_cast<const unsigned char*>(initialData->pSysMem);
        creation.initialData.assign(bytes, bytes + description->ByteWidth);
    }
    recording.buffers.push_back(creation);
    return Create("CreateBuffer", "Buffer", "", buffer);
}

HRESULT STDMETHODCALLTYPE CreateTexture2D(ID3D11Device*, const D3D11_TEXTURE2D_DESC* description,
                                          const D3D11_SUBRESOURCE_DATA* initialData, ID3D11Texture2D** texture)
{
    // Texture creations are also recorded before Create, so failed ones appear too.
    TextureCreation creation{*description, initialData != nullptr, 0, 0, {}};
    if (initialData) {
        creation.rowPitch = initialData->SysMemPitch;
        creation.slicePitch = initialData->SysMemSlicePitch;
        const auto* texels = static_cast<const float*>(initialData->pSysMem);
        // Copies exactly 16 floats, four texels of four channels each, whatever the texture's
        // format or size.
        creation.firstTexels.assign(texels, texels + 16);
    }
    recording.textures.push_back(creation);
    return Create("CreateTexture2D", "Texture2D", "", texture);
}

HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Device*, ID3D11Resource* resource,
                                                   const D3D11_SHADER_RESOURCE_VIEW_DESC* description,
                                                   ID3D11ShaderResourceView** view)
{
    // Only notes a null resource; the view is still created.
    RequireObject(resource, "CreateShaderResourceView");
    return Create("CreateShaderResourceView", "ShaderResourceView",
                  "(" + NameOf(resource) + ", " + NameOf(description) + ")", view);
}

HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Device*, ID3D11Resource* resource,
                                                 const D3D11_RENDER_TARGET_VIEW_DESC* description,
                                                 ID3D11RenderTargetView** view)
{
    const std::string arguments = "(" + NameOf(resource) + ", " + NameOf(description) + ")";
    // Checked first and on every call. When it is set, Create is not reached, so neither the view
    // numbering nor the call count used for failingCreations advances.
    if (script.createRenderTargetViewResult != S_OK) {
        *view = nullptr;
        Log("CreateRenderTargetView" + arguments + " -> failed");
        return script.createRenderTargetViewResult;
    }
    return Create("CreateRenderTargetView", "RenderTargetView", arguments, view);
}

HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Device*, ID3D11Resource* resource,
                                                 const D3D11_DEPTH_STENCIL_VIEW_DESC* description,
                                                 ID3D11DepthStencilView** view)
{
    RequireObject(resource, "CreateDepthStencilView");
    return Create("CreateDepthStencilView", "DepthStencilView",
                  "(" + NameOf(resource) + ", " + NameOf(description) + ")", view);
}

HRESULT STDMETHODCALLTYPE CreateInputLayout(ID3D11Device*, const D3D11_INPUT_ELEMENT_DESC* elements, UINT count,
                                            const void*, SIZE_T bytecodeLength, ID3D11InputLayout** layout)
{
    // Replaces rather than appends, so only the last layout is kept. inputSemantics copies the
    // names into strings while the caller's pointers are still valid; inputElements keeps the raw
    // SemanticName pointers.
    recording.inputElements.assign(elements, elements + count);
    recording.inputSemantics.clear();
    for (UINT i = 0; i < count; ++i) {
        recording.inputSemantics.push_back(elements[i].SemanticName);
    }
    recording.inputLayoutBytecodeLength = bytecodeLength;
    return Create("CreateInputLayout", "InputLayout", "", layout);
}

HRESULT STDMETHODCALLTYPE CreateVertexShader(ID3D11Device*, const void*, SIZE_T length, ID3D11ClassLinkage* linkage,
                                             ID3D11VertexShader** shader)
{
    // Vertex and pixel shader lengths share one list, in call order.
    recording.shaderBytecodeLengths.push_back(length);
    return Create("CreateVertexShader", "VertexShader", "(" + NameOf(linkage) + ")", shader);
}

HRESULT STDMETHODCALLTYPE CreatePixelShader(ID3D11Device*, const void*, SIZE_T length, ID3D11ClassLinkage* linkage,
                                            ID3D11PixelShader** shader)
{
    recording.shaderBytecodeLengths.push_back(length);
    return Create("CreatePixelShader", "PixelShader", "(" + NameOf(linkage) + ")", shader);
}

HRESULT STDMETHODCALLTYPE CreateRasterizerState(ID3D11Device*, const D3D11_RASTERIZER_DESC* description,
                                                ID3D11RasterizerState** state)
{
    // Only the last description is kept.
    recording.rasterizerDescription = *description;
    return Create("CreateRasterizerState", "RasterizerState", "", state);
}

HRESULT STDMETHODCALLTYPE CreateSamplerState(ID3D11Device*, const D3D11_SAMPLER_DESC* description,
                                             ID3D11SamplerState** state)
{
    recording.samplerDescription = *description;
    return Create("CreateSamplerState", "SamplerState", "", state);
}

// ID3D11DeviceContext
void STDMETHODCALLTYPE IASetVertexBuffers(ID3D11DeviceContext*, UINT startSlot, UINT count,
                                          ID3D11Buffer* const* buffers, const UINT* strides, const UINT* offsets)
{
    // strides and offsets are read for count entries each, the same as buffers.
    Log("IASetVertexBuffers(" + std::to_string(startSlot) + ", " +
        Names(reinterpret_cast<const void* const*>(buffers), count) + ", " + Numbers(strides, count) + ", " +
        Numbers(offsets, count) + ")");
}

void STDMETHODCALLTYPE IASetInputLayout(ID3D11DeviceContext*, ID3D11InputLayout* layout)
{
    Log("IASetInputLayout(" + NameOf(layout) + ")");
}

void STDMETHODCALLTYPE IASetPrimitiveTopology(ID3D11DeviceContext*, D3D11_PRIMITIVE_TOPOLOGY topology)
{
    Log("IASetPrimitiveTopology(" + std::to_string(topology) + ")");
}

void STDMETHODCALLTYPE VSSetConstantBuffers(ID3D11DeviceContext*, UINT startSlot, UINT count,
                                            ID3D11Buffer* const* buffers)
{
    Log("VSSetConstantBuffers(" + std::to_string(startSlot) + ", " +
        Names(reinterpret_cast<const void* const*>(buffers), count) + ")");
}

void STDMETHODCALLTYPE VSSetShader(ID3D11DeviceContext*, ID3D11VertexShader* shader, ID3D11ClassInstance* const*,
                                   UINT instanceCount)
{
    Log("VSSetShader(" + NameOf(shader) + ", " + std::to_string(instanceCount) + ")");
}

void STDMETHODCALLTYPE RSSetViewports(ID3D11DeviceContext*, UINT count, const D3D11_VIEWPORT* viewports)
{
    // Holds only the viewports from the most recent call.
    recording.viewports.assign(viewports, viewports + count);
    Log("RSSetViewports(" + std::to_string(count) + ")");
}

void STDMETHODCALLTYPE RSSetState(ID3D11DeviceContext*, ID3D11RasterizerState* state)
{
    Log("RSSetState(" + NameOf(state) + ")");
}

void STDMETHODCALLTYPE PSSetShader(ID3D11DeviceContext*, ID3D11PixelShader* shader, ID3D11ClassInstance* const*,
                                   UINT instanceCount)
{
    Log("PSSetShader(" + NameOf(shader) + ", " + std::to_string(instanceCount) + ")");
}

void STDMETHODCALLTYPE OMSetRenderTargets(ID3D11DeviceContext*, UINT count, ID3D11RenderTargetView* const* views,
                                          ID3D11DepthStencilView* depthView)
{
    Log("OMSetRenderTargets(" + Names(reinterpret_cast<const void* const*>(views), count) + ", " +
        NameOf(depthView) + ")");
}

void STDMETHODCALLTYPE PSSetShaderResources(ID3D11DeviceContext*, UINT startSlot, UINT count,
                                            ID3D11ShaderResourceView* const* views)
{
    Log("PSSetShaderResources(" + std::to_string(startSlot) + ", " +
        Names(reinterpret_cast<const void* const*>(views), count) + ")");
}

void STDMETHODCALLTYPE PSSetSamplers(ID3D11DeviceContext*, UINT startSlot, UINT count,
                                     ID3D11SamplerState* const* samplers)
{
    Log("PSSetSamplers(" + std::to_string(startSlot) + ", " +
        Names(reinterpret_cast<const void* const*>(samplers), count) + ")");
}

void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11DeviceContext*, ID3D11RenderTargetView* view, const FLOAT colour[4])
{
    RequireObject(view, "ClearRenderTargetView");
    char text[96];
    // %g prints the shortest form, so an opaque black clear logs as "0 0 0 1".
    std::snprintf(text, sizeof text, "(%s, %g %g %g %g)", NameOf(view).c_str(), colour[0], colour[1], colour[2],
                  colour[3]);
    Log(std::string("ClearRenderTargetView") + text);
}

void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DeviceContext*, ID3D11DepthStencilView* view, UINT flags,
                                             FLOAT depth, UINT8 stencil)
{
    RequireObject(view, "ClearDepthStencilView");
    char text[96];
    std::snprintf(text, sizeof text, "(%s, %u, %g, %u)", NameOf(view).c_str(), flags, depth, stencil);
    Log(std::string("ClearDepthStencilView") + text);
}

HRESULT STDMETHODCALLTYPE Map(ID3D11DeviceContext*, ID3D11Resource* resource, UINT subresource, D3D11_MAP type,
                              UINT flags, D3D11_MAPPED_SUBRESOURCE* mapped)
{
    // Runs before the guard is refilled below, so an earlier write through a failed mapping is not
    // wiped out before it is seen.
    CheckGuard();
    RequireObject(resource, "Map");
    const std::string call = "Map(" + NameOf(resource) + ", " + std::to_string(subresource) + ", " +
                             std::to_string(type) + ", " + std::to_string(flags) + ")";
    // With failingMaps {2}, the first Map succeeds and the second fails, whatever resources they
    // name.
    if (script.failingMaps.count(++mapCount) != 0) {
        // Whatever the platform leaves behind must not be written through.
        std::memset(guardMemory, GARBAGE, sizeof guardMemory);
        // Even a failed Map leaves pData pointing somewhere. Pointing it at the guard means any
        // write is detected rather than landing in mapMemory.
        mapped->pData = guardMemory;
        mapped->RowPitch = VAR_BUFFER_BYTES;
        mapped->DepthPitch = VAR_BUFFER_BYTES;
        Log(call + " -> failed");
        return E_OUTOFMEMORY;
    }
    // Refilled on each successful Map, so bytes left from an earlier upload cannot pass for new
    // ones.
    std::memset(mapMemory, GARBAGE, sizeof mapMemory);
    mapped->pData = mapMemory;
    mapped->RowPitch = VAR_BUFFER_BYTES;
    mapped->DepthPitch = VAR_BUFFER_BYTES;
    Log(call);
    return S_OK;
}

void STDMETHODCALLTYPE Unmap(ID3D11DeviceContext*, ID3D11Resource* resource, UINT subresource)
{
    CheckGuard();
    RequireObject(resource, "Unmap");
    // Takes all 208 bytes of mapMemory as 52 floats, whichever resource is named. Floats the
    // renderer did not write keep the fill bytes.
    Upload upload{NameOf(resource), std::vector<float>(VAR_BUFFER_BYTES / sizeof(float))};
    std::memcpy(upload.contents.data(), mapMemory, VAR_BUFFER_BYTES);
    recording.uploads.push_back(upload);
    Log("Unmap(" + NameOf(resource) + ", " + std::to_string(subresource) + ")");
}

void STDMETHODCALLTYPE Draw(ID3D11DeviceContext*, UINT vertexCount, UINT startVertex)
{
    CheckGuard();
    Log("Draw(" + std::to_string(vertexCount) + ", " + std::to_string(startVertex) + ")");
}

// IDXGISwapChain
HRESULT STDMETHODCALLTYPE GetBuffer(IDXGISwapChain*, UINT index, REFIID interfaceId, void** surface)
{
    // Only the logged text depends on the interface asked for; a back buffer is handed out either
    // way.
    const bool texture = IsEqualGUID(interfaceId, IID_ID3D11Texture2D);
    const std::string call =
        "GetBuffer(" + std::to_string(index) + ", " + (texture ? "ID3D11Texture2D" : "another interface") + ")";
    if (script.getBufferResult != S_OK) {
        *surface = nullptr;
        Log(call + " -> failed");
        return script.getBufferResult;
    }
    // Each success makes a new object named BackBuffer with no number, so NameOf cannot tell
    // repeated back buffers apart.
    FakeObject* buffer = NewObject(&unknownVtbl, "BackBuffer");
    *surface = buffer;
    Log(call + " -> BackBuffer");
    return S_OK;
}

HRESULT STDMETHODCALLTYPE SetFullscreenState(IDXGISwapChain*, BOOL fullscreen, IDXGIOutput* target)
{
    Log(std::string("SetFullscreenState(") + (fullscreen ? "TRUE" : "FALSE") + ", " + NameOf(target) + ")");
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Present(IDXGISwapChain*, UINT syncInterval, UINT flags)
{
    CheckGuard();
    Log("Present(" + std::to_string(syncInterval) + ", " + std::to_string(flags) + ")");
    return S_OK;
}

void BuildVtables()
{
    // The order matters in each table: traps first, then the IUnknown methods, then the named
    // methods, each step overwriting slots from the step before.
    FillWithTraps(unknownVtbl);
    SetUnknownMethods(unknownVtbl);

    FillWithTraps(deviceVtbl);
    SetUnknownMethods(deviceVtbl);
    deviceVtbl.CreateBuffer = CreateBuffer;
    deviceVtbl.CreateTexture2D = CreateTexture2D;
    deviceVtbl.CreateShaderResourceView = CreateShaderResourceView;
    deviceVtbl.CreateRenderTargetView = CreateRenderTargetView;
    deviceVtbl.CreateDepthStencilView = CreateDepthStencilView;
    deviceVtbl.CreateInputLayout = CreateInputLayout;
    deviceVtbl.CreateVertexShader = CreateVertexShader;
    deviceVtbl.CreatePixelShader = CreatePixelShader;
    deviceVtbl.CreateRasterizerState = CreateRasterizerState;
    deviceVtbl.CreateSamplerState = CreateSamplerState;

    FillWithTraps(contextVtbl);
    SetUnknownMethods(contextVtbl);
    contextVtbl.IASetVertexBuffers = IASetVertexBuffers;
    contextVtbl.IASetInputLayout = IASetInputLayout;
    contextVtbl.IASetPrimitiveTopology = IASetPrimitiveTopology;
    contextVtbl.VSSetConstantBuffers = VSSetConstantBuffers;
    contextVtbl.VSSetShader = VSSetShader;
    contextVtbl.RSSetViewports = RSSetViewports;
    contextVtbl.RSSetState = RSSetState;
    contextVtbl.PSSetShader = PSSetShader;
    contextVtbl.OMSetRenderTargets = OMSetRenderTargets;
    contextVtbl.PSSetShaderResources = PSSetShaderResources;
    contextVtbl.PSSetSamplers = PSSetSamplers;
    contextVtbl.ClearRenderTargetView = ClearRenderTargetView;
    contextVtbl.ClearDepthStencilView = ClearDepthStencilView;
    contextVtbl.Map = Map;
    contextVtbl.Unmap = Unmap;
    contextVtbl.Draw = Draw;

    FillWithTraps(swapChainVtbl);
    SetUnknownMethods(swapChainVtbl);
    swapChainVtbl.GetBuffer = GetBuffer;
    swapChainVtbl.Present = Present;
    swapChainVtbl.SetFullscreenState = SetFullscreenState;
}

}  // namespace

void StartRecording(const RecordingScript& newScript)
{
    // The function-local static runs BuildVtables exactly once, on the first call, and C++
    // guarantees that initialisation is thread-safe. Later calls only reset state.
    static const bool built = (BuildVtables(), true);
    (void)built;
    script = newScript;
    recording = Recording{};
    createdCount.clear();
    callCount.clear();
    mapCount = 0;
    // Counters, the guard and the log are reset, but objects are kept, so pointers from earlier
    // tests still resolve to their names.
    std::memset(guardMemory, GARBAGE, sizeof guardMemory);
}

std::string NameOf(const void* object)
{
    if (object == nullptr) {
        return "null";
    }
    // A linear search by address over every fake ever made. A non-null pointer that did not come
    // from this fake gives "unknown".
    for (const FakeObject& fake : objects) {
        if (&fake == object) {
            return fake.name;
        }
    }
    return "unknown";
}

std::vector<std::string> CallsStartingWith(const std::string& prefix)
{
    std::vector<std::string> matching;
    for (const std::string& call : recording.calls) {
        // compare reads at most the call's own length, so a call shorter than the prefix never
        // matches. An empty prefix matches every call.
        if (call.compare(0, prefix.size(), prefix) == 0) {
            matching.push_back(call);
        }
    }
    return matching;
}

// Stands in for the platform's function: the linker takes this definition and
// never pulls the import from d3d11.
HRESULT WINAPI D3D11CreateDeviceAndSwapChain(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software,
                                             UINT flags, const D3D_FEATURE_LEVEL* featureLevels, UINT levelCount,
                                             UINT sdkVersion, const DXGI_SWAP_CHAIN_DESC* swapChainDescription,
                                             IDXGISwapChain** swapChain, ID3D11Device** device,
                                             D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** context)
{
    char text[160];
    std::snprintf(text, sizeof text, "D3D11CreateDeviceAndSwapChain(%s, %d, %s, %u, %s, %u, %u)",
                  NameOf(adapter).c_str(), driverType, software ? "module" : "null", flags,
                  featureLevels ? "levels" : "null", levelCount, sdkVersion);
    // The description and the tick count are taken before the failure check, so both are recorded
    // even when creation is scripted to fail. The description pointer is dereferenced without a
    // null check.
    recording.swapChainDescription = *swapChainDescription;
    recording.tickReadingsBeforeDevice = TickReadingsTaken();
    // On failure, all three out pointers are nulled and no fake objects are made.
    if (script.createDeviceResult != S_OK) {
        *swapChain = nullptr;
        *device = nullptr;
        *context = nullptr;
        Log(std::string(text) + " -> failed");
        return script.createDeviceResult;
    }
    *swapChain = reinterpret_cast<IDXGISwapChain*>(NewObject(&swapChainVtbl, "SwapChain"));
    *device = reinterpret_cast<ID3D11Device*>(NewObject(&deviceVtbl, "Device"));
    *context = reinterpret_cast<ID3D11DeviceContext*>(NewObject(&contextVtbl, "Context"));
    // Always reports feature level 11_0, whatever levels were asked for.
    if (featureLevel) {
        *featureLevel = D3D_FEATURE_LEVEL_11_0;
    }
    Log(text);
    return S_OK;
}
