#pragma once
// Display lists: command streams recorded into the caller's memory and replayed. Only vertex
// commands are recorded; state calls made while recording take effect at once.
#include "platform/gx/GXStruct.h"

void GXBeginDisplayList(void* list, u32 size);
// Bytes recorded, padded to 32; 0 when the list did not fit or a primitive in it was broken.
u32 GXEndDisplayList();
// Replays a list with the current vertex formats. A damaged list is refused and draws nothing.
void GXCallDisplayList(const void* list, u32 nbytes);
