/*
 * Builds a particle program's kill tests and runs them over the live particles. The builders
 * append an op, a field and a threshold to the block's fixed list, and _pfxvm_execute_kill later
 * runs the list in order. Removal keeps the survivors packed at indexes 0 to live_count - 1 and
 * lowers live_count, so a later test sees only what earlier ones left. A gap is filled either by
 * the last particle or, for the x and z planes, by shifting survivors down in order.
 */
#include "pfx/vm_kill.h"

#include <cstring>

namespace {

void append_kill(pfx_program_block* block, u32 op, u32 field, f32 value) {
    // A negative count is refused as well, since it would index before the array.
    if (block->kill_count < 0 || block->kill_count >= PFX_MAX_KILL) {
        pfx_halt("PFX: Too many kill instructions");
        return;
    }
    pfx_kill_insn& k = block->kill_insns[block->kill_count++];
    k.op = op;
    k.field = field;
    k.value.f = value;
}

// Particle i dies: the last live particle's records take its place.
void remove_swap(pfx_instance* inst, s32 i) {
    // Particle data lives in two places, the property record and the current frame's render
    // record, and both must move together or a particle would take on another's look. When i is
    // already last, lowering live_count is enough.
    const s32 last = inst->live_count - 1;
    if (i != last) {
        if (const s32 ps = inst->prop_stride)
            std::memcpy(inst->prop_memory + static_cast<std::ptrdiff_t>(i) * ps,
                        inst->prop_memory + static_cast<std::ptrdiff_t>(last) * ps, ps);
        const pfx_render_frame& f = inst->frames[inst->cur_frame];
        if (f.position && f.stride > 0)
            std::memcpy(f.position + static_cast<std::ptrdiff_t>(i) * f.stride,
                        f.position + static_cast<std::ptrdiff_t>(last) * f.stride, f.stride);
    }
    inst->live_count = last;
}

template <class Dies> void kill_swap(pfx_instance* inst, Dies dies, s32 first = 0) {
    // The index advances only when a particle survives. With five live and particle 1 dying,
    // record 4 lands in slot 1, live_count becomes 4 and slot 1 is tested again, because its new
    // occupant has not been tested yet.
    for (s32 i = first; i < inst->live_count;) {
        if (dies(i))
            remove_swap(inst, i);
        else
            ++i;
    }
}

// Survivors move down in order.
template <class Dies> void kill_ordered(pfx_instance* inst, Dies dies) {
    const pfx_render_frame& f = inst->frames[inst->cur_frame];
    const s32 ps = inst->prop_stride;
    // Slots below free_at hold survivors, and free_at never passes i, so a copy cannot overwrite a
    // particle still to be tested. With four live and particle 1 dying, 2 moves to 1, 3 moves to
    // 2, and live_count ends at 3.
    s32 free_at = 0;
    const s32 n = inst->live_count;
    for (s32 i = 0; i < n; ++i) {
        if (dies(i)) continue;
        if (free_at != i) {
            if (ps)
                std::memcpy(inst->prop_memory + static_cast<std::ptrdiff_t>(free_at) * ps,
                            inst->prop_memory + static_cast<std::ptrdiff_t>(i) * ps, ps);
            if (f.position && f.stride > 0)
                std::memcpy(f.position + static_cast<std::ptrdiff_t>(free_at) * f.stride,
                            f.position + static_cast<std::ptrdiff_t>(i) * f.stride, f.stride);
        }
        ++free_at;
    }
    inst->live_count = free_at;
}

} // namespace

void pfxvm_kill_on_intersect_plane_x(pfx_program_block* block, f32 value) {
    append_kill(block, PFX_KILL_PLANE_X, PFXRF_POSITION, value);
}

void pfxvm_kill_on_intersect_plane_y(pfx_program_block* block, f32 value) {
    append_kill(block, PFX_KILL_PLANE_Y, PFXRF_POSITION, value);
}

void pfxvm_kill_on_intersect_plane_z(pfx_program_block* block, f32 value) {
    append_kill(block, PFX_KILL_PLANE_Z, PFXRF_POSITION, value);
}

void pfxvm_kill_on_age(pfx_program_block* block, f32 value) {
    append_kill(block, PFX_KILL_GREATER, PFXPP_AGE, value);
}

void pfxvm_kill_on_field_less_than(pfx_program_block* block, u32 field, f32 value) {
    // The test reads four bytes per particle as a float, so other types and fields without a size
    // are kept out of the program.
    if (pfx_field_get_type(field) != PFX_TYPE_FLOAT || get_field_size(field) == 0) {
        pfx_halt("kill_less_than works for floats only - ignored");
        return;
    }
    append_kill(block, PFX_KILL_LESS, field, value);
}

void kill_on_field_greater_than(pfx_instance* inst, u8* array, s32 stride, f32 value, s32 first) {
    kill_swap(
        inst, [&](s32 i) { return *pfx_f32_at(array, stride, i) > value; }, first);
}

void kill_on_field_less_than(pfx_instance* inst, u8* array, s32 stride, f32 value) {
    kill_swap(inst, [&](s32 i) { return *pfx_f32_at(array, stride, i) < value; });
}

void kill_on_exceed_int(pfx_instance* inst, u8* array, s32 stride, s32 value) {
    kill_swap(inst, [&](s32 i) { return *pfx_s32_at(array, stride, i) > value; });
}

void kill_on_intersect_plane_y(pfx_instance* inst, f32 value, s32 first) {
    u8* pos = inst->frames[inst->cur_frame].position;
    if (!pos) return;
    // The stride comes from frames[0] whichever frame is current, so the frames must share one
    // record layout.
    const s32 stride = inst->frames[0].stride;
    kill_swap(
        inst, [&](s32 i) { return pfx_f32_at(pos, stride, i)[1] < value; }, first);
}

void _pfxvm_execute_kill(pfx_instance* inst) {
    pfx_program_block& b = inst->program;
    const s32 n = b.kill_count < PFX_MAX_KILL ? b.kill_count : PFX_MAX_KILL;
    for (s32 k = 0; k < n; ++k) {
        const pfx_kill_insn& insn = b.kill_insns[k];
        // These pointers stay valid through the test because removal moves records inside the same
        // storage and changes only live_count.
        u8* array = pfx_get_field(inst, -2, insn.field);
        const s32 stride = pfx_get_struct_size(inst, insn.field);
        const u32 type = pfx_field_get_type(insn.field);
        switch (insn.op) {
        case PFX_KILL_PLANE_Y:
            kill_on_intersect_plane_y(inst, insn.value.f);
            break;
        case PFX_KILL_GREATER:
            // A field without storage skips this test only; the following instructions still run.
            if (!array || stride == 0) break;
            if (type == PFX_TYPE_INT)
                kill_on_exceed_int(inst, array, stride, insn.value.i);
            else if (type == PFX_TYPE_FLOAT)
                kill_on_field_greater_than(inst, array, stride, insn.value.f);
            else
                kill_swap(inst,
                          [&](s32 i) { return *pfx_f32_at(array, stride, i) > insn.value.f; });
            break;
        case PFX_KILL_LESS:
            if (!array || stride == 0) break;
            kill_on_field_less_than(inst, array, stride, insn.value.f);
            break;
        case PFX_KILL_PLANE_Z:
        case PFX_KILL_PLANE_X: {
            u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
            if (!pos) break;
            const int axis = insn.op == PFX_KILL_PLANE_X ? 0 : 2;
            const s32 ps = inst->frames[0].stride;
            const f32 v = insn.value.f;
            // The particle dies when its coordinate is below the threshold, so one exactly on the
            // plane survives.
            kill_ordered(inst, [&](s32 i) { return pfx_f32_at(pos, ps, i)[axis] < v; });
            break;
        }
        default:
            return; // ends the kill program
        }
    }
}
