#pragma once
// Scrolling textures: the conversion of every loaded model from the kit's material effects to
// the texture-transform pipelines, and the process that moves a sub-object's texture matrices a
// little every tick.
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpClump.h"

inline constexpr u32 PID_UV_SCROLL = 0x2020;
inline constexpr s32 PRIORITY_UV_SCROLL = 14;

inline constexpr u32 UV_SCROLL_PASS_1 = 0x01;
inline constexpr u32 UV_SCROLL_PASS_2 = 0x02;

// The data record of a scroll process; callers may change the speeds.
struct uv_scroll_data {
    qxhdr header;
    qxitem obj;
    RpAtomic* atomic;
    RpGeometry* geometry;
    u32 flags;
    f32 u_speed_1, v_speed_1; // texture units per tick at game speed 1
    f32 u_speed_2, v_speed_2;
    RwMatrix matrix_1;
    RwMatrix matrix_2;
};

// Every atomic marked for material effects draws through the texture-transform pipeline: dual
// texture materials as dual passes (taking over the effect's texture and blend modes), the rest
// as single passes.
RpClump* switch_clump_from_matfx_to_uvscroll(RpClump* clump);

// The scroll of the object's sub-object with that part id (made when missing); its data, or 0.
uv_scroll_data* start_sobj_uv_scroll(qxobj* obj, u32 part, f32 u1, f32 v1, f32 u2, f32 v2);
uv_scroll_data* sobj_start_uv_scroll(qxobj* obj, qxsobj* sobj, f32 u1, f32 v1, f32 u2, f32 v2);
f32 p_atomic_scroll_uv();
RpAtomic* atomic_scroll_uvs_callback(RpAtomic* atomic, void* data);
void uv_scroll_pass_1(uv_scroll_data* data);
void uv_scroll_pass_2(uv_scroll_data* data);
void uv_scroll_dual_pass(uv_scroll_data* data);
// Moves the matrix by (du, dv) at game speed, each kept strictly between -1 and 1.
void add_offset_to_uv_matrix(RwMatrix* matrix, f32 du, f32 dv);
RpMaterial* material_set_uv_scroll_matrix(RpMaterial* material, void* matrix);
RpMaterial* material_set_uv_scroll_matrix_2(RpMaterial* material, void* matrix);
