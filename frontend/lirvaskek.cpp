/*
 * Runs a shell game in one long process: it loads the arena, brings in one or two fighters, shows
 * the coin, swaps shells, takes the picks, pays awards and moves the level. That process and the
 * fighters' animation processes meet in lvk, waiting on its picked and finished flags. shell_obj
 * and shell_status are parallel arrays indexed by place in the row, so a pick wins when its index
 * is the coin's. init_lirvask must run before the sign is made because it clears the sign's link,
 * and end_lirvask before the flow leaves because it restores the fighters' flags.
 */
#include "frontend/lirvaskek.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "fight/constrain.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "frontend/hagvornek.h"
#include "frontend/journey_mode.h"
#include "frontend/loadscreen.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"
#include "pfx/fx.h"
#include "platform/os/OSReport.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/light.h"
#include "render/shadow.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "sound/sound.h"
#include "sound/sound_tables.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

extern const ssf_dir_entry ssf_dir_lirvask[];

namespace {

constexpr u32 art(u32 entry) {
    return LVK_SECTION << 16 | entry;
}
constexpr s32 ANY_SLOT = 18;
constexpr f32 kPi = 3.14159265f;
// init_lirvask takes these bits out of a fighter's placement flags and puts the next set in;
// end_lirvask restores the whole saved byte.
constexpr u8 LVK_CLEARED_PLACEMENT = FOBJ_FACE_OPPONENT | FOBJ_REPEL | FOBJ_TIGHTROPE;
constexpr u8 LVK_SET_PLACEMENT = QXOBJ_GROUND_PULL | QXOBJ_GROUNDING;
constexpr u32 ART_TITLE = art(3), ART_WON = art(4), ART_LOST = art(5), ART_ONYX = art(7);

qxobj* fighter_obj(s32 player) {
    return player ? p2_obj : p1_obj;
}
// A process whose instance is zero counts as none, so callers can test the result and skip the
// transfer.
qxproc* fighter_proc(s32 player) {
    qxproc* p = player ? p2_proc : p1_proc;
    return p && p->header.instance ? p : nullptr;
}
s32 player_of_record(const qxpdata_plyr* r) {
    return r && r->player_number == 1 ? 1 : 0;
}
// Goes through the clamped level, so the index stays inside the table whatever lvk_shell_game
// holds.
const lvk_level_row& row() {
    return lvk_shell_game_data[lvk_table_level(lvk_shell_game)];
}
// A count outside 2 to LVK_MAX_SHELLS becomes 0, which makes the shuffle, the button row and the
// picks do nothing.
s32 shell_count() {
    const s32 n = row().shells;
    return n >= 2 && n <= LVK_MAX_SHELLS ? n : 0;
}
qxobj* shell(s32 i) {
    return i >= 0 && i < LVK_MAX_SHELLS ? reinterpret_cast<qxobj*>(qxitem_get(&shell_obj[i])) : nullptr;
}
screen_obj* screen_item(const qxitem* item) {
    return reinterpret_cast<screen_obj*>(qxitem_get(item));
}
// The c >= 0 test matters: lvk_coin_shell gives -1 when the coin's place is unclear, and a
// negative choice must not match that.
bool won(s32 player) {
    const s32 c = lvk.p[player].choice;
    return c >= 0 && c == lvk_coin_shell();
}

// The pointer starts null so that blend_arena can skip the blend when nothing was copied into it.
const qxa_hdr* arena_anim(u32 n) {
    const qxa_hdr* a = nullptr;
    copy_bgnd_animations(&a, n, 1);
    return a;
}
void blend_arena(u32 n, u32 mode, f32 blend) {
    if (const qxa_hdr* a = arena_anim(n)) blend_to_ani(a, mode, blend);
}
void set_rate(f32 rate) {
    if (plyr_anim_pdata) plyr_anim_pdata->cur.rate = rate;
}
void step_frames(s32 ticks) {
    for (s32 i = 0; i < ticks; ++i) {
        qxproc_sleep(1.0f);
        ani_1_frame();
    }
}
// Keeps a fighter's process animating until another routine is transferred onto it. Flags that the
// sequence waits for must therefore be set before this call.
[[noreturn]] void play_on_forever() {
    for (;;)
        step_frames(1);
}
// Entries 6, 8 and 10 are the looping halves of the pairs that p_lvk_plyr_anim_setup plays for its
// draws 1, 2 and 3.
void blend_to_rest_pose() {
    static const u32 rest[3] = {6, 8, 10};
    blend_arena(rest[randu0(3)], 0, 0.05f);
}

void camera_to(qxproc_code program) {
    if (qxproc* cam = find_qxproc_pid(PID_CAMERA)) xfer_proc(cam, program);
}

// The arena's row of the sound table carries what plays, for the sound front end.
bgnd_sound_setup_row& sound_row() {
    return bgnd_sound_setup_table[LVK_ARENA];
}
// Music is held in bgnd_music_ptr1 and announcements in bgnd_music_ptr2, so stop_music can end the
// music without cutting off an announcement. stop_music leaves the sound row as it was; the
// sequence resets that itself.
void play_music(s32 n) {
    bgnd_music_ptr1 = snd_req(n);
    sound_row().music = n;
}
void stop_music() {
    snd_stop(bgnd_music_ptr1);
    bgnd_music_ptr1 = nullptr;
}
void announce(s32 n) {
    bgnd_music_ptr2 = snd_req(n);
    sound_row().ambience = n;
}

// The pictures are reached through their links and the two strings by id, so a picture that failed
// to load is passed over.
void hud_alpha(u8 a) {
    for (const qxitem& i : lvk.hud)
        if (screen_obj* o = screen_item(&i)) pfx_2d_obj_set_alpha(o, a);
    pfx_2d_font_set_alpha_by_id(OID_LVK_LABEL, a);
    pfx_2d_font_set_alpha_by_id(OID_LVK_AWARD, a);
}

// A marker not asked for is hidden, not left alone: (0, 0) clears the row and (1, 0) leaves just
// the coin in view.
void markers_shown(s32 coin_too, s32 empty_too) {
    for (s32 i = 0; i < LVK_MAX_SHELLS; ++i)
        if (qxobj* o = shell(i)) {
            qxsobj* coin = obj_find_sobj_by_id(o, LVK_SOBJ_COIN);
            qxsobj* empty = obj_find_sobj_by_id(o, LVK_SOBJ_EMPTY);
            if (coin) coin_too && shell_status[i] ? unhide_sobj(coin) : hide_sobj(coin);
            if (empty) empty_too && !shell_status[i] ? unhide_sobj(empty) : hide_sobj(empty);
        }
}

// The result picture over the fighter: the failure or win picture of the running fighter.
void show_result(u32 artid) {
    // The side comes from plyr_pdata, so this has to be called from a fighter's own process. Entry
    // 0 of the positions serves a solo game, entries 1 and 2 the two players.
    const s32 p = player_of_record(plyr_pdata);
    const s32 x = lvk.two_players ? message_x_positions[1 + p] : message_x_positions[0];
    if (screen_obj* o = load_2d_pfxobj_xy(ANY_SLOT, OID_LVK_RESULT, artid, 0, x, 386))
        screen_obj_to_front(o);
}

[[noreturn]] void leave_for_fight_flow() {
    minigame_leave(21);
}

f32 picked_routine(s32 player);
f32 ending_routine(s32 player);

} // namespace

// ---- tables ----

const lvk_level_row lvk_shell_game_data[LVK_LEVELS] = {
    {art(1), 3, 25, 1317, 10, p_lirvask_game_camera_proc, "1", 100},
    {art(1), 4, 19, 1318, 15, p_lirvask_game_camera_proc, "2", 150},
    {art(1), 4, 19, 1318, 30, p_lirvask_game_camera_proc, "3", 200},
    {art(1), 4, 14, 1319, 35, p_lvk_cam_rotate_slow, "4", 250},
    {art(1), 5, 14, 1319, 40, p_lvk_cam_rotate_slow, "5", 300},
    {art(1), 5, 14, 1319, 45, p_lvk_cam_rotate_med, "6", 350},
    {art(1), 6, 14, 1319, 50, p_lvk_cam_rotate_med, "7", 400},
    {art(1), 6, 10, 1319, 55, p_lvk_cam_rotate_fast, "MAX", 450},
};

// Six places 0.3 apart, centred on x = 0. Shorter rows use the first entries, shifted by
// lvk_row_position.
const RwV3d shell_position[LVK_MAX_SHELLS] = {
    {-0.75f, 1.03f, 1.25f}, {-0.45f, 1.03f, 1.25f}, {-0.15f, 1.03f, 1.25f},
    {0.15f, 1.03f, 1.25f},  {0.45f, 1.03f, 1.25f},  {0.75f, 1.03f, 1.25f},
};

// The glyph for each of the six screen slots. lvk_button_shell holds the matching button order, so
// the two must change together.
const char lvk_button_data[LVK_MAX_SHELLS] = {'l', 'B', 'A', 'X', 'Y', 'R'};

const lvk_image lvk_image_list[3] = {{art(8), 130, 8}, {art(9), 386, 8}, {art(6), 310, 27}};

namespace {
const light_def lvk_key_light = {.type = LIGHT_DIRECTIONAL,
                                 .routine = nullptr,
                                 .object_mask = 8,
                                 .colour = {0.64f, 0.56f, 0.52f, 1.0f},
                                 .angles = {1.15f, 3.14f, 0.0f}};
const light_def lvk_fill_light = {.type = LIGHT_DIRECTIONAL,
                                  .routine = nullptr,
                                  .object_mask = 8,
                                  .colour = {0.15f, 0.15f, 0.15f, 1.0f},
                                  .angles = {0.34f, 0.0f, 0.0f}};
} // namespace
// load_lights is given no count, so the null entry ends the list.
const light_def* const lirvask_shell_lights[] = {&lvk_key_light, &lvk_fill_light, nullptr};

// Entry i of both arrays describes the shell now standing at place i from the left. switch_shells
// exchanges both together; if one moved alone, the coin would be judged to be under the wrong
// shell.
qxitem shell_obj[LVK_MAX_SHELLS] = {};
s32 shell_status[LVK_MAX_SHELLS] = {};
lvk_state lvk = {};
s32 lvk_shell_game = 0;
s32 lvk_loop_count = 0;
u32 lirvask_game = 0;

// ---- rules ----

s32 lvk_table_level(s32 shared) {
    // Keeps a stored level inside the table: 9 reads row 7 and -1 reads row 0.
    return std::clamp(shared, 0, LVK_LEVELS - 1);
}

// Two players share the higher of their stored levels, so 2 and 5 play at 5.
s32 lvk_shared_level(u8 p1, u8 p2) {
    return std::max(s32(p1), s32(p2));
}

// A win moves up one and wraps from the last level to 0; a loss moves down one and stops at 0.
// With eight levels, a win at 7 gives 0, a win at 3 gives 4 and a loss at 3 gives 2.
s32 lvk_next_level(s32 stored, s32 won) {
    if (won) return stored + 1 > LVK_LEVELS - 1 || stored < 0 ? 0 : stored + 1;
    return std::max(stored - 1, 0);
}

// Shifts the row right by half a gap for each missing shell, which keeps it centred. With n = 3
// the shift is 0.45, so the places fall at -0.3, 0 and 0.3.
RwV3d lvk_row_position(s32 slot, s32 n) {
    RwV3d p = shell_position[std::clamp(slot, 0, LVK_MAX_SHELLS - 1)];
    p.x += f32(LVK_MAX_SHELLS - n) * 0.5f * 0.3f;
    return p;
}

// Maps a button to a place in the row, or -1 when the row has no shell for it. Buttons 1 to 4
// cover places 0 to 3 in rows of up to four. From five shells on, button 5 takes place 0 and
// pushes them along by one, so button 1 means place 0 with n = 4 but place 1 with n = 5.
s32 lvk_button_shell(s32 button, s32 n) {
    switch (button) {
    case 5: return n > 4 ? 0 : -1;
    case 6: return n > 5 ? 5 : -1;
    case 1: case 2: case 3: case 4: {
        const s32 k = button - 1;
        if (n <= k) return -1;
        return n >= 5 ? k + 1 : k;
    }
    default: return -1;
    }
}

// Draws from 0 to range - 1 and repeats until the result differs from the last one. The fighters
// share the last values in lvk, so two of them drawing in turn from a range of 2 get different
// animations. A range of 1 skips the repeat, which could otherwise loop without end.
s32 lvk_draw_other(s32 range, s32* last) {
    if (range <= 0) return 0;
    s32 d = s32(randu0(u32(range)));
    if (range > 1)
        while (d == *last)
            d = s32(randu0(u32(range)));
    *last = d;
    return d;
}

// Places two shells at opposite ends of a half circle around c. At t = 0 the angle is -pi/2, which
// puts left at c.x - r; at t = T it stands at c.x + r for either sign of s. The sign decides
// whether left passes through larger or smaller z on the way. The max keeps a T of 0 from dividing
// by zero.
void lvk_swap_step(const RwV3d& c, f32 r, s32 s, s32 t, s32 T, RwV3d* left, RwV3d* right) {
    const f32 a = f32(s) * kPi * f32(t) / f32(std::max(T, 1)) - kPi / 2.0f;
    const RwV3d u = {std::sin(a) * r, 0.0f, std::cos(a) * r};
    *left = {c.x + u.x, c.y, c.z + u.z};
    *right = {c.x - u.x, c.y, c.z - u.z};
}

// Gives -1 both when no shell has the coin and when more than one does, so won() is false for both
// players in either case.
s32 lvk_coin_shell() {
    s32 found = -1;
    for (s32 i = 0; i < LVK_MAX_SHELLS; ++i)
        if (shell_status[i] == 1) {
            if (found >= 0) return -1;
            found = i;
        }
    return found;
}

// ---- the top routine ----

f32 p_lirvask_gamelogic() {
    // Raised before loading starts and lowered by end_lirvask, or by the early exit below, which
    // leaves without reaching it.
    lirvask_game = 1;
    minigame_load_arena(lvk_loading_pic_tbl, LVK_LOADING_PICS, ssf_dir_lirvask, 30.0f, LVK_ARENA);
    for (s32 f : {4, 1, 9, 6})
        load_font(f);

    lvk_loop_count = lvk_shared_level(p1_profile.shell_level, p2_profile.shell_level);
    lvk_shell_game = lvk_table_level(lvk_loop_count);
    // Drawn here because init_lirvask picks the coin picture by it and the awards are paid in the
    // same kind.
    lvk.coin_kind = s32(randu0(2));

    if (num_plyrs == 2) {
        lvk.two_players = 1;
        lvk.main_player = 0;
        if (!p1_obj && !p2_obj) start_plyrs();
        // Fighters appear from other processes, so this one sleeps until both objects exist;
        // init_lirvask saves and changes their flags and needs them there.
        while (!p1_obj || !p2_obj)
            qxproc_sleep(1.0f);
    } else {
        lvk.two_players = 0;
        init_shadow_system();
        load_shared_and_hand_anims();
        s32 m = 0;
        u32 pid = 0x1001;
        // Player two is looked at first, and player one is the default once p1_state is known to
        // be 3 as well.
        if (p2_state == 3) {
            m = 1;
            pid = 0x1002;
        } else if (p1_state != 3) {
            // No fighter in play: back to the fight flow rather than a screen without a way out.
            OSReport("p_lirvask_gamelogic: no fighter in play; no shell game\n");
            lirvask_game = 0;
            f_load_finished = 1;
            leave_for_fight_flow();
        }
        lvk.main_player = m;
        if (!fighter_obj(m)) start_plyr(pid);
        while (!fighter_obj(m))
            qxproc_sleep(1.0f);
    }

    minigame_end_loading(GAME_STATE_LIRVASK);

    // Has to come before the sign is loaded, since it clears lvk.sign.
    init_lirvask();
    if (screen_obj* sign = load_2d_pfxobj_xy(ANY_SLOT, OID_LVK_SIGN, ART_TITLE, 0, 0, 0)) {
        pfx_2d_obj_set_alpha(sign, 0);
        qxitem_set(&lvk.sign, &sign->header);
    }
    lvk_build_shells(lvk_shell_game);
    for (s32 n = 0; n < 2; ++n)
        if (qxproc* p = fighter_proc(n)) xfer_player_proc(p, p_lvk_plyr_anim_setup);
    for (s32 n = 0; n < 2; ++n)
        if (qxobj* o = fighter_obj(n)) ground_me(o);
    jump_sleep(p_lirvask_sequence, 0.0f);
    return 1.0f;
}

// Clears both arrays before looking at the count, so a bad count leaves an empty row and not the
// shells of an earlier game.
void lvk_build_shells(s32 level) {
    for (s32 i = 0; i < LVK_MAX_SHELLS; ++i) {
        qxitem_clear(&shell_obj[i]);
        shell_status[i] = 0;
    }
    qxitem_clear(&lvk.coin_sobj);
    const lvk_level_row& r = lvk_shell_game_data[lvk_table_level(level)];
    const s32 n = r.shells;
    if (n < 2 || n > LVK_MAX_SHELLS) return;
    for (s32 i = 0; i < n; ++i) {
        qxobj* o = load_model_transl(r.shell_artid, OID_LVK_SHELL);
        // A model that fails to load leaves its place empty, and the other shells keep their
        // positions.
        if (!o) continue;
        obj_create_sobjs(o);
        o->pos = lvk_row_position(i, n);
        o->motion_flags |= QXOBJ_ANG_ALWAYS | QXOBJ_VELOCITY | QXOBJ_POS_ALWAYS;
        insert_fgnd_qxobj(o);
        // 12 is 8 plus 4, and 8 is the object_mask of both lights in lirvask_shell_lights.
        o->light_mask = 12;
        if (qxsobj* s = obj_find_sobj_by_id(o, LVK_SOBJ_SHELL)) {
            s->render_flags |= QXSOBJ_BILLBOARD;
            s->sort_bias = 10.0f;
        }
        // The shell and its shadow get opposite biases, 10 and -10, which keeps them apart when
        // sorted.
        if (qxsobj* s = obj_find_sobj_by_id(o, LVK_SOBJ_SHADOW)) s->sort_bias = -10.0f;
        for (u32 id : {LVK_SOBJ_COIN, LVK_SOBJ_EMPTY})
            if (qxsobj* s = obj_find_sobj_by_id(o, id)) {
                s->render_flags |= QXSOBJ_BILLBOARD;
                hide_sobj(s);
            }
        update_qxobj(o);
        qxitem_set(&shell_obj[i], &o->header);
    }
    // The coin goes to one of the n places even if that shell has no object, so a built row holds
    // exactly one 1.
    const s32 c = s32(randu0(u32(n)));
    shell_status[c] = 1;
    if (qxobj* o = shell(c))
        if (qxsobj* coin = obj_find_sobj_by_id(o, LVK_SOBJ_COIN)) qxitem_set(&lvk.coin_sobj, &coin->header);
}

void init_lirvask() {
    for (s32 n = 0; n < 2; ++n) {
        lvk_player& p = lvk.p[n];
        // The record is wiped before the flags are saved into it; the other way round, end_lirvask
        // would restore zeros.
        p = {};
        p.choice = LVK_NO_CHOICE;
        if (qxobj* o = fighter_obj(n)) {
            // Packs four flag bytes into one word, motion flags highest, then placement, state and
            // extra flags. end_lirvask unpacks them in the same order, and the save must come
            // before the placement flags are changed.
            p.saved_obj_flags = u32(o->motion_flags) << 24 | u32(o->placement_flags) << 16 |
                                u32(o->state_flags) << 8 | o->extra_flags;
            o->placement_flags = u8((o->placement_flags & ~LVK_CLEARED_PLACEMENT) | LVK_SET_PLACEMENT);
        }
        if (const qxpdata_plyr* r = n ? p2_pdata : p1_pdata) p.saved_plyr_flags = r->plyr_flags;
    }
    lvk.timer_running = 1;
    lvk.winner = 0;
    lvk.last_setup = lvk.last_watch = lvk.last_victory = lvk.last_failure = LVK_NO_DRAW;
    for (qxitem& i : lvk.hud) qxitem_clear(&i);
    qxitem_clear(&lvk.sign);
    kill_all_fstyle_signs();
    // The old lights are destroyed and the list nulled first, so load_lights starts from an empty
    // list.
    destroy_qxptrs(special_light_list);
    special_light_list = nullptr;
    load_lights(lirvask_shell_lights, &special_light_list);
    for (s32 i = 0; i < 3; ++i) {
        const u32 artid = i == 2 && lvk.coin_kind == 1 ? ART_ONYX : lvk_image_list[i].artid;
        if (screen_obj* o = load_2d_pfxobj_xy(ANY_SLOT, OID_LVK_HUD, artid, 0, lvk_image_list[i].x,
                                              lvk_image_list[i].y)) {
            // The pictures start invisible; lvk_intro_sign fades them in together with the sign.
            pfx_2d_obj_set_alpha(o, 0);
            screen_obj_to_front(o);
            qxitem_set(&lvk.hud[i], &o->header);
        }
    }
    const RwV3d none = {0.0f, 0.0f, 0.0f};
    if (lvk.two_players) {
        // The angle is pi/8, or 22.5 degrees, with opposite signs for the fighters at x = -0.6 and
        // x = 0.6. Their heights are kept.
        const RwV3d turn1 = {0.0f, 0.39269909f, 0.0f}, turn2 = {0.0f, -0.39269909f, 0.0f};
        if (p1_obj) {
            const RwV3d at = {-0.6f, p1_obj->pos.y, 0.5f};
            move_player(p1_obj, &at, &turn1);
        }
        if (p2_obj) {
            const RwV3d at = {0.6f, p2_obj->pos.y, 0.5f};
            move_player(p2_obj, &at, &turn2);
        }
    } else {
        for (qxobj* o : {p1_obj, p2_obj})
            if (o) {
                const RwV3d at = {0.0f, o->pos.y, 0.5f};
                move_player(o, &at, &none);
            }
    }
    minigame_quest_start();
    turn_controllers_on();
}

// Plays one round from intro to exit, sleeping between steps so that the camera, fighter and
// switch processes can run. The level row stays fixed throughout, because lvk_shell_game is not
// changed here.
f32 p_lirvask_sequence() {
    // 1. The intro.
    if (!find_qxproc_pid(PID_CONSTRAIN)) start_constrain_proc();
    camera_to(p_lirvask_cam_intro);
    qxproc_sleep(30.0f);
    turn_camera_on();
    set_game_state(GAME_STATE_LIRVASK);
    controller_removed_check();
    play_music(LVK_MUSIC_INTRO);

    // 2. The title sign with the level and award.
    while (!lirvask_intro_done())
        qxproc_sleep(1.0f);
    qxproc_sleep(60.0f);
    char text[16];
    // Both strings are made at alpha 0 and become visible through hud_alpha during lvk_intro_sign.
    if (string_obj* s = string_left_xy(OID_LVK_LABEL, 1, row().label, 377, 97)) set_string_obj_alpha(s, 0.0f);
    std::snprintf(text, sizeof text, "%d", row().award);
    if (string_obj* s = string_left_xy(OID_LVK_AWARD, 1, text, 377, 50)) set_string_obj_alpha(s, 0.0f);
    announce(LVK_SND_TITLE);
    lvk_intro_sign(210);
    qxproc_sleep(60.0f);

    // 3. The reveal.
    for (s32 i = 0; i < LVK_MAX_SHELLS; ++i)
        if (qxobj* o = shell(i)) {
            const bool coin = shell_status[i] == 1;
            // The markers open from left to right, 15 ticks apart, and remain in view until the
            // HUD has faded.
            if (qxsobj* s = obj_find_sobj_by_id(o, coin ? LVK_SOBJ_COIN : LVK_SOBJ_EMPTY)) unhide_sobj(s);
            snd_req(coin ? LVK_SND_COIN : LVK_SND_EMPTY);
            qxproc_sleep(15.0f);
        }

    // 4. The HUD goes.
    qxproc_sleep(120.0f);
    for (s32 i = 0; i <= 30; ++i) {
        hud_alpha(u8(255 * (30 - i) / 30));
        qxproc_sleep(1.0f);
    }
    del_string_obj_by_id(OID_LVK_LABEL);
    del_string_obj_by_id(OID_LVK_AWARD);
    // The markers must be hidden before the first swap, or the coin could simply be followed.
    markers_shown(0, 0);

    // 5. The shuffle.
    camera_to(row().camera);
    // Set before the transfer because p_lvk_plyr_anim_watching reads it once, at its start, to
    // choose the shuffle animation.
    lirvask_intro_finished = 0;
    for (s32 n = 0; n < 2; ++n)
        if (qxproc* p = fighter_proc(n)) xfer_player_proc(p, p_lvk_plyr_anim_watching);
    play_music(LVK_MUSIC_SHUFFLE);
    const s32 n = shell_count();
    for (s32 k = 0; k < row().swaps && n >= 2; ++k) {
        snd_req(row().swap_sound);
        // The draw runs from 0 to n - 2, so the right-hand neighbour i + 1 exists: with three
        // shells it is 0 or 1.
        switch_shells(s32(randu0(u32(n - 1))));
        qxproc_sleep(2.0f);
    }

    // 6. Up close.
    lirvask_intro_finished = 1;
    qxproc_sleep(120.0f);
    stop_music();
    play_music(LVK_MUSIC_PICK);
    lvk.last_watch = LVK_NO_DRAW;
    for (s32 p = 0; p < 2; ++p)
        if (qxproc* fp = fighter_proc(p)) xfer_player_proc(fp, p_lvk_plyr_anim_watching);
    camera_to(p_lvk_cam_up_close);
    qxproc_sleep(30.0f);

    // 7. The pick.
    lvk_show_buttons();
    hgv_init_game_timer(5);
    turn_hgv_timer_on();
    for (s32 p = 0; p < 2; ++p) {
        // A side that does not play is marked as having chosen and picked. Otherwise the wait
        // below would last until the timer ran out, and the other fighter's ending would wait for
        // picked.
        if (!fighter_obj(p) || (!lvk.two_players && p != lvk.main_player)) {
            lvk.p[p].choice = LVK_NOT_PLAYING;
            lvk.p[p].picked = 1;
        } else {
            lvk.p[p].input_on = 1;
        }
    }
    while ((lvk.p[0].choice == LVK_NO_CHOICE || lvk.p[1].choice == LVK_NO_CHOICE) && hgv_update_game_timer())
        qxproc_sleep(1.0f);

    // 8. Time is up or both chose.
    stop_music();
    sound_row().music = -1;
    hgv_shutdown_game_timer();
    lvk.timer_running = 0;
    for (lvk_player& p : lvk.p)
        p.input_on = 0;
    camera_to(p_lvk_cam_front_and_centered);
    // A fighter who let the time run out still goes through the picked routine, since that sets
    // the picked flag its opponent's ending waits for. The choice stays LVK_NO_CHOICE.
    for (s32 p = 0; p < 2; ++p)
        if (lvk.p[p].choice == LVK_NO_CHOICE)
            if (qxproc* fp = fighter_proc(p)) xfer_player_proc(fp, p ? p_lvk_p2_picked : p_lvk_p1_picked);
    qxproc_sleep(1.0f);
    for (s32 i = 0; i < 30; ++i) {
        pfx_2d_font_set_alpha_by_id(OID_LVK_BUTTON, u8(255 * (30 - i) / 30));
        qxproc_sleep(1.0f);
    }
    del_string_obj_by_id(OID_LVK_BUTTON);

    // 9. The coin shown.
    markers_shown(1, 0);
    snd_req(LVK_SND_COIN);
    // One winner is enough for the winning sounds and for the level to go up, even if the other
    // player lost.
    const bool any_won = won(0) || won(1);
    if (any_won) {
        play_music(LVK_MUSIC_WON);
        announce(LVK_SND_WON);
    } else {
        play_music(LVK_MUSIC_LOST);
        // The draw is 0, 1 or 2, so the first announcement comes up for two values out of three.
        announce(randu0(3) < 2 ? LVK_SND_LOST_A : LVK_SND_LOST_B);
    }

    // 10. The endings, at most 300 ticks of game speed.
    for (s32 p = 0; p < 2; ++p) {
        if (qxproc* fp = fighter_proc(p))
            xfer_player_proc(fp, p ? p_lvk_plyr2_anim_ending : p_lvk_plyr1_anim_ending);
        else
            lvk.p[p].finished = 1;
    }
    // The limit falls by game_speed each tick, so at a speed of 2 the wait ends after 150 ticks at
    // the latest. A fighter without a process was marked finished above.
    for (f32 left = 300.0f; (!lvk.p[0].finished || !lvk.p[1].finished) && left > 0.0f; left -= game_speed)
        qxproc_sleep(1.0f);

    // 11. The quest hears of the end.
    sound_row().music = -1;
    minigame_quest_report();

    // 12. The awards.
    qxitem awards[2] = {};
    bool awarded = false;
    for (s32 p = 0; p < 2; ++p) {
        const s32 status = p ? p2_profile_status : p1_profile_status;
        // An award needs a fighter on stage, the right shell and a profile status of 1; a win
        // without that status pays nothing.
        if (!fighter_obj(p) || !won(p) || status != 1) continue;
        if (qxproc* a = start_dukral_award_proc(p, row().award, lvk.coin_kind)) {
            qxitem_set(&awards[p], &a->header);
            awarded = true;
        }
    }
    // Waits until neither link finds its award process. With no award running, a fixed pause takes
    // its place.
    if (awarded)
        while (qxitem_get(&awards[0]) || qxitem_get(&awards[1]))
            qxproc_sleep(1.0f);
    else
        qxproc_sleep(120.0f);

    // 13. The level moves; the profiles are saved by the fight flow.
    fade_to_black(10);
    // The level moves after the endings, because lvk_won reads lvk_loop_count to choose the
    // victory. Both profiles get the new value, even after a solo game.
    lvk_loop_count = lvk_next_level(lvk_loop_count, any_won);
    p1_profile.shell_level = p2_profile.shell_level = u8(lvk_loop_count);
    ++game_save_loop_count;
    // Must come first, as the next call does not return.
    end_lirvask();
    leave_for_fight_flow();
}

// Swaps the shells at places i and i + 1 over T + 1 ticks, so a T of 14 takes 15. The arrays are
// exchanged after the movement, which keeps their index equal to the place in the row.
void switch_shells(s32 i) {
    qxobj* l = shell(i);
    qxobj* r = shell(i + 1);
    if (!l || !r) return;
    const RwV3d c = {(l->pos.x + r->pos.x) / 2, (l->pos.y + r->pos.y) / 2, (l->pos.z + r->pos.z) / 2};
    const f32 dx = r->pos.x - l->pos.x, dz = r->pos.z - l->pos.z;
    f32 radius = std::sqrt(dx * dx + dz * dz) / 2;
    // Written as a negated test so that a radius that is not a number also becomes 0.
    if (!(radius > 0.0f)) radius = 0.0f;
    const s32 s = randu0(2) ? 1 : -1;
    const s32 T = row().ticks_per_swap;
    // The links are copied and looked up again each tick, because an object may go away during the
    // sleep. In that case the swap is dropped and the arrays stay as they were.
    const qxitem held_l = shell_obj[i], held_r = shell_obj[i + 1];
    for (s32 t = 0; t <= T; ++t) {
        l = reinterpret_cast<qxobj*>(qxitem_get(&held_l));
        r = reinterpret_cast<qxobj*>(qxitem_get(&held_r));
        if (!l || !r) return;
        lvk_swap_step(c, radius, s, t, T, &l->pos, &r->pos);
        l->motion_flags |= QXOBJ_POS_DIRTY;
        r->motion_flags |= QXOBJ_POS_DIRTY;
        qxproc_sleep(1.0f);
    }
    std::swap(shell_obj[i], shell_obj[i + 1]);
    std::swap(shell_status[i], shell_status[i + 1]);
}

void lvk_show_buttons() {
    const s32 n = shell_count();
    // Centres the glyphs in the six slots. Three shells give k = 1, so they show B, A and X at x =
    // 220, 320 and 420; odd rows get the extra 50 because they sit between slots.
    const s32 k = (LVK_MAX_SHELLS - n) / 2;
    for (s32 i = 0; i < n; ++i) {
        const char glyph[2] = {lvk_button_data[i + k], 0};
        const s32 x = 70 + 100 * (i + k) + (n % 2 ? 50 : 0);
        if (string_obj* s = string_left_xy(OID_LVK_BUTTON, 9, glyph, x, 80)) set_string_obj_alpha(s, 0.0f);
    }
    for (s32 i = 0; i <= 30; ++i) {
        pfx_2d_font_set_alpha_by_id(OID_LVK_BUTTON, u8(255 * i / 30));
        qxproc_sleep(1.0f);
    }
}

// Blocks for the whole showing: 31 ticks of fade in, the hold, then 31 ticks of fade out. For 210
// the hold is 150; a value of 60 or less holds for 60. The HUD fades in with the sign but stays
// when the sign goes.
void lvk_intro_sign(s32 ticks) {
    screen_obj* sign = screen_item(&lvk.sign);
    if (sign) {
        sign->x = f32(screen_width / 2 - 238);
        sign->y = 168;
        screen_obj_to_front(sign);
    }
    sound_row().music = -1;
    // Looks the sign up again at each step, so a sign that is gone is skipped.
    auto alpha = [](u8 a) {
        if (screen_obj* s = screen_item(&lvk.sign)) pfx_2d_obj_set_alpha(s, a);
    };
    for (s32 i = 0; i <= 30; ++i) {
        const u8 a = u8(255 * i / 30);
        alpha(a);
        hud_alpha(a);
        qxproc_sleep(1.0f);
    }
    qxproc_sleep(f32(ticks - 60 > 0 ? ticks - 60 : 60));
    sound_row().ambience = -1;
    for (s32 i = 0; i <= 30; ++i) {
        alpha(u8(255 * (30 - i) / 30));
        qxproc_sleep(1.0f);
    }
    if (screen_obj* s = screen_item(&lvk.sign)) destroy_screen_obj(s);
    qxitem_clear(&lvk.sign);
}

// Undoes init_lirvask and lvk_build_shells: screen pictures and shells are destroyed, and the
// saved flags go back to the fighters, including the head tracking bit cleared by
// p_lvk_plyr_anim_setup.
void end_lirvask() {
    for (const qxitem& i : lvk.hud)
        if (screen_obj* o = screen_item(&i)) destroy_screen_obj(o);
    destroy_screen_objs_oid(OID_LVK_RESULT);
    for (s32 i = 0; i < LVK_MAX_SHELLS; ++i) {
        if (qxobj* o = shell(i)) destroy_qxobj(o);
        qxitem_clear(&shell_obj[i]);
    }
    for (s32 n = 0; n < 2; ++n) {
        if (qxobj* o = fighter_obj(n)) {
            const u32 f = lvk.p[n].saved_obj_flags;
            o->motion_flags = u8(f >> 24);
            o->placement_flags = u8(f >> 16);
            o->state_flags = u8(f >> 8);
            o->extra_flags = u8(f);
        }
        if (qxpdata_plyr* r = n ? p2_pdata : p1_pdata) r->plyr_flags = lvk.p[n].saved_plyr_flags;
    }
    hgv_shutdown_game_timer();
    sound_row().music = sound_row().ambience = -1;
    lirvask_game = 0;
}

// ---- the fighters ----

f32 p_lvk_plyr_anim_setup() {
    if (plyr_obj) plyr_obj->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_anim_idle);
    const u32 d = u32(lvk_draw_other(4, &lvk.last_setup));
    blend_arena(3 + 2 * d, 3, 0.05f);
    ani_to_blend_frame(10.0f);
    blend_arena(4 + 2 * d, 0, 0.05f);
    play_on_forever();
}

// Fighter 5 uses animation 12 during the shuffle and draws like the others afterwards. The draw is
// made first in either case, so the shared last value moves on. The random rates keep two fighters
// from moving in step.
f32 p_lvk_plyr_anim_watching() {
    const s32 d = lvk_draw_other(2, &lvk.last_watch);
    if (plyr_pdata && plyr_pdata->fighter_id == 5 && lirvask_intro_finished == 0) {
        blend_arena(12, 0, 0.05f);
        set_rate(0.5f + frand(0.5f));
    } else if (d == 1) {
        blend_arena(13, 0, 0.05f);
        set_rate(0.45f + frand(0.5f));
    } else {
        blend_arena(11, 0, 0.05f);
        set_rate(0.25f + frand(0.25f));
    }
    play_on_forever();
}

// A process routine takes no argument, so these small functions bind the player number for the
// shared ones.
f32 p_lvk_p1_picked() {
    return picked_routine(0);
}
f32 p_lvk_p2_picked() {
    return picked_routine(1);
}
f32 p_lvk_plyr1_anim_ending() {
    return ending_routine(0);
}
f32 p_lvk_plyr2_anim_ending() {
    return ending_routine(1);
}

namespace {

f32 picked_routine(s32 player) {
    // Set before the first sleep, so that the opponent's ending is not held up by this animation.
    lvk.p[player].picked = 1;
    ani_to_blend_frame(10.0f);
    blend_to_rest_pose();
    play_on_forever();
}

f32 ending_routine(s32 player) {
    // Holds the ending back until the opponent has been through the picked routine, while the
    // fighter keeps animating.
    while (!lvk.p[1 - player].picked)
        step_frames(1);
    if (won(player)) {
        lvk_won(won(1 - player));
    } else {
        show_result(ART_LOST);
        if (lvk_draw_other(2, &lvk.last_failure) == 0) {
            blend_arena(20, 3, 0.05f);
            ani_to_blend_frame(10.0f);
            blend_arena(21, 3, 0.05f);
        } else {
            blend_arena(22, 3, 0.05f);
            ani_to_blend_frame(10.0f);
            blend_arena(23, 3, 0.05f);
        }
        // In a quest a loss must lead to the failure outcome even if the success function is the
        // one used. This is done before finished is set, because the sequence reports to the quest
        // after its wait.
        if (mode_of_play == MODE_QUEST) journey_data.success_function = journey_data.failure_function;
    }
    lvk.p[player].finished = 1;
    play_on_forever();
}

} // namespace

// The wider range is used when exactly one of two players won at level 2 or higher. Draws 2, 3 and
// 4 then share the last branch, where the loser is knocked down; a range of 2 keeps to the first
// two.
void lvk_won(s32 both_won) {
    lvk.winner = 1;
    show_result(ART_WON);
    const s32 me = player_of_record(plyr_pdata);
    const s32 range = lvk.two_players && !both_won && lvk_loop_count >= 2 ? 5 : 2;
    const s32 d = lvk_draw_other(range, &lvk.last_victory);
    if (d == 0) {
        blend_arena(14, 3, 0.05f);
        set_rate(0.25f + frand(0.5f));
    } else if (d == 1) {
        blend_arena(16, 3, 0.05f);
        set_rate(0.35f + frand(0.5f));
    } else {
        blend_arena(19, 3, 0.05f);
        set_rate(0.8f);
        // Lets the winner's move reach frame 30 before the other fighter is sent into the fall.
        ani_to_frame_x(30.0f);
        if (qxproc* other = fighter_proc(1 - me)) xfer_player_proc(other, lvk_anim_success_4_looser);
    }
    ani_to_blend_frame(10.0f);
    blend_to_rest_pose();
}

// Replaces the loser's ending_routine, possibly before that has set finished, so the flag is set
// here as well.
f32 lvk_anim_success_4_looser() {
    const s32 me = player_of_record(plyr_pdata);
    set_rate(0.7f * 1.3f);
    random_hit(1);
    if (const qxa_hdr* fall = shared_anim(1)) {
        blend_to_ani(fall, 3, 0.33f);
        // Cuts the fall off at frame 47 at the latest; a shorter animation keeps its own end.
        if (plyr_anim_pdata) plyr_anim_pdata->cur.hi_frame = std::min(plyr_anim_pdata->cur.hi_frame, 47.0f);
        ani_to_blend_frame(15.0f);
    }
    blend_arena(20, 3, 0.05f);
    lvk.p[me].finished = 1;
    play_on_forever();
}

// ---- switch handlers ----

namespace {

// Takes a player's pick. The player comes from the switch data, and missing data counts as player
// one. A button without a shell is ignored and leaves input on; a valid pick turns it off, so the
// first one stands.
f32 press(s32 button) {
    const auto* sw = reinterpret_cast<const qxpdata_switch*>(switch_pdata);
    const s32 n = sw && sw->player == 1 ? 1 : 0;
    lvk_player& p = lvk.p[n];
    if (!p.input_on) return -1.0f;
    const s32 picked = lvk_button_shell(button, shell_count());
    if (picked < 0) return -1.0f;
    snd_req(LVK_SND_PICK);
    p.choice = picked;
    p.input_on = 0;
    if (qxproc* fp = fighter_proc(n)) xfer_player_proc(fp, n ? p_lvk_p2_picked : p_lvk_p1_picked);
    return -1.0f;
}

} // namespace

// The six handlers differ just in the button number, which lvk_button_shell turns into a place for
// the current row.
f32 lirvask_button_1() {
    return press(1);
}
f32 lirvask_button_2() {
    return press(2);
}
f32 lirvask_button_3() {
    return press(3);
}
f32 lirvask_button_4() {
    return press(4);
}
f32 lirvask_button_5() {
    return press(5);
}
f32 lirvask_button_6() {
    return press(6);
}
