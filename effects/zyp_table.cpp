// The zyp template rows, addressed by row index. Every row has camera_space 0.
#include "effects/zyp.h"
#include "effects/zyp_acid.h"
#include "effects/zyp_beam.h"
#include "effects/zyp_okthar.h"
#include "effects/zyp_fly.h"
#include "effects/zyp_fog.h"
#include "effects/zyp_gore.h"
#include "effects/zyp_ground.h"
#include "effects/zyp_ice.h"
#include "effects/zyp_mist.h"
#include "effects/zyp_shards.h"
#include "effects/zyp_souls.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_lava.h"
#include "effects/zyp_waterfall.h"
#include "effects/zyp_torch.h"
#include "effects/zyp_clouds.h"
#include "effects/zyp_dust.h"

namespace {

// One row's sprite sheet. Taking sheet as both width and height, sheet / cell_w times sheet /
// cell_h, each rounded down, must be at least frames: {128, 42, 64, 6} gives 3 by 2, exactly 6,
// while {64, 16, 16, 12} fills only 12 of its 16 cells.
struct flipbook {
    s32 sheet, cell_w, cell_h, frames;
    // A float, unlike the integers around it; the animated rows use values from 1.0 to 17.0.
    f32 ticks;
    s32 loop;
};
// For rows with a plain texture. The rows that pass this have bit 0x200 clear in their render mask
// and the rows with a real flipbook have it set; row() derives neither from the other, so giving a
// row a flipbook or taking it away means changing both.
constexpr flipbook kNoFlipbook = {0, 0, 0, 0, 0.0f, 0};

// A kill plane across one axis: 'x', 'y' or 'z' at a value; 0 none.
struct kill_plane {
    // Compared with lower-case letters only, so 'Y' would silently behave like 0 and leave the row
    // without a plane.
    char axis;
    // Zero is a real position here: acid_barf kills at y 0, so the axis, not this value, tells
    // whether there is a plane.
    f32 at;
};
// Axis 0 matches none of the three letters, so row() leaves all three switches off and all three
// positions at 0.
constexpr kill_plane kNoKill = {0, 0.0f};

// Channels run from 0 to 255, not 0 to 1, with alpha last: {0, 0, 0, 20} is a faint black.
struct colour {
    f32 r, g, b, a;
};
// White at full alpha. Rows that need a fainter white spell it out, as clouds_portal does with
// alpha 20.
constexpr colour kWhite = {255, 255, 255, 255};

// Packs one table line into a template. The arguments are positional and neighbours share types
// (three u32 masks, then rate and cap), so two swapped values still compile and only show up in
// the effect. Being constexpr, it lets the table be built at compile time when its arguments are
// constants.
constexpr pfx_template row(u32 flags, u32 render, u32 props, f32 accel_y, f32 size, colour c,
                           s32 rate, s32 cap, u32 art, flipbook fb, kill_plane kill,
                           s32 lifetime, pfx_builder_fn builder, s32 age_max = 0) {
    // The braces zero every field first, so a template field that has no parameter here stays 0 in
    // all rows. A new field that needs another value must get its own parameter.
    pfx_template t{};
    t.flags = flags;
    t.render_mask = render;
    // Each row with a nonzero lifetime has bit 0x2 set here, though some rows without a lifetime
    // set it too. Keep the bit when giving a row a lifetime.
    t.prop_mask = props;
    // Zero or negative in every row. A routine that moves its particles by hand may apply its own
    // pull instead, as the torch smoke does with its draught while its row passes 0.
    t.accel_y = accel_y;
    t.global_size = size;
    t.red = c.r, t.green = c.g, t.blue = c.b, t.alpha = c.a;
    // No row's rate exceeds its capacity, so one burst of the full rate fits an empty effect:
    // fly_keshult has 40 of 40. The two vezhrak rows pass 0 here.
    t.birth_rate = rate;
    t.capacity = cap;
    t.texture_art = art;
    t.fb_sheet = fb.sheet;
    t.fb_cell_w = fb.cell_w;
    t.fb_cell_h = fb.cell_h;
    t.fb_frames = fb.frames;
    t.fb_ticks = fb.ticks;
    t.fb_loop = fb.loop;
    // At most one switch comes out true, since a row names a single axis. For waterfall_fortress,
    // {'y', -30.0f} sets kill_y_on and kill_y = -30 and leaves x and z off at 0.
    t.kill_x_on = kill.axis == 'x';
    t.kill_y_on = kill.axis == 'y';
    t.kill_z_on = kill.axis == 'z';
    // The position goes only to the chosen axis; the other two hold 0, which means nothing while
    // their switches are off.
    t.kill_x = kill.axis == 'x' ? kill.at : 0.0f;
    t.kill_y = kill.axis == 'y' ? kill.at : 0.0f;
    t.kill_z = kill.axis == 'z' ? kill.at : 0.0f;
    // The rows with a kill plane all pass 0. Some values repeat a constant kept elsewhere:
    // soul_tail's 15 equals PALACE_TAIL_LAST, soul_tail_emitted's 10 equals EMITTED_TAIL_LAST and
    // torch_smoke's 200 equals TORCH_SMOKE_LAST. Nothing ties them together, and
    // pfx_torch_smoke_run tests its own constant, so change both sides at once.
    t.lifetime = lifetime;
    // Only hgv_shard passes a value, 12; the other rows take the default 0.
    t.age_max = age_max;
    t.builder = builder;
    return t;
}

// Pastes the name onto the common prefix, so B(soul_tail) is qxpfx_spawnupdate_soul_tail. A
// misspelt name fails to compile because the builders are declared in the headers above, and the
// #undef after the table keeps so short a macro from leaking into later code.
#define B(name) qxpfx_spawnupdate_##name

} // namespace

// No row accelerates along x or z.
const pfx_template truv_pfx_table[TRUV_PFX_ROWS] = {
    row(4, 0x202, 3, -0.003f, 0.2f, {155, 155, 155, 255}, 10, 400, 0x80e30013,
        {64, 16, 16, 16, 2.0f, 0}, {'y', 0.0f}, 0, B(acid_barf)),
    row(5, 0x212, 2, 0, 0.25f, kWhite, 1, 400, 0x80e30014, {64, 32, 32, 4, 2.0f, 0}, kNoKill, 40,
        B(acid_splat)),
    row(4, 0x12, 3, 0, 0.25f, {50, 150, 50, 128}, 1, 200, 0x80e30015, kNoFlipbook, kNoKill, 60,
        B(acid_steam)),
    row(5, 0x232, 3, -0.002f, 0.25f, {200, 200, 200, 128}, 50, 100, 0x5,
        {128, 42, 64, 6, 5.0f, 0}, kNoKill, 60, B(blood_explosion)),
    row(1, 0x12, 2, 0, 1.5f, {255, 255, 255, 20}, 3, 700, 0xfd0013, kNoFlipbook, kNoKill, 200,
        B(clouds_dragonfly)),
    row(1, 0x32, 2, 0, 1.5f, {255, 255, 255, 20}, 3, 200, 0x1030004, kNoFlipbook, kNoKill, 180,
        B(clouds_portal)),
    row(1, 0x202, 3, 0, 3.0f, kWhite, 10, 500, 0x1030005, {64, 16, 16, 16, 3.0f, 1}, kNoKill, 0,
        B(debris_portal)),
    row(1, 0x12, 0, 0, 1.5f, {255, 255, 255, 200}, 15, 300, 0xfe0015, kNoFlipbook,
        {'x', -20.0f}, 0, B(dust_wind)),
    row(0, 0x32, 2, 0, 0.25f, kWhite, 1, 100, 0x10084, kNoFlipbook, kNoKill, 120, B(dust_puff)),
    row(1, 0x32, 2, 0, 0.1f, {255, 255, 255, 128}, 5, 100, 0x10084, kNoFlipbook, kNoKill, 30,
        B(dust_puff_canvas)),
    // 10
    row(1, 0x32, 2, 0, 0.25f, {255, 255, 255, 128}, 1, 100, 0x10084, kNoFlipbook, kNoKill, 120,
        B(dust_puff_drum)),
    row(1, 0x32, 2, 0, 0.25f, {255, 255, 255, 128}, 1, 100, 0x10084, kNoFlipbook, kNoKill, 120,
        B(dust_puff_large)),
    row(4, 0x202, 3, 0, 0.2f, kWhite, 1, 200, 0x80b10018, {64, 16, 16, 16, 1.0f, 1}, kNoKill, 30,
        B(electric_arc)),
    row(1, 0x32, 3, 0, 1.5f, kWhite, 8, 80, 0x1030006, kNoFlipbook, kNoKill, EMBER_LIFE,
        B(ember_portal)),
    row(5, 0x232, 3, 0, 0.35f, {235, 197, 123, 255}, 0, 1200, 0x80820014,
        {64, 16, 16, 16, 3.0f, 0}, kNoKill, 60, B(explosion_vezhrak)),
    row(1, 0x222, 3, -0.004f, 2.5f, {100, 100, 100, 255}, 1, 100, 0x1020004,
        {128, 32, 42, 12, 5.0f, 1}, {'y', -8.0f}, 0, B(falling_rock_lavashrine)),
    row(1, 0x222, 3, 0, 2.0f, {235, 197, 123, 255}, 1, 10, 0x1020005,
        {128, 32, 42, 12, 5.0f, 0}, kNoKill, 50, B(fire_burst_lavashrine)),
    row(5, 0x232, 3, 0, 0.6f, {235, 197, 123, 255}, 0, 1200, 0x80820014,
        {64, 16, 16, 16, 2.0f, 0}, kNoKill, 90, B(fire_burst_vezhrak)),
    row(1, 0x32, 3, 0, 0.25f, {255, 110, 22, 200}, 3, 100, 0x10083, kNoFlipbook, kNoKill, 40,
        B(fire_jet_lavashrine)),
    row(5, 0x202, 3, 0, 0.1f, kWhite, 40, 40, 0x80ca000d, {16, 8, 8, 4, 3.0f, 1}, kNoKill, 0,
        B(fly_keshult)),
    // 20
    row(1, 0x02, 1, 0, 1.0f, {0, 0, 0, 20}, 1000, 1000, 0x1270009, kNoFlipbook, kNoKill, 0,
        B(fog_coffin_tomb)),
    row(1, 0x232, 3, -0.002f, 0.2f, kWhite, 50, 60, 0x1000005, {128, 32, 42, 12, 3.0f, 1},
        kNoKill, 0, B(ice_break)),
    row(1, 0x32, 3, 0, 1.5f, kWhite, 15, 15, 0x10083, kNoFlipbook, kNoKill, 60, B(ice_dust)),
    row(1, 0x222, 3, 0, 1.0f, {255, 225, 200, 200}, 6, 60, 0x1020006, {64, 16, 16, 12, 5.0f, 0},
        kNoKill, 40, B(lava_splash_lavashrine)),
    row(1, 0x12, 2, 0, 2.0f, {200, 200, 200, 255}, 1, 500, 0x10083, kNoFlipbook, kNoKill, 300,
        B(mist_ice)),
    row(0, 0x32, 2, -0.0002f, 0.1f, {200, 200, 200, 255}, 5, 500, 0x10083, kNoFlipbook, kNoKill,
        70, B(mist_volkrashette)),
    row(0, 0x32, 2, -0.0002f, 0.1f, {200, 200, 200, 255}, 5, 200, 0x10083, kNoFlipbook, kNoKill,
        30, B(mist_volkrash)),
    row(0, 0x32, 2, 0, 0.1f, {200, 200, 200, 255}, 2, 100, 0x10083, kNoFlipbook, kNoKill, 45,
        B(mist_volkrash_breath)),
    row(5, 0x202, 2, 0, 1.4f, kWhite, 5, 10, 0xfe000c, {256, 64, 128, 8, 4.0f, 1}, kNoKill, 0,
        B(peasants)),
    row(5, 0x232, 3, -0.002f, 1.0f, {200, 200, 200, 255}, 100, 100, 0x80b10019,
        {64, 16, 16, 16, 4.0f, 1}, kNoKill, 0, B(burned_meat)),
    // 30
    row(1, 0x232, 3, -0.002f, 0.1f, {120, 120, 100, 255}, 20, 100, 0x12b0002,
        {256, 64, 85, 12, 2.0f, 1}, kNoKill, 0, B(skull_break)),
    row(1, 0x12, 3, 0, 1.5f, {255, 110, 22, 255}, 1, 500, 0x10083, kNoFlipbook, kNoKill, 360,
        B(smoke_lavashrine)),
    row(0, 0x212, 3, 0, 0.75f, kWhite, 2, 100, 0x1007c, {64, 16, 16, 16, 4.0f, 0}, kNoKill, 60,
        B(smoke_okthar_qz)),
    row(5, 0x02, 1, 0, 0.75f, kWhite, 1, 20, 0x808c0015, kNoFlipbook, kNoKill, 0,
        B(soul_emitted)),
    row(1, 0x02, 0, 0, 1.5f, kWhite, 1, 100, 0x1060002, kNoFlipbook, {'z', -20.0f}, 0,
        B(soul_flying)),
    row(1, 0x02, 0, 0, 1.5f, kWhite, 1, 30, 0x1050003, kNoFlipbook, kNoKill, 0,
        B(soul_flying_high)),
    row(1, 0x02, 3, 0, 1.5f, kWhite, 1, 30, 0x1050003, kNoFlipbook, kNoKill, 0,
        B(soul_flying_low)),
    row(1, 0x02, 2, 0, 1.5f, kWhite, 1, 100, 0x1060002, kNoFlipbook, kNoKill, 150,
        B(soul_orbiting)),
    row(5, 0x12, 3, 0, 0.75f, {150, 255, 150, 255}, 50, 200, 0x808c0015, kNoFlipbook, kNoKill, 60,
        B(soul_ring)),
    row(1, 0x32, 2, 0, 1.5f, kWhite, 1, 500, 0x1060003, kNoFlipbook, kNoKill, 15, B(soul_tail)),
    // 40
    row(5, 0x32, 2, 0, 0.75f, kWhite, 1, 500, 0x808c0016, kNoFlipbook, kNoKill, 10,
        B(soul_tail_emitted)),
    row(1, 0x32, 2, 0, 1.5f, kWhite, 1, 500, 0x1050004, kNoFlipbook, kNoKill, 10,
        B(yrvan_entrance_soul_tail)),
    row(4, 0x212, 3, -0.002f, 0.2f, {150, 150, 255, 255}, 1, 200, 0x80b10014,
        {64, 16, 16, 16, 8.0f, 0}, kNoKill, 0, B(spark_okthar_qz)),
    row(5, 0x232, 3, -0.003f, 0.03f, {200, 200, 200, 255}, 20, 100, 0x10071,
        {128, 32, 32, 16, 2.0f, 1}, kNoKill, 600, B(spit_chunks)),
    row(0, 0x232, 2, -0.003f, 1.3f, {200, 200, 200, 255}, 4, 500, 0x1040006,
        {128, 42, 64, 6, 17.0f, 0}, kNoKill, 50, B(splash_seabeast)),
    row(1, 0x232, 3, -0.003f, 3.0f, {200, 200, 200, 255}, 5, 200, 0x12a0004,
        {128, 42, 64, 6, 15.0f, 0}, kNoKill, 180, B(splash_ship)),
    row(5, 0x232, 3, -0.002f, 0.2f, {79, 64, 53, 255}, 75, 150, 0x1260003,
        {256, 64, 85, 12, 2.0f, 1}, kNoKill, 0, B(statue_base_break)),
    row(5, 0x232, 3, -0.002f, 0.2f, {120, 120, 100, 255}, 75, 150, 0x1260003,
        {256, 64, 85, 12, 2.0f, 1}, kNoKill, 0, B(statue_break)),
    row(1, 0x32, 3, 0, 0.5f, kWhite, 20, 100, 0x10074, kNoFlipbook, kNoKill, 500,
        B(statue_break_dust)),
    row(5, 0x32, 3, 0, 0.25f, kWhite, 20, 200, 0x80d40010, kNoFlipbook, kNoKill, 40,
        B(stomp_dust)),
    // 50
    row(5, 0x2, 1, 0, 0.05f, kWhite, 300, 300, 0x80e30006, kNoFlipbook, kNoKill, 0,
        B(tongue_zogmar)),
    row(1, 0x32, 3, 0, 0.25f, {255, 220, 75, 128}, 1, 60, 0x10083, kNoFlipbook, kNoKill, 200,
        B(torch_smoke)),
    row(1, 0x232, 3, -0.001f, 0.08f, kWhite, 80, 80, 0x1080013, {256, 64, 85, 12, 2.0f, 1},
        kNoKill, 300, B(hgv_shard), 12),
    row(1, 0x02, 0, -0.003f, 1.1f, {200, 200, 230, 255}, 3, 700, 0xff0001, kNoFlipbook,
        {'y', -30.0f}, 0, B(waterfall_fortress)),
    row(1, 0x02, 0, -0.003f, 1.1f, kWhite, 3, 1500, 0x10083, kNoFlipbook, {'y', 0.0f}, 0,
        B(waterfall_ice)),
    row(0, 0x02, 0, -0.003f, 1.1f, {240, 240, 240, 255}, 4, 500, 0x1040007, kNoFlipbook,
        {'y', -10.0f}, 0, B(waterfall_seabeast)),
    row(5, 0x232, 3, -0.002f, 0.2f, {120, 120, 100, 255}, 75, 150, 0x1080014,
        {256, 64, 64, 12, 2.0f, 1}, kNoKill, 0, B(wood_shard)),
};

#undef B

namespace {
// Must stay in the table's order, because the row index is the only link between the two: 34 is
// soul_flying in both, 51 torch_smoke. A row inserted in the table needs its name at the same
// place here. Too many names fail to compile, but too few leave null pointers at the end without
// an error.
const char* const kRowNames[TRUV_PFX_ROWS] = {
    "acid_barf", "acid_splat", "acid_steam", "blood_explosion", "clouds_dragonfly",
    "clouds_portal", "debris_portal", "dust_wind", "dust_puff", "dust_puff_canvas",
    "dust_puff_drum", "dust_puff_large", "electric_arc", "ember_portal", "explosion_vezhrak",
    "falling_rock_lavashrine", "fire_burst_lavashrine", "fire_burst_vezhrak",
    "fire_jet_lavashrine", "fly_keshult", "fog_coffin_tomb", "ice_break", "ice_dust",
    "lava_splash_lavashrine", "mist_ice", "mist_volkrashette", "mist_volkrash",
    "mist_volkrash_breath", "peasants", "burned_meat", "skull_break", "smoke_lavashrine",
    "smoke_okthar_qz", "soul_emitted", "soul_flying", "soul_flying_high", "soul_flying_low",
    "soul_orbiting", "soul_ring", "soul_tail", "soul_tail_emitted", "yrvan_entrance_soul_tail",
    "spark_okthar_qz", "spit_chunks", "splash_seabeast", "splash_ship", "statue_base_break",
    "statue_break", "statue_break_dust", "stomp_dust", "tongue_zogmar", "torch_smoke",
    "hgv_shard", "waterfall_fortress", "waterfall_ice", "waterfall_seabeast", "wood_shard",
};
} // namespace

// Gives null for an index outside the table, negative ones included, so callers must check before
// printing. The text is a string literal, which nobody frees.
const char* truv_row_name(s32 r) {
    return r >= 0 && r < TRUV_PFX_ROWS ? kRowNames[r] : nullptr;
}
