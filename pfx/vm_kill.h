#pragma once
// Kill programs: up to four tests, each removing the live particles that fail it.
#include "pfx/particle.h"

void pfxvm_kill_on_intersect_plane_x(pfx_program_block* block, f32 value);
void pfxvm_kill_on_intersect_plane_y(pfx_program_block* block, f32 value);
void pfxvm_kill_on_intersect_plane_z(pfx_program_block* block, f32 value);
void pfxvm_kill_on_age(pfx_program_block* block, f32 value);
void pfxvm_kill_on_field_less_than(pfx_program_block* block, u32 field, f32 value);

void _pfxvm_execute_kill(pfx_instance* inst);
// The tests of ops 10, 11 and 7; each removes by moving the last particle into the gap.
// Particles before first are known to pass: the test starts at first.
void kill_on_field_greater_than(pfx_instance* inst, u8* array, s32 stride, f32 value,
                                s32 first = 0);
void kill_on_field_less_than(pfx_instance* inst, u8* array, s32 stride, f32 value);
void kill_on_exceed_int(pfx_instance* inst, u8* array, s32 stride, s32 value);
void kill_on_intersect_plane_y(pfx_instance* inst, f32 value, s32 first = 0);
