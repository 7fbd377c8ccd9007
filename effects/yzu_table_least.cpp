#include "effects/yzu_table_least.h"

#include "pfx/fx.h"

namespace {

struct yzu_rows {
    pfx_template row[PFX_YZU_TABLE_ROWS];
};

constexpr yzu_rows make_rows() {
    yzu_rows r{};
    // 42, the ice ball's explosion: the game names only its builder, so it is the fireball
    // explosion (pfx_table row 10) burning cold: fighter 19's ice burst sheet (0x80DE0016, 64
    // pixels, sixteen 16 x 16 cells of a frost flash spreading into glittering mist), 25 births
    // a tick into 80 particles that live one run of 45 ticks, a bluish white.
    pfx_template& burst = r.row[42];
    burst.flags = PFXT_NEW_EMITTER_OBJ | PFXT_CALLER_TEXTURE;
    burst.render_mask = 0x232;
    burst.prop_mask = 0x2;
    burst.red = 220;
    burst.green = 240;
    burst.blue = 255;
    burst.alpha = 255;
    burst.birth_rate = 25;
    burst.capacity = 80;
    burst.texture_art = 0x80DE0016;
    burst.fb_sheet = 64;
    burst.fb_cell_w = 16;
    burst.fb_cell_h = 16;
    burst.fb_frames = 16;
    burst.fb_ticks = 2.0f;
    burst.fb_loop = 0;
    burst.lifetime = 45;
    burst.builder = pfx_build_fireball_explosion;
    // 43 and 44, the ice ball's mist and tail, as far as their trail reads them.
    pfx_template& mist = r.row[43];
    mist.render_mask = 0x32;
    mist.prop_mask = 0xE;
    mist.accel_y = 0.0003f;
    mist.global_size = 0.4f;
    mist.red = mist.green = mist.blue = 255;
    mist.alpha = 100;
    mist.birth_rate = 8;
    mist.capacity = 240;
    mist.texture_art = 0x80DE0013;
    mist.lifetime = 30;
    pfx_template& tail = r.row[44];
    tail.render_mask = 0x32;
    tail.prop_mask = 0xE;
    tail.accel_y = -0.0003f;
    tail.global_size = 0.2f;
    tail.red = 95;
    tail.green = 230;
    tail.blue = 247;
    tail.alpha = 255;
    tail.birth_rate = 2;
    tail.capacity = 148;
    tail.texture_art = 0x80DE0015;
    tail.lifetime = 240;
    return r;
}

constexpr yzu_rows kRows = make_rows();

} // namespace

const pfx_template pfx_yzu_table[PFX_YZU_TABLE_ROWS] = {
#define R(i) kRows.row[i]
    R(0),  R(1),  R(2),  R(3),  R(4),  R(5),  R(6),  R(7),  R(8),  R(9),  R(10),
    R(11), R(12), R(13), R(14), R(15), R(16), R(17), R(18), R(19), R(20), R(21),
    R(22), R(23), R(24), R(25), R(26), R(27), R(28), R(29), R(30), R(31), R(32),
    R(33), R(34), R(35), R(36), R(37), R(38), R(39), R(40), R(41), R(42), R(43),
    R(44), R(45), R(46), R(47), R(48), R(49), R(50), R(51), R(52), R(53), R(54),
    R(55), R(56), R(57), R(58), R(59), R(60), R(61), R(62), R(63), R(64), R(65),
#undef R
};
