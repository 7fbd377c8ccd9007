#include "stage/cam.h"

#include "platform/kit3d/RpWorld.h"
#include "render/display.h"

const qxvtbl vtbl_qxpdata_camera = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                    vdestroy_qxpdata_camera};

RwCamera* Camera = nullptr;
f32 camera_speed = 0.0f;
f32 cam_rot_speed = 0.0f;
qxitem camera_item = {};
qxobj* camera_obj = nullptr;

void vdestroy_qxpdata_camera(qxhdr* record) {
    record->instance = 0;
    free_mem(record);
}

namespace {

void destroy_raster(RwRaster* raster) {
    if (!raster) return;
    RwRaster* parent = raster->parent;
    RwRasterDestroy(raster);
    if (parent && parent != raster) RwRasterDestroy(parent);
}

} // namespace

RwCamera* CameraCreate(s32 width, s32 height, s32 depth) {
    RwCamera* camera = RwCameraCreate();
    RwFrame* frame = RwFrameCreate();
    RwRaster* colour = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA);
    RwRaster* z = depth ? RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER) : nullptr;
    if (!camera || !frame || !colour || (depth && !z)) {
        if (camera) RwCameraDestroy(camera);
        if (frame) RwFrameDestroy(frame);
        destroy_raster(colour);
        destroy_raster(z);
        return nullptr;
    }
    RwCameraSetFrame(camera, frame);
    RwCameraSetRaster(camera, colour);
    RwCameraSetZRaster(camera, z);
    RwCameraSetNearClipPlane(camera, 0.1f);
    RwCameraSetFarClipPlane(camera, 1000.0f);
    return camera;
}

void CameraDestroy(RwCamera* camera) {
    if (qxhdr* obj = qxitem_get(&camera_item)) qxhdr_destroy(obj);
    qxitem_clear(&camera_item);
    camera_obj = nullptr;
    if (!camera) return;
    if (RpWorld* world = RwCameraGetWorld(camera)) RpWorldRemoveCamera(world, camera);
    if (RwFrame* frame = RwCameraGetFrame(camera)) {
        RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(frame);
    }
    RwRaster* colour = RwCameraGetRaster(camera);
    RwRaster* z = RwCameraGetZRaster(camera);
    RwCameraSetRaster(camera, nullptr);
    RwCameraSetZRaster(camera, nullptr);
    destroy_raster(colour);
    destroy_raster(z);
    RwCameraDestroy(camera);
}

void turn_camera_off() {
    turn_display_off();
    if (World && Camera && RwCameraGetWorld(Camera) == World) RpWorldRemoveCamera(World, Camera);
}
