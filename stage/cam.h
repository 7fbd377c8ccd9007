#pragma once
// The game's camera: its kit camera for the current screen and the game object that carries it.
#include "kernel/qx_struct.h"
#include "platform/kit3d/RwCamera.h"

struct qxobj;

struct qxpdata_camera {
    qxhdr header;
};

extern const qxvtbl vtbl_qxpdata_camera;
void vdestroy_qxpdata_camera(qxhdr* record);

// The kit camera of the current screen, 0 when none.
extern RwCamera* Camera;
// Free-flight speeds (per frame: distance, and radians), set by the camera's initialisation.
extern f32 camera_speed;
extern f32 cam_rot_speed;
// The camera's game object (weak) and the object itself.
extern qxitem camera_item;
extern qxobj* camera_obj;

// A kit camera of width x height with a frame and a colour raster (and a depth raster when
// depth is not 0); 0 when any part cannot be made.
RwCamera* CameraCreate(s32 width, s32 height, s32 depth);
// Destroys the camera's game object (while camera_item holds it), clears the references, then
// takes the camera out of its world and destroys its frame, rasters and itself. A null camera
// only clears the references.
void CameraDestroy(RwCamera* camera);
// Switches the display off and takes the camera out of the world.
void turn_camera_off();
