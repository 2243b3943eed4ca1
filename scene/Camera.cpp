/*
 * Holds input and camera state and moves the camera once per frame from the held keys and
 * frameTime. A and D change yaw by turnSpeed × frameTime. W and S step along the heading by
 * walkSpeed × frameTime, in opposite directions, so holding both leaves the camera in place.
 */
#include "Camera.h"

#include "FrameClock.h"

#include <cmath>

uint8_t keyDown[256] = {};
// -π/2 makes the first forward direction (1, 0, 0), along +x.
float cameraYaw = static_cast<float>(-3.14159265358979323846 / 2.0);
Float3 cameraPosition = {0.0f, 0.0f, 0.0f};

void UpdateCamera()
{
    // Products and sums in double precision, rounded once when stored.
    const double turnStep = static_cast<double>(turnSpeed) * frameTime;
    if (keyDown[KEY_A]) {
        cameraYaw = static_cast<float>(cameraYaw + turnStep);
    }
    if (keyDown[KEY_D]) {
        cameraYaw = static_cast<float>(cameraYaw - turnStep);
    }

    const bool forward = keyDown[KEY_W] != 0;
    const bool back = keyDown[KEY_S] != 0;
    if (!forward && !back) {
        return;
    }
    const double sinYaw = static_cast<float>(std::sin(static_cast<double>(cameraYaw)));
    const double cosYaw = static_cast<float>(std::cos(static_cast<double>(cameraYaw)));
    const double t = static_cast<float>(frameTime);
    // Example: frameTime 16 at yaw 0 gives stepX 0 and stepZ 0.032, so W raises z by 0.032.
    const double stepX = (sinYaw * walkSpeed) * t;
    const double stepZ = (cosYaw * walkSpeed) * t;
    if (forward) {
        cameraPosition.x = static_cast<float>(cameraPosition.x - stepX);
        cameraPosition.z = static_cast<float>(cameraPosition.z + stepZ);
    }
    if (back) {
        cameraPosition.x = static_cast<float>(cameraPosition.x + stepX);
        cameraPosition.z = static_cast<float>(cameraPosition.z - stepZ);
    }
}
