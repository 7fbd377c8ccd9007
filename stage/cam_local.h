#pragma once
// What the camera's source files share and nothing else needs.
#include "kernel/qx_proc.h"

struct qxobj;
struct qxpdata_camera;

// The camera object while camera_item holds it, else 0.
qxobj* cam_object();
// The camera process's data record while the process lives (camera_pdata refreshed), else 0.
qxpdata_camera* cam_record();
// Puts the program into the camera process; the process itself jumps to it at its next tick.
void switch_camera_program(qxproc_code program);
// Takes last tick's shake and kick off the camera (none: nothing).
void remove_camera_offsets(qxobj* cam);
// Adds this tick's shake and kick to the camera and remembers them for the next removal.
void add_camera_offsets(qxobj* cam);
