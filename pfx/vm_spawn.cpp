/*
 * Builds spawn instructions and runs them to initialise new particles. The builders append to the
 * block's fixed list and then call pfxvm_require_field for the target field. At birth, plan_spawn
 * looks up each instruction's storage once, and spawn_one fills the slot at live_count before
 * raising that count. Instructions run in list order, so a table link can read an index field that
 * an earlier instruction wrote for the same particle. Positions and velocities are also carried
 * through the emitter matrix when one is set.
 */
#include "pfx/vm_spawn.h"

#include <cstring>

#include "kernel/gxMath.h"
#include "pfx/emitter.h"
#include "platform/os/CRand.h"

namespace {

// Appends without the duplicate test; the list still never grows past eight.
pfx_spawn_insn* append_insn(pfx_spawn_block* block, u32 op, u32 field) {
    // The null result for a full list makes the builders skip their operands, so each caller has
    // to test it.
    if (block->spawn_count >= PFX_MAX_SPAWN) {
        pfx_halt("PFX: Too many spawn instructions");
        return nullptr;
    }
    pfx_spawn_insn* insn = &block->spawn_insns[block->spawn_count++];
    // Slots may hold old contents, so operands a builder does not set are cleared to zero here.
    std::memset(insn, 0, sizeof(*insn));
    insn->op = op;
    insn->field = field;
    return insn;
}

void set_f(pfx_spawn_insn* insn, std::initializer_list<f32> values) {
    // Values go to o[0] onward without a bounds test; the longest list passed here is the box's
    // six.
    int i = 0;
    for (f32 v : values)
        insn->o[i++].f = v;
}

// Element k of a table, clamped into it, as words: three for a vector table, one otherwise.
// Returns the number of bytes, 0 for an empty or missing table.
u32 table_element(const pfx_reg_table* table, s32 k, u32 out[3]) {
    if (!table || table->count == 0 || !table->data) return 0;
    // In a four-row vector table, k = 9 becomes 3 and the copy starts at byte 36; k = -2 becomes
    // 0.
    if (k < 0) k = 0;
    if (static_cast<u32>(k) >= table->count) k = static_cast<s32>(table->count - 1);
    const u8* data = static_cast<const u8*>(table->data);
    const u32 size = table->type == PFX_TYPE_VECTOR ? 12 : 4;
    std::memcpy(out, data + static_cast<std::size_t>(k) * size, size);
    return size;
}

// The particle's value of an index field: an integer, or a float truncated toward zero.
bool read_index(pfx_instance* inst, s32 frame, u32 field, s32* out) {
    u8* array = pfx_get_field(inst, frame, field);
    if (!array) return false;
    // live_count is the slot of the particle being born, so the index must already have been
    // written by an earlier instruction of the same birth.
    u8* p =
        array + static_cast<std::ptrdiff_t>(inst->live_count) * pfx_get_struct_size(inst, field);
    if (pfx_field_get_type(field) == PFX_TYPE_FLOAT) {
        f32 f;
        std::memcpy(&f, p, 4);
        *out = f32_to_s32(f);
    } else {
        std::memcpy(out, p, 4);
    }
    return true;
}

void carry_into_world(pfx_instance* inst, u32 field, f32* v) {
    const RwMatrix* m = inst->spawn.emitter_matrix;
    // The inputs are saved first because v is overwritten component by component. The matrix axes
    // act as rows: with right = (0, 0, -1), the vector (2, 0, 0) becomes (0, 0, -2).
    const f32 x = v[0], y = v[1], z = v[2];
    v[0] = x * m->right.x + y * m->up.x + z * m->at.x;
    v[1] = x * m->right.y + y * m->up.y + z * m->at.y;
    v[2] = x * m->right.z + y * m->up.z + z * m->at.z;
    // A velocity is a direction, so it is rotated but takes neither the emitter's position nor the
    // camera transform.
    if (field != PFXRF_POSITION) return;
    v[0] += m->pos.x;
    v[1] += m->pos.y;
    v[2] += m->pos.z;
    const f32(*c)[4] = inst->camera_matrix;
    // Mode 1 only adds the camera matrix's translation row. Mode 2 first turns the point by rows 0
    // to 2 and then adds row 3, so the offset follows the camera's orientation too.
    if (inst->spawn.camera_space == 1) {
        v[0] += c[3][0];
        v[1] += c[3][1];
        v[2] += c[3][2];
    } else if (inst->spawn.camera_space == 2) {
        const f32 px = v[0], py = v[1], pz = v[2];
        for (int i = 0; i < 3; ++i)
            v[i] = c[3][i] + px * c[0][i] + py * c[1][i] + pz * c[2][i];
    }
}

} // namespace

pfx_spawn_insn* add_emitter_insn(pfx_spawn_block* block, u32 op, u32 field) {
    // The duplicate test comes first, so the earlier instruction for a field stays in force and
    // the caller gets null.
    if (has_spawncode_for(block, field)) {
        pfx_halt("PFX WARN: Tried to spawn a field twice - first spawn wins");
        return nullptr;
    }
    return append_insn(block, op, field);
}

BOOL has_spawncode_for(pfx_spawn_block* block, u32 field) {
    const s32 n = block->spawn_count < PFX_MAX_SPAWN ? block->spawn_count : PFX_MAX_SPAWN;
    for (s32 i = 0; i < n; ++i)
        if (block->spawn_insns[i].field == field) return TRUE;
    return FALSE;
}

void pfxvm_spawn_point(pfx_spawn_block* block, u32 field, f32 x, f32 y, f32 z) {
    // This appends without the duplicate test, so a second point for the same field is stored too
    // and, running later, overwrites the first.
    if (pfx_spawn_insn* insn = append_insn(block, PFX_SPAWN_POINT, field)) set_f(insn, {x, y, z});
    pfxvm_require_field(block->instance, field);
}

void pfxvm_spawn_point_color(pfx_spawn_block* block, u32 field, f32 r, f32 g, f32 b, f32 a) {
    if (pfx_field_get_type(field) != PFX_TYPE_COLOR)
        pfx_halt("PFX: Tried to spawn color in mismatched field");
    // The colour is packed into the single word o[0], which is why spawn_one copies only four
    // bytes for a colour field.
    if (pfx_spawn_insn* insn = add_emitter_insn(block, PFX_SPAWN_POINT, field))
        pfx_native_set_rgba(&insn->o[0].u, r, g, b, a);
    pfxvm_require_field(block->instance, field);
}

void pfxvm_spawn_value(pfx_spawn_block* block, u32 field, f32 value) {
    if (pfx_spawn_insn* insn = add_emitter_insn(block, PFX_SPAWN_VALUE, field))
        insn->o[0].f = value;
    pfxvm_require_field(block->instance, field);
}

void pfxvm_spawn_box(pfx_spawn_block* block, u32 field, f32 x, f32 y, f32 z, f32 dx, f32 dy,
                     f32 dz) {
    // The last three operands are extents, not the opposite corner: x = 1 with dx = 4 gives values
    // between 1 and 5.
    if (pfx_spawn_insn* insn = append_insn(block, PFX_SPAWN_BOX, field))
        set_f(insn, {x, y, z, dx, dy, dz});
    pfxvm_require_field(block->instance, field);
}

void pfxvm_spawn_cone(pfx_spawn_block* block, u32 field, f32 x, f32 y, f32 z, f32 half_angle,
                      f32 height) {
    if (pfx_spawn_insn* insn = append_insn(block, PFX_SPAWN_CONE, field))
        set_f(insn, {x, y, z, half_angle, height});
    pfxvm_require_field(block->instance, field);
}

void pfxvm_spawn_link_to_table(pfx_spawn_block* block, u32 target, s32 slot, u32 index_field) {
    pfx_instance* inst = block->instance;
    const u32 index_type = pfx_field_get_type(index_field);
    if (index_type != PFX_TYPE_INT && index_type != PFX_TYPE_FLOAT) {
        pfx_halt("PFX: Table index fields need to be scalar");
        return;
    }
    // Only slots 0 and 1 exist. Another slot gives a null table, which ends in the mismatch halt
    // below before anything is appended.
    const pfx_reg_table* table = (slot == 0 || slot == 1) ? inst->tables[slot] : nullptr;
    if (!table || table->type != pfx_field_get_type(target)) {
        pfx_halt("PFX: Table/target type mismatch");
        return;
    }
    // The index has to be spawned ahead of the link, as the link reads it during the same birth. A
    // missing age index is quietly given a start value of 0, and a missing integer index gets a
    // line from 0 to 0.
    if (!has_spawncode_for(block, index_field)) {
        if (index_field != PFXPP_AGE)
            pfx_halt("Linking to table without spawning index field first!");
        if (index_field == PFXPP_AGE)
            pfxvm_spawn_value(block, PFXPP_AGE, 0.0f);
        else if (index_type == PFX_TYPE_INT)
            pfxvm_spawn_line_1i(inst, index_field, 0, 0);
        else
            pfx_halt("Invalid field type");
    }
    // The target passes the duplicate test here, so a field that is already spawned keeps its
    // first instruction and gets no link.
    if (pfx_spawn_insn* insn = add_emitter_insn(block, PFX_SPAWN_LINK, target)) {
        insn->o[0].table = table;
        insn->o[1].u = target;
        insn->o[2].u = index_field;
    }
    pfxvm_require_field(inst, target);
}

void pfxvm_spawn_line_1i(pfx_instance* inst, u32 field, s32 low, s32 high) {
    if (pfx_field_get_type(field) != PFX_TYPE_INT || get_field_size(field) == 0) {
        pfx_halt("Invalid field type");
        return;
    }
    if (pfx_spawn_insn* insn = append_insn(&inst->spawn, PFX_SPAWN_LINE_1I, field)) {
        insn->o[0].i = low;
        insn->o[1].i = high;
    }
    pfxvm_require_field(inst, field);
}

void pfxvm_spawn_line_1f(pfx_instance* inst, u32 field, f32 low, f32 high) {
    if (pfx_spawn_insn* insn = append_insn(&inst->spawn, PFX_SPAWN_LINE_1F, field))
        set_f(insn, {low, high});
    pfxvm_require_field(inst, field);
}

void pfxvm_spawn_sphere(pfx_spawn_block* block, u32 field, f32 x, f32 y, f32 z, f32 inner,
                        f32 outer, s32 flag) {
    if (pfx_spawn_insn* insn = add_emitter_insn(block, PFX_SPAWN_SPHERE, field)) {
        set_f(insn, {x, y, z, inner, outer});
        insn->o[5].i = flag;
    }
    pfxvm_require_field(block->instance, field);
}

void _pfxvm_spawn_box(f32 out[3], const pfx_word o[6]) {
    for (int i = 0; i < 3; ++i)
        out[i] = rnd_between(o[i].f, o[i].f + o[i + 3].f);
}

void _pfxvm_spawn_cone(f32 out[3], const pfx_word o[6]) {
    // The height starts at 0.03 above the apex and the point lies on the cone's side, not inside
    // it. With a half angle of 45 degrees, a height of 2 and a random factor of 0.5, h is 1.03 and
    // the radius is also 1.03. The cone opens along +y from the point in o[0] to o[2].
    const f32 h = o[4].f * rnd_between(0.0f, 1.0f) + 0.03f;
    const f32 radius = h * gxMathTan(kGxPi * o[3].f / 180.0f);
    f32 c, s;
    gxMathCosSin(&c, &s, rnd_between(0.0f, 2.0f * kGxPi));
    out[0] = o[0].f + radius * c;
    out[1] = o[1].f + h;
    out[2] = o[2].f + radius * s;
}

namespace {

// What one instruction needs of the frame, found once for a run of births.
struct spawn_step {
    u8* array; // null: the field has no storage
    s32 stride;
    u32 type;
    u32 size;
};

// A plan holds raw pointers into one frame, so it is good only for that frame and while the
// storage and the instruction list stay as they were.
struct spawn_plan {
    spawn_step steps[PFX_MAX_SPAWN];
    s32 count;
    u8* position;
    s32 position_stride;
};

void plan_spawn(pfx_instance* inst, s32 frame, spawn_plan* plan) {
    pfx_spawn_block& s = inst->spawn;
    plan->count = s.spawn_count < PFX_MAX_SPAWN ? s.spawn_count : PFX_MAX_SPAWN;
    for (s32 k = 0; k < plan->count; ++k) {
        const u32 field = s.spawn_insns[k].field;
        spawn_step& st = plan->steps[k];
        st.array = pfx_get_field(inst, frame, field);
        st.stride = st.array ? pfx_get_struct_size(inst, field) : 0;
        st.type = pfx_field_get_type(field);
        // Fields of the effect class count as 12 bytes, three floats; other fields report their
        // own size. This is the limit for the copy in spawn_one.
        st.size = (field & PFX_CLASS_MASK) == PFX_CLASS_EFFECT ? 12 : get_field_size(field);
    }
    plan->position = pfx_get_field(inst, frame, PFXRF_POSITION);
    plan->position_stride = inst->frames[0].stride;
}

BOOL spawn_one(pfx_instance* inst, s32 frame, const spawn_plan& plan) {
    // A resting instance has its positions and velocities merely copied by the update, so the flag
    // is cleared to let the newcomer move.
    inst->at_rest = 0;
    const s32 live = inst->live_count;
    if (live < 0 || live >= inst->capacity) {
        pfx_halt("PFX: Spawn beyond capacity");
        return FALSE;
    }
    pfx_spawn_block& s = inst->spawn;
    for (s32 k = 0; k < plan.count; ++k) {
        const pfx_spawn_insn& insn = s.spawn_insns[k];
        const spawn_step& st = plan.steps[k];
        // A field without storage skips its instruction, and the birth carries on.
        if (!st.array) continue;
        u8* p = st.array + static_cast<std::ptrdiff_t>(live) * st.stride;
        const u32 type = st.type;
        const u32 size = st.size;
        // The value is built here as three zeroed words, so components a case leaves unset are
        // written as zero.
        union {
            u32 u[3];
            f32 f[3];
            s32 i[3];
        } v = {};
        u32 bytes = 12;
        switch (insn.op) {
        case PFX_SPAWN_POINT:
            for (int i = 0; i < 3; ++i)
                v.u[i] = insn.o[i].u;
            if (type == PFX_TYPE_COLOR) bytes = 4;
            break;
        case PFX_SPAWN_VALUE:
            v.f[0] = insn.o[0].f;
            bytes = 4;
            break;
        case PFX_SPAWN_BOX:
            _pfxvm_spawn_box(v.f, insn.o);
            break;
        case PFX_SPAWN_CONE:
            _pfxvm_spawn_cone(v.f, insn.o);
            break;
        case PFX_SPAWN_PICK: {
            const pfx_reg_table* t = insn.o[0].table;
            const s32 count = t ? static_cast<s32>(t->count) : 0;
            // The count is tested before the modulo because an empty table would divide by zero.
            // With no bytes to copy, the field keeps what the slot held before.
            bytes = count > 0 ? table_element(t, crt_rand() % count, v.u) : 0;
            break;
        }
        case PFX_SPAWN_LINK: {
            const pfx_reg_table* t = insn.o[0].table;
            s32 i = 0;
            if (t && t->type > PFX_TYPE_INT) {
                pfx_halt("Invalid data type");
                bytes = 0;
            } else {
                // The index comes from this particle's own slot and is clamped into the table. A
                // missing index array or an empty table gives 0 bytes and leaves the target as it
                // was.
                bytes = read_index(inst, frame, insn.o[2].u, &i) ? table_element(t, i, v.u) : 0;
            }
            break;
        }
        case PFX_SPAWN_TABLE_ROW: {
            const pfx_reg_table* t = insn.o[0].table;
            const s32 count = t ? static_cast<s32>(t->count) : 0;
            v.i[0] = rnd_int(count);
            bytes = 4;
            u32 row[3];
            // Besides storing the row number in its own field, this case writes the row's vector
            // as the particle's position, so the two agree. That position is copied straight from
            // the table, since the matrix step below handles only the instruction's own field. A
            // later position instruction would replace it.
            if (plan.position && t && t->type == PFX_TYPE_VECTOR &&
                table_element(t, v.i[0], row) == 12)
                std::memcpy(plan.position +
                                static_cast<std::ptrdiff_t>(live) * plan.position_stride,
                            row, 12);
            break;
        }
        case PFX_SPAWN_LINE_1I:
            rnd_line_1i(insn.o[0].i, insn.o[1].i, &v.i[0]);
            bytes = 4;
            break;
        case PFX_SPAWN_LINE_1F:
            v.f[0] = rnd_between(insn.o[0].f, insn.o[1].f);
            bytes = 4;
            break;
        case PFX_SPAWN_SPHERE: {
            const f32 centre[3] = {insn.o[0].f, insn.o[1].f, insn.o[2].f};
            rnd_sphere(v.f, centre, insn.o[3].f, insn.o[4].f, insn.o[5].i);
            break;
        }
        default:
            // The birth is abandoned before live_count rises, so the half-filled slot stays
            // outside the live range and the next birth reuses it.
            pfx_halt("PFX: Unknown spawn instruction");
            return FALSE;
        }
        // The copy is cut to the field's size so it cannot run into the neighbouring field: a
        // 12-byte box result for a four-byte float writes only its first component.
        if (bytes > size) bytes = size;
        std::memcpy(p, v.u, bytes);
        if (s.emitter_matrix && size == 12 &&
            (insn.field == PFXRF_POSITION || insn.field == PFXPP_VELOCITY)) {
            f32 w[3];
            std::memcpy(w, p, 12);
            carry_into_world(inst, insn.field, w);
            std::memcpy(p, w, 12);
        }
    }
    // The count rises last because read_index and the slot address both use live_count as the
    // index of the particle being born.
    inst->live_count = live + 1;
    return TRUE;
}

} // namespace

BOOL _pfxvm_execute_spawn(pfx_instance* inst, s32 frame) {
    spawn_plan plan;
    plan_spawn(inst, frame, &plan);
    return spawn_one(inst, frame, plan);
}

s32 _pfxvm_execute_spawn_n(pfx_instance* inst, s32 frame, s32 births) {
    // One plan serves the whole run, since a birth changes live_count but not where the fields are
    // stored. Each birth still tests the capacity, and a refused one adds 0 to the total.
    spawn_plan plan;
    plan_spawn(inst, frame, &plan);
    s32 born = 0;
    for (s32 k = 0; k < births; ++k)
        born += spawn_one(inst, frame, plan);
    return born;
}
