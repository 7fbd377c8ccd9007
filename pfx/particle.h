#pragma once
// The particle instance: numbered fields, the interleaved particle memory with its three
// rotating render frames, the effect-wide values and the spawn, kill and update programs.
//
// Each particle has one property record (shared by all frames) and one render record in each
// frame. Field pointers point at the first particle's value; particle i's value lies i strides
// further. Records hold only 4- and 12-byte fields, so every value is 4-byte aligned as long as
// the user bytes are a multiple of 4.
#include "platform/kit3d/RwMatrix.h"
#include "platform/os/OSTypes.h"

struct RwTexture;
struct pfx_instance;

// Field numbers; the high byte is the class.
inline constexpr u32 PFX_CLASS_MASK = 0xFF00;
inline constexpr u32 PFX_CLASS_RENDER = 0x100;
inline constexpr u32 PFX_CLASS_EFFECT = 0x200;
inline constexpr u32 PFX_CLASS_PROPERTY = 0x300;

inline constexpr u32 PFXRF_POSITION = 0x100;
inline constexpr u32 PFXRF_COLOR = 0x101;
inline constexpr u32 PFXRF_SIZE = 0x102;
inline constexpr u32 PFXRF_ROTATION = 0x103;
inline constexpr u32 PFXRF_CELL = 0x104;
inline constexpr u32 PFXEF_ACCEL = 0x200;
inline constexpr u32 PFXEF_CONST_VEC = 0x201;
inline constexpr u32 PFXPP_VELOCITY = 0x300;
inline constexpr u32 PFXPP_AGE = 0x301;
inline constexpr u32 PFXPP_TABLE_INDEX = 0x302;
inline constexpr u32 PFXPP_VEC3 = 0x303;
inline constexpr u32 PFXPP_VEC4 = 0x304;
inline constexpr u32 PFXPP_FLOAT5 = 0x305;
inline constexpr u32 PFXPP_FLOAT6 = 0x306;
inline constexpr u32 PFXPP_INT7 = 0x307;
inline constexpr u32 PFXPP_INT8 = 0x308;

// Field types.
inline constexpr u32 PFX_TYPE_VECTOR = 0; // three floats
inline constexpr u32 PFX_TYPE_COLOR = 1;  // four bytes red, green, blue, alpha
inline constexpr u32 PFX_TYPE_FLOAT = 2;
inline constexpr u32 PFX_TYPE_INT = 3;

// Render mask bits.
inline constexpr u32 PFXRM_POSITION = 0x2;
inline constexpr u32 PFXRM_COLOR = 0x10;
inline constexpr u32 PFXRM_SIZE = 0x20;
inline constexpr u32 PFXRM_ROTATION = 0x40;
inline constexpr u32 PFXRM_CELL = 0x100;
inline constexpr u32 PFXRM_TEXTURE_CELLS = 0x200; // no storage; flip-books need it
inline constexpr u32 supported_render_flags = 0x372;

// Property mask bits.
inline constexpr u32 PFXPM_VELOCITY = 0x1;
inline constexpr u32 PFXPM_AGE = 0x2;
inline constexpr u32 PFXPM_VEC3 = 0x4;
inline constexpr u32 PFXPM_VEC4 = 0x8;
inline constexpr u32 PFXPM_FLOAT5 = 0x10;
inline constexpr u32 PFXPM_FLOAT6 = 0x20;
inline constexpr u32 PFXPM_INT7 = 0x40;
inline constexpr u32 PFXPM_INT8 = 0x80;
inline constexpr u32 PFXPM_TABLE_INDEX = 0x100;

// iflags.
inline constexpr u8 PFXI_INSTANCE_COLOR = 0x80; // drawn with rgba when there is no colour field
inline constexpr u8 PFXI_GLOBAL_SIZE = 0x40;
inline constexpr u8 PFXI_TEXTURE = 0x20;
inline constexpr u8 PFXI_FIXED_AXES = 0x10;
inline constexpr u8 PFXI_LIGHT = 0x08;
inline constexpr u8 PFXI_ALPHA_TEXTURE = 0x04;

struct pfx_field_row {
    u32 field;
    u32 mask;
    u32 type;
};
// In property-record order, ended by a row of zeros.
extern const pfx_field_row properties[10];
// Ended by a row whose mask is 0.
extern const pfx_field_row render_fields[6];

// A registered table: elements of one field type.
struct pfx_reg_table {
    u32 type;
    u32 count;
    const void* data;
};

// One operand word of an instruction.
union pfx_word {
    f32 f;
    s32 i;
    u32 u;
    const pfx_reg_table* table;
};

// Spawn op codes.
inline constexpr u32 PFX_SPAWN_POINT = 0;
inline constexpr u32 PFX_SPAWN_VALUE = 1;
inline constexpr u32 PFX_SPAWN_BOX = 2;
inline constexpr u32 PFX_SPAWN_CONE = 3;
inline constexpr u32 PFX_SPAWN_PICK = 4;
inline constexpr u32 PFX_SPAWN_LINK = 5;
inline constexpr u32 PFX_SPAWN_TABLE_ROW = 6;
inline constexpr u32 PFX_SPAWN_LINE_1I = 8;
inline constexpr u32 PFX_SPAWN_LINE_1F = 9;
inline constexpr u32 PFX_SPAWN_SPHERE = 12;

struct pfx_spawn_insn {
    u32 op;
    u32 field;
    pfx_word o[6];
};

// Kill op codes.
inline constexpr u32 PFX_KILL_PLANE_Y = 7;
inline constexpr u32 PFX_KILL_GREATER = 10;
inline constexpr u32 PFX_KILL_LESS = 11;
inline constexpr u32 PFX_KILL_PLANE_Z = 13;
inline constexpr u32 PFX_KILL_PLANE_X = 14;

struct pfx_kill_insn {
    u32 op;
    u32 field;
    pfx_word value; // read as an integer for an integer field
};

// Update op codes.
inline constexpr u32 PFX_UPDATE_ADD = 0;
inline constexpr u32 PFX_UPDATE_SCALE = 1;
inline constexpr u32 PFX_UPDATE_JITTER = 2;
inline constexpr u32 PFX_UPDATE_JITTER2 = 3;
inline constexpr u32 PFX_UPDATE_WRAP = 4;
inline constexpr u32 PFX_UPDATE_COPY = 5;
inline constexpr u32 PFX_UPDATE_TABLE = 6;
inline constexpr u32 PFX_UPDATE_BOUNCE = 7;

struct pfx_update_insn {
    u32 op;
    f32 k; // bounce factor
    u32 field;
    pfx_word w[6]; // W3 to W8
};

inline constexpr s32 PFX_MAX_SPAWN = 8;
inline constexpr s32 PFX_MAX_KILL = 4;
inline constexpr s32 PFX_MAX_UPDATE = 30;

struct pfx_spawn_block {
    s32 warmup_steps;
    s32 birth_rate;
    f32 carry;
    s32 restart_base;
    s32 restart_var;
    s32 birth_limit;
    s32 period;
    s32 ticks_since_restart;
    s32 births_since_restart;
    s32 camera_space; // 0 none, 1 add the camera position, 2 camera matrix
    s32 spawn_count;
    pfx_spawn_insn spawn_insns[PFX_MAX_SPAWN];
    s32 all_constant;
    const RwMatrix* emitter_matrix; // null: births in effect space
    pfx_instance* instance;
};

struct pfx_program_block {
    pfx_instance* instance;
    s32 kill_count;
    pfx_kill_insn kill_insns[PFX_MAX_KILL];
    s32 update_count;
    pfx_update_insn update_insns[PFX_MAX_UPDATE];
};

struct pfx_render_frame {
    u8* position;
    u8* cell;
    u8* color;
    u8* size;
    u8* rotation;
    f32 matrix[4][4];
    u8* shader;
    s32 count;
    s32 stride;
};

struct pfx_flipbook {
    s32 cells_shown;
    s32 ticks; // at most 128
    s32 loop;
    s32 cells[128];
};

using pfx_transform_fn = void (*)(); // the drawing finds its effect in apfx
using pfx_spawn_fn = void (*)(pfx_instance* inst, s32 first, s32 born);

struct pfx_instance {
    f32 camera_matrix[4][4]; // rows right, up, at, position; first, the renderer copies into it
    s32 capacity;
    s32 live_count;
    s32 cur_frame;
    s32 prev_frame;
    u32 prop_mask;
    u32 user_bytes;
    u8* prop_memory;
    s32 prop_field_count;
    u8* prop_ptr[9]; // fields 0x300 to 0x308
    s32 prop_stride;
    pfx_render_frame frames[3];
    u8 iflags;
    f32 light_attn[3];
    u32 light_rgba;
    f32 light_pos[3];
    f32 z_nudge;
    RwTexture* alpha_texture;
    RwTexture* texture;
    pfx_flipbook flipbook;
    f32 cell_u[128];
    f32 cell_v[128];
    f32 cell_w;
    f32 cell_h;
    f32 fixed_axes[2][3]; // right, up
    u32 rgba;
    f32 global_size;
    f32 accel[3];
    pfx_spawn_block spawn;
    pfx_program_block program;
    u32 render_mask;
    s32 at_rest;
    f32 const_vec[3];
    const pfx_reg_table* tables[2];
    pfx_transform_fn transform_cb;
    pfx_spawn_fn spawn_cb;
    const char* name;
};

// Engine configuration; this game leaves the functions empty and aligns nothing.
struct pfx_config {
    s32 normalised_uv;
    u32 align_addend;
    u32 align_mask;
    u32 (*shader_size)(pfx_instance* inst);
    u32 unused;
    void (*halt)(const char* message, pfx_config* config);
};
extern pfx_config _pfx_config;

// Particles drawn so far this frame, in the last frame, and in the largest frame.
extern s32 current_particle_count;
extern s32 global_particle_count;
extern s32 max_global_particle_count;

void mat_set_identity(f32 m[4][4]);

void pfxvm_init(pfx_instance* inst);
void pfx_register_table(pfx_instance* inst, s32 slot, const pfx_reg_table* table);
// frame -2 the current, -1 the previous, 0 to 2 that frame; null when the field has no storage.
u8* pfx_get_field(pfx_instance* inst, s32 frame, u32 field);
s32 pfx_get_struct_size(pfx_instance* inst, u32 field);
u32 pfx_field_get_type(u32 field);
u32 get_propfield_size(u32 field);
u32 get_renderfield_size(u32 field);
u32 get_field_size(u32 field);
void pfxvm_require_field(pfx_instance* inst, u32 field);
void pfx_set_constant_vector(pfx_instance* inst, u32 field, f32 x, f32 y, f32 z);

u32 pfx_particle_estimate_size(pfx_instance* inst);
void pfx_particle_set_memory(pfx_instance* inst, u8* memory);
u32 pfx_estimate_render_size(pfx_instance* inst);
// Returns the address after the frame's first record.
u8* pfx_set_render_memory(pfx_instance* inst, s32 frame, u8* memory);
u32 pfx_shader_estimate_size(pfx_instance* inst);
BOOL pfx_native_is_supported_type(u32 render_mask);
u32 pfx_align(u32 value);

void pfx_frame_begin(pfx_instance* inst);
void pfx_frame_end(pfx_instance* inst);
void pfx_count_begin();
void pfx_count_add(pfx_instance* inst);
void pfx_count_end();

void pfx_native_get_rgba(u32 colour, f32* r, f32* g, f32* b, f32* a);
void pfx_native_set_rgba(u32* colour, f32 r, f32 g, f32 b, f32 a);

void pfx_halt(const char* message);

// Strided access to particle i's value.
inline f32* pfx_f32_at(u8* array, s32 stride, s32 i) {
    return reinterpret_cast<f32*>(array + static_cast<std::ptrdiff_t>(i) * stride);
}
inline s32* pfx_s32_at(u8* array, s32 stride, s32 i) {
    return reinterpret_cast<s32*>(array + static_cast<std::ptrdiff_t>(i) * stride);
}
