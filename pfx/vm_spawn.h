#pragma once
// Spawn programs: the builders that append spawn instructions and the run that initialises one
// new particle.
#include "pfx/particle.h"

void pfxvm_spawn_point(pfx_spawn_block* block, u32 field, f32 x, f32 y, f32 z);
void pfxvm_spawn_point_color(pfx_spawn_block* block, u32 field, f32 r, f32 g, f32 b, f32 a);
void pfxvm_spawn_value(pfx_spawn_block* block, u32 field, f32 value);
void pfxvm_spawn_box(pfx_spawn_block* block, u32 field, f32 x, f32 y, f32 z, f32 dx, f32 dy,
                     f32 dz);
void pfxvm_spawn_cone(pfx_spawn_block* block, u32 field, f32 x, f32 y, f32 z, f32 half_angle,
                      f32 height);
void pfxvm_spawn_link_to_table(pfx_spawn_block* block, u32 target, s32 slot, u32 index_field);
void pfxvm_spawn_line_1i(pfx_instance* inst, u32 field, s32 low, s32 high);
void pfxvm_spawn_line_1f(pfx_instance* inst, u32 field, f32 low, f32 high);
void pfxvm_spawn_sphere(pfx_spawn_block* block, u32 field, f32 x, f32 y, f32 z, f32 inner,
                        f32 outer, s32 flag);
// Appends {op, field} unless the field is spawned already or the list is full.
pfx_spawn_insn* add_emitter_insn(pfx_spawn_block* block, u32 op, u32 field);
BOOL has_spawncode_for(pfx_spawn_block* block, u32 field);

// Initialises the particle at live_count in the frame; returns 1 when it was born.
BOOL _pfxvm_execute_spawn(pfx_instance* inst, s32 frame);
void _pfxvm_spawn_box(f32 out[3], const pfx_word o[6]);
void _pfxvm_spawn_cone(f32 out[3], const pfx_word o[6]);
// Runs the spawn program births times; returns how many were born.
s32 _pfxvm_execute_spawn_n(pfx_instance* inst, s32 frame, s32 births);
