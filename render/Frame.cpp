/*
 * Draws one frame. It clears colour and depth, then recomputes the view and projection from the
 * current client size. For every wall or open cell of the level it uploads that cell's matrices
 * and draws that cell's range of the shared mesh with the matching texture, then presents. Cells
 * with other codes are skipped.
 */
#include "CellMesh.h"
#include "ConstantBuffers.h"
#include "LevelMap.h"
#include "Renderer.h"
#include "Transform.h"

#include <cstring>

namespace {

// Rewrites the whole per-draw buffer with the current cell's matrices. False
// when there is nothing to write into: the cell is then not drawn.
bool UploadCellConstants()
{
    if (constBufferVar == nullptr) {
        return false;
    }
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // WRITE_DISCARD hands back fresh memory, so the whole record must be written; a failed map
    // skips the draw rather than drawing with stale matrices.
    if (deviceContext->Map(constBufferVar, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped) != S_OK) {
        return false;
    }
    VS_CONSTANT_BUFFER_VAR constants;
    FillCellConstants(constants);
    std::memcpy(mapped.pData, &constants, sizeof constants);
    deviceContext->Unmap(constBufferVar, 0);
    return true;
}

void DrawRange(ID3D11ShaderResourceView* texture, UINT vertexCount, UINT firstVertex)
{
    deviceContext->PSSetShaderResources(0, 1, &texture);
    deviceContext->Draw(vertexCount, firstVertex);
}

}  // namespace

void RenderFrame(HWND window)
{
    const float opaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    deviceContext->ClearRenderTargetView(renderTargetView, opaqueBlack);
    if (depthStencilView != nullptr) {
        deviceContext->ClearDepthStencilView(depthStencilView, D3D11_CLEAR_DEPTH, 1.0f, 0);
    }

    // The projection follows the client area of this frame.
    GetClientRect(window, &clientRect);
    ComputeViewMatrix();
    ComputeProjectionMatrix(clientRect.right - clientRect.left, clientRect.bottom - clientRect.top);

    for (int row = 0; row < MAP_ROWS; ++row) {
        for (int column = 0; column < MAP_COLS; ++column) {
            const int32_t cell = levelMap[row * MAP_COLS + column];
            if (cell != CELL_WALL && cell != CELL_FLOOR) {
                continue;
            }
            // Sets worldViewMatrix and worldViewProjMatrix, which FillCellConstants reads right
            // after.
            ComputeCellMatrices(row, column);
            if (!UploadCellConstants()) {
                continue;
            }
            if (cell == CELL_WALL) {
                DrawRange(textures[2].view, CUBE_VERTEX_COUNT, CUBE_FIRST_VERTEX);
            } else {
                DrawRange(textures[1].view, FLOOR_VERTEX_COUNT, FLOOR_FIRST_VERTEX);
                // An open cell takes two draws with the same matrices: the floor with texture 1,
                // the ceiling with texture 0.
                DrawRange(textures[0].view, CEILING_VERTEX_COUNT, CEILING_FIRST_VERTEX);
            }
        }
    }

    // Sync interval 0 presents without waiting for vertical blank.
    swapChain->Present(0, 0);
}
