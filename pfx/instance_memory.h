#pragma once
// The few steps of effect creation and of an effect's tick that the particle programs need
// before effect records exist: sizing and laying out one instance's particle memory, and one
// tick of update, kill and emit between the frame rotation.
#include "pfx/particle.h"

// Bytes of the block for the instance's masks and capacity; 0 for an unsupported render mask.
u32 pfx_instance_memory_size(pfx_instance* inst);
// Lays the property records and the three frames out in a cleared block of that size (16-byte
// aligned). Returns 0 for an unsupported render mask.
BOOL pfx_instance_set_memory(pfx_instance* inst, u8* block);
// One tick: rotate the frames, run warmup_steps + 1 steps of update, kill and emit, record the
// live count in the current frame.
void pfx_instance_tick(pfx_instance* inst);
