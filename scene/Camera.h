#pragma once

#include <cstdint>

struct Float3 {
    float x;
    float y;
    float z;
};

// Held keys, indexed by virtual-key code; not 0 while the key is down.
extern uint8_t keyDown[256];

// Heading in radians; the forward direction is (-sin yaw, 0, cos yaw).
extern float cameraYaw;
// Eye position in world units.
extern Float3 cameraPosition;

// A quarter turn per second and one cell per second.
constexpr float turnSpeed = static_cast<float>(3.14159265358979323846 / 2000.0);
constexpr float walkSpeed = 0.002f;

constexpr uint8_t KEY_A = 65;
constexpr uint8_t KEY_D = 68;
constexpr uint8_t KEY_S = 83;
constexpr uint8_t KEY_W = 87;

// Turns by A and D and walks by W and S, scaled by frameTime.
void UpdateCamera();
