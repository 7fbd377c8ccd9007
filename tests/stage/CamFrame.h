#pragma once
// Where a world point lands in the frame the camera draws, and what the drawn frame holds.
#include "platform/kit3d/RwCamera.h"
#include "kernel/qx_obj.h"
#include "stage/cam.h"
#include "tests/support/FrameGrab.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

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

inline bool CameraFinite() {
    if (!camera_obj) return false;
    const RwV3d& p = camera_obj->pos;
    const RwV3d& a = camera_obj->ang;
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// The share of the last frame's pixels that differ from its top-left pixel (the backdrop); the
// frame is dumped under name; -1 without a frame.
inline f32 Busy(const std::string& name) {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    if (!grab_frame(name, &rgb, &w, &h) || rgb.size() < 3) return -1.0f;
    s32 n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        n += std::abs(rgb[i] - rgb[0]) + std::abs(rgb[i + 1] - rgb[1]) +
                 std::abs(rgb[i + 2] - rgb[2]) >
             24;
    return f32(n) / f32(w * h);
}

} // namespace camtest
