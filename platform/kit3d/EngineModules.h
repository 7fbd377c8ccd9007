#pragma once
// What the engine starts and stops in the kit's modules, and shared machinery state.
#include "platform/kit3d/rwcore.h"

struct RwCamera;

namespace kit {

void modules_start(); // graphics state, render states, default dictionary, default pipeline
void modules_stop();
void resources_empty(); // frees every atomic's instance data
RwUInt32 arena_size();

// The camera between RwCameraBeginUpdate and RwCameraEndUpdate, or 0.
RwCamera* current_camera();

} // namespace kit
