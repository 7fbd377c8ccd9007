// The yzu template rows, addressed by row index.
#include "effects/yzu.h"
#include "effects/yzu_weather.h"
#include "effects/yzu_moves.h"
#include "effects/yzu_ice.h"
#include "pfx/fx.h"

namespace {

struct colour {
    f32 r, g, b, a;
};
constexpr colour kWhite = {255, 255, 255, 255};
constexpr colour kSweat = {145, 145, 145, 200};

// The texture: a blood kind of the fighter (blood = true) or an art id of slot 18.
struct art {
    u32 id;
    bool blood;
};
constexpr art blood_kind(u32 k) {
    return {k, true};
}
constexpr art art_id(u32 id) {
    return {id, false};
}

// A hand-driven row: position and colour drawn, AGE kept, unless the masks say otherwise.
constexpr pfx_template hand(s32 cap, s32 births, f32 size, colour c, art a, s32 life,
                            s32 splat_row, pfx_builder_fn builder, u32 render = 0x12,
                            u32 props = PFXPM_AGE, f32 accel_y = 0.0f) {
    pfx_template t{};
    t.render_mask = render;
    t.prop_mask = props;
    t.accel_y = accel_y;
    t.global_size = size;
    t.red = c.r, t.green = c.g, t.blue = c.b, t.alpha = c.a;
    t.birth_rate = births;
    t.capacity = cap;
    t.texture_art = a.id;
    t.kill_x_on = splat_row;
    t.kill_y_on = a.blood ? 1 : 0;
    t.lifetime = life;
    t.builder = builder;
    return t;
}

// A splat or decal row, read by the landing code and the floor decal: the colour, the spacing
// between particles that splat, the blood kind, the start size and the target (or decal) size.
constexpr pfx_template splat(colour c, s32 spacing, u32 kind, f32 start_size, f32 size) {
    pfx_template t{};
    t.global_size = size;
    t.red = c.r, t.green = c.g, t.blue = c.b, t.alpha = c.a;
    t.birth_rate = spacing;
    t.capacity = 1;
    t.texture_art = kind;
    t.kill_y_on = 1;
    t.kill_x = start_size;
    return t;
}

// A splat row whose texture is a plain art id, not a blood kind.
constexpr pfx_template plain_splat(colour c, s32 spacing, u32 art, f32 start_size, f32 size) {
    pfx_template t = splat(c, spacing, art, start_size, size);
    t.kill_y_on = 0;
    return t;
}

// A hand-driven row drawn from a flip-book sheet.
constexpr pfx_template flip_book(pfx_template t, s32 sheet, s32 cell_w, s32 cell_h, s32 cells,
                                 f32 ticks, s32 loop) {
    t.fb_sheet = sheet;
    t.fb_cell_w = cell_w;
    t.fb_cell_h = cell_h;
    t.fb_frames = cells;
    t.fb_ticks = ticks;
    t.fb_loop = loop;
    return t;
}

// Newborns placed through the object's frame.
constexpr pfx_template through_frame(pfx_template t) {
    t.kill_z_on = 1;
    return t;
}

// The gore shards: bound to a new frame object, textured by the starter, tumbling through a
// 128-pixel sheet of sixteen 32 x 32 cells, two ticks a cell, looping.
constexpr pfx_template gore_shard(s32 count, u32 sheet) {
    pfx_template t{};
    t.flags = PFXT_NEW_EMITTER_OBJ | PFXT_CALLER_TEXTURE;
    t.render_mask = 0x232;
    t.prop_mask = 0x53;
    t.accel_y = -0.002f;
    t.global_size = 0.3f;
    t.red = t.green = t.blue = t.alpha = 255;
    t.birth_rate = count;
    t.capacity = count;
    t.texture_art = sheet;
    t.fb_sheet = 128;
    t.fb_cell_w = 32;
    t.fb_cell_h = 32;
    t.fb_frames = 16;
    t.fb_ticks = 2.0f;
    t.fb_loop = 1;
    t.builder = qxpfx_spawnupdate_plyr_gore_shard;
    return t;
}

constexpr pfx_template named(pfx_builder_fn builder) {
    pfx_template t{};
    t.builder = builder;
    return t;
}

// 42, the ice ball's explosion: the game names only its builder, so it is the fireball
// explosion burning cold: fighter 19's ice burst sheet (0x80DE0016, 64 pixels, sixteen 16 x 16
// cells of a frost flash spreading into glittering mist), 25 births a tick into 80 particles
// that live one run of 45 ticks, a bluish white.
constexpr pfx_template iceball_explosion() {
    pfx_template t{};
    t.flags = PFXT_NEW_EMITTER_OBJ | PFXT_CALLER_TEXTURE;
    t.render_mask = 0x232;
    t.prop_mask = 0x2;
    t.red = 220, t.green = 240, t.blue = 255, t.alpha = 255;
    t.birth_rate = 25;
    t.capacity = 80;
    t.texture_art = 0x80DE0016;
    t.fb_sheet = 64;
    t.fb_cell_w = 16;
    t.fb_cell_h = 16;
    t.fb_frames = 16;
    t.fb_ticks = 2.0f;
    t.lifetime = 45;
    t.builder = pfx_build_fireball_explosion;
    return t;
}

// The ice rows' own textures: top-bit art ids from the shared art of the fighter whose code
// runs (the trails read kill_y_on as "not an art id of slot 18").
constexpr art own(u32 id) {
    return {id, true};
}

// Ice shards bound to a new frame object, tumbling through a 128-pixel sheet of twelve 32 x 42
// cells, two ticks a cell, looping.
constexpr pfx_template ice_shards(s32 count, s32 births, f32 size, u32 sheet, pfx_builder_fn builder) {
    pfx_template t{};
    t.flags = PFXT_NEW_EMITTER_OBJ | PFXT_CALLER_TEXTURE;
    t.render_mask = 0x232;
    t.prop_mask = 0x53;
    t.accel_y = -0.002f;
    t.global_size = size;
    t.red = 240, t.green = 240, t.blue = 255, t.alpha = 255;
    t.birth_rate = births;
    t.capacity = count;
    t.texture_art = sheet;
    t.fb_sheet = 128;
    t.fb_cell_w = 32;
    t.fb_cell_h = 42;
    t.fb_frames = 12;
    t.fb_ticks = 2.0f;
    t.fb_loop = 1;
    t.builder = builder;
    return t;
}

// 1, the engine-driven erupt test: particles rising out of a box through sixteen 32 x 32 cells.
constexpr pfx_template erupt_test() {
    pfx_template t{};
    t.render_mask = 0x202;
    t.prop_mask = 0x2;
    t.accel_y = 0.002f;
    t.global_size = 0.8f;
    t.red = t.green = t.blue = t.alpha = 255;
    t.birth_rate = 2;
    t.capacity = 100;
    t.texture_art = 0x80B60006;
    t.fb_sheet = 128;
    t.fb_cell_w = 32;
    t.fb_cell_h = 32;
    t.fb_frames = 16;
    t.fb_ticks = 2.0f;
    t.lifetime = 16;
    t.builder = qxpfx_spawnupdate_attack_erupt_test;
    return t;
}

constexpr colour kMist = {255, 255, 255, 100};

// The weather rows' masks, from the fields each routine uses (render: position 12 bytes, colour
// 4, texture cells none; property records in the engine's order 0x300, 0x303, 0x304, 0x301,
// 0x302, 0x305, 0x306, 0x307, 0x308):
// - rain falls: offset 0x303, AGE -> 0x6 (16 bytes, AGE right after the offset); position and
//   the depth alpha -> 0x12 (16 bytes);
// - hail falls: offset, AGE (the cell), fall time 0x305 -> 0x16 (20 bytes); + cells -> 0x212;
// - snow falls: offset, velocity 0x304 -> 0xC; position only, the instance colour lit -> 0x2;
// - floor splashes: offset, AGE, tick counter 0x307 -> 0x46; position and cells, the instance
//   colour -> 0x202;
// - fighter splashes: AGE, tick counter -> 0x42; 0x202;
// - hail on the floor: velocity 0x300, offset, first velocity 0x304, AGE, life left 0x305,
//   bounces 0x307 -> 0x5F; with the depth alpha -> 0x212;
// - hail off fighters: velocity, first velocity 0x303, AGE -> 0x7; the instance colour -> 0x2.
struct masks {
    u32 render, props;
};
constexpr masks kRainFall = {0x12, 0x6};
constexpr masks kHailFall = {0x212, 0x16};
constexpr masks kSnowFall = {0x2, 0xC};
constexpr masks kFloorSplash = {0x202, 0x46};
constexpr masks kPlyrSplash = {0x202, 0x42};
constexpr masks kHailBounce = {0x212, 0x5F};
constexpr masks kHailPlyrBounce = {0x2, 0x7};

struct book {
    s32 sheet, cell_w, cell_h, cells;
    f32 ticks;
};
constexpr book kHailBook = {64, 16, 16, 16, 0.0f};

constexpr pfx_template weather(s32 cap, s32 births, f32 size, colour c, u32 art, masks m,
                               s32 life, f32 accel_y, f32 kill_y, f32 kill_z,
                               pfx_builder_fn builder, book b = {}) {
    pfx_template t = hand(cap, births, size, c, art_id(art), life, 0, builder, m.render, m.props,
                          accel_y);
    t.kill_y = kill_y;
    t.kill_z = kill_z;
    return b.sheet ? flip_book(t, b.sheet, b.cell_w, b.cell_h, b.cells, b.ticks, 0) : t;
}

#define B(name) qxpfx_spawnupdate_##name

} // namespace

const pfx_template pfx_yzu_table[PFX_YZU_TABLE_ROWS] = {
    named(B(yzu_bug_hunt)),
    erupt_test(),
    // 2 to 8: blood trails, bursts, glops, drips and clumps.
    hand(200, 20, 0.06f, kWhite, blood_kind(3), 240, YZU_TRAIL_SPLAT, B(plyr_blood_trail)),
    hand(150, 150, 0.06f, kWhite, blood_kind(0), 19, 0, B(plyr_blood_explode)),
    hand(75, 75, 0.06f, kWhite, blood_kind(1), 10, 0, B(plyr_blood_explode2)),
    hand(15, 3, 0.13f, kWhite, blood_kind(2), 5, 0, B(plyr_blood_glop), 0x32, 0x3, -0.002f),
    hand(4, 10, 0.13f, kWhite, blood_kind(2), 5, 0, B(plyr_blood_glop), 0x2, 0x3, -0.003f),
    hand(500, 7, 0.07f, kWhite, blood_kind(3), 240, YZU_DRIP_SPLAT, B(plyr_blood_dripping)),
    hand(50, 50, 0.06f, kWhite, blood_kind(3), 0, 0, B(plyr_blood_hands_clump), 0x2, 0, -0.003f),
    // 9 and 13, floor decals; 10 to 12, splats. Only row 10 is given whole, and row 11's
    // spacing of 20. Made here: 9 a pool decal of blood kind 10 the size of the decal model;
    // 11 the trail's splat, blood kind 8 growing from 0.1 to 0.3; 12 the drip's, kind 9, every
    // 25th drop, 0.08 to 0.22 (finer drops, smaller marks); 13 the finishing moves' wide pool,
    // kind 3, 1.3 across.
    splat(kWhite, 1, 10, 0.0f, 1.0f),
    splat(kWhite, 1, 8, 0.5f, 0.75f),
    splat(kWhite, 20, 8, 0.1f, 0.3f),
    splat(kWhite, 25, 9, 0.08f, 0.22f),
    splat(kWhite, 1, 3, 0.0f, 1.3f),
    // 14 and 15, the bleeding spurts: drawn with size and colour, their velocity, AGE, a vector
    // and an integer kept.
    hand(64, 2, 0.2f, kWhite, blood_kind(4), 16, 0, B(plyr_blood_bleed_spurt), 0x32, 0x47, -0.001f),
    hand(128, 2, 0.1f, kWhite, blood_kind(4), 16, 0, B(plyr_blood_bleed_spurt_long), 0x32, 0x47,
         -0.004f),
    // 16 to 18: sweat.
    hand(50, 4, 0.05f, kSweat, art_id(0x10082), 30, 0, B(plyr_sweat_trail)),
    hand(60, 15, 0.04f, kSweat, art_id(0x10082), 13, 0, B(plyr_sweat_explode)),
    hand(40, 8, 0.04f, kSweat, art_id(0x10082), 11, 0, B(plyr_sweat_explode2)),
    // 19 meat chunks, 20 skin and flesh.
    gore_shard(100, 0x10070),
    gore_shard(200, 0x10071),
    // 21 and 22, fighter 11's ice slide: a flat strip without velocities and a mist.
    hand(120, 3, 0.75f, kWhite, own(0x80CF0013), 60, 0, B(attack_iceslide_trail), 0x72, 0x6, -0.008f),
    hand(240, 8, 0.4f, kMist, own(0x80CF0014), 60, 0, B(attack_iceslide_mist), 0x32, 0xE, 0.0003f),
    // 23, fighter 11's ice magic, drawn by the attractor.
    hand(300, 7, 0.2f, kWhite, art_id(0x80CF0012), 45, 0, B(attract_ice_magic_zirvela), 0x32),
    // 24 the freeze beam, 25 and 26 the ice body's shards and dust.
    hand(25, 3, 0.4f, kMist, own(0x80CF0013), 0, 0, B(attack_zirvela_freeze_beam), 0x2, 0x6),
    ice_shards(90, 90, 0.05f, 0x80CF0015, B(attack_zirvela_icebody_exp)),
    hand(180, 1, 0.5f, kMist, own(0x80CF0014), 180, 0, B(attack_icebody_dust), 0x32, 0xE),
    // 27 to 29, fighter 1's gun: tracers, the muzzle flash and shells.
    hand(10, 2, 0.085f, kWhite, art_id(0x8087000A), 15, 0, B(attack_gun_tracer), 0x2, 0x3),
    flip_book(hand(1, 1, 1.0f, kWhite, art_id(0x80870009), 0, 0, B(attack_gun_muzzle_flash), 0x202,
                   0x42),
              64, 32, 32, 4, 4.0f, 1),
    hand(100, 4, 0.1f, kWhite, art_id(0x8087000A), 0, 0, B(attack_gun_shell), 0x2, 0x3, -0.005f),
    // 30 the ground punch's trail, 31 fighter 14's glow.
    hand(30, 3, 0.8f, {255, 255, 255, 100}, art_id(0x80870008), 10, 0, B(attack_hexmorblast_trail),
         0x32),
    hand(90, 1, 1.2f, {255, 255, 255, 100}, art_id(0x80C00013), 90, 0, B(attack_fz_glow), 0x32),
    // 32 to 35, the lasers of fighters 21 and 7 and the burning of fighter 7's loser.
    hand(120, 1, 0.1f, {255, 255, 255, 100}, art_id(0x80E80011), 120, 0,
         B(attack_vrego_laser_beam), 0x2, 0),
    flip_book(hand(250, 2, 0.4f, kWhite, art_id(0x1007C), 0, 0, B(galdreth_vostik_burn_looser),
                   0x212, 0x4E, 0.005f),
              64, 16, 16, 16, 8.0f, 0),
    hand(100, 1, 0.4f, {255, 255, 255, 100}, art_id(0x80A50008), -1, 0,
         B(galdreth_vostik_laser_beam), 0x2, 0),
    flip_book(hand(25, 1, 0.08f, kWhite, art_id(0x80A50009), 0, 0, B(galdreth_vostik_sear_looser),
                   0x202, 0x4E, 0.001f),
              64, 16, 16, 16, 1.0f, 0),
    // 36 to 40, fighter 9: the kiss's pink dust and heart, the vomit, its chunks and its splat.
    hand(100, 3, 0.8f, {255, 255, 255, 150}, art_id(0x80AC0005), 180, 0, B(attack_kiss_of_death),
         0x32, 0xE, 0.00005f),
    hand(1, 1, 0.8f, {255, 255, 255, 150}, art_id(0x80AC0006), 180, 0, B(attack_irbeth_heart), 0x32,
         0xE, 0.00005f),
    through_frame(flip_book(hand(64, 2, 0.2f, kWhite, art_id(0x80AC0012), 0, 40, B(qz_irbeth_vomit),
                                 0x202, 0x4E, -0.005f),
                            64, 16, 16, 16, 6.0f, 0)),
    through_frame(flip_book(hand(8, 1, 0.2f, kWhite, art_id(0x80AC0014), 0, 0,
                                 B(qz_irbeth_vomit_chunks), 0x202, 0x4E, -0.003f),
                            64, 16, 16, 16, 2.0f, 0)),
    plain_splat(kWhite, 10, 0x80AC0013, 0.005f, 0.45f),
    // 41, fighter 19's ice magic, drawn by the attractor.
    hand(100, 10, 0.1f, {150, 150, 255, 255}, own(0x80DE0015), 30, 0, B(attract_ice_magic)),
    iceball_explosion(),
    // 43 and 44, the ice ball's mist and tail.
    hand(240, 8, 0.4f, {255, 255, 255, 100}, own(0x80DE0013), 30, 0, B(attack_3dp_iceball_mist),
         0x32, 0xE, 0.0003f),
    hand(148, 2, 0.2f, {95, 230, 247, 255}, own(0x80DE0015), 240, 0,
         B(attack_3dp_iceball_tail), 0x32, 0xE, -0.0003f),
    // 45 the thaw shards; 46 and 47 fighter 19's ice slide.
    ice_shards(240, 25, 0.1f, 0x80DE0014, B(attack_3dp_iceball_shard)),
    hand(120, 3, 0.75f, kWhite, own(0x80DE0012), 60, 0, B(attack_iceslide_trail), 0x72, 0x6, -0.008f),
    hand(240, 8, 0.4f, kMist, own(0x80DE0013), 60, 0, B(attack_iceslide_mist), 0x32, 0xE, 0.0003f),
    // 48 to 54, 57 to 65: the weather (effects/yzu_weather.cpp).
    weather(700, 7, 0.14f, {255, 255, 255, 210}, 0x10077, kHailFall, 0, -0.0025f, 0.0f, 0.7f,
            B(weather_hail), kHailBook),
    weather(550, 3, 0.14f, {255, 255, 255, 210}, 0x10077, kHailBounce, 180, -0.008f, 0.0f, 0.7f,
            B(weather_hailsplash), kHailBook),
    weather(10, 4, 0.07f, {190, 190, 190, 120}, 0x10076, kHailPlyrBounce, 30, -0.006f, 0.0f, 0.7f,
            B(weather_hailsplashplyr)),
    weather(700, 7, 1.0f, {165, 165, 165, 0}, 0x10078, kRainFall, 0, -0.006f, 0.0f, 0.7f,
            B(weather_rain)),
    weather(500, 5, 0.7f, {130, 130, 130, 0}, 0x10078, kRainFall, 0, -0.006f, 0.0f, 0.7f,
            B(weather_rainfill)),
    weather(200, 8, 0.3f, {255, 255, 255, 0}, 0x1007A, kFloorSplash, -1, 0.0f, 0.0f, 0.7f,
            B(weather_rainsplash), {64, 16, 16, 16, 1.6f}),
    weather(10, 10, 0.14f, kWhite, 0x1007A, kPlyrSplash, -1, 0.0f, 0.0f, 0.7f,
            B(weather_rainsplashplyr), {64, 16, 16, 16, 1.0f}),
    // 55 and 56, the cracks the fighters' landings leave in arena 6's ice.
    plain_splat(kWhite, 1, 0x1000004, 0.7f, 1.0f),
    plain_splat(kWhite, 1, 0x1000003, 1.4f, 2.0f),
    weather(750, 0, 0.18f, kWhite, 0x10080, kSnowFall, 0, -0.0001f, 0.0f, 0.7f, B(weather_snow)),
    weather(200, 0, 0.08f, {255, 255, 255, 176}, 0x10080, kSnowFall, 0, -0.0001f, 0.0f, 0.7f,
            B(weather_snowfill)),
    weather(120, 1, 0.1f, {255, 255, 255, 200}, 0x10081, kFloorSplash, -1, 0.0f, 0.0f, 0.7f,
            B(weather_snowmelt), {64, 16, 16, 16, 7.0f}),
    weather(900, 12, 8.0f, {190, 190, 190, 190}, 0x10078, kRainFall, 0, -0.12f, -100.0f, 7.0f,
            qxpfx_init_weather_journey_rain),
    weather(100, 6, 4.0f, kWhite, 0x10079, kFloorSplash, -1, 0.0f, -700.0f, 7.0f,
            qxpfx_init_weather_journey_map_rainsplash, {64, 16, 16, 16, 1.6f}),
    weather(750, 0, 3.0f, {255, 255, 255, 128}, 0x10080, kSnowFall, 0, -0.002f, -100.0f, 7.0f,
            qxpfx_init_weather_journey_snow),
    weather(120, 1, 2.0f, {255, 255, 255, 200}, 0x10081, kFloorSplash, -1, 0.0f, 0.0f, 7.0f,
            qxpfx_init_weather_snow_melt_journey_map, {64, 16, 16, 16, 7.0f}),
    weather(600, 5, 4.0f, {255, 255, 255, 210}, 0x10077, kHailFall, 0, -0.05f, -100.0f, 7.0f,
            qxpfx_init_weather_hail_journey_map, kHailBook),
    weather(300, 2, 4.0f, {255, 255, 255, 210}, 0x10077, kHailBounce, 180, -0.2f, 0.0f, 7.0f,
            qxpfx_init_weather_hail_splash_journey_map, kHailBook),
};

#undef B

namespace {

const char* const kRowNames[PFX_YZU_TABLE_ROWS] = {
    "yzu_bug_hunt", "attack_erupt_test", "plyr_blood_trail", "plyr_blood_explode",
    "plyr_blood_explode2", "plyr_blood_glop", "plyr_blood_glop", "plyr_blood_dripping",
    "plyr_blood_hands_clump", nullptr, nullptr, nullptr, nullptr, nullptr,
    "plyr_blood_bleed_spurt", "plyr_blood_bleed_spurt_long", "plyr_sweat_trail",
    "plyr_sweat_explode", "plyr_sweat_explode2", "plyr_gore_shard", "plyr_gore_shard",
    "attack_iceslide_trail", "attack_iceslide_mist", "attract_ice_magic_zirvela",
    "attack_zirvela_freeze_beam", "attack_zirvela_icebody_exp", "attack_icebody_dust",
    "attack_gun_tracer", "attack_gun_muzzle_flash", "attack_gun_shell",
    "attack_hexmorblast_trail", "attack_fz_glow", "attack_vrego_laser_beam",
    "galdreth_vostik_burn_looser", "galdreth_vostik_laser_beam", "galdreth_vostik_sear_looser",
    "attack_kiss_of_death", "attack_irbeth_heart", "qz_irbeth_vomit", "qz_irbeth_vomit_chunks",
    nullptr, "attract_ice_magic", "attack_3dp_iceball_expld", "attack_3dp_iceball_mist",
    "attack_3dp_iceball_tail", "attack_3dp_iceball_shard", "attack_iceslide_trail",
    "attack_iceslide_mist", "weather_hail", "weather_hailsplash", "weather_hailsplashplyr",
    "weather_rain", "weather_rainfill", "weather_rainsplash", "weather_rainsplashplyr", nullptr,
    nullptr, "weather_snow", "weather_snowfill", "weather_snowmelt", "weather_journey_rain",
    "weather_journey_map_rainsplash", "weather_journey_snow", "weather_snow_melt_journey_map",
    "weather_hail_journey_map", "weather_hail_splash_journey_map",
};

} // namespace

const char* pfx_yzu_row_name(s32 row) {
    return row >= 0 && row < PFX_YZU_TABLE_ROWS ? kRowNames[row] : nullptr;
}

const pfx_template* yzu_row(s32 row) {
    return row >= 0 && row < PFX_YZU_TABLE_ROWS ? &pfx_yzu_table[row] : nullptr;
}
