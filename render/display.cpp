#include "render/display.h"

#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwRenderState.h"
#include "stage/cam.h"

#include <cstdint>

s32 screen_width = 0;
s32 screen_height = 0;

RpWorld* World = nullptr;
RwMatrix camera_facing_matrix_ay = {{1, 0, 0}, rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY,
                                    {0, 1, 0}, 0,
                                    {0, 0, 1}, 0,
                                    {0, 0, 0}, 0};

s32 set_render_state(s32 state, u32 value) {
    return RwRenderStateSet(static_cast<RwRenderState>(state),
                            reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
}

void update_camera_facing_matrix() {
    if (qxobj* cam = reinterpret_cast<qxobj*>(qxitem_get(&camera_item))) {
        RwV3d angles = {0.0f, cam->ang.y + kQxPi, 0.0f};
        if (angles.y > kQxTwoPi) angles.y -= kQxTwoPi;
        YXZ_angles_to_RwMatrix(&angles, &camera_facing_matrix_ay);
        return;
    }
    RwMatrix& m = camera_facing_matrix_ay;
    m.right = {1, 0, 0};
    m.up = {0, 1, 0};
    m.at = {0, 0, 1};
    m.pos = {0, 0, 0};
    m.flags |= rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY;
}

void pull_clump_from_world(RpClump* clump) {
    // The clump's own world: the game has only World, and this never names a world it is not in.
    if (clump)
        if (RpWorld* w = RpClumpGetWorld(clump)) RpWorldRemoveClump(w, clump);
}
