#pragma once
// Cameras. A camera looks along its frame's at axis, with up the frame's up axis; on screen x
// grows to the side opposite the frame's right axis (the view matrix flips x), y grows up.
//
// Targets: the camera's raster is the frame (type rwRASTERTYPECAMERA) or a camera texture
// (rwRASTERTYPECAMERATEXTURE). Drawing always goes to the graphics processor's frame buffer,
// with the viewport over the raster's rectangle: its size from the top-left corner, or a
// sub-raster's rectangle of its parent (RwRasterSubRaster); at the end update a camera texture
// receives a copy of that rectangle, which is then usable as a texture. RwCameraClear acts on
// the same rectangle at once; RwCameraShowRaster shows the whole parent.
//
// Depth: between the clip planes a point at distance z (along at) gets the depth
// zShift + zScale / z in 0..1 for a perspective camera (zScale < 0), and (z - near) / (far -
// near) for a parallel one (zScale = 0).
#include "platform/kit3d/RwFrame.h"
#include "platform/kit3d/RwRaster.h"

enum RwCameraProjection : RwInt32 {
    rwNACAMERAPROJECTION = 0,
    rwPERSPECTIVE = 1,
    rwPARALLEL = 2,
};

enum RwCameraClearMode : RwInt32 {
    rwCAMERACLEARIMAGE = 0x1,
    rwCAMERACLEARZ = 0x2,
    rwCAMERACLEARSTENCIL = 0x4,
};

enum RwFrustumTestResult : RwInt32 {
    rwSPHEREOUTSIDE = 0,
    rwSPHEREBOUNDARY = 1,
    rwSPHEREINSIDE = 2,
};

struct RpWorld;

struct RwCamera {
    RwObjectHasFrame object;
    RwCameraProjection projectionType;
    RwMatrix viewMatrix; // world to camera space, as of the last begin update
    RwRaster* frameBuffer;
    RwRaster* zBuffer;
    RwV2d viewWindow; // half extents at distance 1 (perspective) or in units (parallel)
    RwV2d recipViewWindow;
    RwV2d viewOffset;
    RwReal nearPlane;
    RwReal farPlane;
    RwReal fogPlane; // game code writes it directly: where linear fog starts
    RwReal zScale, zShift;
    RwLLLink inWorld;
    RpWorld* world;
};

// View window 1 x 1, near 0.05, far 10, fog plane 5, perspective, no frame, no rasters.
RwCamera* RwCameraCreate();
RwBool RwCameraDestroy(RwCamera* camera); // leaves its world and frame; rasters are the caller's
RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster);
RwRaster* RwCameraGetRaster(const RwCamera* camera);
RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* zRaster);
RwRaster* RwCameraGetZRaster(const RwCamera* camera);
RwCamera* RwCameraSetFrame(RwCamera* camera, RwFrame* frame);
RwFrame* RwCameraGetFrame(const RwCamera* camera);
RwCamera* RwCameraSetProjection(RwCamera* camera, RwCameraProjection projection);
RwCameraProjection RwCameraGetProjection(const RwCamera* camera);
RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, RwReal nearClip);
RwReal RwCameraGetNearClipPlane(const RwCamera* camera);
RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, RwReal farClip);
RwReal RwCameraGetFarClipPlane(const RwCamera* camera);
RwCamera* RwCameraSetFogDistance(RwCamera* camera, RwReal fogDistance);
RwReal RwCameraGetFogDistance(const RwCamera* camera);
RwCamera* RwCameraSetViewWindow(RwCamera* camera, const RwV2d* viewWindow);
const RwV2d* RwCameraGetViewWindow(const RwCamera* camera);
RwCamera* RwCameraSetViewOffset(RwCamera* camera, const RwV2d* offset);
RwMatrix* RwCameraGetViewMatrix(RwCamera* camera);

// Clears the camera's rectangle of the frame buffer: image (to the colour), depth, or both.
RwCamera* RwCameraClear(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode);
// Brings the dirty frames up to date and makes the camera the target of what is drawn.
RwCamera* RwCameraBeginUpdate(RwCamera* camera);
RwCamera* RwCameraEndUpdate(RwCamera* camera);
// Shows what the camera drew: copied to the next of the two external frame buffers, which the
// video layer shows from the next retrace on; waits for that retrace.
RwCamera* RwCameraShowRaster(RwCamera* camera, void* dev, RwUInt32 flags);
// Tests against the frustum of the camera's frame now (its LTM brought up to date).
RwFrustumTestResult RwCameraFrustumTestSphere(const RwCamera* camera, const RwSphere* sphere);
// Makes a camera texture's last drawing usable as a texture (done at the end update already).
void RwGameCubeCameraTextureFlush(RwRaster* raster, RwBool wait);

RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);

namespace kit {
// GX projection and viewport of the camera (after 2D drawing changed them).
void camera_load_projection(RwCamera* camera);
// Camera-space position of a world point.
RwV3d camera_space(const RwCamera* camera, const RwV3d& p);
} // namespace kit
