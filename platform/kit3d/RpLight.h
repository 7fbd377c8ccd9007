#pragma once
// Lights. A light's position and direction are its frame's: it shines along the frame's at
// axis. Its flags byte is read when each atomic is drawn: only lights with rpLIGHTLIGHTATOMICS
// light atomics.
#include "platform/kit3d/RwFrame.h"

enum RpLightType : RwInt32 {
    rpNALIGHTTYPE = 0,
    rpLIGHTDIRECTIONAL = 1,
    rpLIGHTAMBIENT = 2,
    rpLIGHTPOINT = 0x80,
    rpLIGHTSPOT = 0x81,
    rpLIGHTSPOTSOFT = 0x82,
};

enum RpLightFlag : RwUInt8 {
    rpLIGHTLIGHTATOMICS = 0x01,
    rpLIGHTLIGHTWORLD = 0x02,
};

struct RpWorld;

struct RpLight {
    RwObjectHasFrame object; // object.flags: RpLightFlag bits; object.subType: the type
    RwReal radius;
    RwRGBAReal color;
    RwReal minusCosAngle; // of the cone's half angle
    RwLLLink inWorld;
    RpWorld* world;
};

// White, both flag bits set, radius 0.
RpLight* RpLightCreate(RwInt32 type);
RwBool RpLightDestroy(RpLight* light); // taken out of its world and off its frame first
RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* color);
const RwRGBAReal* RpLightGetColor(const RpLight* light);
RpLight* RpLightSetRadius(RpLight* light, RwReal radius);
RwReal RpLightGetRadius(const RpLight* light);
// Half angle in radians.
RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle);
RwReal RpLightGetConeAngle(const RpLight* light);
RwUInt32 RpLightGetFlags(const RpLight* light);
RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags);
RpLightType RpLightGetType(const RpLight* light);
RwFrame* RpLightGetFrame(const RpLight* light);
RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame);
RpWorld* RpLightGetWorld(const RpLight* light);

RwInt32 RpLightRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
