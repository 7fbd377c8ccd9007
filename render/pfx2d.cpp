/*
 * Draws an effect's particles as textured quads written vertex by vertex to the graphics
 * processor. particle_render loads the transform, vertex layout, blending and texture stages, then
 * calls setup_lights and gc_generic_render, and finally puts back part of the state. It takes the
 * matrix from its frame argument, while the other two read the record's current frame, so both
 * must be the same frame for the picture to agree.
 */
#include "render/pfx2d.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "pfx/texture_anim.h"
#include "platform/gx/GX.h"
#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RxPipeline.h"
#include "render/gc_state.h"

GXColor rgba_white = {255, 255, 255, 255};
// Serves both as the default particle colour and as the material of the lit channel, so changing
// it tints both.
GXColor opaque_white = {255, 255, 255, 255};

namespace {

void* as_value(u32 v) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(v));
}

// Rows 0 to 2 become the axes and row 3 the translation; the fourth column is dropped.
RwMatrix kit_matrix(const f32 m[4][4]) {
    RwMatrix k = {};
    k.right = {m[0][0], m[0][1], m[0][2]};
    k.up = {m[1][0], m[1][1], m[1][2]};
    k.at = {m[2][0], m[2][1], m[2][2]};
    k.pos = {m[3][0], m[3][1], m[3][2]};
    return k;
}

// An index outside 0..2 falls back to frame 0, so -1 and 3 both read frames[0].
pfx_render_frame& current_frame(pfx_instance* record) {
    const s32 f = record->cur_frame >= 0 && record->cur_frame < 3 ? record->cur_frame : 0;
    return record->frames[f];
}

// A GX quad list holds at most 65535 vertices.
constexpr s32 kQuadsPerBatch = 16383;

} // namespace

void pfx_get_billboard_vector(pfx_instance* record, f32 up[3], f32 right[3]) {
    // A size field sets every quad's size (the global size is then not used); without one the
    // global size does, when it is in use.
    f32 s = 0.0f;
    // With neither source s stays 0 and the quads collapse to points. A global size of 6 gives
    // half extents of 3, which gc_generic_render doubles back to an edge of 6.
    if (record->render_mask & PFXRM_SIZE)
        s = 0.5f;
    else if (record->iflags & PFXI_GLOBAL_SIZE)
        s = record->global_size * 0.5f;
    if (record->iflags & PFXI_FIXED_AXES) {
        for (int i = 0; i < 3; ++i) {
            right[i] = s * record->fixed_axes[0][i];
            up[i] = s * record->fixed_axes[1][i];
        }
        return;
    }
    // The camera's axes in the effect's frame: dot products with the frame's rows.
    const f32(*m)[4] = current_frame(record).matrix;
    const f32* cr = record->camera_matrix[0];
    const f32* cu = record->camera_matrix[1];
    // This undoes the frame's rotation in advance, since the quads pass through that matrix later.
    // With rows (0,1,0), (-1,0,0), (0,0,1) and camera right (1,0,0), the result is (0,-s,0), which
    // the matrix turns back into (s,0,0).
    for (int i = 0; i < 3; ++i) {
        right[i] = s * (cr[0] * m[i][0] + cr[1] * m[i][1] + cr[2] * m[i][2]);
        up[i] = s * (cu[0] * m[i][0] + cu[1] * m[i][1] + cu[2] * m[i][2]);
    }
}

// When it returns early, the channel stays as disable_vertex_lights left it, so that call has to
// come first.
void setup_lights(pfx_instance* record) {
    if (!(record->iflags & PFXI_LIGHT)) return;
    RwCamera* camera = kit::current_camera();
    if (!camera) return;
    // The light goes through the same model-view matrix as the particles (the kit's transform
    // set-up: world matrix times view matrix, in the graphics processor's convention).
    const RwMatrix world = kit_matrix(current_frame(record).matrix);
    RwMatrix mv;
    RwMatrixMultiply(&mv, &world, &camera->viewMatrix);
    const f32* p = record->light_pos;
    const f32 x = p[0] * mv.right.x + p[1] * mv.up.x + p[2] * mv.at.x + mv.pos.x;
    const f32 y = p[0] * mv.right.y + p[1] * mv.up.y + p[2] * mv.at.y + mv.pos.y;
    // The kit's view space looks along +z and the graphics processor's along -z: a light 10 units
    // ahead has to be loaded at z = -10.
    const f32 z = -(p[0] * mv.right.z + p[1] * mv.up.z + p[2] * mv.at.z + mv.pos.z);
    u8 c[4];
    std::memcpy(c, &record->light_rgba, 4);
    GXLightObj light = {}; // no direction: with angle factors (1, 0, 0) it is never used
    GXInitLightColor(&light, GXColor{c[0], c[1], c[2], c[3]});
    GXInitLightPos(&light, x, y, z);
    // Brightness falls as 1 / (k0 + k1 d + k2 d²): factors 1, 0, 0.01 give one half at distance
    // 10.
    GXInitLightAttn(&light, 1.0f, 0.0f, 0.0f, record->light_attn[0], record->light_attn[1],
                    record->light_attn[2]);
    GXLoadLightObjImm(&light, GX_LIGHT0);
    // The vertex colour enters as the ambient term and the material is white, so the light adds to
    // a particle's own colour: 100 plus 200 at half strength gives 200, and sums stop at 255. No
    // diffuse function is used, as the vertices carry no normals.
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_SPOT);
    GXSetChanMatColor(GX_COLOR0A0, opaque_white);
}

void gc_generic_render(pfx_instance* record) {
    pfx_render_frame& frame = current_frame(record);
    const s32 count = frame.count;
    f32 R[3], U[3], D[3];
    pfx_get_billboard_vector(record, U, R);
    if (!(record->iflags & PFXI_FIXED_AXES))
        for (f32& c : R)
            c = -c; // the kit's view matrix flips x
    for (int i = 0; i < 3; ++i) {
        // D needs the half extents, so it is taken before R and U are doubled into full edges.
        // With halves (1,0,0) and (0,1,0), D is (1,-1,0) and the corners run (-1,1), (-1,-1),
        // (1,-1), (1,1).
        D[i] = R[i] - U[i];
        R[i] *= 2.0f;
        U[i] *= 2.0f;
    }

    u8* pos = pfx_get_field(record, -2, PFXRF_POSITION);
    if (!pos || count <= 0) return;
    // Size, rotation, cell and colour are stepped with this same stride, so they must be
    // interleaved with the position; age has its own.
    const s32 stride = pfx_get_struct_size(record, PFXRF_POSITION);
    u8* age = pfx_get_field(record, -2, PFXPP_AGE);
    const s32 age_stride = pfx_get_struct_size(record, PFXPP_AGE);
    u8* size = (record->render_mask & PFXRM_SIZE) ? pfx_get_field(record, -2, PFXRF_SIZE) : nullptr;
    u8* rot = (record->render_mask & PFXRM_ROTATION) ? pfx_get_field(record, -2, PFXRF_ROTATION)
                                                     : nullptr;
    u8* cell = (record->render_mask & PFXRM_CELL) ? pfx_get_field(record, -2, PFXRF_CELL) : nullptr;
    u8* colours =
        (record->render_mask & PFXRM_COLOR) ? pfx_get_field(record, -2, PFXRF_COLOR) : nullptr;
    // Rotation and size change R, U and D in place, so each particle must start again from the
    // saved copies. Without either field they never change.
    const bool restart = size || rot;
    f32 R0[3], U0[3], D0[3];
    for (int i = 0; i < 3; ++i)
        R0[i] = R[i], U0[i] = U[i], D0[i] = D[i];

    u8 fixed[4];
    if (record->iflags & PFXI_INSTANCE_COLOR)
        std::memcpy(fixed, &record->rgba, 4);
    else
        fixed[0] = opaque_white.r, fixed[1] = opaque_white.g, fixed[2] = opaque_white.b,
        fixed[3] = opaque_white.a;

    if (record->iflags & PFXI_ALPHA_TEXTURE)
        _rwDlRenderStateSetTexture(record->alpha_texture, GX_TEXMAP1);
    _rwDlRenderStateSetTexture(record->texture, GX_TEXMAP0);

    const bool flipbook = record->flipbook.ticks != 0;
    const f32 cw = record->cell_w, ch = record->cell_h;
    const f32 nudge = record->z_nudge;

    // A full batch is 4 * 16383 = 65532 vertices; one more quad would make 65536, which wraps to 0
    // in the u16 count. 20000 particles go out as 16383 and 3617.
    for (s32 first = 0; first < count; first += kQuadsPerBatch) {
        const s32 n = count - first < kQuadsPerBatch ? count - first : kQuadsPerBatch;
        GXBegin(GX_QUADS, GX_VTXFMT0, static_cast<u16>(4 * n));
        // GXBegin has announced 4 * n vertices, so no particle may be skipped inside this loop.
        for (s32 i = first; i < first + n; ++i) {
            if (restart)
                for (int c = 0; c < 3; ++c)
                    R[c] = R0[c], U[c] = U0[c], D[c] = D0[c];
            if (rot) {
                // An angle of pi/2 gives a cosine of 0 and a sine of -1, so the right edge becomes
                // U and the up edge becomes -R.
                const f64 a = -static_cast<f64>(*pfx_f32_at(rot, stride, i));
                const f32 co = static_cast<f32>(std::cos(a)), si = static_cast<f32>(std::sin(a));
                f32 r2[3], u2[3];
                for (int c = 0; c < 3; ++c) {
                    r2[c] = R[c] * co - U[c] * si;
                    u2[c] = R[c] * si + U[c] * co;
                }
                for (int c = 0; c < 3; ++c) {
                    R[c] = r2[c];
                    U[c] = u2[c];
                    D[c] = 0.5f * (r2[c] - u2[c]);
                }
            }
            if (size) {
                const f32 k = *pfx_f32_at(size, stride, i);
                for (int c = 0; c < 3; ++c)
                    R[c] *= k, U[c] *= k, D[c] *= k;
            }
            f32 s0 = 0.0f, t0 = 0.0f, s1 = 1.0f, t1 = 1.0f;
            if (flipbook) {
                if (cell) {
                    const f32* o = pfx_f32_at(cell, stride, i);
                    s0 = o[0], t0 = o[1];
                } else {
                    const f32 a = age ? *pfx_f32_at(age, age_stride, i) : 0.0f;
                    s32 k = pfx_texture_getframe(&record->flipbook, a);
                    // The index is clamped before it reaches cell_u and cell_v: -1 reads entry 0
                    // and 130 reads entry 127.
                    k = k < 0 ? 0 : (k > 127 ? 127 : k);
                    s0 = record->cell_u[k], t0 = record->cell_v[k];
                }
                s1 = s0 + cw;
                t1 = t0 + ch;
            }
            const u8* col = colours ? colours + static_cast<std::ptrdiff_t>(i) * stride : fixed;
            const f32* P = pfx_f32_at(pos, stride, i);
            // The nudge is applied only here, but the other three corners are stepped from this
            // one, so the whole quad shifts.
            f32 q[3] = {P[0] - D[0], P[1] - D[1], P[2] - D[2] - nudge};
            GXPosition3f32(q[0], q[1], q[2]);
            GXColor4u8(col[0], col[1], col[2], col[3]);
            GXTexCoord2f32(s0, t0);
            for (int c = 0; c < 3; ++c)
                q[c] -= U[c];
            GXPosition3f32(q[0], q[1], q[2]);
            GXColor4u8(col[0], col[1], col[2], col[3]);
            GXTexCoord2f32(s0, t1);
            for (int c = 0; c < 3; ++c)
                q[c] += R[c];
            GXPosition3f32(q[0], q[1], q[2]);
            GXColor4u8(col[0], col[1], col[2], col[3]);
            GXTexCoord2f32(s1, t1);
            for (int c = 0; c < 3; ++c)
                q[c] += U[c];
            GXPosition3f32(q[0], q[1], q[2]);
            GXColor4u8(col[0], col[1], col[2], col[3]);
            GXTexCoord2f32(s1, t0);
        }
        GXEnd();
    }
}

void particle_render(pfx_instance* record, u32, pfx_render_frame* frame, s32) {
    if (!record || !frame || frame->count <= 0) return;
    const RwMatrix world = kit_matrix(frame->matrix);
    _rwDlTransformSetup(&world, 0);
    GXClearVtxDesc();
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, as_value(1));
    // Particles are still hidden by nearer scenery, but write no depth, so they do not cut holes
    // in one another.
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, as_value(0));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, as_value(1));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, as_value(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, as_value(rwBLENDINVSRCALPHA));
    RwRenderStateSet(rwRENDERSTATECULLMODE, as_value(rwCULLMODECULLNONE));
    GXSetNumChans(1);
    disable_vertex_lights();
    if (record->iflags & PFXI_ALPHA_TEXTURE)
        apply_texture_with_alphamap();
    else
        apply_single_texture();
    setup_lights(record);
    gc_generic_render(record);
    reset_tev_stages();
    // Depth writing is turned back on, but the blend, cull and vertex alpha states stay as set
    // above, so later drawing must not assume its own values.
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, as_value(1));
    GXSetNumTevStages(1);
}
