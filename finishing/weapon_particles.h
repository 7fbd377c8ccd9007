#pragma once
// The hand-run particles of the ground ice and the ellipse fire balls: raw effects with no
// property fields, whose user bytes per particle hold what each kind needs, walked by hand each
// tick from the previous render frame into the current one.
#include "pfx/qx_particle.h"

namespace tra {

// Particle i's user bytes.
template <class T> T* user_of(pfx_instance* inst, s32 i) {
    return reinterpret_cast<T*>(inst->prop_memory +
                                static_cast<std::ptrdiff_t>(i) * inst->prop_stride);
}

// The particles' fields in one render frame (-2 the current, -1 the previous); absent ones null.
struct frame_fields {
    u8 *pos, *col, *size, *rot, *cell;
    s32 stride;
    frame_fields(pfx_instance* inst, s32 frame);
    f32* at(u8* field, s32 i) const { return field ? pfx_f32_at(field, stride, i) : nullptr; }
    u8* colour(s32 i) const { return col ? col + static_cast<std::ptrdiff_t>(i) * stride : nullptr; }
};

// A raw textured effect of the kind with its own process, sort bias -2000 and its instance
// colour in use; null when it cannot be made.
pfx* make_raw_effect(u32 user_bytes, s32 capacity, u32 render_mask, u32 pid, f32 (*run)(),
                     s32 slot, u32 art);
// The flip-book of sixteen quarter-by-quarter cells the particles choose by their cell field.
void use_quarter_cells(pfx_instance* inst);
// A new particle at the point with a random turn and cell (0, 0), in the current frame; its
// index, or -1 at the capacity.
s32 add_particle(pfx_instance* inst, const RwV3d* at);
// Particle i dead: the last live one takes its slot (its previous frame and user bytes).
void remove_particle(pfx_instance* inst, s32 i);
// Particle i carried from the previous frame, moved by vel x game_speed, its turn kept.
void carry(pfx_instance* inst, s32 i, const RwV3d& vel);
// Cell (age mod 4, age div 4) for a whole age that changed this tick, else the previous cell.
void step_cell(pfx_instance* inst, s32 i, s32 before, s32 whole);

} // namespace tra
