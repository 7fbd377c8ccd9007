/*
 * Creates and destroys lights and gives access to their settings, with type and flags kept in the
 * bytes of the common object header. A light can be linked to a frame and to a world, and
 * RpLightDestroy undoes both links before the plug-in data and the memory go.
 */
#include "platform/kit3d/RpLight.h"

#include "platform/kit3d/RpWorld.h"

#include <cmath>

namespace kit {
// A namespace-scope const is local to its file by default; extern makes the size visible to
// others.
extern const RwInt32 kLightSize = sizeof(RpLight);
}

RpLight* RpLightCreate(RwInt32 type) {
    if (type != rpLIGHTDIRECTIONAL && type != rpLIGHTAMBIENT && type != rpLIGHTPOINT && type != rpLIGHTSPOT &&
        type != rpLIGHTSPOTSOFT)
        return nullptr;
    auto* l = static_cast<RpLight*>(kit::plugin_alloc(kit::g_lightRegistry));
    if (!l) return nullptr;
    l->object.object.type = rpLIGHTTYPE;
    l->object.object.subType = RwUInt8(type);
    l->object.object.flags = rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD;
    rwLLLinkInitialize(&l->object.lFrame);
    rwLLLinkInitialize(&l->inWorld);
    l->color = {1, 1, 1, 1};
    l->minusCosAngle = -std::cos(0.7853982f); // a 45 degree cone until set
    // The plug-in constructors run last, on a light whose own defaults are already in place. If
    // they fail, only the memory is released.
    if (!kit::plugin_construct(kit::g_lightRegistry, l)) {
        RwFree(l);
        return nullptr;
    }
    return l;
}

RwBool RpLightDestroy(RpLight* light) {
    if (!light) return FALSE;
    // World and frame are detached while the light is still whole, so neither keeps a link into
    // freed memory.
    if (light->world) RpWorldRemoveLight(light->world, light);
    _rwObjectHasFrameSetFrame(light, nullptr);
    kit::plugin_destruct(kit::g_lightRegistry, light);
    RwFree(light);
    return TRUE;
}

RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* color) {
    light->color = *color;
    return light;
}
const RwRGBAReal* RpLightGetColor(const RpLight* light) { return &light->color; }
RpLight* RpLightSetRadius(RpLight* light, RwReal radius) {
    light->radius = radius;
    return light;
}
RwReal RpLightGetRadius(const RpLight* light) { return light->radius; }
RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle) {
    // Stores the negated cosine: 0 gives -1 and a half angle of 60 degrees gives -0.5.
    light->minusCosAngle = -std::cos(angle);
    return light;
}
// acos yields 0 to pi, so an angle set outside that range comes back folded into it: -0.5 returns
// as 0.5.
RwReal RpLightGetConeAngle(const RpLight* light) { return std::acos(-light->minusCosAngle); }
RwUInt32 RpLightGetFlags(const RpLight* light) { return light->object.object.flags; }
RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags) {
    // Replaces the whole flags byte and keeps only the low 8 bits: 0x103 becomes 0x03.
    light->object.object.flags = RwUInt8(flags);
    return light;
}
RpLightType RpLightGetType(const RpLight* light) { return RpLightType(light->object.object.subType); }
RwFrame* RpLightGetFrame(const RpLight* light) { return rwObjectGetParent(light); }
RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame) {
    _rwObjectHasFrameSetFrame(light, frame);
    return light;
}
RpWorld* RpLightGetWorld(const RpLight* light) { return light->world; }

RwInt32 RpLightRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB) {
    return kit::plugin_register(kit::g_lightRegistry, size, pluginID, constructCB, destructCB, copyCB);
}
