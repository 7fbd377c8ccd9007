/*
 * Keeps the particles of raw effects packed in slots 0 to live_count - 1, with drawn fields in
 * per-frame buffers and private user bytes beside them. An effect is made, its particles are added
 * to the frame being written (-2), and on each tick its run routine builds that frame from the
 * previous one (-1). A survivor therefore needs every field it uses written again, and removals
 * must come before those writes.
 */
#include "finishing/weapon_particles.h"

#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "pfx/texture_anim.h"

#include <cstring>

namespace tra {

// One stride serves all five pointers, since a particle's fields lie together. Callers test a
// pointer for null where the effect may lack that field.
frame_fields::frame_fields(pfx_instance* inst, s32 frame)
    : pos(pfx_get_field(inst, frame, PFXRF_POSITION)), col(pfx_get_field(inst, frame, PFXRF_COLOR)),
      size(pfx_get_field(inst, frame, PFXRF_SIZE)), rot(pfx_get_field(inst, frame, PFXRF_ROTATION)),
      cell(pfx_get_field(inst, frame, PFXRF_CELL)), stride(pfx_get_struct_size(inst, PFXRF_POSITION)) {
}

pfx* make_raw_effect(u32 user_bytes, s32 capacity, u32 render_mask, u32 pid, f32 (*run)(),
                     s32 slot, u32 art) {
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, user_bytes, capacity, render_mask, 0, nullptr, pid, run, &e) ||
        !e)
        return nullptr;
    e->sort_bias = -2000.0f;
    e->instance.iflags |= PFXI_INSTANCE_COLOR;
    set_pfx_texture(&e->instance, slot, art);
    return e;
}

void use_quarter_cells(pfx_instance* inst) {
    inst->flipbook.cells_shown = 16;
    inst->cell_w = inst->cell_h = 0.25f;
}

s32 add_particle(pfx_instance* inst, const RwV3d* at) {
    if (inst->live_count >= inst->capacity) return -1;
    const s32 i = inst->live_count++;
    const frame_fields f(inst, -2);
    if (f32* p = f.at(f.pos, i)) std::memcpy(p, at, 12);
    if (f32* r = f.at(f.rot, i)) *r = sfrand(kGxPi);
    if (f32* c = f.at(f.cell, i)) c[0] = c[1] = c[2] = 0.0f;
    // A slot may have been used before, so its user bytes are cleared; ages start at 0 because of
    // this.
    std::memset(user_of<u8>(inst, i), 0, static_cast<size_t>(inst->prop_stride));
    inst->frames[inst->cur_frame].count = inst->live_count;
    return i;
}

// Fills the gap with the last particle, so order is not kept and slot i must be processed again.
// Copying a whole stride from pos relies on position being the first field.
void remove_particle(pfx_instance* inst, s32 i) {
    const s32 last = --inst->live_count;
    if (i == last) return;
    const frame_fields was(inst, -1);
    std::memcpy(was.pos + static_cast<std::ptrdiff_t>(i) * was.stride,
                was.pos + static_cast<std::ptrdiff_t>(last) * was.stride,
                static_cast<size_t>(was.stride));
    std::memcpy(user_of<u8>(inst, i), user_of<u8>(inst, last),
                static_cast<size_t>(inst->prop_stride));
}

void carry(pfx_instance* inst, s32 i, const RwV3d& vel) {
    const frame_fields now(inst, -2), was(inst, -1);
    const f32* p0 = was.at(was.pos, i);
    f32* p = now.at(now.pos, i);
    p[0] = p0[0] + vel.x * game_speed;
    p[1] = p0[1] + vel.y * game_speed;
    p[2] = p0[2] + vel.z * game_speed;
    if (f32* r = now.at(now.rot, i)) *r = *was.at(was.rot, i);
}

void step_cell(pfx_instance* inst, s32 i, s32 before, s32 whole) {
    const frame_fields now(inst, -2), was(inst, -1);
    f32* c = now.at(now.cell, i);
    if (!c) return;
    if (whole == before) {
        std::memcpy(c, was.at(was.cell, i), 12);
        return;
    }
    // Four cells to a row: whole = 6 gives column 2, row 1, so (0.5, 0.25).
    c[0] = 0.25f * static_cast<f32>(whole % 4);
    c[1] = 0.25f * static_cast<f32>(whole / 4);
    c[2] = 0.0f;
}

} // namespace tra
