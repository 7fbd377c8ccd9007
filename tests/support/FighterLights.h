#pragma once
// Lights for the scenes that show fighters without an arena's lights: a warm key light from
// above the camera's left shoulder, a cool fill from its right and a soft ambient, all in one
// object light list (its objects' light mask turns them on when they draw).
#include "kernel/qx_obj.h"
#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwFrame.h"
#include "render/display.h"
#include "render/light.h"

#include <cmath>

namespace fighterlights {

inline constexpr RwRGBAReal kKey = {1.0f, 0.94f, 0.84f, 1.0f};
inline constexpr RwRGBAReal kFill = {0.38f, 0.44f, 0.56f, 1.0f};
inline constexpr RwRGBAReal kAmbient = {0.40f, 0.40f, 0.42f, 1.0f};

// The light's wrapper on its object list, and on `clean_up` (when given) for the screen's end.
inline void enlist(RpLight* light, qxlist* list, qxlist* clean_up) {
    qxx_rplight* wrapper = get_qxx_rplight(light);
    qx_insert(&wrapper->header, list);
    if (clean_up) qx_insert(&wrapper->header, clean_up);
}

// A directional light shining along `d` in the camera's axes (right, up, at): a positive at part
// lights the faces turned toward the camera (checked on the frames).
inline void add_directional(const RwRGBAReal& colour, RwV3d d, qxlist* list, qxlist* clean_up) {
    RwFrame* frame = RwFrameCreate();
    RpLight* light = RpLightCreate(rpLIGHTDIRECTIONAL);
    if (!frame || !light) {
        if (light) RpLightDestroy(light);
        if (frame) RwFrameDestroy(frame);
        return;
    }
    // The direction in the world: along the camera's axes. Camera frames come in both
    // handednesses here (the boot screen's identity, the fight camera's right x up = -at); the at
    // part follows it, so the light keeps to the side of the figure the camera sees.
    RwV3d right = {1, 0, 0}, up = {0, 1, 0}, at = {0, 0, 1};
    if (Camera) {
        const RwMatrix* c = RwFrameGetMatrix(RwCameraGetFrame(Camera));
        right = c->right, up = c->up, at = c->at;
    }
    const RwV3d ru = {right.y * up.z - right.z * up.y, right.z * up.x - right.x * up.z,
                      right.x * up.y - right.y * up.x};
    if (ru.x * at.x + ru.y * at.y + ru.z * at.z < 0) d.z = -d.z;
    RwV3d w = {right.x * d.x + up.x * d.y + at.x * d.z, right.y * d.x + up.y * d.y + at.y * d.z,
               right.z * d.x + up.z * d.y + at.z * d.z};
    const RwReal l = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    w = {w.x / l, w.y / l, w.z / l};
    // Any frame whose at is the direction.
    RwV3d side = {w.z, 0, -w.x};
    const RwReal s = std::sqrt(side.x * side.x + side.z * side.z);
    side = s > 1e-4f ? RwV3d{side.x / s, 0, side.z / s} : RwV3d{1, 0, 0};
    const RwV3d top = {w.y * side.z - w.z * side.y, w.z * side.x - w.x * side.z,
                       w.x * side.y - w.y * side.x};
    RwMatrix* m = RwFrameGetMatrix(frame);
    m->right = side;
    m->up = top;
    m->at = w;
    m->pos = {0, 0, 0};
    RwFrameUpdateObjects(frame);
    RpLightSetFrame(light, frame);
    RpLightSetColor(light, &colour);
    RpLightSetFlags(light, 0);
    RpWorldAddLight(World, light);
    enlist(light, list, clean_up);
}

inline void add_key_and_fill(qxlist* list, qxlist* clean_up) {
    add_directional(kFill, {-0.8f, -0.1f, 0.6f}, list, clean_up);
    add_directional(kKey, {0.45f, -0.55f, 0.7f}, list, clean_up);
}

// The three lights into `list` (the camera placed first: the lights follow its view).
inline void add_fighter_lights(qxlist* list, qxlist* clean_up = nullptr) {
    if (!World) return;
    RpLight* ambient = RpLightCreate(rpLIGHTAMBIENT);
    if (ambient) {
        RpLightSetColor(ambient, &kAmbient);
        RpLightSetFlags(ambient, 0);
        RpWorldAddLight(World, ambient);
        enlist(ambient, list, clean_up);
    }
    add_key_and_fill(list, clean_up);
}

// Over a screen made with an ambient light in the ambient list (maintest::make_lit_screen): that
// light softened to the ambient, the key and fill added beside it.
inline void light_screen_for_fighters() {
    for (qxptr* n = first_qxptr(&ambient_light_list); n; n = next_qxptr(n)) {
        if (n->object->vtbl != &vtbl_qxx_rplight) continue;
        RpLight* l = reinterpret_cast<qxx_rplight*>(n->object)->light;
        if (l && RpLightGetType(l) == rpLIGHTAMBIENT) RpLightSetColor(l, &kAmbient);
    }
    add_key_and_fill(&ambient_light_list, nullptr);
}

} // namespace fighterlights
