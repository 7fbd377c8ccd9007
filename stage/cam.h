#pragma once
// The camera process's data record. Only its header exists so far.
#include "kernel/qx_struct.h"

struct qxpdata_camera {
    qxhdr header;
};

extern const qxvtbl vtbl_qxpdata_camera;
void vdestroy_qxpdata_camera(qxhdr* record);

struct RwCamera;
struct qxobj;

// The game's kit camera for the current screen, and its game object.
extern RwCamera* Camera;
extern qxitem camera_item;
extern qxobj* camera_obj;
