#pragma once
// The attract camera the demo fight needs before its own program exists, plainly minimal: the
// fight camera.
#include "stage/cam.h"

f32 p_attract_camera();
