/*
 * Manages the fields and memory of a particle instance. pfxvm_init must come first, since it
 * zeroes everything; pfxvm_require_field then gathers mask bits, the estimate functions turn the
 * masks into record sizes, and the set_memory functions turn them into pointers. Once memory is
 * set, no new field is accepted. From then on pfx_frame_begin and pfx_frame_end rotate three
 * render frames, and pfx_get_field gives the programs their pointers.
 */
#include "pfx/particle.h"

#include <cstring>

#include "kernel/gxMath.h"
#include "platform/os/OSReport.h"

// Sizing and layout both walk this table in order, so moving a row shifts the offsets in both
// alike. A mask of 0 ends the walk.
const pfx_field_row properties[10] = {
    {PFXPP_VELOCITY, PFXPM_VELOCITY, PFX_TYPE_VECTOR},
    {PFXPP_VEC3, PFXPM_VEC3, PFX_TYPE_VECTOR},
    {PFXPP_VEC4, PFXPM_VEC4, PFX_TYPE_VECTOR},
    {PFXPP_AGE, PFXPM_AGE, PFX_TYPE_FLOAT},
    {PFXPP_TABLE_INDEX, PFXPM_TABLE_INDEX, PFX_TYPE_INT},
    {PFXPP_FLOAT5, PFXPM_FLOAT5, PFX_TYPE_FLOAT},
    {PFXPP_FLOAT6, PFXPM_FLOAT6, PFX_TYPE_FLOAT},
    {PFXPP_INT7, PFXPM_INT7, PFX_TYPE_INT},
    {PFXPP_INT8, PFXPM_INT8, PFX_TYPE_INT},
    {0, 0, 0},
};

// Used for masks and sizes only; the order inside a render record is set by pfx_set_render_memory
// and differs from this one.
const pfx_field_row render_fields[6] = {
    {PFXRF_POSITION, PFXRM_POSITION, PFX_TYPE_VECTOR}, {PFXRF_CELL, PFXRM_CELL, PFX_TYPE_VECTOR},
    {PFXRF_COLOR, PFXRM_COLOR, PFX_TYPE_COLOR},        {PFXRF_SIZE, PFXRM_SIZE, PFX_TYPE_FLOAT},
    {PFXRF_ROTATION, PFXRM_ROTATION, PFX_TYPE_FLOAT},  {0, 0, 0},
};

pfx_config _pfx_config = {1, 0, 0, nullptr, 0, nullptr};

s32 current_particle_count = 0;
s32 global_particle_count = 0;
s32 max_global_particle_count = 0;

namespace {

const pfx_field_row* find_row(const pfx_field_row* table, u32 field) {
    for (; table->mask != 0; ++table)
        if (table->field == field) return table;
    return nullptr;
}

// Colours, floats and integers all take 4 bytes.
u32 type_size(u32 type) {
    return type == PFX_TYPE_VECTOR ? 12 : 4;
}

// The frame a field request names: -2 current, -1 previous, 0 to 2 that frame.
pfx_render_frame* frame_of(pfx_instance* inst, s32 frame) {
    if (frame == -2)
        frame = inst->cur_frame;
    else if (frame == -1)
        frame = inst->prev_frame;
    if (frame < 0 || frame > 2) return nullptr;
    return &inst->frames[frame];
}

} // namespace

void mat_set_identity(f32 m[4][4]) {
    // m is a pointer inside the function, so the size is spelled out instead of taken from
    // sizeof(m).
    std::memset(m, 0, sizeof(f32) * 16);
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1.0f;
}

void pfxvm_init(pfx_instance* inst) {
    // The zeros matter: a null frames[0].position is how pfxvm_require_field knows that memory has
    // not been set yet.
    std::memset(inst, 0, sizeof(*inst));
    inst->spawn.camera_space = 0;
    inst->accel[0] = 0.0f;
    inst->accel[1] = -0.003f;
    inst->accel[2] = 0.0f;
    inst->spawn.instance = inst;
    inst->program.instance = inst;
    inst->iflags = PFXI_GLOBAL_SIZE | PFXI_INSTANCE_COLOR;
    inst->global_size = 0.13f;
    pfx_native_set_rgba(&inst->rgba, 255.0f, 255.0f, 255.0f, 255.0f);
    for (pfx_render_frame& f : inst->frames)
        mat_set_identity(f.matrix);
}

void pfx_register_table(pfx_instance* inst, s32 slot, const pfx_reg_table* table) {
    // Other slots are ignored. Only the pointer is kept, so the table must outlive its use by the
    // instance.
    if (slot == 0 || slot == 1) inst->tables[slot] = table;
}

u8* pfx_get_field(pfx_instance* inst, s32 frame, u32 field) {
    switch (field) {
    case PFXRF_POSITION:
    case PFXRF_CELL:
    case PFXRF_COLOR:
    case PFXRF_SIZE:
    case PFXRF_ROTATION: {
        // Render fields depend on the frame; effect values and properties ignore it. A field
        // missing from the render mask gives null, because pfx_set_render_memory stored null for
        // it.
        pfx_render_frame* f = frame_of(inst, frame);
        if (!f) return nullptr;
        switch (field) {
        case PFXRF_POSITION:
            return f->position;
        case PFXRF_CELL:
            return f->cell;
        case PFXRF_COLOR:
            return f->color;
        case PFXRF_SIZE:
            return f->size;
        default:
            return f->rotation;
        }
    }
    case PFXEF_ACCEL:
        return reinterpret_cast<u8*>(inst->accel);
    case PFXEF_CONST_VEC:
        return reinterpret_cast<u8*>(inst->const_vec);
    case PFXPP_VELOCITY:
    case PFXPP_AGE:
    case PFXPP_TABLE_INDEX:
    case PFXPP_FLOAT5:
    case PFXPP_FLOAT6:
    case PFXPP_INT7:
    case PFXPP_INT8:
        // Indexed by distance from the first property: PFXPP_AGE, 0x301, is entry 1. The entry is
        // null if the field was not required.
        return inst->prop_ptr[field - PFXPP_VELOCITY];
    default:
        return nullptr;
    }
}

s32 pfx_get_struct_size(pfx_instance* inst, u32 field) {
    switch (field & PFX_CLASS_MASK) {
    case PFX_CLASS_RENDER:
        // Frame 0 answers for all three, since pfx_instance_set_memory gives them the same stride.
        return inst->frames[0].stride;
    case PFX_CLASS_PROPERTY:
        return inst->prop_stride;
    case PFX_CLASS_EFFECT:
        // A stride of 0 makes every particle index land on the one effect-wide value.
        return 0;
    default:
        pfx_halt("Invalid field ID for get_struct_size");
        return 0;
    }
}

// The three lookups below answer as a scan of properties, then render_fields, would.
u32 pfx_field_get_type(u32 field) {
    switch (field) {
    case PFXRF_COLOR:
        return PFX_TYPE_COLOR;
    case PFXRF_SIZE:
    case PFXRF_ROTATION:
    case PFXPP_AGE:
    case PFXPP_FLOAT5:
    case PFXPP_FLOAT6:
        return PFX_TYPE_FLOAT;
    case PFXPP_TABLE_INDEX:
    case PFXPP_INT7:
    case PFXPP_INT8:
        return PFX_TYPE_INT;
    // Also the answer for unknown numbers, which is why the size functions below check the range
    // first.
    default:
        return PFX_TYPE_VECTOR;
    }
}

u32 get_propfield_size(u32 field) {
    // Relies on the property numbers running without gaps from 0x300 to 0x308; a field added after
    // the last one must move this bound.
    if (field < PFXPP_VELOCITY || field > PFXPP_INT8) return 0;
    return type_size(pfx_field_get_type(field));
}

u32 get_renderfield_size(u32 field) {
    if (field < PFXRF_POSITION || field > PFXRF_CELL) return 0;
    return type_size(pfx_field_get_type(field));
}

// Gives 0 for effect values, which belong to neither record.
u32 get_field_size(u32 field) {
    u32 size = get_propfield_size(field);
    return size ? size : get_renderfield_size(field);
}

void pfxvm_require_field(pfx_instance* inst, u32 field) {
    const pfx_field_row* table;
    u32* target;
    switch (field & PFX_CLASS_MASK) {
    case PFX_CLASS_PROPERTY:
        table = properties, target = &inst->prop_mask;
        break;
    case PFX_CLASS_RENDER:
        table = render_fields, target = &inst->render_mask;
        break;
    default:
        pfx_halt("Requiring illegal field");
        return;
    }
    const pfx_field_row* r = find_row(table, field);
    // A field already present passes here even after memory is set; only a new one reaches the
    // halt below. A number missing from the table is ignored silently.
    if (!r || (*target & r->mask)) return;
    if (inst->frames[0].position) {
        pfx_halt("Tried to add field after memory was set!");
        return;
    }
    *target |= r->mask;
}

void pfx_set_constant_vector(pfx_instance* inst, u32 field, f32 x, f32 y, f32 z) {
    // The acceleration cannot be set this way; any field but the constant vector is ignored.
    if (field != PFXEF_CONST_VEC) return;
    inst->const_vec[0] = x;
    inst->const_vec[1] = y;
    inst->const_vec[2] = z;
}

u32 pfx_align(u32 value) {
    // With addend and mask both 15, 20 becomes 32; with the zeros configured above, the value
    // comes back unchanged.
    return (value + _pfx_config.align_addend) & ~_pfx_config.align_mask;
}

// Also stores the field count and stride in the instance, so it must run again if the mask
// changes. Velocity, age and one float without user bytes give 12 + 4 + 4 = 20.
u32 pfx_particle_estimate_size(pfx_instance* inst) {
    u32 offset = pfx_align(inst->user_bytes);
    s32 count = 0;
    for (const pfx_field_row* r = properties; r->mask != 0; ++r) {
        if (!(inst->prop_mask & r->mask)) continue;
        offset += type_size(r->type);
        ++count;
    }
    inst->prop_field_count = count;
    inst->prop_stride = static_cast<s32>(pfx_align(offset));
    return static_cast<u32>(inst->prop_stride);
}

void pfx_particle_set_memory(pfx_instance* inst, u8* memory) {
    inst->prop_memory = memory;
    // User bytes come first in each record. In the 20-byte example the velocity pointer is at 0,
    // age at 12 and the float at 16.
    u32 offset = pfx_align(inst->user_bytes);
    // Cleared first, so fields no longer in the mask do not keep an old pointer.
    for (u8*& p : inst->prop_ptr)
        p = nullptr;
    for (const pfx_field_row* r = properties; r->mask != 0; ++r) {
        if (!(inst->prop_mask & r->mask)) continue;
        inst->prop_ptr[r->field - PFXPP_VELOCITY] = memory + offset;
        offset += type_size(r->type);
    }
}

// A plain sum without padding, which fits pfx_set_render_memory as long as the configured
// alignment adds none.
u32 pfx_estimate_render_size(pfx_instance* inst) {
    u32 size = 0;
    for (const pfx_field_row* r = render_fields; r->mask != 0; ++r)
        if (inst->render_mask & r->mask) size += type_size(r->type);
    return size;
}

u8* pfx_set_render_memory(pfx_instance* inst, s32 frame, u8* memory) {
    pfx_render_frame& f = inst->frames[frame];
    const u32 m = inst->render_mask;
    // Each call hands out the next free address and advances memory, so the order of the calls
    // below is the record layout. Position, colour, size and cell land at 0, 12, 16 and 20, and
    // the function returns memory + 32.
    auto place = [&](u32 bit, u32 size) -> u8* {
        if (!(m & bit)) return nullptr;
        const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(memory);
        u8* at = memory +
                 (((a + _pfx_config.align_addend) & ~std::uintptr_t(_pfx_config.align_mask)) - a);
        memory = at + size;
        return at;
    };
    f.position = place(PFXRM_POSITION, 12);
    f.rotation = place(PFXRM_ROTATION, 4);
    f.color = place(PFXRM_COLOR, 4);
    f.size = place(PFXRM_SIZE, 4);
    f.cell = place(PFXRM_CELL, 12);
    return memory;
}

u32 pfx_shader_estimate_size(pfx_instance* inst) {
    return _pfx_config.shader_size ? _pfx_config.shader_size(inst) : 0;
}

// Position is required, and a bit outside the supported set rejects the mask: 0x12 passes, 0x10
// lacks position, 0x6 has the unknown bit 0x4.
BOOL pfx_native_is_supported_type(u32 render_mask) {
    if (!(render_mask & PFXRM_POSITION)) return FALSE;
    return (render_mask & ~supported_render_flags) == 0;
}

void pfx_frame_begin(pfx_instance* inst) {
    // The old current frame must be saved before the index moves on. From frame 2, the previous
    // becomes 2 and the current wraps to 0.
    inst->prev_frame = inst->cur_frame;
    inst->cur_frame = (inst->cur_frame + 1) % 3;
    inst->frames[inst->cur_frame].count = 0;
}

void pfx_frame_end(pfx_instance* inst) {
    // Taken at the end, after the tick's kills and births have settled the live count.
    inst->frames[inst->cur_frame].count = inst->live_count;
}

void pfx_count_begin() {
    current_particle_count = 0;
}

// Call between pfx_count_begin and pfx_count_end, once per instance; the total reaches
// global_particle_count only at the end.
void pfx_count_add(pfx_instance* inst) {
    current_particle_count += inst->frames[inst->cur_frame].count;
}

void pfx_count_end() {
    global_particle_count = current_particle_count;
    if (global_particle_count > max_global_particle_count)
        max_global_particle_count = global_particle_count;
}

void pfx_native_get_rgba(u32 colour, f32* r, f32* g, f32* b, f32* a) {
    u8 c[4];
    // Copied as bytes, so red is the first byte in memory whatever the machine's byte order.
    std::memcpy(c, &colour, 4);
    *r = c[0];
    *g = c[1];
    *b = c[2];
    *a = c[3];
}

void pfx_native_set_rgba(u32* colour, f32 r, f32 g, f32 b, f32 a) {
    // Truncated to an integer first, then its low byte: 300 stores 44.
    const u8 c[4] = {static_cast<u8>(f32_to_s32(r)), static_cast<u8>(f32_to_s32(g)),
                     static_cast<u8>(f32_to_s32(b)), static_cast<u8>(f32_to_s32(a))};
    std::memcpy(colour, c, 4);
}

// Can return to its caller, as the OSReport path does, so callers must leave by themselves after
// calling it.
void pfx_halt(const char* message) {
    if (_pfx_config.halt)
        _pfx_config.halt(message, &_pfx_config);
    else
        OSReport("PFX HALT:%s\n", message);
}
