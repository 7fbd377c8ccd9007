#pragma once
// The world: the set of clumps, lights and cameras that are drawn and lit together. Clumps in
// a world are lit by the world's lights.
#include "platform/kit3d/RpLight.h"

struct RpClump;
struct RwCamera;

struct RpWorld {
    RwObject object;
    RwLinkList clumpList;  // RpClump.inWorldLink
    RwLinkList lightList;  // RpLight.inWorld
    RwLinkList cameraList; // RwCamera.inWorld
    RwBBox boundingBox;
};

using RpLightCallBack = RpLight* (*)(RpLight* light, void* data);
using RpClumpCallBack = RpClump* (*)(RpClump* clump, void* data);

RwBool RpWorldPluginAttach();
RpWorld* RpWorldCreate(RwBBox* boundingBox);
// Takes every clump, light and camera out of the world (none is destroyed) and frees it.
RwBool RpWorldDestroy(RpWorld* world);
RpWorld* RpWorldAddClump(RpWorld* world, RpClump* clump);
RpWorld* RpWorldRemoveClump(RpWorld* world, RpClump* clump);
RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light);
RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light);
RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera);
RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera);
// In the order added; the callback may remove or destroy the light it is given. Stops at 0.
RpWorld* RpWorldForAllLights(RpWorld* world, RpLightCallBack callBack, void* data);
RpWorld* RpWorldForAllClumps(RpWorld* world, RpClumpCallBack callBack, void* data);
RpWorld* RpClumpGetWorld(const RpClump* clump);
RpWorld* RwCameraGetWorld(const RwCamera* camera);

RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
