/*
 * Setters for the combiner stages, their registers and the alpha compare, all writing into the
 * shared state. Choices that shape the generated program, such as inputs, operations and swaps,
 * bump the program version. Register and constant colours bump only the U_TEV uniform version, so
 * changing them asks for no new program. Calls with a stage, register or table id out of range
 * return before writing or bumping anything.
 */
#include "platform/gx/GXTev.h"

#include "platform/gx/GXState.h"

using gx::state;

namespace {
// The unsigned cast turns a negative id into a huge one, so a single comparison refuses both ends.
// Callers must test for null.
gx::TevStage* stage_of(GXTevStageID id) { return u32(id) < GX_MAX_TEVSTAGE ? &state().tev[id] : nullptr; }
} // namespace

void GXSetNumTevStages(u8 n) {
    // Held to 1..16, the size of the stage array: 0 becomes 1 and 20 becomes 16.
    state().num_stages = n < 1 ? 1 : (n > 16 ? 16 : n);
    gx::touch_program();
}

void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, u32 map, GXChannelID color) {
    gx::TevStage* t = stage_of(stage);
    if (!t) return;
    t->texcoord = u8(coord);
    // A map with the disable bit set samples nothing.
    t->texmap = (map == GX_TEXMAP_NULL || (map & 0x100)) ? u8(GX_TEXMAP_NULL) : u8(map & 7);
    t->channel = u8(color);
    gx::touch_program();
}

void GXSetTevOp(GXTevStageID stage, GXTevMode mode) {
    gx::TevStage* t = stage_of(stage);
    if (!t) return;
    // Past the first stage the previous result stands where the first reads the raster colour.
    const u8 cr = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    const u8 ar = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    auto set = [t](u8 a, u8 b, u8 c, u8 d, u8 aa, u8 ab, u8 ac, u8 ad) {
        t->color_in[0] = a; t->color_in[1] = b; t->color_in[2] = c; t->color_in[3] = d;
        t->alpha_in[0] = aa; t->alpha_in[1] = ab; t->alpha_in[2] = ac; t->alpha_in[3] = ad;
    };
    switch (mode) {
    // With a and d zero the stage formula leaves b * c, texture times the incoming colour.
    case GX_MODULATE: set(GX_CC_ZERO, GX_CC_TEXC, cr, GX_CC_ZERO, GX_CA_ZERO, GX_CA_TEXA, ar, GX_CA_ZERO); break;
    // Texture alpha mixes the two colours: at 0.25 the result is 0.75 of the incoming colour plus
    // 0.25 of the texture. Incoming alpha passes through d unchanged.
    case GX_DECAL: set(cr, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, ar); break;
    // Each texture channel moves the incoming colour towards one: 0.5 in with texture 0.5 gives
    // 0.5 * 0.5 + 0.5 * 1 = 0.75.
    case GX_BLEND: set(cr, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO, GX_CA_ZERO, GX_CA_TEXA, ar, GX_CA_ZERO); break;
    case GX_REPLACE: set(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA); break;
    default: set(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, cr, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, ar); break;
    }
    // The preset also overwrites operation, bias, scale, clamp and output, so custom values for
    // these must be set after this call. Stage order, constant selectors and swaps keep their
    // values.
    t->color_op = t->alpha_op = GX_TEV_ADD;
    t->color_bias = t->alpha_bias = GX_TB_ZERO;
    t->color_scale = t->alpha_scale = GX_CS_SCALE_1;
    t->color_clamp = t->alpha_clamp = 1;
    t->color_out = t->alpha_out = GX_TEVPREV;
    gx::touch_program();
}

void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
    gx::TevStage* t = stage_of(stage);
    if (!t) return;
    t->color_in[0] = u8(a); t->color_in[1] = u8(b); t->color_in[2] = u8(c); t->color_in[3] = u8(d);
    gx::touch_program();
}

void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
    gx::TevStage* t = stage_of(stage);
    if (!t) return;
    t->alpha_in[0] = u8(a); t->alpha_in[1] = u8(b); t->alpha_in[2] = u8(c); t->alpha_in[3] = u8(d);
    gx::touch_program();
}

void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID out) {
    gx::TevStage* t = stage_of(stage);
    if (!t) return;
    t->color_op = u8(op); t->color_bias = u8(bias); t->color_scale = u8(scale);
    t->color_clamp = clamp ? 1 : 0; t->color_out = u8(out);
    gx::touch_program();
}

void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID out) {
    gx::TevStage* t = stage_of(stage);
    if (!t) return;
    t->alpha_op = u8(op); t->alpha_bias = u8(bias); t->alpha_scale = u8(scale);
    t->alpha_clamp = clamp ? 1 : 0; t->alpha_out = u8(out);
    gx::touch_program();
}

void GXSetTevColor(GXTevRegID id, GXColor c) {
    GXSetTevColorS10(id, GXColorS10{s16(c.r), s16(c.g), s16(c.b), s16(c.a)});
}

void GXSetTevColorS10(GXTevRegID id, GXColorS10 c) {
    if (u32(id) >= GX_MAX_TEVREG) return;
    // Registers hold signed values in -1024..1023, wider than a colour byte: 2000 is stored as
    // 1023 and -3000 as -1024.
    auto lim = [](s16 v) { return s16(v < -1024 ? -1024 : (v > 1023 ? 1023 : v)); };
    state().tev_reg[id] = GXColorS10{lim(c.r), lim(c.g), lim(c.b), lim(c.a)};
    gx::touch_uniform(gx::U_TEV);
}

void GXSetTevKColor(GXTevKColorID id, GXColor c) {
    if (u32(id) >= GX_MAX_KCOLOR) return;
    state().kcolor[id] = c;
    gx::touch_uniform(gx::U_TEV);
}

void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel) {
    if (gx::TevStage* t = stage_of(stage)) {
        // The selector is part of the program, while the constant colour it picks is a uniform.
        t->kcsel = u8(sel);
        gx::touch_program();
    }
}

void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel) {
    if (gx::TevStage* t = stage_of(stage)) {
        t->kasel = u8(sel);
        gx::touch_program();
    }
}

void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel ras_sel, GXTevSwapSel tex_sel) {
    if (gx::TevStage* t = stage_of(stage)) {
        // Only a table number from 0 to 3 is kept, so 5 selects table 1. The stage refers to the
        // table rather than copying it.
        t->ras_swap = u8(ras_sel & 3);
        t->tex_swap = u8(tex_sel & 3);
        gx::touch_program();
    }
}

void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green,
                           GXTevColorChan blue, GXTevColorChan alpha) {
    if (u32(table) >= GX_MAX_TEVSWAP) return;
    // Rewriting a table affects every stage that selects it, whichever call came first.
    u8* t = state().swap_table[table];
    t[0] = u8(red & 3); t[1] = u8(green & 3); t[2] = u8(blue & 3); t[3] = u8(alpha & 3);
    gx::touch_program();
}

void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1) {
    gx::State& s = state();
    s.alpha_comp0 = u8(comp0);
    s.alpha_ref0 = ref0;
    s.alpha_op = u8(op);
    s.alpha_comp1 = u8(comp1);
    s.alpha_ref1 = ref1;
    // Both versions are needed: the comparisons and their operator belong to the program record,
    // but the reference values do not and travel as uniforms.
    gx::touch_program();
    gx::touch_uniform(gx::U_ALPHA);
}

// No version is bumped, as the program record has no field for this count.
void GXSetNumIndStages(u8 n) { state().num_ind_stages = n; }
void GXSetTevDirect(GXTevStageID) {}
