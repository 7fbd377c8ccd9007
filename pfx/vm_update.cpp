/*
 * Builds and runs the programs that advance live particles from the previous render frame to the
 * current one. _pfxvm_execute_update applies each instruction to the live particles before going
 * on to the next. Add and copy read the previous frame and write the current one, while scale,
 * jitter, wrap and bounce rework values already in the current frame, so they depend on an earlier
 * instruction having filled it. Ages advance once, after the whole program.
 */
#include "pfx/vm_update.h"

#include <cmath>
#include <cstring>

#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "pfx/emitter.h"

namespace {

pfx_update_insn* append_update(pfx_program_block* block, u32 op, u32 field) {
    if (block->update_count < 0 || block->update_count >= PFX_MAX_UPDATE) {
        pfx_halt("PFX: Too many update instructions");
        return nullptr;
    }
    pfx_update_insn* insn = &block->update_insns[block->update_count++];
    // Clearing the slot zeroes the operands that a builder leaves out, such as those of a copy.
    std::memset(insn, 0, sizeof(*insn));
    insn->op = op;
    insn->field = field;
    return insn;
}

// Components an arithmetic op may touch: three for vectors, one for floats, none otherwise.
int components(u32 field) {
    // The effect class is settled before the type is looked at. A result of 0 makes the
    // per-component loops do nothing, which keeps float arithmetic away from integers and colours.
    if ((field & PFX_CLASS_MASK) == PFX_CLASS_EFFECT) return 3;
    switch (pfx_field_get_type(field)) {
    case PFX_TYPE_VECTOR:
        return get_field_size(field) ? 3 : 0;
    case PFX_TYPE_FLOAT:
        return 1;
    default:
        return 0;
    }
}

// Moves v into [lo + c, hi + c) by whole box widths. A value far outside (or infinite) would
// take the loop forever, so beyond a few widths it is folded at once.
f32 wrap_axis(f32 v, f32 lo, f32 hi, f32 c) {
    const f32 w = hi - lo;
    // Written as a negated test so that a NaN width is refused along with an empty or reversed
    // box.
    if (!(w > 0.0f) || !std::isfinite(v)) return v;
    // With lo = -10, hi = 10 and c = 100, the value 115 is above 110, drops by 20 and returns as
    // 95.
    for (int n = 0; n < 64; ++n) {
        if (v < lo + c)
            v += w;
        else if (v > hi + c)
            v -= w;
        else
            return v;
    }
    // With lo = -10, hi = 10 and c = 0, the value 2015 is still 735 after 64 steps; 745 modulo 20
    // is 5, giving -5. fmod keeps the sign of its first argument, so a negative remainder needs
    // one more width.
    f32 r = std::fmod(v - (lo + c), w);
    if (r < 0.0f) r += w;
    return lo + c + r;
}

} // namespace

void pfxvm_update_add(pfx_program_block* block, u32 a, u32 b) {
    if (pfx_update_insn* insn = append_update(block, PFX_UPDATE_ADD, a)) insn->w[0].u = b;
}

void pfxvm_update_copy(pfx_program_block* block, u32 a) {
    append_update(block, PFX_UPDATE_COPY, a);
}

void pfxvm_update_link_to_table(pfx_program_block* block, u32 a, s32 slot, u32 index_field) {
    // A slot other than 0 or 1 stores a null table, and the instruction is then skipped when the
    // program runs.
    const pfx_reg_table* table = (slot == 0 || slot == 1) ? block->instance->tables[slot] : nullptr;
    if (pfx_update_insn* insn = append_update(block, PFX_UPDATE_TABLE, a)) {
        insn->w[0].table = table;
        insn->w[1].u = index_field;
    }
}

void do_copy(pfx_instance* inst, u8* dest, u8* src, s32 size, s32 stride) {
    // When both frames resolve to the same storage there is nothing to copy, and memcpy must not
    // be given overlapping ranges.
    if (dest == src || !dest || !src) return;
    for (s32 i = 0; i < inst->live_count; ++i) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * stride;
        std::memcpy(dest + at, src + at, size);
    }
}

namespace {

// `index_of(i)` is particle i's table index, before the clamp.
template <typename IndexOf>
void copy_from_table(pfx_instance* inst, const pfx_reg_table* table, u8* dest, s32 dest_stride,
                     IndexOf index_of) {
    // The table must not be empty: with a count of 0, last is -1 and index 0 would read before the
    // data. _pfxvm_execute_update tests for this before calling.
    const s32 last = static_cast<s32>(table->count) - 1;
    const u32 size = table->type == PFX_TYPE_VECTOR ? 12 : 4;
    const u8* data = static_cast<const u8*>(table->data);
    for (s32 i = 0; i < inst->live_count; ++i) {
        s32 k = index_of(i);
        k = k < 0 ? 0 : (k > last ? last : k);
        std::memcpy(dest + static_cast<std::ptrdiff_t>(i) * dest_stride, data + k * size, size);
    }
}

} // namespace

void do_copy_from_table_float(pfx_instance* inst, const pfx_reg_table* table, u8* dest,
                              s32 dest_stride, u8* index, s32 index_stride) {
    copy_from_table(inst, table, dest, dest_stride,
                    [&](s32 i) { return f32_to_s32(*pfx_f32_at(index, index_stride, i)); });
}

void do_copy_from_table_int(pfx_instance* inst, const pfx_reg_table* table, u8* dest,
                            s32 dest_stride, u8* index, s32 index_stride) {
    copy_from_table(inst, table, dest, dest_stride,
                    [&](s32 i) { return *pfx_s32_at(index, index_stride, i); });
}

void do_bounce_y(pfx_instance* inst, u8* pos, s32 pos_stride, u8* vel, s32 vel_stride, f32 k) {
    // With the global size flag set, the floor is raised by half the size, so a particle of size 4
    // rests with its centre at 2.
    const f32 floor = (inst->iflags & PFXI_GLOBAL_SIZE) ? inst->global_size * 0.5f : 0.0f;
    const s32 n = inst->live_count;
    // Below this factor the particles land instead of bouncing: sideways motion stops and the
    // height is set to the floor. v[1] is kept, so a falling particle dips under the floor again
    // on the next add and still counts as below. at_rest is set only if no particle was at or
    // above the floor, which also holds when none are live.
    if (k < 0.003f) {
        bool all_below = true;
        for (s32 i = 0; i < n; ++i) {
            f32* p = pfx_f32_at(pos, pos_stride, i);
            if (p[1] < floor) {
                f32* v = pfx_f32_at(vel, vel_stride, i);
                v[0] = 0.0f;
                v[2] = 0.0f;
                p[1] = floor;
            } else {
                all_below = false;
            }
        }
        if (all_below) inst->at_rest = 1;
        return;
    }
    for (s32 i = 0; i < n; ++i) {
        f32* p = pfx_f32_at(pos, pos_stride, i);
        if (!(p[1] < floor)) continue;
        f32* v = pfx_f32_at(vel, vel_stride, i);
        // With k = 0.5 and floor 0, a velocity of (2, -4, 0) becomes (1, 2, 0), and a height of -1
        // moves to 1. From -3 that step reaches only -1, so the last line lifts the particle to
        // the floor.
        v[0] *= k;
        v[1] *= -k;
        v[2] *= k;
        p[0] += v[0];
        p[1] += v[1];
        p[2] += v[2];
        if (p[1] < floor) p[1] = floor;
    }
}

void _pfxvm_execute_update(pfx_instance* inst, s32 prev_frame, s32 cur_frame) {
    pfx_program_block& b = inst->program;
    const s32 count = b.update_count < PFX_MAX_UPDATE ? b.update_count : PFX_MAX_UPDATE;
    const s32 n = inst->live_count;
    bool copied_pos = false, copied_vel = false;
    for (s32 k = 0; k < count; ++k) {
        const pfx_update_insn& insn = b.update_insns[k];
        const u32 a = insn.field;
        u8* a_prev = pfx_get_field(inst, prev_frame, a);
        u8* a_cur = pfx_get_field(inst, cur_frame, a);
        if (!a_prev || !a_cur) continue;
        const s32 sa = pfx_get_struct_size(inst, a);
        const bool moving = a == PFXRF_POSITION || a == PFXPP_VELOCITY;
        // At rest, position and velocity are carried over unchanged, since the current frame still
        // needs its own copy. The first instruction for each field copies it and the flags make
        // later ones do nothing.
        if (inst->at_rest && moving) {
            bool& done = a == PFXRF_POSITION ? copied_pos : copied_vel;
            if (!done) do_copy(inst, a_cur, a_prev, 12, sa);
            done = true;
            continue;
        }
        const int nc = components(a);
        switch (insn.op) {
        case PFX_UPDATE_ADD: {
            const u32 bf = insn.w[0].u;
            u8* b_prev = pfx_get_field(inst, prev_frame, bf);
            if (!b_prev) break;
            // The source needs at least as many components as the target: a float can take a
            // vector's first component, but a vector cannot be fed from a float.
            if (nc == 0 || components(bf) < nc) {
                pfx_halt("Invalid field type");
                break;
            }
            const s32 sb = pfx_get_struct_size(inst, bf);
            // Only position and velocity follow the game speed. At speed 0.5, position 10 plus
            // velocity 2 gives 11, while another float field with the same numbers gives 12.
            const bool scaled = game_speed != 1.0f && moving;
            for (s32 i = 0; i < n; ++i) {
                const f32* pa = pfx_f32_at(a_prev, sa, i);
                const f32* pb = pfx_f32_at(b_prev, sb, i);
                f32* out = pfx_f32_at(a_cur, sa, i);
                for (int c = 0; c < nc; ++c)
                    out[c] = scaled ? pa[c] + pb[c] * game_speed : pa[c] + pb[c];
            }
            break;
        }
        case PFX_UPDATE_SCALE:
            for (s32 i = 0; i < n; ++i) {
                f32* out = pfx_f32_at(a_cur, sa, i);
                for (int c = 0; c < nc; ++c)
                    out[c] *= insn.w[c].f;
            }
            break;
        case PFX_UPDATE_JITTER:
        case PFX_UPDATE_JITTER2:
            for (s32 i = 0; i < n; ++i) {
                f32* out = pfx_f32_at(a_cur, sa, i);
                for (int c = 0; c < nc; ++c) {
                    // The operand is the full width of the jitter, so 2 shifts a component by
                    // between -1 and 1.
                    const f32 h = insn.w[c].f * 0.5f;
                    out[c] += rnd_between(-h, h);
                }
            }
            break;
        case PFX_UPDATE_WRAP: {
            if (nc != 3) break;
            // The box follows the camera in x and z, so particles leaving one side come back on
            // the other; the height is not wrapped.
            const f32 cx = inst->camera_matrix[3][0], cz = inst->camera_matrix[3][2];
            for (s32 i = 0; i < n; ++i) {
                f32* out = pfx_f32_at(a_cur, sa, i);
                out[0] = wrap_axis(out[0], insn.w[0].f, insn.w[3].f, cx);
                out[2] = wrap_axis(out[2], insn.w[2].f, insn.w[5].f, cz);
            }
            break;
        }
        case PFX_UPDATE_COPY:
            do_copy(inst, a_cur, a_prev, static_cast<s32>(get_field_size(a)), sa);
            break;
        case PFX_UPDATE_TABLE: {
            const u32 idx = insn.w[1].u;
            if ((idx & PFX_CLASS_MASK) != PFX_CLASS_PROPERTY) pfx_halt("Invalid field class");
            const pfx_reg_table* t = insn.w[0].table;
            u8* index = pfx_get_field(inst, prev_frame, idx);
            if (!t || !index || t->count == 0 || !t->data) break;
            if (t->type == PFX_TYPE_INT || t->type > PFX_TYPE_INT) {
                pfx_halt("Unsupported table type");
                break;
            }
            const u32 elem = t->type == PFX_TYPE_VECTOR ? 12 : 4;
            const u32 room = (a & PFX_CLASS_MASK) == PFX_CLASS_EFFECT ? 12 : get_field_size(a);
            // A 12-byte vector written to a four-byte field would spill over the data next to it.
            if (elem > room) {
                pfx_halt("PFX: Table/target type mismatch");
                break;
            }
            const s32 si = pfx_get_struct_size(inst, idx);
            if (pfx_field_get_type(idx) == PFX_TYPE_FLOAT)
                do_copy_from_table_float(inst, t, a_cur, sa, index, si);
            else
                do_copy_from_table_int(inst, t, a_cur, sa, index, si);
            break;
        }
        case PFX_UPDATE_BOUNCE: {
            // The velocity is taken from the previous frame but the position from the current one,
            // so the position has to be moved before the bounce.
            u8* vel = pfx_get_field(inst, prev_frame, insn.w[0].u);
            if (!vel || nc != 3 || components(insn.w[0].u) != 3) break;
            do_bounce_y(inst, a_cur, sa, vel, pfx_get_struct_size(inst, insn.w[0].u), insn.k);
            break;
        }
        default:
            pfx_halt("Unknown instruction encountered\n");
            break;
        }
    }
    // Ages grow after the loop, so table lookups by age in this run see the age from before the
    // step. prop_ptr is indexed from PFXPP_VELOCITY, hence the subtraction.
    if (inst->prop_mask & PFXPM_AGE) {
        if (u8* age = inst->prop_ptr[PFXPP_AGE - PFXPP_VELOCITY])
            for (s32 i = 0; i < n; ++i)
                *pfx_f32_at(age, inst->prop_stride, i) += game_speed;
    }
}
