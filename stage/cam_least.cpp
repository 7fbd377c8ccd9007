/*
 * Runs the fight camera's program and passes on its result.
 */
#include "stage/cam_least.h"

f32 p_attract_camera() {
    return p_camera_proc();
}
