/*
 * Gives particle instances their textures and flip-books. Animation setup turns a sheet into two
 * tables, tick to cell and cell to texture coordinates; pfx_texture_getframe later reads the first
 * by particle age.
 */
#include "pfx/texture_anim.h"

#include <cstdint>

#include "assets/section.h"
#include "kernel/gxMath.h"
#include "platform/kit3d/RwDlRaster.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/kit3d/RwRenderState.h"

void pfx_set_texture(pfx_instance* inst, RwTexture* texture) {
    inst->texture = texture;
    if (texture) inst->iflags |= PFXI_TEXTURE;
}

s32 set_pfx_texture(pfx_instance* inst, s32 slot, u32 art_id) {
    if (RwTexture* t = load_tga(slot, art_id)) pfx_set_texture(inst, t);
    // Reached even when the main texture failed to load, so the alpha texture can be set alone.
    if (!does_artid_have_gcalpha_flag(art_id)) return 0;
    RwTexture* alpha = load_tga(slot, art_id + 1);
    if (!alpha) return 0;
    inst->alpha_texture = alpha;
    inst->iflags |= PFXI_ALPHA_TEXTURE;
    return 1;
}

void zol_pfx_set_texture(pfx_instance* inst, u32 art_id) {
    set_pfx_texture(inst, ANY_SECTION_SLOT, art_id);
}

void pfx_texture_animate(pfx_instance* inst, s32 sheet, s32 cell_w, s32 cell_h, s32 cells,
                         f32 ticks_per_cell) {
    if (!(inst->render_mask & PFXRM_TEXTURE_CELLS)) {
        pfx_halt("Need to specify UV2 for texture animation");
        return;
    }
    if (!(inst->prop_mask & PFXPM_AGE)) {
        pfx_halt("Need to specify PFXPP_AGE for texture animation");
        return;
    }
    s32 ticks = f32_to_s32(static_cast<f32>(cells) * ticks_per_cell);
    // The tick table holds 128 entries, so longer animations are cut to that length.
    if (ticks > 128) {
        pfx_halt("Too many ticks for texture animation");
        ticks = 128;
    }
    if (ticks < 0) ticks = 0;
    pfx_flipbook& fb = inst->flipbook;
    fb.cells_shown = cells;
    fb.ticks = ticks;
    // With 4 cells at 2 ticks each the table has 8 entries, and entry 6 holds cell 3.
    for (s32 t = 0; t < ticks; ++t)
        fb.cells[t] = ticks_per_cell > 0.0f ? f32_to_s32(static_cast<f32>(t) / ticks_per_cell) : 0;
    const s32 columns = cell_w > 0 ? sheet / cell_w : 0;
    const bool normalised = _pfx_config.normalised_uv == 1 && sheet > 0;
    inst->cell_w = normalised ? static_cast<f32>(cell_w) / static_cast<f32>(sheet) : cell_w;
    inst->cell_h = normalised ? static_cast<f32>(cell_h) / static_cast<f32>(sheet) : cell_h;
    // Cells run left to right, then down. A 128-pixel sheet of 32-pixel cells has 4 columns, so
    // cell 5 is column 1, row 1; normalised, its u and v are both 0.25.
    for (s32 k = 0; k < cells && k < 128; ++k) {
        inst->cell_u[k] = columns > 0 ? static_cast<f32>(k % columns) * inst->cell_w : 0.0f;
        inst->cell_v[k] = columns > 0 ? static_cast<f32>(k / columns) * inst->cell_h : 0.0f;
    }
}

s32 pfx_texture_getframe(const pfx_flipbook* flipbook, f32 age) {
    const s32 ticks = flipbook->ticks < 128 ? flipbook->ticks : 128;
    if (ticks <= 0) return 0;
    s32 t = f32_to_s32(age);
    if (t < 0) t = 0;
    // With 8 ticks, age 10 reads entry 2 when looping and otherwise stays on entry 7, the last.
    if (t >= ticks) t = flipbook->loop == 1 ? t % ticks : ticks - 1;
    return flipbook->cells[t];
}

void pfxaux_get_texture_size(RwTexture* texture, f32* width, f32* height) {
    const RwRaster* r = texture ? texture->raster : nullptr;
    *width = r ? static_cast<f32>(r->width) : 0.0f;
    *height = r ? static_cast<f32>(r->height) : 0.0f;
}

void pfxaux_upload_texture(RwTexture* texture) {
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS,
                     reinterpret_cast<void*>(std::intptr_t(rwTEXTUREADDRESSCLAMP)));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture ? texture->raster : nullptr);
    // The flush follows the raster change so that it applies to the newly set texture.
    _rwDlTextureRasterFlush();
}
