/*
 * Shows the fight's announcements: the round call, the win text, combo counts, fly-in banners and
 * the join-in screen. do_fight_effect and do_win_effect sleep inside the process that calls them,
 * while combo lines, banners and the join-in run as processes of their own, with their data placed
 * behind the process header. Objects kept across sleeps are mostly held through a qxitem and
 * fetched again before use, because they may be gone by then. The match's coins are also paid
 * here, at the end of the win presentation.
 */
#include "fight/fight_banners.h"

#include "assets/section.h"
#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/attract.h"
#include "frontend/fight_screens.h"
#include "frontend/journey_mode.h"
#include "frontend/ladder.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"
#include "persist/zentharo.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/gc_2d.h"
#include "render/image.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr u32 art(u32 section, u32 entry) {
    // The section goes in the upper 16 bits and the entry in the lower: art(1, 0x3C) is 0x1003C.
    return section << 16 | entry;
}

constexpr u32 ART_ROUND_WORD = art(1, 0x3C);
constexpr u32 ART_FIGHT_CALL = art(1, 0x3B);
constexpr u32 ART_FINISH_LEFT = art(1, 0x45);
constexpr u32 ART_FINISH_RIGHT = art(1, 0x46);
constexpr u32 ART_JOIN_IN_BOX = art(1, 0x86);
constexpr u32 ART_REVERSAL = art(1, 0x87);
constexpr u32 ART_POWERUP = art(1, 0x88);

constexpr s32 FONT_COMBO = 0;
constexpr s32 FONT_WIN = 3;
constexpr s32 FONT_JOIN_IN = 4;

constexpr s32 SND_FIGHT_CALL = 0;
constexpr s32 SND_FLAWLESS = 13;
constexpr s32 SND_FINISH_BANNER = 14;
constexpr s32 SND_ROUND_1 = 16;
constexpr s32 SND_COIN_AWARD = 461;
constexpr s32 SND_JOIN_IN = 466;
constexpr s32 SND_JOIN_IN_DEMO = 1143;

constexpr s32 TXT_PRESS_START = 3;
constexpr s32 TXT_FLAWLESS = 16;
constexpr s32 TXT_WINS = 17;
constexpr s32 TXT_HITS = 18;
constexpr s32 TXT_DAMAGE = 19;
constexpr s32 TXT_PLAYER_N = 20;
constexpr s32 TXT_HAS_ENTERED = 21;
constexpr s32 TXT_THE_TOURNAMENT = 22;

constexpr u32 PID_PLYR1 = 0x1001;
constexpr s32 AWARD_FROM_FIGHT = 20;
constexpr s32 ATTRACT_TITLE_PAGE = 2;

screen_obj* make_art(u32 oid, u32 art_id, s32 x, s32 y) {
    return load_2d_pfxobj_xy(ANY_SECTION_SLOT, oid, art_id, 0, x, y);
}

s32 art_width(const screen_obj* o) {
    // A picture without a quad counts as size 0, so the centring sums still work.
    return o && o->quad ? o->quad->width : 0;
}
s32 art_height(const screen_obj* o) {
    return o && o->quad ? o->quad->height : 0;
}

screen_obj* screen_of(const qxitem* i) {
    return reinterpret_cast<screen_obj*>(qxitem_get(i));
}
string_obj* string_of(const qxitem* i) {
    return reinterpret_cast<string_obj*>(qxitem_get(i));
}

bool quest() {
    return mode_of_play == MODE_QUEST;
}

// ---- the round announcement ----

// The fight call grows from its centre, 20 units above the screen's middle.
void centre_fight_call(screen_obj* call, f32 s) {
    call->scale_x = call->scale_y = s;
    // The position is worked out again for each scale so that the centre stays put: at scale 0.5,
    // art 200 wide on a 640-wide screen starts at 320 - 50 = 270.
    call->x = s32(f32(screen_width) / 2.0f - s * f32(art_width(call)) / 2.0f);
    call->y = s32(f32(screen_height) / 2.0f - s * f32(art_height(call)) / 2.0f + 20.0f);
}

// ---- the round-end presentation ----

void fade_texts_out(u32 oid) {
    // Takes 64 ticks and stops at alpha 3. The strings still exist afterwards and the caller must
    // delete them.
    for (s32 a = 255; a > 0; a -= 4) {
        pfx_2d_font_set_alpha_by_id(oid, u8(a));
        qxproc_sleep(1.0f);
    }
}

void fade_pictures(screen_obj* const* p, s32 n, bool in) {
    auto set = [&](s32 a) {
        for (s32 i = 0; i < n; ++i) pfx_2d_obj_set_alpha(p[i], u8(a));
    };
    if (in) {
        // The steps end at 248, so full alpha is set separately at the end.
        for (s32 a = 0; a < 251; a += 4) {
            set(a);
            qxproc_sleep(1.0f);
        }
        set(255);
        return;
    }
    // Like the text fade this only dims the pictures; destroying them is left to the caller.
    for (s32 a = 255; a > 0; a -= 4) {
        set(a);
        qxproc_sleep(1.0f);
    }
}

void award(s32 player, s32 amount, s32 kind) {
    snd_req(SND_COIN_AWARD);
    give_dukral_award(player, u32(amount), kind, AWARD_FROM_FIGHT);
}

// The match's coins: the wager to the winner, or the ladder rung's award to a lone human.
void match_coin_awards() {
    const bool two_humans = mode_of_play == MODE_VERSUS || (mode_of_play == MODE_ARCADE && num_plyrs == 2);
    if (two_humans) {
        // The wager is paid only for a decided round and a positive bet. round_winner counts the
        // players from 1, while winner counts them from 0.
        if ((round_winner == 1 || round_winner == 2) && current_bet > 0 && (winner == 0 || winner == 1))
            award(winner, current_bet, get_curr_coin_offset());
        return;
    }
    if (mode_of_play != MODE_ARCADE || num_plyrs != 1) return;
    // Player 1 is taken as the lone human when his state is 3, otherwise player 2.
    const s32 human = p1_state == 3 ? 0 : 1;
    // Nothing is paid when the computer opponent won, nor, below, when the human's profile status
    // is 0.
    if (round_winner != human + 1) return;
    if ((human == 0 ? p1_profile_status : p2_profile_status) == 0) return;
    // The ladder position is taken one back, so position 4 pays for rung 3. A finished game pays
    // for rung 10.
    const s32 rung = f_plyr_finished_game ? 10 : curr_ladder_pos - 1;
    const s32 kind = get_ladder_coin_type(rung);
    if (kind < 0 || kind > 5) return;
    award(human, get_ladder_coin_award(rung), kind);
}

// ---- the combo counter ----

void start_damage_text(s32 player, f32 x, f32 y, s32 size, const char* text) {
    qxhdr* h = nullptr;
    if (!create_qxproc_generic_tinystack(PID_DAMAGE_TEXT, PRIORITY_FIGHT_SCREEN, p_do_damage_text,
                                         sizeof(damage_text_pdata), &h) ||
        !h)
        return;
    auto* d = reinterpret_cast<damage_text_pdata*>(h);
    d->player = player;
    d->x = x;
    d->y = y;
    d->size = size;
    // Copied into the process's own data, because the caller's buffer is local and is reused for
    // the second line.
    std::snprintf(d->text, sizeof d->text, "%s", text);
}

// ---- the fly-in banners ----

struct fly_in_pdata {
    // Must stay first: the process data is reached by casting the header pointer.
    qxhdr header;
    u32 caller_pid;
};

void start_fly_in(u32 pid, qxproc_code routine) {
    qxhdr* h = nullptr;
    if (!create_qxproc_generic_tinystack(pid, PRIORITY_FIGHT_SCREEN, routine, sizeof(fly_in_pdata), &h) || !h)
        return;
    // The banner runs under its own pid, so the starter's is kept to tell which side it belongs
    // to. With no running process it counts as player 1's.
    reinterpret_cast<fly_in_pdata*>(h)->caller_pid = aproc ? aproc->pid : PID_PLYR1;
}

// Slides a banner in from its player's side, holds it for 30 ticks, slides it back and ends the
// process. dir mirrors every step for the other player.
f32 fly_in(u32 art_id) {
    const bool p1 = reinterpret_cast<fly_in_pdata*>(apdata)->caller_pid == PID_PLYR1;
    const s32 dir = p1 ? 1 : -1;
    qxitem item = {};
    if (screen_obj* o = make_art(OID_FLY_IN_BANNER, art_id, p1 ? -174 : screen_width, 300))
        qxitem_set(&item, &o->header);
    auto move = [&](s32 dx) {
        if (screen_obj* o = screen_of(&item)) o->x += dx * dir;
        qxproc_sleep(1.0f);
    };
    // In: three steps of 30 and then 30 down to 2 make 90 + 128 = 218, so player 1's banner goes
    // from x = -174 to 44.
    for (s32 i = 0; i < 3; ++i) move(30);
    for (s32 v = 30; v > 0; v -= 4) move(v);
    qxproc_sleep(30.0f);
    // Out: 0 up to 28 and then three steps of 32 make 112 + 96 = 208, which takes it back to -164.
    for (s32 v = 0; v < 32; v += 4) move(-v);
    for (s32 i = 0; i < 3; ++i) move(-32);
    if (screen_obj* o = screen_of(&item)) destroy_screen_obj(o);
    qxproc_die();
}

// ---- the join-in ----

struct join_in_pdata {
    qxhdr header;
    s32 player; // 1 or 2
};

bool is_out(s32 player) {
    return (player == 1 ? p1_state : p2_state) == 0;
}

// The quest and practice modes have no second player to join in.
bool may_join(s32 player) {
    return !quest() && mode_of_play != MODE_PRACTICE && is_out(player);
}

void start_join_in(s32 player) {
    qxhdr* h = nullptr;
    if (create_qxproc_generic_bigstack(PID_JOIN_IN, PRIORITY_FIGHT_SCREEN, do_join_in, sizeof(join_in_pdata), &h) &&
        h)
        reinterpret_cast<join_in_pdata*>(h)->player = player;
}

bool start_pressed(s32 player) {
    // Needs the edge as well as the held state, so a button that was simply kept down does not
    // count. Players are numbered from 0 here.
    return check_switch_edge(player, SW_START) && check_switch(player, SW_START);
}

} // namespace

const u32 round_numbers_tbl[NUM_ROUND_NUMBERS] = {art(1, 0x3D), art(1, 0x3E), art(1, 0x3F), art(1, 0x40),
                                                  art(1, 0x41)};

void do_fight_effect() {
    // The quest mode shows the announcement only when the match-trial flag is set.
    if (quest() && !(journey_data.trial_flags & JOURNEY_MATCH_TRIAL)) return;
    const bool numbered = round_number >= 1 && round_number <= NUM_ROUND_NUMBERS;
    screen_obj* word = make_art(OID_ANNOUNCE, ART_ROUND_WORD, 0, 0);
    // Each picture is loaded only if the one before it was. A round number outside the table or a
    // failed load thus leaves call null, and the whole announcement is dropped without sound or
    // wait.
    screen_obj* number = word && numbered ? make_art(OID_ANNOUNCE, round_numbers_tbl[round_number - 1], 0, 0) : nullptr;
    screen_obj* call = number ? make_art(OID_ANNOUNCE, ART_FIGHT_CALL, 0, 0) : nullptr;
    if (!call) {
        destroy_screen_objs_oid(OID_ANNOUNCE);
        return;
    }
    qxitem items[3] = {};
    qxitem_set(&items[0], &word->header);
    qxitem_set(&items[1], &number->header);
    qxitem_set(&items[2], &call->header);
    // Scale 0 keeps the call out of sight while the round word and number are held.
    centre_fight_call(call, 0.0f);
    word->x = screen_width / 2 - art_width(word) / 2;
    word->y = screen_height / 2 - art_height(word) / 2;
    number->x = word->x + 198;
    number->y = word->y;

    // The round sounds lie in a row, so round 3 plays 16 + 2 = 18.
    snd_req(SND_ROUND_1 + round_number - 1);
    snd_req_delay(SND_FIGHT_CALL, 110);
    qxproc_sleep(100.0f);
    for (s32 t = 1; t <= 30; ++t) {
        for (s32 i = 0; i < 2; ++i)
            if (screen_obj* o = screen_of(&items[i])) pfx_2d_obj_set_alpha(o, u8(std::max(255 - 8 * t, 0)));
        // The call grows evenly, to half size at t = 15 and full size at t = 30, while the word
        // and number dim.
        if (screen_obj* c = screen_of(&items[2])) centre_fight_call(c, f32(t) / 30.0f);
        qxproc_sleep(1.0f);
    }
    if (screen_obj* c = screen_of(&items[2])) centre_fight_call(c, 1.0f);
    qxproc_sleep(60.0f);
    destroy_screen_objs_oid(OID_ANNOUNCE);
}

void do_win_effect() {
    const qxpdata_plyr* w = round_winner == 1 ? p1_pdata : p2_pdata;
    // The fighter id is checked before it indexes the table. Without a row the text has no name
    // and no name sound is played.
    const plyr_table_row* row =
        w && w->fighter_id >= 0 && w->fighter_id < s32(NUM_FIGHTERS) ? &plyr_table[w->fighter_id] : nullptr;
    std::snprintf(temp_str, sizeof temp_str, "%s%s", row && row->display_name ? row->display_name : "",
                  get_string(TXT_WINS));
    string_center_xy(OID_WIN_TEXT, FONT_WIN, temp_str, screen_width / 2, 330);
    qxproc_sleep(30.0f);
    if (row && row->win_sound != PLYR_NO_SOUND) snd_req(s32(row->win_sound));
    qxproc_sleep(180.0f);

    const bool finished = f_galdreth_was_done != 0;
    qxitem halves[2] = {};
    bool both_halves = false;
    if (finished) {
        snd_req(SND_FINISH_BANNER);
        screen_obj* h[2] = {make_art(OID_FINISH_BANNER, ART_FINISH_LEFT, 128, 176),
                            make_art(OID_FINISH_BANNER, ART_FINISH_RIGHT, 384, 176)};
        // The banner is shown only if both halves loaded.
        both_halves = h[0] && h[1];
        if (both_halves) {
            qxitem_set(&halves[0], &h[0]->header);
            qxitem_set(&halves[1], &h[1]->header);
            fade_pictures(h, 2, true);
            qxproc_sleep(60.0f);
        }
    } else if (p1_life == p1_handicap || p2_life == p2_handicap) {
        // Reached when either fighter still has the life he started with. This line shares the win
        // text's id, so the one fade below covers both.
        string_center_xy(OID_WIN_TEXT, FONT_WIN, get_string(TXT_FLAWLESS), screen_width / 2, 300);
        snd_req(SND_FLAWLESS);
        qxproc_sleep(90.0f);
    }
    fade_texts_out(OID_WIN_TEXT);

    if (f_game_over && !finished) {
        // Gives the end-of-round camera time to finish, but never more than 250 ticks, so a camera
        // that does not report cannot hold up the match.
        for (s32 t = 0; t < 250 && !end_round_camera_done(); ++t) qxproc_sleep(1.0f);
    } else if (!(p1_life == p1_handicap && p2_life != p2_handicap)) {
        qxproc_sleep(45.0f);
    }
    if (finished && both_halves) {
        // Fetched again, since time has passed since the fade-in. The pair fades only if both are
        // still there, but a single one left over is still destroyed.
        screen_obj* h[2] = {screen_of(&halves[0]), screen_of(&halves[1])};
        if (h[0] && h[1]) fade_pictures(h, 2, false);
        for (screen_obj* o : h)
            if (o) destroy_screen_obj(o);
    }
    del_string_obj_by_id(OID_WIN_TEXT);
    // Coins are paid once the match is over, not after each round.
    if (f_game_over) match_coin_awards();
}

void show_damage_text(s32 player, s32 hits, s32 percent) {
    char text[32];
    const s32 n = hits - 1;
    // The stored string serves as the format, so it must take exactly one integer; the same holds
    // for the damage line.
    std::snprintf(text, sizeof text, get_string(TXT_HITS), hits);
    // The size grows with the combo and stops at 21: 3 hits give 17 and 5 hits give 21.
    start_damage_text(player, 135.0f, 345.0f, std::min(2 * n + 13, 21), text);
    const s32 size = 2 * n + 10;
    std::snprintf(text, sizeof text, get_string(TXT_DAMAGE), percent);
    // Placed below the first line by its own size and a gap of 5: 3 hits give size 14 and a height
    // of 326.
    start_damage_text(player, 90.0f, f32(345 - (size + 5)), size, text);
}

// Brings one combo line in from its player's screen edge, lets it slow down and fade, then
// destroys it and ends the process.
f32 p_do_damage_text() {
    const auto* d = reinterpret_cast<const damage_text_pdata*>(apdata);
    const bool p1 = d->player == 1;
    const s32 y = s32(d->y);
    qxitem item = {};
    if (string_obj* s = p1 ? string_right_xy(OID_DAMAGE_TEXT, FONT_COMBO, d->text, 0, y)
                           : string_left_xy(OID_DAMAGE_TEXT, FONT_COMBO, d->text, screen_width, y))
        qxitem_set(&item, &s->header);
    const f32 dir = p1 ? 1.0f : -1.0f;
    for (s32 t = 0; t < 25; ++t) {
        if (string_obj* s = string_of(&item)) s->x += 7.0f * dir;
        qxproc_sleep(1.0f);
    }
    s32 speed = 7;
    // The speed falls from 7 to 0, adding 7 + 6 + ... + 1 = 28 units, while alpha drops by 4 a
    // tick to 7 at t = 62.
    for (s32 t = 1; t <= 62; ++t) {
        if (string_obj* s = string_of(&item)) {
            s->x += f32(speed) * dir;
            s->string.colour[3] = u8(std::max(255 - 4 * t, 0));
        }
        speed = std::max(speed - 1, 0);
        qxproc_sleep(1.0f);
    }
    if (string_obj* s = string_of(&item)) destroy_string_obj(s);
    qxproc_die();
}

void show_powerup() {
    start_fly_in(PID_POWERUP_BANNER, p_powerup);
}

void show_reversal() {
    start_fly_in(PID_REVERSAL_BANNER, p_reversal);
}

f32 p_powerup() {
    return fly_in(ART_POWERUP);
}

f32 p_reversal() {
    return fly_in(ART_REVERSAL);
}

void build_demo_fight_start_message() {
    string_obj* s = string_center_xy(OID_DEMO_PROMPT, FONT_COMBO, get_string(TXT_PRESS_START), screen_width / 2, 400);
    if (!s) return;
    // The blinker finds the prompt through this shared item, so it must be set before the process
    // is created.
    qxitem_set(&df_press_start_item, &s->header);
    if (qxproc* p = create_qxproc_generic_tinystack(PID_DEMO_PROMPT_BLINKER, PRIORITY_FIGHT_SCREEN,
                                                    p_flash_demo_fight_text, sizeof(qxpdata_generic), nullptr))
        qxitem_set(&df_press_start_proc_item, &p->header);
}

f32 p_flash_demo_fight_text() {
    string_obj* s = string_of(&df_press_start_item);
    // Once the prompt is gone the blinker ends itself.
    if (!s) qxproc_die();
    unhide_string_obj(s);
    qxproc_sleep(20.0f);
    // Fetched again after the sleep, during which the prompt may have been removed.
    if ((s = string_of(&df_press_start_item))) hide_string_obj(s);
    // The hidden time equals the shown time, so a full blink takes 40 ticks.
    return 20.0f;
}

f32 p_join_in() {
    const auto* sw = reinterpret_cast<const qxpdata_switch*>(switch_pdata);
    // The switch data counts players from 0, the join-in from 1. Anything but switch player 1 is
    // taken as player 1.
    const s32 player = sw && sw->player == 1 ? 2 : 1;
    if (may_join(player)) start_join_in(player);
    return -1.0f;
}

f32 p_join_in_monitor() {
    // Polls only until the fight starts, and does nothing while the load meter is active.
    if (fight_on) qxproc_die();
    if (f_load_meter_active) return 1.0f;
    for (s32 player = 1; player <= 2; ++player)
        if (may_join(player) && start_pressed(player - 1)) {
            // Player 1 is asked first, so he wins if both press in the same tick. The monitor then
            // ends, and cannot start a second join-in.
            start_join_in(player);
            qxproc_die();
        }
    return 1.0f;
}

// Stops the current fight and leads to another screen: the attract title from a demo fight, the
// fighter selection from a real one. In any other state the process ends after stopping play.
f32 do_join_in() {
    const s32 player = reinterpret_cast<const join_in_pdata*>(apdata)->player;
    load_font(FONT_JOIN_IN);
    fight_on = 0;
    turn_controllers_off();
    b_game_timer_off = 1;
    snd_req(SND_JOIN_IN);
    if (game_state == GAME_STATE_DEMO_FIGHT) {
        snd_req(SND_JOIN_IN_DEMO);
        qxproc_sleep(30.0f);
        fade_to_black(8);
        // Set before the jump, so that the attract mode finds its page already chosen.
        atm_current_page = ATTRACT_TITLE_PAGE;
        gamelogic_jump(0, p_attract_mode);
        qxproc_die();
    }
    if (game_state != GAME_STATE_FIGHT) qxproc_die();
    // Both players get the same state, the one already playing as well as the newcomer.
    set_player_state(0, 2);
    set_player_state(1, 2);
    set_game_state(GAME_STATE_JOIN_IN);
    if (screen_obj* box = make_art(OID_JOIN_IN_BOX, ART_JOIN_IN_BOX, 143, 190)) {
        box->scale_x = 22.0f;
        box->scale_y = 8.0f;
        pfx_2d_obj_set_alpha(box, 180);
    }
    char line[32];
    std::snprintf(line, sizeof line, get_string(TXT_PLAYER_N), player);
    string_center_xy(OID_JOIN_IN_TEXT, FONT_JOIN_IN, line, screen_width / 2, screen_height / 2 + 32);
    string_center_xy(OID_JOIN_IN_TEXT, FONT_JOIN_IN, get_string(TXT_HAS_ENTERED), screen_width / 2, screen_height / 2);
    string_center_xy(OID_JOIN_IN_TEXT, FONT_JOIN_IN, get_string(TXT_THE_TOURNAMENT), screen_width / 2,
                     screen_height / 2 - 32);
    // Must come before pause_procs is set: this process still has to wake from its own sleep while
    // the others stand still.
    if (aproc) aproc->flags |= QXPROC_RUNS_PAUSED;
    pause_procs = 1;
    qxproc_sleep(60.0f);
    fade_to_black(8);
    // Lifted before the jump, so that the selection does not start paused.
    pause_procs = 0;
    gamelogic_jump(0, p_pselect);
    qxproc_die();
}
