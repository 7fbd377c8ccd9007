#pragma once
// Update programs: up to thirty instructions, each applied to every live particle, computing
// the current render frame from the previous one.
#include "pfx/particle.h"

void pfxvm_update_add(pfx_program_block* block, u32 a, u32 b);
void pfxvm_update_copy(pfx_program_block* block, u32 a);
void pfxvm_update_link_to_table(pfx_program_block* block, u32 a, s32 slot, u32 index_field);

// prev_frame and cur_frame as pfx_get_field takes them (-1 and -2 for the instance's own).
void _pfxvm_execute_update(pfx_instance* inst, s32 prev_frame, s32 cur_frame);
void do_copy(pfx_instance* inst, u8* dest, u8* src, s32 size, s32 stride);
// Indexes outside the table are clamped to its ends.
void do_copy_from_table_float(pfx_instance* inst, const pfx_reg_table* table, u8* dest,
                              s32 dest_stride, u8* index, s32 index_stride);
void do_copy_from_table_int(pfx_instance* inst, const pfx_reg_table* table, u8* dest,
                            s32 dest_stride, u8* index, s32 index_stride);
void do_bounce_y(pfx_instance* inst, u8* pos, s32 pos_stride, u8* vel, s32 vel_stride, f32 k);
