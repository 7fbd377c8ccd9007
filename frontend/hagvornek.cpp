/*
 * Runs a strength contest in which one or two fighters fill a meter by repeated presses and then
 * strike an object. p_hagvorn_gamelogic loads the arena and fighters, resets the shared hgv state,
 * hands the fighters' processes to p_hagvorn_sequence and then becomes p_hagvorn_game_loop. These
 * processes meet through flags in hgv, such as warmed_up, input_on, timer_done, result and
 * finished, which the switch handlers also change. Screen objects are reached through qxitem
 * handles, checked before use because the object may be gone. end_hagvorn stores the new levels
 * and clears the screen before control goes back to the fight flow.
 */
#include "frontend/hagvornek.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "effects/yzu.h"
#include "effects/zyp.h"
#include "effects/zyp_shards.h"
#include "fight/constrain.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "frontend/journey_mode.h"
#include "frontend/loadscreen.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "kernel/switch.h"
#include "platform/os/OSReport.h"
#include "persist/plyrprofile.h"
#include "pfx/fx.h"
#include "pfx/particle.h"
#include "pfx/qx_particle.h"
#include "render/ani_texture.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/gc_2d.h"
#include "render/image.h"
#include "render/light.h"
#include "render/shadow.h"
#include "rig/anim_proc.h"
#include "rig/anim_record.h"
#include "rig/cloth.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <algorithm>
#include <cstdio>

extern const ssf_dir_entry ssf_dir_hagvorn[];

namespace {

// Packs the section into the upper 16 bits and the entry into the lower ones; the shift binds
// tighter than the or, so entries must stay below 0x10000.
constexpr u32 art(u32 entry) {
    return HGV_SECTION << 16 | entry;
}
constexpr s32 HGV_ARENA = 16;
constexpr s32 SLOT_ARENA_ART = 14;
constexpr s32 ANY_SLOT = 18;
constexpr s32 HGV_PRIORITY = 27;
constexpr s32 HGV_FX_PRIORITY = 28;
constexpr u32 PART_PEDESTAL_TOP = 30;
constexpr u32 PART_PEDESTAL_BASE = 31;
constexpr u32 SOBJ_WHOLE = 2, SOBJ_LEFT = 3, SOBJ_RIGHT = 4;
constexpr f32 OBJ_Z = 0.85f;
constexpr f32 PEDESTAL_TOP_Y = 1.26f;
// The placement bits that init_hagvorn saves per fighter and end_hagvorn puts back. Both must use
// the same mask, or a bit changed for the game would stay changed in the fight.
constexpr u8 HGV_SAVED_PLACEMENT =
    FOBJ_FACE_OPPONENT | FOBJ_REPEL | FOBJ_TIGHTROPE | QXOBJ_GROUND_PULL | QXOBJ_GROUNDING;

enum : s32 {
    SND_SIGN = 21,
    SND_BOTH_FAILED = 22,
    SND_COUNTDOWN = 1280,
    SND_TIME_UP = 1281,
    SND_BREAK_DIAMOND = 1286,
    SND_BREAK_STONE = 1287,
    SND_BREAK_WOOD = 1288,
    SND_MISS_LIGHT = 1289,
    SND_BREAK_IRON = 1290,
    SND_MISS_HEAVY = 1291,
    SND_CROWD = 1292,
    SND_GET_READY = 1297,
    SND_AWARD = 461,
};

// Only a record numbered 1 gives player 1; a null record falls to player 0, so the result can
// always index hgv.p.
s32 player_of_record(const qxpdata_plyr* r) {
    return r && r->player_number == 1 ? 1 : 0;
}
qxobj* fighter_obj(s32 player) {
    return player ? p2_obj : p1_obj;
}
// In a two-player game main_pid is 0x1001, so this is 0. With one fighter it names the side in
// play, which may be either.
s32 main_player() {
    return hgv.main_pid == 0x1002 ? 1 : 0;
}
// Clamps first, so a level out of range still gives a valid row.
const hgv_obj_data& level_row(s32 player) {
    return hgv_obj_data_table[hgv_clamp_level(hgv_level(player))];
}
bool playing(s32 player) {
    return hgv.p[player].result != HGV_NOT_PLAYING;
}
screen_obj* screen_item(const qxitem* item) {
    return reinterpret_cast<screen_obj*>(qxitem_get(item));
}

// Every tick one frame of the running fighter's animation.
void step_frames(s32 ticks) {
    for (s32 i = 0; i < ticks; ++i) {
        qxproc_sleep(1.0f);
        ani_1_frame();
    }
}
// Without animation data this and last_frame both give 0. The warm-up loop then tests 0 <= -10 and
// ends at once instead of hanging.
f32 current_frame() {
    return plyr_anim_pdata ? plyr_anim_pdata->cur.frame : 0.0f;
}
f32 last_frame() {
    return plyr_anim_pdata ? plyr_anim_pdata->cur.hi_frame : 0.0f;
}

// Screen objects made transparent, remembered for the fades.
constexpr s32 MAX_FADED = 16;
// Holds handles, not pointers, so a fade that sleeps between steps can outlive a picture: alpha
// skips an entry that no longer resolves. init_hagvorn must zero the counts before a new game
// fills the sets.
struct faded_set {
    qxitem screen[MAX_FADED];
    s32 count;
    void add(screen_obj* o) {
        // A null picture is ignored, so callers can pass a failed load straight in. With 16
        // entries held, a further object is neither hidden nor remembered and so stays out of the
        // fades.
        if (!o || count >= MAX_FADED) return;
        pfx_2d_obj_set_alpha(o, 0);
        qxitem_set(&screen[count++], &o->header);
    }
    void alpha(u8 a) const {
        for (s32 i = 0; i < count; ++i)
            if (screen_obj* o = screen_item(&screen[i])) pfx_2d_obj_set_alpha(o, a);
    }
};
faded_set bar_pieces;   // flames, arrows, bars, backs
faded_set item_pieces;  // the item bar's two halves
faded_set label_pieces; // the object labels
faded_set coin_pieces;  // the coin pictures
// One colour per level, kept at file scope because hgv_break passes an entry's address to the
// shard effect; the storage outlives that call.
u32 shard_colours[HGV_LEVELS];

// Drawn above what was made before it.
screen_obj* picture(s32 slot, u32 oid, u32 artid, s32 x, s32 y) {
    screen_obj* o = load_2d_pfxobj_xy(slot, oid, artid, 0, x, y);
    if (o) screen_obj_to_front(o);
    return o;
}

void fade_texts(u32 oid, u8 a) {
    pfx_2d_font_set_alpha_by_id(oid, a);
}

// Rewrites the four corners of the bar from shown_might, not might, so the bar glides. The top
// runs from 93 when empty, equal to the bottom, to 423 when full; at 0.5 it is 423 - 165 = 258.
// Player 1's bar is mirrored to the right edge of the screen.
void write_bar_quad(s32 player) {
    screen_obj* bar = screen_item(&hgv.p[player].bar);
    // The bar does not exist before init_might_bars or after destroy_might_bars, and then there is
    // nothing to write.
    if (!bar || !bar->quad) return;
    const f32 x0 = player ? f32(screen_width - 70) : 54.0f;
    const f32 x1 = player ? f32(screen_width - 54) : 70.0f;
    const f32 bottom = 93.0f;
    const f32 top = 423.0f - 330.0f * (1.0f - hgv.p[player].shown_might);
    const f32 xy[4][2] = {{x0, bottom}, {x0, top}, {x1, top}, {x1, bottom}};
    // The corners are absolute screen positions, so the object's own offset has to be zero.
    bar->x = bar->y = 0;
    for (s32 i = 0; i < 4; ++i) {
        bar->quad->corners[i].x = xy[i][0];
        bar->quad->corners[i].y = xy[i][1];
    }
    bar->quad->dirty = 1;
}

void start_fade(qxproc_code routine) {
    create_qxproc_generic_tinystack(PID_HGV_FADE, HGV_FX_PRIORITY, routine, sizeof(qxpdata_generic),
                                    nullptr);
}
// Called from two places, the end of p_hgv_intro_sign and a press in hagvorn_increase. Whichever
// comes first clears hgv.sign_on, and that keeps the fades from being started twice.
void start_bar_fade_ins() {
    start_fade(p_hgv_might_bars_fade_in);
    start_fade(p_hgv_item_bar_fade_in);
}

// Alone, the message goes to x 192; with two players, player 0 gets 64 and player 1 gets 320, so
// both results can stand side by side.
void show_result(u32 artid) {
    const s32 p = player_of_record(plyr_pdata);
    const s32 x = hgv.two_players ? message_x_positions[1 + p] : message_x_positions[0];
    picture(ANY_SLOT, OID_HGV_RESULT, artid, x, 348);
}

void start_break_apart(qxobj* obj, s32 level);

// The break: the sound, shards and dust in the object's colour, the halves falling apart (the
// diamond's sparkle ends and its halves start first).
void hgv_break(qxobj* obj, s32 level, s32 sound) {
    // Guards the tables below, which are indexed by level without clamping.
    if (!obj || level < 0 || level >= HGV_LEVELS) return;
    const bool diamond = level == HGV_LEVELS - 1;
    if (diamond) {
        if (auto* sp = reinterpret_cast<qxproc*>(qxitem_get(&hgv.p[player_of_record(plyr_pdata)].sparkle)))
            xfer_proc(sp, pfx_hgv_sparkle_die_immediate_proc);
        start_break_apart(obj, level);
    }
    const hgv_obj_data& d = hgv_obj_data_table[level];
    const RwV3d up = {0.0f, 0.05f, 0.0f};
    const RwV3d dust_up = {0.0f, 0.005f, 0.0f};
    snd_req(sound);
    if (pfx* e = start_qxpfx_shards(&truv_pfx_table[d.shard_row], pfx_statue_break_run, nullptr, -1,
                                    &obj->pos, &up, 3, 100, d.shard_size, 3.0f, 14, 0)) {
        pfx_native_set_rgba(&shard_colours[level], d.r, d.g, d.b, d.a);
        zyp_set_colours(e, &shard_colours[level]);
    }
    const u8 colour[4] = {u8(d.r), u8(d.g), u8(d.b), u8(d.a)};
    start_pfx_statue_dust(&obj->pos, &dust_up, d.dust, colour, 0.25f);
    if (!diamond) start_break_apart(obj, level);
}

// The start data of p_hgv_break_left_and_right. The header must stay first, since the block is
// created and read back through a qxhdr pointer.
struct hgv_break_data {
    qxhdr header;
    s32 level;
    qxitem obj;
};

// The object is passed on as a handle because the new process runs for many ticks and must be able
// to notice that the object is gone. If the process cannot be created, the halves simply do not
// fall.
void start_break_apart(qxobj* obj, s32 level) {
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_tinystack(PID_HGV_BREAK, HGV_FX_PRIORITY, p_hgv_break_left_and_right,
                                         sizeof(hgv_break_data), &data) ||
        !data)
        return;
    auto* d = reinterpret_cast<hgv_break_data*>(data);
    d->level = level;
    qxitem_set(&d->obj, &obj->header);
}

// The strike to its contact frame, the object broken, the result shown, on to 10 frames before
// the end.
void strike_success(u32 frames, const qxa_hdr* anim, s32 kind) {
    // The heel strike makes its voice later: its contact frame of 55 is only a first stop, and the
    // animation then runs on to frame 73 before the object breaks.
    if (kind != HGV_HEEL) random_voice(1);
    newani_to_frame_x(anim, 0, hgv_success_contact_frame(kind, frames), 1.0f, 1.0f, 0.05f);
    if (kind == HGV_HEEL) {
        random_voice(1);
        ani_to_frame_x(73.0f);
    }
    const s32 p = player_of_record(plyr_pdata);
    const s32 level = hgv_level(p);
    // Despite its name, pedestal holds the breakable object. If it never loaded, the break is
    // skipped but the success is still recorded and shown.
    auto* obj = reinterpret_cast<qxobj*>(qxitem_get(&hgv.p[p].pedestal));
    if (level >= 0 && level < HGV_LEVELS && obj) break_obj_sequence_table[level](obj, level);
    indicate_success();
    ani_to_blend_frame(10.0f);
}

// The counterpart of strike_success with nothing broken: the object stays whole, and
// indicate_failure picks sound and camera shake from the animation's length.
void strike_failure(u32 frames, const qxa_hdr* anim, s32 kind) {
    random_voice(1);
    newani_to_frame_x(anim, 0, hgv_failure_contact_frame(kind, frames), 1.0f, 1.0f, 0.05f);
    indicate_failure(frames);
    ani_to_blend_frame(10.0f);
}

// A null part is accepted, so the results of a lookup or a clone can be passed in unchecked. The
// dirty flag goes with the new position before the update.
void place_part(qxsobj* s, f32 x, f32 y) {
    if (!s) return;
    s->pos = {x, y, OBJ_Z};
    s->motion_flags |= QXOBJ_POS_DIRTY;
    unhide_sobj(s);
    update_qxsobj(s);
}

[[noreturn]] void leave_for_fight_flow() {
    minigame_leave(8);
}

} // namespace

// ---- tables ----

const hgv_obj_data hgv_obj_data_table[HGV_LEVELS] = {
    {art(0x0C), 167, 109, 63, 255, 0.2f, 0.08f, 139, 56, 0.075f, 6, 100, art(0x18)},
    {art(0x09), 126, 126, 126, 255, 0.3f, 0.19f, 86, 52, 0.03f, 15, 150, art(0x19)},
    {art(0x0A), 149, 113, 87, 255, 0.4f, 0.08f, 72, 56, 0.075f, 5, 200, art(0x1A)},
    {art(0x0B), 255, 255, 255, 255, 0.5f, 0.24f, 107, 52, 0.03f, 15, 250, art(0x1B)},
    {art(0x05), 133, 117, 99, 255, 0.6f, 0.16f, 159, 56, 0.075f, 7, 300, art(0x1C)},
    {art(0x06), 100, 100, 115, 255, 0.7f, 0.11f, 143, 52, 0.03f, 10, 350, art(0x1D)},
    {art(0x07), 126, 126, 126, 255, 0.8f, 0.15f, 89, 52, 0.01f, 3, 400, art(0x1E)},
    {art(0x08), 255, 255, 255, 200, 0.9f, 0.25f, 154, 52, 0.03f, 5, 450, art(0x1F)},
};

// Floor height and depth for each fighter, with six values apiece indexed by strike kind. Ids 0 to
// 23 have a row except 8, so from there on the row number is not the fighter id and hgv_offsets_of
// has to search.
const hgv_obj_offset hgv_obj_offset_table[HGV_OFFSET_ROWS] = {
    {0, {0.09f, 0.13f, 0, 0.1f, 0.12f, 0.18f}, {0.06f, -0.03f, 0, 0, 0, 0}},
    {1, {0.06f, 0.09f, 0.07f, 0.04f, 0.04f, 0.18f}, {0, 0, 0.05f, 0, -0.2f, 0}},
    {2, {0.1f, 0.12f, 0, 0.1f, 0.12f, 0.18f}, {0.04f, -0.05f, 0, 0, 0, 0}},
    {3, {0.04f, 0, 0, 0.1f, 0.12f, 0.15f}, {0.05f, 0, 0, 0, 0, 0}},
    {4, {0.1f, 0.21f, 0.12f, 0.01f, 0.08f, 0.12f}, {0.08f, 0, 0.08f, 0, 0, 0}},
    {5, {0, 0.04f, 0, 0.1f, 0.12f, 0.18f}, {0, 0, 0, 0, 0, 0}},
    {6, {0.08f, 0, 0, 0.1f, 0.12f, 0.18f}, {0, 0, 0, 0, 0, 0}},
    {7, {0.07f, 0.17f, 0.07f, 0.06f, 0.09f, 0.19f}, {0, 0, 0, 0, -0.18f, 0}},
    {9, {0.09f, 0.21f, 0.11f, 0.01f, 0.08f, 0.12f}, {0, 0, 0, 0, 0, 0}},
    {10, {0.1f, 0.04f, 0.06f, 0.1f, 0.12f, 0.18f}, {0, -0.1f, 0, 0, 0, 0}},
    {11, {0.09f, 0.21f, 0.11f, 0.01f, 0.08f, 0.12f}, {0, 0, 0, 0, -0.1f, 0}},
    {12, {0, 0.08f, -0.08f, -0.03f, 0, 0.1f}, {0, -0.03f, 0, 0, -0.18f, 0}},
    {13, {0.13f, 0, 0, 0.1f, 0.14f, 0.18f}, {0.05f, 0, 0, 0, -0.17f, 0}},
    {14, {0.1f, 0.1f, 0, 0.1f, 0.1f, 0.18f}, {0, -0.1f, 0, 0, -0.1f, 0}},
    {15, {0.09f, 0.21f, 0.11f, 0.01f, 0.08f, 0.12f}, {0, 0, 0, 0, 0, 0}},
    {16, {0.08f, 0, 0.1f, 0.1f, 0.12f, 0.18f}, {0, 0, 0, 0, 0, 0}},
    {17, {0.07f, 0.21f, 0.11f, 0.01f, 0.08f, 0.12f}, {0.04f, 0, 0, 0, 0, 0}},
    {18, {0.1f, 0, 0, 0.1f, 0.12f, 0.18f}, {0, 0, 0, 0, 0, 0}},
    {19, {0.1f, 0, 0, 0.1f, 0.12f, 0.18f}, {0, 0, 0, 0, 0, 0}},
    {20, {0.1f, 0.1f, 0, 0.08f, 0.12f, 0.18f}, {0, -0.05f, 0, 0.07f, 0, 0}},
    {21, {0.1f, 0, 0, 0.1f, 0.1f, 0.18f}, {0.06f, 0, 0, 0, -0.16f, 0}},
    {22, {0.1f, 0, 0, 0.1f, 0.12f, 0.18f}, {0, 0, 0, 0, 0, 0}},
    {23, {0.1f, 0, 0, 0.1f, 0.12f, 0.18f}, {0.05f, 0, 0, 0, -0.16f, 0}},
};

const hgv_dukral_color hagvorn_dukral_colors[2] = {{0, art(0x25)}, {1, art(0x22)}};
hgv_sound_row success_sounds[2] = {{1295, 0}, {1296, 0}};
hgv_sound_row failure_sounds[2] = {{1293, 0}, {1294, 0}};
const s32 heckle_sounds[10] = {1298, 1299, 1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307};
const s32 message_x_positions[3] = {192, 64, 320};

namespace {
// Mask 8 is the light_mask that hgv_build_breakable_obj gives the object; the two values have to
// be changed together. The same holds for the ambient light below.
const light_def hgv_direct_light = {.type = LIGHT_DIRECTIONAL,
                                    .routine = nullptr,
                                    .object_mask = 8,
                                    .colour = {0.63f, 0.59f, 0.56f, 1.0f},
                                    .angles = {0.78f, 3.14f, 0.0f}};
const light_def hgv_ambient_light = {.type = LIGHT_AMBIENT,
                                     .routine = nullptr,
                                     .object_mask = 8,
                                     .colour = {0.23f, 0.19f, 0.16f, 1.0f}};
} // namespace
// The null entry ends the list.
const light_def* const hgv_breakable_obj_lights[] = {&hgv_direct_light, &hgv_ambient_light,
                                                     nullptr};

// Indexed by level, in the same order as hgv_obj_data_table. The last entry must stay the diamond,
// because hgv_break and hgv_build_breakable_obj treat HGV_LEVELS - 1 as such.
const hgv_break_routine break_obj_sequence_table[HGV_LEVELS] = {
    break_bamboo, break_coal, break_board, break_block,
    break_lumber, break_marble, break_iron, break_diamond};
// Indexed by strike kind, as is the failure table below. The order must follow the HGV_ kind
// constants, since hgv_success_kind and hgv_failure_kind supply the index.
const hgv_strike_routine strike_s_sequence_table[HGV_STRIKE_KINDS] = {
    hgv_strike_s_chop, hgv_strike_s_1hfist, hgv_strike_s_2hfist,
    hgv_strike_s_head, hgv_strike_s_elbow,  hgv_strike_s_heel};
const hgv_strike_routine strike_f_sequence_table[HGV_STRIKE_KINDS] = {
    hgv_strike_f_chop, hgv_strike_f_1hfist, hgv_strike_f_2hfist,
    hgv_strike_f_head, hgv_strike_f_elbow,  hgv_strike_f_heel};

hgv_state hgv = {};
s32 p1_pedistal_obj_num = 0, p2_pedistal_obj_num = 0;
s32 p1_dukral_table_index = 0, p2_dukral_table_index = 0;

// ---- rules ----

s32 hgv_clamp_level(s32 level) {
    return std::clamp(level, 0, HGV_LEVELS - 1);
}

// A success climbs one level and wraps from the last to 0. Any other result, including one still
// HGV_OPEN, drops one level and stops at 0: from 3 a success gives 4 and a failure 2.
s32 hgv_next_level(s32 level, s32 result) {
    const s32 l = hgv_clamp_level(level);
    return result == HGV_SUCCESS ? (l + 1) % HGV_LEVELS : std::max(l - 1, 0);
}

// Returns a reference so that init_hagvorn and end_hagvorn can assign the level through it.
s32& hgv_level(s32 player) {
    return player ? p2_pedistal_obj_num : p1_pedistal_obj_num;
}
s32& hgv_dukral_index(s32 player) {
    return player ? p2_dukral_table_index : p1_dukral_table_index;
}

// One press adds 0.04 with a ceiling of 1, so from zero and without decay 25 presses would fill
// the meter.
void hgv_add_might(hgv_player* p) {
    p->might = std::min(p->might + 0.04f, 1.0f);
}

// Runs once per tick for each player. The loss is 2.7 percent of the present might, so a fuller
// meter drains faster: at 0.5 a tick costs 0.0135, and one press makes up for about three ticks.
// Returns whether the shown value moved, which tells p_might_bar_proc to redraw.
s32 hgv_step_might(hgv_player* p) {
    if (p->input_on) p->might = std::max(p->might - 0.027f * p->might, 0.0f);
    const f32 before = p->shown_might;
    // The shown value chases the real one by at most 0.01 a tick and is clamped to it, so it never
    // overshoots; a press of 0.04 takes about four ticks to appear. It goes on catching up after
    // input has closed.
    if (p->shown_might < p->might)
        p->shown_might = std::min(p->shown_might + 0.01f, p->might);
    else if (p->shown_might > p->might)
        p->shown_might = std::max(p->shown_might - 0.01f, p->might);
    return p->shown_might != before;
}

// Meeting the threshold exactly is enough.
s32 hgv_strike_succeeds(f32 might, s32 level) {
    return might >= hgv_obj_data_table[hgv_clamp_level(level)].threshold;
}

// A strike animation carries no kind of its own here, so its frame count identifies it. An
// animation of a new length needs an entry in this switch, and perhaps a contact frame below;
// otherwise the result is -1 and hgv_strike_success plays nothing.
s32 hgv_success_kind(u32 frames) {
    switch (frames) {
    case 111: return HGV_HEAD;
    case 121: return HGV_ELBOW;
    case 130: return HGV_2HFIST;
    case 131: case 139: case 181: return HGV_CHOP;
    case 133: return HGV_HEEL;
    case 180: return HGV_1HFIST;
    default: return -1;
    }
}

// The same lookup for failed strikes, with their own frame counts. Each count listed here is also
// listed as light or heavy in indicate_failure, so keep the two in step.
s32 hgv_failure_kind(u32 frames) {
    switch (frames) {
    case 207: case 374: case 569: return HGV_CHOP;
    case 265: case 460: return HGV_1HFIST;
    case 298: case 422: return HGV_2HFIST;
    case 463: case 592: return HGV_HEAD;
    case 385: case 524: return HGV_ELBOW;
    case 414: return HGV_HEEL;
    default: return -1;
    }
}

// The frame at which the blow lands, chosen by kind and, for the chop, by which animation it is:
// 139 frames gives 30, 181 gives 35 and the remaining chop 25. The default serves the heel.
f32 hgv_success_contact_frame(s32 kind, u32 frames) {
    switch (kind) {
    case HGV_CHOP: return frames == 139 ? 30.0f : frames == 181 ? 35.0f : 25.0f;
    case HGV_1HFIST: return 28.0f;
    case HGV_2HFIST: return 48.0f;
    case HGV_HEAD: return 32.0f;
    case HGV_ELBOW: return 34.0f;
    default: return 55.0f;
    }
}

// Here most kinds have a shorter and a longer animation with different contact frames, and the
// default serves the chop: 207 frames gives 24, 374 gives 28, and the third gives 26.
f32 hgv_failure_contact_frame(s32 kind, u32 frames) {
    switch (kind) {
    case HGV_HEEL: return 33.0f;
    case HGV_ELBOW: return frames == 385 ? 33.0f : 32.0f;
    case HGV_HEAD: return frames == 463 ? 35.0f : 32.0f;
    case HGV_2HFIST: return frames == 298 ? 23.0f : 30.0f;
    case HGV_1HFIST: return frames == 265 ? 28.0f : 31.0f;
    default: return frames == 207 ? 24.0f : frames == 374 ? 28.0f : 26.0f;
    }
}

// Draws one of two sounds, but takes the other if the drawn one has been used. Two players with
// the same outcome therefore hear different sounds. init_hagvorn clears the marks for the next
// game.
s32 hgv_pick_sound(hgv_sound_row rows[2]) {
    s32 i = randu0(2);
    if (rows[i].used) i = 1 - i;
    rows[i].used = 1;
    return rows[i].sound;
}

// Null means the fighter has no row; hgv_fix_player_y_position then uses zero offsets.
const hgv_obj_offset* hgv_offsets_of(s32 fighter_id) {
    for (const hgv_obj_offset& row : hgv_obj_offset_table)
        if (row.fighter_id == fighter_id) return &row;
    return nullptr;
}

// Null for a missing record or an entry past the table, so callers may compute an entry and test
// only the result.
const qxa_hdr* hgv_anim(const qxpdata_plyr* r, u32 entry) {
    return r && entry < HGV_ANIM_COUNT ? static_cast<const qxa_hdr*>(r->minigame_anims[entry])
                                       : nullptr;
}

// Keeps two fighters from moving in step. Only player 1 of a two-player game can get the
// alternative, and only if his compare animation is as long as player 0's; equal frame counts
// stand for the same animation. If either one is missing, the main animation is used.
const qxa_hdr* hgv_main_or_alt(const qxpdata_plyr* r, u32 main, u32 alt, u32 compare) {
    if (!hgv.two_players || player_of_record(r) != 1) return hgv_anim(r, main);
    const qxa_hdr* mine = hgv_anim(r, compare);
    const qxa_hdr* other = hgv_anim(p1_pdata, compare);
    return mine && other && qxa_frame_count(mine) == qxa_frame_count(other) ? hgv_anim(r, alt)
                                                                             : hgv_anim(r, main);
}

const qxa_hdr* hgv_determine_fail_type(const qxpdata_plyr* r, s32 level) {
    // Asks whether the success strike would have been the alternative by comparing the pointers,
    // so that the failure comes from the matching family of animations.
    const bool alt = hgv_main_or_alt(r, HGV_ANIM_SUCCESS, HGV_ANIM_SUCCESS_ALT, HGV_ANIM_SUCCESS) !=
                     hgv_anim(r, HGV_ANIM_SUCCESS);
    const u32 main = alt ? HGV_ANIM_FAIL_ALT : HGV_ANIM_FAIL;
    const qxa_hdr* a = hgv_anim(r, main);
    if (!a) return nullptr;
    // Draws from 0 to the level, which makes the variants likelier on higher levels. Levels 0 to 2
    // cannot reach 3; at level 3 one draw in four does, at level 7 five in eight.
    const u32 r_draw = randu0(u32(hgv_clamp_level(level) + 1));
    switch (qxa_frame_count(a)) {
    case 385: case 265: case 298: case 463:
        if (r_draw >= 3) return hgv_anim(r, main + 1);
        break;
    // This family has three animations: low draws toss between the first two, and draws of 3 or
    // more take the third.
    case 207:
        if (r_draw < 3) {
            if (randu0(2)) return hgv_anim(r, main + 1);
        } else {
            return hgv_anim(r, main + 2);
        }
        break;
    default:
        break;
    }
    return a;
}

// ---- the top routine ----

f32 p_hagvorn_gamelogic() {
    hagvorn_game = 1;
    turn_controllers_off();
    minigame_load_arena(hgv_loading_pic_tbl, HGV_LOADING_PICS, ssf_dir_hagvorn, 15.0f, HGV_ARENA);
    load_font(6);
    load_font(1);

    if (num_plyrs == 2) {
        hgv.two_players = 1;
        hgv.main_pid = 0x1001;
        // Both are started only if neither exists; the loop then waits, since the fighters are
        // built by other processes.
        if (!p1_obj && !p2_obj) start_plyrs();
        while (!p1_obj || !p2_obj)
            qxproc_sleep(1.0f);
    } else {
        hgv.two_players = 0;
        init_shadow_system();
        load_hand_anims();
        if (p1_state == 3)
            hgv.main_pid = 0x1001;
        else if (p2_state == 3)
            hgv.main_pid = 0x1002;
        else {
            // No fighter in play: back to the fight flow rather than a screen without a way out.
            OSReport("p_hagvorn_gamelogic: no fighter in play; no strength test\n");
            // The flags set so far are undone by hand, because end_hagvorn will not run on this
            // path. The call below does not return, so main_pid is always set after this branch.
            hagvorn_game = 0;
            f_load_finished = 1;
            leave_for_fight_flow();
        }
        const s32 m = main_player();
        if (!fighter_obj(m)) start_plyr(hgv.main_pid);
        while (!fighter_obj(m))
            qxproc_sleep(1.0f);
    }
    if (p2_obj && p2_pdata && p2_pdata->fighter_id == 18) p2_obj->state_flags &= u8(~QXOBJ_MIRRORED);

    qxproc_sleep(10.0f);
    // Must come before the fighters' processes are transferred: p_hagvorn_sequence reads the
    // levels, the flags and main_pid from its first steps.
    init_hagvorn();

    const RwV3d zero = {0.0f, 0.0f, 0.0f};
    // The height of 1.2 is only a start: hgv_fix_player_y_position later sets the floor height for
    // the fighter's strike and adds a depth to the z of 0 given here.
    if (hgv.two_players) {
        const RwV3d a = {-0.5f, 1.2f, 0.0f}, b = {0.5f, 1.2f, 0.0f};
        move_player(p1_obj, &a, &zero);
        move_player(p2_obj, &b, &zero);
    } else {
        const RwV3d c = {0.0f, 1.2f, 0.0f};
        move_player(fighter_obj(main_player()), &c, &zero);
    }
    for (qxobj* o : {p1_obj, p2_obj})
        if (o) obj_zero_cloth(o);

    minigame_end_loading(2);

    for (qxproc* p : {p1_proc, p2_proc})
        if (p && p->header.instance) xfer_player_proc(p, p_hagvorn_sequence);
    jump_sleep(p_hagvorn_game_loop, 0.0f);
    return 1.0f;
}

void init_hagvorn() {
    const s32 quest = mode_of_play == MODE_QUEST;
    for (s32 n = 0; n < 2; ++n) {
        hgv_player& p = hgv.p[n];
        p.might = p.shown_might = 0.0f;
        p.input_on = 0;
        qxitem_clear(&p.pedestal);
        qxitem_clear(&p.sparkle);
        qxitem_clear(&p.bar);
        // A side that does not take part counts as warmed up, built up and finished from the
        // start. The loops that wait for both players then work unchanged with one.
        const bool out = !hgv.two_players && n != main_player();
        p.warmed_up = p.built_up = p.finished = out ? 1 : 0;
        p.result = out ? HGV_NOT_PLAYING : HGV_OPEN;
        const plyr_profile& prof = n ? p2_profile : p1_profile;
        // In the quest the opponent's level decides for both sides; elsewhere each profile keeps
        // its own. The clamp protects the tables from a stored value out of range.
        hgv_level(n) = hgv_clamp_level(quest ? journey_data.opponent_level : s32(prof.strength_level));
    }
    for (hgv_sound_row* rows : {success_sounds, failure_sounds})
        rows[0].used = rows[1].used = 0;
    hgv.timer_done = 0;
    hgv.awarded = 0;
    hgv.short_circuit = 0;
    hgv.sign_on = 0;
    // Below any real frame number, so the first warm-up always replaces it.
    hgv.longest_warmup = -1.0f;
    hgv.bars_present = 0;
    hgv.crowd = nullptr;
    qxitem_clear(&hgv.sign);
    hagvorn_intro_finished = 0;
    for (faded_set* s : {&bar_pieces, &item_pieces, &label_pieces, &coin_pieces})
        s->count = 0;

    for (s32 n = 0; n < 2; ++n)
        if (qxobj* o = fighter_obj(n)) {
            // Saved before the bits are changed below; end_hagvorn depends on this copy.
            hgv.p[n].saved_flags = o->placement_flags & HGV_SAVED_PLACEMENT;
            o->placement_flags &= u8(~(QXOBJ_HEAD_TRACKING | FOBJ_FACE_OPPONENT | FOBJ_REPEL |
                                       FOBJ_TIGHTROPE));
            o->placement_flags |= QXOBJ_GROUND_PULL | QXOBJ_GROUNDING;
        }
    // The old lights are destroyed and the list emptied before the new ones are loaded, so no
    // entry points at a destroyed light.
    destroy_qxptrs(special_light_list);
    special_light_list = nullptr;
    load_lights(hgv_breakable_obj_lights, &special_light_list);

    minigame_quest_start();
}

f32 p_hagvorn_game_loop() {
    if (!find_qxproc_pid(PID_CONSTRAIN)) start_constrain_proc();
    if (qxproc* cam = find_qxproc_pid(PID_CAMERA)) xfer_proc(cam, p_hagvorn_game_camera_proc);
    qxproc_sleep(30.0f);
    turn_camera_on();
    set_game_state(GAME_STATE_HAGVORN);
    controller_removed_check();
    hgv.crowd = snd_req(SND_CROWD);
    turn_controllers_on();

    while (!hagvorn_intro_done())
        qxproc_sleep(1.0f);
    // The bars are made invisible once the intro is done, while the sign is still showing. Their
    // fade starts when the sign ends or is dismissed, and by then the pictures must exist.
    init_might_bars();
    init_item_bar();

    while (!hgv.p[0].warmed_up || !hgv.p[1].warmed_up)
        qxproc_sleep(1.0f);

    hgv_init_game_timer(10);
    turn_hgv_timer_on();
    vorqSoundHandle countdown = snd_req(SND_COUNTDOWN);
    // Ends when the timer runs out or when neither side is open any more. Setting timer_done also
    // ends the build-up of a fighter who is still pressing, so a strike may still follow after
    // this loop.
    while (!hgv.timer_done && (hgv.p[0].result == HGV_OPEN || hgv.p[1].result == HGV_OPEN)) {
        if (!hgv_update_game_timer()) hgv.timer_done = 1;
        qxproc_sleep(1.0f);
    }
    snd_stop(countdown);
    snd_req(SND_TIME_UP);
    qxproc_sleep(30.0f);
    if (hgv.p[0].result == HGV_FAILURE || hgv.p[1].result == HGV_FAILURE)
        create_qxproc_generic_tinystack(PID_HGV_HECKLE, HGV_PRIORITY, p_hgv_heckle,
                                        sizeof(qxpdata_generic), nullptr);
    hgv.crowd = snd_req_vol(SND_CROWD, 0.6f);

    // A fighter sets finished himself after his strike, or a press sets it early once his result
    // is known. Results are read below only after this wait.
    while (!hgv.p[0].finished || !hgv.p[1].finished)
        qxproc_sleep(1.0f);
    qxproc_sleep(60.0f);
    create_qxproc_generic_tinystack(PID_HGV_RESULT_FADE, HGV_PRIORITY, p_hgv_result_message_fade,
                                    sizeof(qxpdata_generic), nullptr);

    bool award_sound = false;
    for (s32 n = 0; n < 2; ++n) {
        const s32 status = n ? p2_profile_status : p1_profile_status;
        // An award needs both a profile status of 1 and a success, so a winner without such a
        // profile sees the result but gets no coins.
        if (status != 1 || hgv.p[n].result != HGV_SUCCESS) continue;
        start_dukral_award_proc(n, level_row(n).award,
                                hagvorn_dukral_colors[hgv_dukral_index(n) & 1].coin_kind);
        hgv.awarded = 1;
        // Played once even if both players win.
        if (!award_sound) snd_req(SND_AWARD);
        award_sound = true;
        destroy_qxprocs_pid(PID_HGV_HECKLE);
    }
    if (hgv.two_players && hgv.p[0].result == HGV_FAILURE && hgv.p[1].result == HGV_FAILURE) {
        snd_req(SND_BOTH_FAILED);
        qxproc_sleep(30.0f);
    }
    // Covers the games in which nobody received an award and the heckling was not ended above.
    destroy_qxprocs_pid(PID_HGV_HECKLE);
    // The award processes run on their own; leaving earlier would cut them off before the fade to
    // black.
    while (find_qxproc_pid(PID_HGV_AWARD))
        qxproc_sleep(1.0f);

    minigame_quest_report();
    qxproc_sleep(30.0f);
    fade_to_black(10);
    end_hagvorn();
    leave_for_fight_flow();
}

// ---- the fighters ----

f32 p_hagvorn_sequence() {
    qxproc_sleep(1.0f);
    const s32 me = player_of_record(plyr_pdata);
    hgv_player& p = hgv.p[me];
    hgv_fix_player_y_position();
    hgv_build_breakable_obj(me);
    // Only one of the fighters may start the sign, or two signs would run at once.
    if (me == main_player())
        create_qxproc_generic_tinystack(PID_HGV_FADE, HGV_FX_PRIORITY, p_hgv_intro_sign,
                                        sizeof(qxpdata_generic), nullptr);
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_anim_idle);

    blend_to_ani(hgv_main_or_alt(plyr_pdata, HGV_ANIM_WARMUP, HGV_ANIM_WARMUP_ALT, HGV_ANIM_WARMUP),
                 3, 0.1f);
    // Both fighters share this maximum, so the get-ready cue follows the longer warm-up: with a
    // last frame of 400 it falls on frame 220. The casts let a fractional frame still match.
    hgv.longest_warmup = std::max(hgv.longest_warmup, last_frame());
    while (current_frame() <= last_frame() - 10.0f) {
        if (s32(current_frame()) == s32(hgv.longest_warmup) - 180) {
            snd_stop(hgv.crowd);
            snd_req(SND_GET_READY);
        }
        // A press after the bars have faded in sets this flag, and it ends the warm-up of both
        // fighters.
        if (hgv.short_circuit) {
            snd_stop(hgv.crowd);
            break;
        }
        step_frames(1);
    }
    p.warmed_up = 1;
    // The one who is ready first loops a waiting animation, so input opens for both together.
    if (hgv.two_players) {
        blend_to_ani(hgv_anim(plyr_pdata, HGV_ANIM_WAITING), 0, 0.05f);
        while (!hgv.p[0].warmed_up || !hgv.p[1].warmed_up)
            step_frames(1);
    }

    p.input_on = 1;
    // A fighter with an id outside 0 to 23 skips the build-up and goes straight to the strike.
    if (plyr_pdata && plyr_pdata->fighter_id >= 0 && plyr_pdata->fighter_id <= 23) {
        blend_to_ani(hgv_main_or_alt(plyr_pdata, HGV_ANIM_BUILDUP, HGV_ANIM_BUILDUP_ALT,
                                     HGV_ANIM_BUILDUP),
                     0, 0.1f);
        while (!p.built_up && !hgv.timer_done)
            step_frames(1);
    }
    // Closing input also stops the decay in hgv_step_might, so the might judged next is the might
    // at this moment. The bar on screen may still be catching up.
    p.input_on = 0;

    const bool success = hgv_strike_succeeds(p.might, hgv_level(me));
    if (success)
        hgv_strike_success();
    else
        hgv_strike_fail();
    blend_to_ani(hgv_anim(plyr_pdata, success ? HGV_ANIM_SUCCESS_POSE : HGV_ANIM_FAIL_POSE), 0,
                 0.05f);
    p.finished = 1;
    // Never returns: the fighter keeps his pose until something else takes over or ends this
    // process.
    for (;;)
        step_frames(1);
}

// Fits the fighter to the height and distance his strike needs. The depth is added to z, so this
// must run once only after p_hagvorn_gamelogic has placed him.
void hgv_fix_player_y_position() {
    qxobj* o = plyr_obj;
    if (!o || !plyr_pdata) return;
    const qxa_hdr* a = hgv_anim(plyr_pdata, HGV_ANIM_SUCCESS);
    // An unknown length gives -1, which the maximum turns into the chop so that it can index the
    // rows.
    const s32 kind = a ? std::max(hgv_success_kind(qxa_frame_count(a)), s32(HGV_CHOP)) : HGV_CHOP;
    const hgv_obj_offset* row = hgv_offsets_of(plyr_pdata->fighter_id);
    o->floor_height = row ? row->floor[kind] : 0.0f;
    o->pos.z += row ? row->depth[kind] : 0.0f;
    o->motion_flags |= QXOBJ_POS_DIRTY;
}

// Places the object and its pedestal for one player. The whole piece is visible and the two halves
// wait hidden until p_hgv_break_left_and_right swaps them.
void hgv_build_breakable_obj(s32 player) {
    const s32 level = hgv_level(player);
    if (level < 0 || level >= HGV_LEVELS) return;
    const hgv_obj_data& d = hgv_obj_data_table[level];
    const f32 x = hgv.two_players ? (player ? 0.5f : -0.5f) : 0.0f;
    if (qxobj* obj = load_model_transl(d.model_artid, OID_HGV_OBJECT)) {
        // Level 4 stands 0.02 higher than the others.
        obj->pos = {x, level == 4 ? 1.28f : PEDESTAL_TOP_Y, OBJ_Z};
        obj->motion_flags |= QXOBJ_ANG_ALWAYS | QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS;
        insert_fgnd_qxobj(obj);
        obj_create_sobjs(obj);
        obj->light_mask = 8;
        if (qxsobj* whole = obj_find_sobj_by_id(obj, SOBJ_WHOLE)) whole->motion_flags |= QXSOBJ_BACKFACE_CULL;
        for (u32 half : {SOBJ_LEFT, SOBJ_RIGHT})
            if (qxsobj* s = obj_find_sobj_by_id(obj, half)) {
                hide_sobj(s);
                s->motion_flags |= QXSOBJ_BACKFACE_CULL;
            }
        update_qxobj(obj);
        if (level == HGV_LEVELS - 1)
            if (qxproc* sp = start_hgv_diamond_sparkle(obj)) qxitem_set(&hgv.p[player].sparkle, &sp->header);
        qxitem_set(&hgv.p[player].pedestal, &obj->header);
    }
    if (!bgnd_obj) return;
    // The main player creates the pedestal parts in the background object, and the other player
    // clones them.
    if (player == main_player()) {
        place_part(obj_create_sobj_by_id(bgnd_obj, PART_PEDESTAL_TOP), x, PEDESTAL_TOP_Y - d.pedestal_drop);
        place_part(obj_create_sobj_by_id(bgnd_obj, PART_PEDESTAL_BASE), x, 0.0f);
        return;
    }
    qxsobj* top = nullptr;
    // The fighters' processes run separately, so the second may get here before the first has made
    // the part; it sleeps until the part can be found.
    while (!(top = obj_find_sobj_by_id(bgnd_obj, PART_PEDESTAL_TOP)))
        qxproc_sleep(1.0f);
    place_part(clone_sobj(top), 0.5f, PEDESTAL_TOP_Y - d.pedestal_drop);
    if (qxsobj* base = obj_find_sobj_by_id(bgnd_obj, PART_PEDESTAL_BASE))
        place_part(clone_sobj(base), 0.5f, 0.0f);
}

void hgv_strike_success() {
    const qxa_hdr* a = hgv_main_or_alt(plyr_pdata, HGV_ANIM_SUCCESS, HGV_ANIM_SUCCESS_ALT, HGV_ANIM_SUCCESS);
    if (!a) return;
    const u32 frames = qxa_frame_count(a);
    const s32 kind = hgv_success_kind(frames);
    if (kind >= 0) strike_s_sequence_table[kind](frames, a);
}

// With no animation or an unknown length no strike plays and the result stays HGV_OPEN, which
// hgv_next_level counts like a failure.
void hgv_strike_fail() {
    const s32 me = player_of_record(plyr_pdata);
    if (const qxa_hdr* a = hgv_determine_fail_type(plyr_pdata, hgv_level(me))) {
        const u32 frames = qxa_frame_count(a);
        const s32 kind = hgv_failure_kind(frames);
        if (kind >= 0) strike_f_sequence_table[kind](frames, a);
    }
    // In the quest a lost trial replaces the success function, so both outcomes now lead to the
    // failure function.
    if (mode_of_play == MODE_QUEST) journey_data.success_function = journey_data.failure_function;
}

void hgv_strike_s_chop(u32 frames, const qxa_hdr* anim) { strike_success(frames, anim, HGV_CHOP); }
void hgv_strike_s_1hfist(u32 frames, const qxa_hdr* anim) { strike_success(frames, anim, HGV_1HFIST); }
void hgv_strike_s_2hfist(u32 frames, const qxa_hdr* anim) { strike_success(frames, anim, HGV_2HFIST); }
void hgv_strike_s_head(u32 frames, const qxa_hdr* anim) { strike_success(frames, anim, HGV_HEAD); }
void hgv_strike_s_elbow(u32 frames, const qxa_hdr* anim) { strike_success(frames, anim, HGV_ELBOW); }
void hgv_strike_s_heel(u32 frames, const qxa_hdr* anim) { strike_success(frames, anim, HGV_HEEL); }
void hgv_strike_f_chop(u32 frames, const qxa_hdr* anim) { strike_failure(frames, anim, HGV_CHOP); }
void hgv_strike_f_1hfist(u32 frames, const qxa_hdr* anim) { strike_failure(frames, anim, HGV_1HFIST); }
void hgv_strike_f_2hfist(u32 frames, const qxa_hdr* anim) { strike_failure(frames, anim, HGV_2HFIST); }
void hgv_strike_f_head(u32 frames, const qxa_hdr* anim) { strike_failure(frames, anim, HGV_HEAD); }
void hgv_strike_f_elbow(u32 frames, const qxa_hdr* anim) { strike_failure(frames, anim, HGV_ELBOW); }
void hgv_strike_f_heel(u32 frames, const qxa_hdr* anim) { strike_failure(frames, anim, HGV_HEEL); }

void indicate_success() {
    step_frames(30);
    snd_req(hgv_pick_sound(success_sounds));
    hgv.p[player_of_record(plyr_pdata)].result = HGV_SUCCESS;
    show_result(art(0x11));
}

// The animation's length tells a light miss from a heavy one. Together the lists hold the twelve
// counts of hgv_failure_kind, so a strike that reaches this point always gets a sound and a shake,
// twice as strong if heavy.
void indicate_failure(u32 frames) {
    const bool light = frames == 207 || frames == 265 || frames == 298 || frames == 374 ||
                       frames == 385 || frames == 414 || frames == 463;
    const bool heavy = frames == 422 || frames == 460 || frames == 524 || frames == 569 || frames == 592;
    if (light || heavy) {
        snd_req(light ? SND_MISS_LIGHT : SND_MISS_HEAVY);
        shake_camera(2, light ? 0.01f : 0.02f);
    }
    step_frames(30);
    random_voice(4);
    step_frames(30);
    snd_req(hgv_pick_sound(failure_sounds));
    // Set 60 frames after contact, when the message appears. Until then the game loop sees this
    // side as open and a press cannot finish it early.
    hgv.p[player_of_record(plyr_pdata)].result = HGV_FAILURE;
    show_result(art(0x12));
}

f32 p_hgv_result_message_fade() {
    for (s32 i = 0; i < 20; ++i) {
        pfx_2d_obj_set_alpha_by_id(OID_HGV_RESULT, u8(255.0f * (1.0f - f32(i) / 20.0f)));
        qxproc_sleep(1.0f);
    }
    destroy_screen_objs_oid(OID_HGV_RESULT);
    return -1.0f;
}

// ---- breaking ----

void break_bamboo(qxobj* obj, s32 level) { hgv_break(obj, level, SND_BREAK_WOOD); }
void break_coal(qxobj* obj, s32 level) { hgv_break(obj, level, SND_BREAK_STONE); }
void break_board(qxobj* obj, s32 level) { hgv_break(obj, level, SND_BREAK_WOOD); }
void break_block(qxobj* obj, s32 level) { hgv_break(obj, level, SND_BREAK_STONE); }
void break_lumber(qxobj* obj, s32 level) { hgv_break(obj, level, SND_BREAK_WOOD); }
void break_marble(qxobj* obj, s32 level) { hgv_break(obj, level, SND_BREAK_STONE); }
void break_iron(qxobj* obj, s32 level) { hgv_break(obj, level, SND_BREAK_IRON); }
void break_diamond(qxobj* obj, s32 level) { hgv_break(obj, level, SND_BREAK_DIAMOND); }

// Swaps the whole object for its two halves and lets them tip apart and fall for at most 600
// ticks. It ends at once if the object is gone.
f32 p_hgv_break_left_and_right() {
    const auto* d = reinterpret_cast<const hgv_break_data*>(apdata);
    auto* obj = d ? reinterpret_cast<qxobj*>(qxitem_get(&d->obj)) : nullptr;
    if (!obj) return -1.0f;
    const qxitem held = d->obj;
    shake_camera(2, 0.03f);
    if (qxsobj* whole = obj_find_sobj_by_id(obj, SOBJ_WHOLE)) hide_sobj(whole);
    qxsobj* halves[2] = {obj_find_sobj_by_id(obj, SOBJ_LEFT), obj_find_sobj_by_id(obj, SOBJ_RIGHT)};
    for (s32 i = 0; i < 2; ++i)
        if (qxsobj* s = halves[i]) {
            // The left half leans and spins one way and the right half the other: 0.5236 is 30
            // degrees in radians.
            const f32 side = i ? 1.0f : -1.0f;
            unhide_sobj(s);
            s->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN;
            s->vel.y = -0.04f;
            s->ang.z = side * 0.5236f;
            s->spin.z = side * 0.04f;
        }
    for (s32 t = 0; t < 600; ++t) {
        // The halves belong to the object, so their pointers may be used only while its handle
        // resolves. This is checked after every sleep, before they are touched.
        if (!qxitem_get(&held)) return -1.0f;
        for (qxsobj* s : halves) {
            if (!s) continue;
            // A half that has passed the lowest point is set back on it and stopped; otherwise its
            // fall speeds up by 0.001 a tick, from 0.04 to 0.05 after ten ticks.
            if (s->pos.y < -0.95f) {
                s->pos.y = -0.95f;
                s->vel.x = s->vel.y = 0.0f;
                s->spin.z = 0.0f;
            } else {
                s->vel.y -= 0.001f;
            }
        }
        qxproc_sleep(1.0f);
    }
    if (qxitem_get(&held))
        for (qxsobj* s : halves)
            if (s) s->vel.y = 0.0f;
    return -1.0f;
}

// Rolls one chance in 300 each tick. After a heckle it waits 60 to 89 ticks, so heckles from one
// process are at least a second apart at 60 ticks a second. The pan is at least 1 to either side,
// never central.
f32 p_hgv_heckle() {
    if (randu0(300) == 0) {
        const f32 pan = (1.0f + frand(1.0f)) * (randu0(2) ? -1.0f : 1.0f);
        pan_snd_req(heckle_sounds[randu0(10)], pan);
        return 60.0f + f32(randu0(30));
    }
    return 1.0f;
}

// ---- the bars ----

void init_might_bars() {
    for (hgv_player& p : hgv.p)
        p.might = p.shown_might = 0.0f;
    for (s32 n = 0; n < 2; ++n) {
        if (!playing(n)) continue;
        const s32 x = n ? screen_width - 94 : 30;
        const f32 threshold = level_row(n).threshold;
        // Back to front: the back, the bar, its arrow, the flame.
        bar_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_BAR_BACK, art(0x0D), x, 0));
        screen_obj* bar = picture(SLOT_ARENA_ART, OID_HGV_BAR, art(0x0E), 0, 0);
        bar_pieces.add(bar);
        if (bar) qxitem_set(&hgv.p[n].bar, &bar->header);
        write_bar_quad(n);
        // The arrow uses the same scale as the bar, less 8 to centre it on the mark: a threshold
        // of 0.5 gives 423 - 165 - 8 = 250. Change it together with write_bar_quad.
        bar_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_BAR, art(0x0F), x,
                               s32(423.0f - 330.0f * (1.0f - threshold) - 8.0f)));
        ani_texture_control* flicker = nullptr;
        if (screen_obj* flame = load_wiff_screen_pfxobj(SLOT_ARENA_ART, art(0x00), OID_HGV_BAR, &flicker, 0)) {
            flame->x = n ? screen_width - 84 : 40;
            flame->y = 93;
            flame->flags |= SCREEN_OBJ_FADE_BOX;
            flame->scale_x = flame->scale_y = 0.7f;
            if (flicker) set_ani_texture_framerate(flicker, 0.25f);
            screen_obj_to_front(flame);
            bar_pieces.add(flame);
        }
    }
    create_qxproc_fx(PID_HGV_MIGHT_BARS, p_might_bar_proc, nullptr);
}

// The process that redraws the bars goes first, then the objects it writes to. Clearing the set
// and bars_present leaves nothing that still counts on them.
void destroy_might_bars() {
    destroy_qxprocs_pid(PID_HGV_MIGHT_BARS);
    destroy_screen_objs_oid(OID_HGV_BAR);
    destroy_screen_objs_oid(OID_HGV_BAR_BACK);
    bar_pieces.count = 0;
    hgv.bars_present = 0;
}

f32 p_might_bar_proc() {
    for (s32 n = 0; n < 2; ++n)
        if (hgv_step_might(&hgv.p[n])) write_bar_quad(n);
    return 1.0f;
}

f32 p_hgv_might_bars_fade_in() {
    for (s32 i = 0; i < 20; ++i) {
        // The last step gives 255 * 19 / 20 = 242, so the full value is set after the loop.
        bar_pieces.alpha(u8(255 * i / 20));
        qxproc_sleep(1.0f);
    }
    bar_pieces.alpha(255);
    // Only now may a press skip the warm-up, see hagvorn_increase.
    hgv.bars_present = 1;
    return -1.0f;
}

void init_item_bar() {
    const s32 bx = 120, by = 396;
    const s32 m = main_player();
    item_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_ITEM_BAR, art(0x16), bx, by));
    item_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_ITEM_BAR, art(0x17), bx + 256, by));
    // Each player gets one of the two coin kinds at random; the picture here and the later award
    // both use this choice.
    for (s32 n = 0; n < 2; ++n)
        hgv_dukral_index(n) = randu0(2);
    char text[16];
    auto award_text = [&](s32 n, u32 oid, bool right, s32 x) {
        std::snprintf(text, sizeof text, "%d", level_row(n).award);
        string_obj* s = right ? string_right_xy(oid, 1, text, x, by + 17)
                              : string_left_xy(oid, 1, text, x, by + 17);
        if (s) set_string_obj_alpha(s, 0.0f);
    };
    if (!hgv.two_players) {
        label_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_LABEL, level_row(m).label_artid, bx + 17, by + 13));
        coin_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_ITEM_BAR,
                                hagvorn_dukral_colors[hgv_dukral_index(m)].artid, bx + 347, by + 11));
        award_text(m, OID_HGV_AWARD_TEXT, true, bx + 342);
        return;
    }
    label_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_LABEL, level_row(0).label_artid, bx + 17, by + 13));
    // Right-aligned by the label's width: the right edge stays at 120 + 383 = 503, so a label 100
    // wide starts at 403.
    label_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_LABEL, level_row(1).label_artid,
                             bx + 383 - level_row(1).label_width, by + 13));
    coin_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_COIN, hagvorn_dukral_colors[hgv_dukral_index(0)].artid,
                            bx + 20, by + 11));
    coin_pieces.add(picture(SLOT_ARENA_ART, OID_HGV_COIN, hagvorn_dukral_colors[hgv_dukral_index(1)].artid,
                            bx + 347, by + 11));
    award_text(0, OID_HGV_AWARD_TEXT_P1, false, bx + 55);
    award_text(1, OID_HGV_AWARD_TEXT, true, bx + 342);
}

// With one player everything fades in together and the routine ends. With two, the labels and the
// coins share the same space, so the labels show for 120 ticks and fade out before the coins
// appear.
f32 p_hgv_item_bar_fade_in() {
    for (s32 i = 0; i < 20; ++i) {
        const u8 a = u8(255 * i / 20);
        item_pieces.alpha(a);
        label_pieces.alpha(a);
        fade_texts(OID_HGV_AWARD_TEXT, a);
        if (!hgv.two_players) coin_pieces.alpha(a);
        qxproc_sleep(1.0f);
    }
    item_pieces.alpha(255);
    label_pieces.alpha(255);
    fade_texts(OID_HGV_AWARD_TEXT, 255);
    if (!hgv.two_players) {
        coin_pieces.alpha(255);
        return -1.0f;
    }
    qxproc_sleep(120.0f);
    for (s32 i = 0; i < 20; ++i) {
        label_pieces.alpha(u8(255.0f * (1.0f - f32(i) / 20.0f)));
        qxproc_sleep(1.0f);
    }
    label_pieces.alpha(0);
    for (s32 i = 0; i < 20; ++i) {
        const u8 a = u8(255 * i / 20);
        coin_pieces.alpha(a);
        fade_texts(OID_HGV_AWARD_TEXT_P1, a);
        qxproc_sleep(1.0f);
    }
    coin_pieces.alpha(255);
    fade_texts(OID_HGV_AWARD_TEXT_P1, 255);
    return -1.0f;
}

f32 p_hgv_intro_sign() {
    // The sign shares OID_HGV_BAR, so destroy_might_bars also removes it if it is still up. The
    // handle in hgv.sign keeps the fades below harmless in that case.
    screen_obj* sign = picture(ANY_SLOT, OID_HGV_BAR, art(0x10), screen_width / 2 - 256, 57);
    if (sign) {
        pfx_2d_obj_set_alpha(sign, 0);
        qxitem_set(&hgv.sign, &sign->header);
    }
    while (!hagvorn_intro_done())
        qxproc_sleep(1.0f);
    hgv.sign_on = 1;
    auto alpha = [](u8 a) {
        if (screen_obj* s = screen_item(&hgv.sign)) pfx_2d_obj_set_alpha(s, a);
    };
    for (s32 i = 0; i < 30; ++i) {
        alpha(u8(255 * i / 30));
        qxproc_sleep(1.0f);
    }
    alpha(255);
    snd_req(SND_SIGN);
    // A press clears sign_on and cuts this hold short.
    for (s32 i = 0; i < 90 && hgv.sign_on; ++i)
        qxproc_sleep(1.0f);
    for (s32 i = 0; i < 30; ++i) {
        alpha(u8(255.0f * (1.0f - f32(i) / 30.0f)));
        qxproc_sleep(1.0f);
    }
    // Still set means that no press dismissed the sign, so the bar fades have not been started yet
    // and are started here.
    if (hgv.sign_on) {
        hgv.sign_on = 0;
        start_bar_fade_ins();
    }
    if (screen_obj* s = screen_item(&hgv.sign)) destroy_screen_obj(s);
    qxitem_clear(&hgv.sign);
    return -1.0f;
}

// ---- the end ----

void end_hagvorn() {
    ++hgv.loop_count;
    for (s32 n = 0; n < 2; ++n) {
        qxobj* o = fighter_obj(n);
        if (!o) continue;
        o->placement_flags = u8((o->placement_flags & ~HGV_SAVED_PLACEMENT) | hgv.p[n].saved_flags);
        // A fighter who did not take part keeps his level.
        if (!playing(n)) continue;
        const s32 next = hgv_next_level(hgv_level(n), hgv.p[n].result);
        hgv_level(n) = next;
        (n ? p2_profile : p1_profile).strength_level = u8(next);
    }
    destroy_might_bars();
    destroy_screen_objs_oid(OID_HGV_ITEM_BAR);
    destroy_screen_objs_oid(OID_HGV_LABEL);
    destroy_screen_objs_oid(OID_HGV_COIN);
    del_string_obj_by_id(OID_HGV_AWARD_TEXT);
    del_string_obj_by_id(OID_HGV_AWARD_TEXT_P1);
    hgv_shutdown_game_timer();
    ++game_save_loop_count;
    hagvorn_game = 0;
}

// ---- switch handlers ----

f32 hagvorn_increase() {
    if (disable_controllers) return -1.0f;
    const auto* press = reinterpret_cast<const qxpdata_switch*>(switch_pdata);
    const s32 n = press && press->player == 1 ? 1 : 0;
    hgv_player& p = hgv.p[n];
    if (!hagvorn_intro_done()) {
        finish_hagvorn_intro();
    } else if (p.input_on) {
        hgv_add_might(&p);
    } else if (hgv.sign_on) {
        hgv.sign_on = 0;
        start_bar_fade_ins();
    } else if (hgv.bars_present && (!hgv.p[0].warmed_up || !hgv.p[1].warmed_up)) {
        hgv.short_circuit = 1;
    } else if (p.result != HGV_OPEN && !p.finished) {
        p.finished = 1;
    }
    return -1.0f;
}

f32 hagvorn_buildup_done() {
    if (disable_controllers) return -1.0f;
    const auto* press = reinterpret_cast<const qxpdata_switch*>(switch_pdata);
    hgv_player& p = hgv.p[press && press->player == 1 ? 1 : 0];
    // Ends the player's build-up by choice, before the timer does. Presses during the warm-up are
    // ignored, and a repeated press changes nothing.
    if (p.warmed_up && !p.built_up) p.built_up = 1;
    return -1.0f;
}

f32 p_hagvorn_wait() {
    return 1.0f;
}
