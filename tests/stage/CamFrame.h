#pragma once
// Where a world point lands in the frame the camera draws.
#include "platform/kit3d/RwCamera.h"
#include "stage/cam.h"

#include <cmath>
#include <string>

namespace camtest {

// True when the point lies in front of the camera with x and y in -1..1 of the view window;
// otherwise why says where it is.
inline bool InFrame(const RwV3d& p, std::string* why) {
    const RwV3d c = kit::camera_space(Camera, p);
    const RwV2d* w = RwCameraGetViewWindow(Camera);
    if (!(c.z > RwCameraGetNearClipPlane(Camera))) {
        *why = "behind the camera";
        return false;
    }
    const f32 x = c.x / (c.z * w->x), y = c.y / (c.z * w->y);
    if (std::fabs(x) <= 1.0f && std::fabs(y) <= 1.0f) return true;
    *why = "at " + std::to_string(x) + ", " + std::to_string(y);
    return false;
}

} // namespace camtest
