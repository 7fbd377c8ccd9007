// The fighter effect family's template rows, addressed by row index. Every row leaves the
// texture and flip-book to its starting routine (flag 4) and has no acceleration, no kill plane
// and no lifetime (row 0's 25 ticks aside); rows 6, 10, 41 and 54 are unused and keep their
// places so that the others keep their numbers.
#include "effects/zol.h"

namespace {

struct colour {
    f32 r, g, b, a;
};
constexpr colour kWhite = {255, 255, 255, 255};
constexpr colour kBlack = {0, 0, 0, 0};
constexpr colour kBarf = {255, 255, 255, 175};

constexpr pfx_template row(u32 flags, u32 render, u32 props, f32 size, colour c, s32 births,
                           s32 capacity, s32 lifetime = 0, pfx_builder_fn builder = nullptr) {
    pfx_template t{};
    t.flags = flags;
    t.render_mask = render;
    t.prop_mask = props;
    t.global_size = size;
    t.red = c.r, t.green = c.g, t.blue = c.b, t.alpha = c.a;
    t.birth_rate = births;
    t.capacity = capacity;
    t.lifetime = lifetime;
    t.builder = builder;
    return t;
}

} // namespace

void mkpfx_build_fatman_barf_splat(pfx_instance* inst) {
    inst->iflags |= PFXI_FIXED_AXES;
    const f32 axes[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (s32 a = 0; a < 2; ++a)
        for (s32 k = 0; k < 3; ++k)
            inst->fixed_axes[a][k] = axes[a][k];
    inst->z_nudge = -0.05f;
}

// flags, render mask, property mask, global size, colour, births per tick, capacity.
const pfx_template izk_pfx_table[IZK_PFX_ROWS] = {
    row(4, 0x222, 0x3, 0.5f, kBarf, 10, 250, 25, nullptr), //  0 fatman_barf
    row(5, 0x72, 0x2, 0.0f, kWhite, 5, 55, 0, mkpfx_build_fatman_barf_splat), //  1 fatman_barf_splat
    row(5, 0x232, 0x43, 0.0f, kWhite, 2, 18), //  2 fatman_barf_chunks
    row(5, 0x232, 0x3, 0.0f, kWhite, 2, 90), //  3 fatman_barf_steam
    row(4, 0x232, 0x3, 0.1f, kWhite, 20, 300), //  4 fatman_belly_slam
    row(4, 0x32, 0x3, 0.5f, kWhite, 5, 240), //  5 volkrash_charge_mist
    row(5, 0x272, 0x43, 0.0f, kWhite, 1, 15), //  6 unused
    row(4, 0x72, 0x2, 0.0f, kWhite, 12, 108), //  7 volkrash_surf
    row(4, 0x32, 0x3, 0.0f, kWhite, 12, 192), //  8 volkrash_surf_smoke
    row(5, 0x212, 0x3, 0.1f, kWhite, 100, 500), //  9 keshult_flyball_explode
    row(5, 0x232, 0x3, 0.1f, kWhite, 10, 50), // 10 unused
    row(4, 0x212, 0x3, 0.05f, kWhite, 4, 112), // 11 vrego_laser_sear
    row(4, 0x232, 0x3, 0.5f, kWhite, 4, 280), // 12 vrego_laser_smoke
    row(4, 0x32, 0x2, 0.5f, kWhite, 1, 9), // 13 vrego_eye_glow
    row(4, 0x232, 0x43, 0.1f, kWhite, 15, 190), // 14 vamp_f_blood_ball_trail
    row(5, 0x232, 0x3, 0.1f, kWhite, 100, 101), // 15 vamp_f_blood_ball_explode
    row(5, 0x232, 0x3, 0.1f, kWhite, 15, 75), // 16 pelskor_bomb_explosion_flames
    row(5, 0x232, 0x3, 0.1f, kWhite, 20, 180), // 17 pelskor_bomb_waves
    row(5, 0x232, 0x3, 0.1f, kWhite, 10, 50), // 18 pelskor_bomb_explode
    row(5, 0x232, 0x43, 0.0f, kWhite, 10, 30), // 19 pelskor_bomb_shrapnel
    row(4, 0x232, 0x53, 0.5f, kWhite, 5, 220), // 20 vezhrak_head_flames
    row(4, 0x232, 0x53, 0.5f, kWhite, 10, 480), // 21 torch_flaming_limbs
    row(4, 0x232, 0x43, 0.1f, kWhite, 15, 200), // 22 zogmar_acid_spit_trail
    row(5, 0x232, 0x3, 0.1f, kWhite, 150, 150), // 23 zogmar_acid_spit_explode
    row(4, 0x232, 0x3, 0.1f, kWhite, 1, 100), // 24 zogmar_acid_spit_steam
    row(5, 0x232, 0x3, 0.1f, kWhite, 20, 60), // 25 zogmar_acid_explode_steam
    row(4, 0x32, 0x3, 0.0f, kBlack, 1, 9), // 26 ulvent_zap_trail
    row(5, 0x32, 0x43, 0.0f, kBlack, 50, 150), // 27 ulvent_zap_explode
    row(4, 0x32, 0x3, 0.0f, kBlack, 12, 216), // 28 ulvent_shadowkick
    row(4, 0x232, 0x3, 0.5f, kWhite, 15, 750), // 29 vostik_clap
    row(4, 0x232, 0x2, 0.5f, kWhite, 1, 1), // 30 vostik_clap_flash
    row(4, 0x232, 0x3, 0.5f, kWhite, 1, 49), // 31 vostik_clap_debris
    row(4, 0x72, 0x2, 0.5f, kWhite, 1, 2), // 32 weapon_flash
    row(4, 0x32, 0x3, 0.5f, kWhite, 9, 300), // 33 weapon_spark
    row(4, 0x32, 0x3, 0.5f, kWhite, 4, 300), // 34 weapon_bouncy_spark
    row(4, 0x232, 0x3, 0.5f, kWhite, 20, 1000), // 35 weapon_blood_swipe
    row(5, 0x232, 0x3, 0.5f, kWhite, 5, 500), // 36 weskagholan_zap_trail
    row(5, 0x232, 0x3, 0.5f, kWhite, 50, 150), // 37 weskagholan_zap_explode
    row(4, 0x232, 0x3, 0.5f, kWhite, 24, 72), // 38 okthar_body_explode
    row(4, 0x232, 0x3, 0.5f, kWhite, 2, 50), // 39 okthar_zap_tail
    row(5, 0x232, 0x3, 0.5f, kWhite, 15, 30), // 40 okthar_zap_explode
    row(4, 0x232, 0x2, 0.5f, kWhite, 2, 18), // 41 unused
    row(4, 0x232, 0x3, 0.5f, kWhite, 10, 160), // 42 duskelvehra_skull_flames
    row(4, 0x232, 0x3, 0.5f, kWhite, 1, 70), // 43 duskelvehra_skull_smoke
    row(4, 0x232, 0x3, 0.5f, kWhite, 10, 280), // 44 duskelvehra_skull_blood
    row(4, 0x232, 0x3, 0.5f, kWhite, 20, 120), // 45 duskelvehra_skull_explode
    row(4, 0x232, 0x3, 0.5f, kWhite, 50, 150), // 46 zehnupavro_hat_explode
    row(4, 0x232, 0x3, 0.5f, kWhite, 20, 240), // 47 zehnupavro_hat_trail
    row(4, 0x232, 0x3, 0.5f, kWhite, 50, 150), // 48 zehnupavro_hat_trail_explode
    row(4, 0x32, 0x43, 0.5f, kWhite, 10, 150), // 49 irbeth_kiss
    row(4, 0x232, 0x3, 0.1f, kWhite, 12, 360), // 50 orbelth_lift_smoke
    row(4, 0x32, 0x2, 0.5f, kWhite, 3, 3), // 51 orbelth_supermove
    row(4, 0x32, 0x13, 0.5f, kWhite, 12, 24), // 52 orbelth_supermove_reaction
    row(4, 0x32, 0x2, 0.5f, kWhite, 2, 18), // 53 uzgrath_eye_glow
    row(4, 0x232, 0x73, 0.5f, kWhite, 1, 20), // 54 unused
    row(4, 0x232, 0x3, 0.5f, kWhite, 5, 50), // 55 uzgrath_ground_pound_smoke
    row(4, 0x232, 0x43, 0.5f, kWhite, 20, 100), // 56 uzgrath_ground_pound_debris
    row(4, 0x72, 0x42, 0.5f, kWhite, 1, 5), // 57 uzgrath_ground_pound_crack
    row(4, 0x232, 0x3, 0.5f, kWhite, 25, 75), // 58 uzgrath_throw_bleed
    row(4, 0x232, 0x3, 0.5f, kWhite, 10, 30), // 59 uzgrath_ball_smoke
    row(5, 0x232, 0x3, 0.5f, kWhite, 15, 450), // 60 uzgrath_breath
    row(4, 0x272, 0x2, 0.5f, kWhite, 1, 20), // 61 yrvan_fire_ball_trail
    row(5, 0x272, 0x2, 0.5f, kWhite, 1, 10), // 62 yrvan_fire_ball_explode
    row(5, 0x272, 0x3, 0.5f, kWhite, 20, 20), // 63 yrvan_fire_ball_explode_sparkies
    row(4, 0x272, 0x3, 0.5f, kWhite, 3, 117), // 64 yrvan_fire_ball_embers
    row(4, 0x32, 0x53, 0.5f, kWhite, 12, 72), // 65 yrvan_soul_steal
    row(4, 0x32, 0xD3, 0.5f, kWhite, 2, 30), // 66 yrvan_soul_absorb
    row(4, 0x232, 0x3, 0.5f, kWhite, 10, 30), // 67 getup_fist_smoke
    row(4, 0x232, 0x3, 0.5f, kWhite, 1, 100), // 68 attach_smoke_to_bone
    row(4, 0x232, 0x3, 0.1f, kWhite, 12, 360), // 69 react_attach_smoke_to_bones
    row(4, 0x232, 0x3, 0.1f, kWhite, 10, 20), // 70 spit
    row(4, 0x232, 0x3, 0.5f, kWhite, 1, 150), // 71 buddah_acid_smoke
};
