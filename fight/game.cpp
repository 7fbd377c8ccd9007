/*
 * Runs a match from loading to the choice of what follows it. p_gamelogic loads the arena and the
 * fighters and continues in p_game_loop, where one pass is one round: round_init, the
 * introduction, a loop that calls update_game_timer each tick until somebody wins, then
 * round_over, or journey_round_over in a quest. When those answer 0 the loop returns 1.0 and runs
 * again for the next round; otherwise the match is counted and leave_match or the quest's own
 * routine takes over. The steps communicate through globals, above all the two lives,
 * round_winner, winner and f_game_over, so the order in which these are set and reset matters.
 */
#include "fight/game.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "effects/blood.h"
#include "effects/yzu.h"
#include "fight/chores.h"
#include "fight/collision.h"
#include "opponent/ai_hit_fx.h"
#include "fight/constrain.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "fight/fight_banners.h"
#include "fight/fight_styles.h"
#include "fight/forces.h"
#include "fight/pwrbar.h"
#include "fight/boss.h"
#include "frontend/attract.h"
#include "frontend/controller.h"
#include "frontend/ending.h"
#include "frontend/fight_screens.h"
#include "frontend/journey_mode.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "fight/move_primitives.h"
#include "kernel/gcutils.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "kernel/utils.h"
#include "persist/plyrprofile.h"
#include "persist/memcard.h"
#include "persist/settings.h"
#include "pfx/fx.h"
#include "platform/os/OSReport.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/tunes.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cstdio>

// The catalogue's records of the loading pictures and the continue art.
#define LOADING_SECTION(n) extern const qx_file_info sec_loading_##n;
#include "fight/loading_pics.def"
#undef LOADING_SECTION
extern const ssf_dir_entry ssf_dir_loading_images[];
extern const ssf_dir_entry ssf_dir_continue_art[];
extern const qx_file_info sec_continue_art;

s32 num_plyrs = 2;
s32 demo_fight = 0;
f32 p1_handicap = 1.0f;
f32 p2_handicap = 1.0f;
f32 p1_life = 1.0f;
f32 p2_life = 1.0f;
u32 display_off = 0;
s32 b_render_collision_regions = 0;

s32 round_number = 1;
s32 p1_wins = 0, p2_wins = 0;
s32 p1_wins_in_a_row = 0, p2_wins_in_a_row = 0;
// 0 while undecided, 1 player 1, 2 player 2, 3 a draw. This counts players from 1, unlike winner
// below.
s32 round_winner = 0;
// The match's winner counted from 0: 0 player 1, 1 player 2, -1 undecided. A round_winner of 2
// therefore becomes a winner of 1.
s32 winner = -1;
s32 f_round_started = 0;
s32 game_time_sec = 0;
s32 game_time_tick = 0;
// The second last drawn on the clock; -1 matches no drawn second and so forces a redraw.
s32 last_timer_sec = -1;
// Matches finished since the last mini-game; p_gamelogic compares it with the settings' interval.
s32 mode_loop_count = 0;
s32 hgv_lvk_toggle = 1;
s32 game_loop_count = 0;
// Matches finished since the profiles were last saved; 0 means there is nothing new to save.
s32 game_save_loop_count = 0;
s32 g_GameLossesInARow = 0;
// Index into bgnd_cycle_tbl, not an arena number.
s32 current_bgnd_offset = 0;
u32 start_time = 0;
s32 f_load_finished = 0;
s32 go_into_major_pain_please = 0;
s32 go_into_twitch_death_please = 0;
s32 continue_timer = 0;
s32 char_for_ending = 0;
s32 winner_for_ending = 0;

qxitem game_timer_item = {};
qxitem df_press_start_item = {};
qxitem df_press_start_proc_item = {};
qxitem continue_timer_item = {};
qxitem load_meter_item = {};
qxitem load_meter_bkdrop_item = {};
qxitem load_meter_photo_a_item = {};
qxitem load_meter_photo_b_item = {};

char timer_string[10] = {};
char continue_string[10] = {};
char temp_str[80] = {};

s32 f_load_meter_active = 0;
s32 force_bgnd_num = -1;
u32 attract_loops = 0;
u32 hagvorn_game = 0;

// 1 only while p_game_loop is in its fighting loop; a time-out cannot decide a round outside it.
u32 fight_on = 0;
u32 f_round_over = 0;
u32 f_game_over = 1;
// Set once nothing more is to be waited for at the end of a match; ck_do_galdreth sleeps on it
// while a finishing move plays.
u32 f_galdreth_finished = 0;
u32 f_galdreth_available = 0;
u32 f_galdreth_was_done = 0;
u32 f_plyr_finished_game = 0;
u32 b_game_timer_off = 0;

namespace {

// Packs a section id and a directory entry into one picture id: art(1, 0x8A) is 0x1008A.
constexpr u32 art(u32 section, u32 entry) {
    return section << 16 | entry;
}

// The screen object's flag that it is drawn at its scale.
constexpr u32 kScreenObjScaled = 0x08;
constexpr u32 ST_NONE = 0xFFFFFFFFu;

// Flag bits the arena bounds read: placement byte and extra byte.
constexpr u8 kPlaceFightAxis = 0x20;
constexpr u8 kPlaceKeepApart = 0x10;
constexpr u8 kExtraOutOfFight = 0x20;

constexpr f32 kStartX = 1.2f;
constexpr f32 kHalfPi = 1.5707964f;
constexpr s32 kRoundsBetweenSaves = 5;
constexpr s32 kNoMiniGames = 11;

constexpr u32 SND_CLOCK_TICK = 462;
constexpr u32 SND_CLOCK_TICK_QUEST = 1378;
constexpr u32 SND_LEAVE_IDLE = 9;
constexpr u32 SND_CONTINUE_TAKEN = 464;
constexpr u32 SND_CONTINUE_OVER = 466;

bool quest() {
    return mode_of_play == MODE_QUEST;
}

qxobj* obj_of(s32 player) {
    return player ? p2_obj : p1_obj;
}

// The item is looked up first because the string may already be gone, and cleared afterwards so
// that a second call finds nothing to destroy.
void destroy_string_item(qxitem* item) {
    if (qxhdr* h = qxitem_get(item)) destroy_string_obj(reinterpret_cast<string_obj*>(h));
    qxitem_clear(item);
}

void destroy_screen_item(qxitem* item) {
    if (qxhdr* h = qxitem_get(item)) destroy_screen_obj(reinterpret_cast<screen_obj*>(h));
    qxitem_clear(item);
}

void destroy_clock_text() {
    destroy_string_item(&game_timer_item);
}

void save_profiles() {
    save_both_profiles(2);
}

void save_profiles_with_fade() {
    fade_to_black(12);
    save_profiles();
}

// The clock of a new round or match: no clock in practice, 90 seconds in a demo fight, else the
// settings' round time (below 20: no clock); then drawn once.
void start_round_clock() {
    destroy_clock_text();
    if (mode_of_play == MODE_PRACTICE) {
        b_game_timer_off = 1;
    } else if (demo_fight) {
        game_time_sec = 90;
    } else if (game_settings.round_time < 20) {
        b_game_timer_off = 1;
    } else {
        game_time_sec = game_settings.round_time;
    }
    game_time_tick = CLOCK_TICKS;
    // Makes the update below draw the clock at once instead of waiting for the first second to
    // pass.
    last_timer_sec = -1;
    update_game_timer();
}

// Player 1 goes to x -1.2 and player 2 to x 1.2, each turned a quarter turn toward the other; the
// height is kept as it is.
void place_at_start(s32 player) {
    qxobj* o = obj_of(player);
    if (!o) return;
    const RwV3d pos = {player ? kStartX : -kStartX, o->pos.y, 0.0f};
    const RwV3d ang = {0.0f, player ? -kHalfPi : kHalfPi, 0.0f};
    move_player(o, &pos, &ang);
    show_player(player ? p2_pdata : p1_pdata);
}

// Both fighters back at their start places, the camera told to reframe, the bounds restarted.
void fighters_to_start_places() {
    place_at_start(0);
    place_at_start(1);
    force_midpoint_calculation_update = 1;
    // The bounds process is only ended here. round_init starts a new one when it finds none, so a
    // caller must reach round_init before the next round is fought.
    destroy_qxprocs_pid(PID_CONSTRAIN);
    qxproc_sleep(1.0f);
}

void clear_fight_axis_flags() {
    for (s32 n = 0; n < 2; ++n)
        if (qxobj* o = obj_of(n)) o->placement_flags &= u8(~kPlaceFightAxis);
}

void move_camera_to(qxproc_code routine) {
    if (qxproc* p = find_qxproc_pid(PID_CAMERA)) xfer_proc(p, routine);
}

bool is_boss(const qxpdata_plyr* r) {
    return r && r->fighter_id == FIGHTER_UZGRATH;
}

// A fighter without a live process is skipped, so callers need not check for one.
void send_fighter(s32 player, qxproc_code routine) {
    qxproc* proc = player ? p2_proc : p1_proc;
    if (proc && proc->header.instance) xfer_player_proc(proc, routine);
}

// Stuck weapons out of both fighters, thrown ones given back.
void release_weapons() {
    destroy_qxprocs_pid(PID_PROJECTILE_WAIT);
    for (qxpdata_plyr* r : {p1_pdata, p2_pdata})
        if (r) {
            unimpale_victim(r);
            reload_fan(r);
        }
}

// The winner keeps its distance and the loser gets up (a draw gets both up); the boss is left
// to its own rules.
void send_fighters_on() {
    if (round_winner == 1 || round_winner == 2) {
        // For a round_winner of 2, w is 1: player 2 steps back and player 1 gets up, unless player
        // 1 is the boss.
        const s32 w = round_winner - 1;
        send_fighter(w, give_some_distance);
        if (!is_boss(w ? p1_pdata : p2_pdata)) send_fighter(1 - w, getup_from_ground);
    } else {
        for (s32 n = 0; n < 2; ++n)
            if (!is_boss(n ? p2_pdata : p1_pdata)) send_fighter(n, getup_from_ground);
    }
}

// The arena of a fight without a chosen one: the first unlocked arena of the rotation from the
// current position on, wrapping at the end marker.
s32 next_cycle_arena() {
    // The last table entry is the end marker, so a start position there or beyond goes back to 0.
    if (current_bgnd_offset < 0 || current_bgnd_offset >= NUM_BGND_CYCLE - 1) current_bgnd_offset = 0;
    s32 off = current_bgnd_offset;
    // Ten arenas of the rotation are unlocked by default; a full lap without one takes the first.
    for (s32 i = 0; i < 2 * NUM_BGND_CYCLE; ++i) {
        // Tested before the lock check, so that the marker is not taken for an arena number.
        if (bgnd_cycle_tbl[off] < 0) off = 0;
        if (!is_bgnd_locked(bgnd_cycle_tbl[off])) {
            // The position found is kept, so that the step p_gamelogic makes after loading
            // continues from this arena.
            current_bgnd_offset = off;
            return bgnd_cycle_tbl[off];
        }
        ++off;
    }
    current_bgnd_offset = 0;
    return bgnd_cycle_tbl[0];
}

// A quest names its own arena. Otherwise the ladder's arena applies with one player, and a forced
// arena from 0 to 24 overrides it. The rotation is asked only when the result is still NO_BGND.
void choose_arena() {
    unload_section(SLOT_ARENA);
    if (quest()) {
        current_bgnd = journey_data.fight_arena;
    } else {
        if (num_plyrs == 1) current_bgnd = ladder_get_current_bgnd();
        if (force_bgnd_num >= 0 && force_bgnd_num <= 24) {
            current_bgnd = force_bgnd_num;
            // A forced arena counts for one match only.
            force_bgnd_num = -1;
        }
    }
    if (current_bgnd == NO_BGND) current_bgnd = next_cycle_arena();
}

// Both load flags and the four items are reset before the process starts, because p_load_screen
// decides from the meter item whether it still has to build its pictures.
void start_loading_screen() {
    qxitem_clear(&load_meter_item);
    qxitem_clear(&load_meter_bkdrop_item);
    qxitem_clear(&load_meter_photo_a_item);
    qxitem_clear(&load_meter_photo_b_item);
    f_load_finished = 0;
    f_load_meter_active = 1;
    init_file_loading_table();
    unload_section(SLOT_LOADING_PICTURE);
    load_ssf(ssf_dir_loading_images);
    s32& index = game_settings.next_loading_picture;
    // The index is kept in the settings, so it is brought back into range before it selects a row;
    // build_loading_screen repeats the test and arrives at the same row.
    if (index < 0 || index >= NUM_LOADING_PICS) index = 0;
    load_section_async(SLOT_LOADING_PICTURE, loading_pic_tbl[index].file);
    create_qxproc_generic_tinystack(PID_LOAD_SCREEN, PRIORITY_FIGHT_SCREEN, p_load_screen,
                                    sizeof(qxpdata_generic), nullptr);
    turn_camera_on();
}

void show_win_streak() {
    del_string_obj_by_id(OID_WIN_STREAK);
    // count_round_win clears one streak when it raises the other, so at most one of them is above
    // 1. Player 1's text stands 33 from the left edge, player 2's 33 from the right.
    const s32 streak = p1_wins_in_a_row > 1 ? p1_wins_in_a_row : p2_wins_in_a_row;
    if (streak <= 1) return;
    std::snprintf(temp_str, sizeof temp_str, get_string(15), streak);
    string_obj* s = p1_wins_in_a_row > 1
                        ? string_left_xy(OID_WIN_STREAK, 0, temp_str, 33, 416)
                        : string_right_xy(OID_WIN_STREAK, 0, temp_str, screen_width - 33, 416);
    set_string_obj_alpha(s, 180.0f / 255.0f);
}

void count_finished_match(bool with_mode_loop) {
    // A quest passes false and a demo fight arrives with f_game_over still 0, so neither brings
    // the next mini-game closer, though both count toward the next save.
    if (with_mode_loop && f_game_over == 1) ++mode_loop_count;
    ++game_loop_count;
    ++game_save_loop_count;
    p1_select_flags &= ~SEL_MIRROR_COLOURS;
    p2_select_flags &= ~SEL_MIRROR_COLOURS;
    force_bgnd_num = -1;
    f_round_over = 0;
    // With two players the fighters are forgotten, so that both are chosen again.
    if (num_plyrs == 2) p1_char = p2_char = PLYR_NO_FIGHTER;
}

bool human_won_match() {
    // The match winner must also be in player state 3; a win by the other side answers false.
    return (p1_state == 3 && winner == 0) || (p2_state == 3 && winner == 1);
}

// A win for player w (0 or 1) in the round; with enough of them the match is that player's.
void count_round_win(s32 w, s32 rounds_to_win) {
    s32& wins = w ? p2_wins : p1_wins;
    ++wins;
    // With two rounds to win, the first win stops here with a count of 1 and the second goes on to
    // decide the match.
    if (wins < rounds_to_win) return;
    winner = w;
    f_game_over = 1;
    // The winner's streak grows and the loser's falls to 0, which is what show_win_streak relies
    // on.
    ++(w ? p2_wins_in_a_row : p1_wins_in_a_row);
    (w ? p1_wins_in_a_row : p2_wins_in_a_row) = 0;
}

void set_continue_text() {
    // The old string is destroyed before the shared buffer is rewritten, and a new one is made for
    // each number.
    destroy_string_item(&continue_timer_item);
    std::snprintf(continue_string, sizeof continue_string, "%2d", continue_timer);
    if (string_obj* s =
            string_center_xy(OID_CONTINUE_TIMER, 6, continue_string, screen_width / 2, 57))
        qxitem_set(&continue_timer_item, &s->header);
}

// The countdown ran out, was declined or could not be shown: save what is unsaved and go to the
// attract mode. third may be null.
[[noreturn]] void continue_over(screen_obj* third) {
    turn_controllers_off();
    snd_req(SND_CONTINUE_OVER);
    fade_to_black(8);
    if (third) destroy_screen_obj(third);
    destroy_string_item(&continue_timer_item);
    g_GameLossesInARow = 0;
    if (game_save_loop_count) {
        save_profiles();
        game_save_loop_count = 0;
    }
    gamelogic_jump(0, p_attract_mode);
    // Keeps the promise not to return.
    for (;;) qxproc_sleep(1.0f);
}

// Every piece gets the same object id, so that p_load_screen can remove them all with one call,
// including the strips, which have no item of their own.
screen_obj* make_loading_piece(s32 slot, u32 art_id, s32 x, s32 y, qxitem* item) {
    screen_obj* o = load_2d_pfxobj_xy(slot, OID_LOAD_METER, art_id, 0, x, y);
    if (o && item) qxitem_set(item, &o->header);
    return o;
}

// The loading screen's first run: meter bar, picture, strips, backdrop.
bool build_loading_screen() {
    screen_obj* meter = load_2d_pfxobj(18, OID_LOAD_METER, art(1, 0x8A), 0);
    // Without the bar nothing else is built, and p_load_screen gives up the loading screen.
    if (!meter) return false;
    qxitem_set(&load_meter_item, &meter->header);
    s32& index = game_settings.next_loading_picture;
    if (index < 0 || index >= NUM_LOADING_PICS) index = 0;
    const loading_pic_row& row = loading_pic_tbl[index];
    // Asks for the picture start_loading_screen requested, since the pieces made next come from
    // that section.
    load_section(SLOT_LOADING_PICTURE, row.file);
    screen_obj* a = make_loading_piece(SLOT_LOADING_PICTURE, u32(row.art_a), 0, 112,
                                       &load_meter_photo_a_item);
    // A row with -1 here is a single picture; the others have a second piece that continues at x
    // 512.
    if (row.art_b >= 0)
        make_loading_piece(SLOT_LOADING_PICTURE, u32(row.art_b), 512, 112,
                           &load_meter_photo_b_item);
    // Moved on only after the row was used, so each loading screen shows the next picture, with
    // the first following the last.
    index = (index + 1) % NUM_LOADING_PICS;
    const s32 y = a ? a->y : 112;
    // One strip above and one below the picture: for a y of 112 they lie at 109 and 369.
    for (s32 strip_y : {y - 3, y + 257})
        if (screen_obj* s = make_loading_piece(18, art(1, 0x8B), 0, strip_y, nullptr)) {
            s->scale_x = 640.0f;
            s->scale_y = 1.0f;
        }
    screen_obj* back = make_loading_piece(18, art(1, 0x89), 350, 115, &load_meter_bkdrop_item);
    // The meter was made first, so it is brought in front of the picture and the backdrop made
    // after it.
    screen_obj_to_front(meter);
    if (back) {
        // Places the bar inside the backdrop: with the backdrop at (350, 115) it lands at (407,
        // 138).
        meter->x = back->x + 57;
        meter->y = back->y + 23;
    }
    return true;
}

} // namespace

// The argument is two bare hex digits, pasted into the record's name and after 0x: 0a names
// sec_loading_0a and adds 0x0A to the section base. The -1 marks a row without a second piece.
#define FULL(n) {&sec_loading_##n, s32(art(LOADING_SECTION_ID_BASE + 0x##n, 1)), -1}
#define HALVES(n)                                                                                  \
    {&sec_loading_##n, s32(art(LOADING_SECTION_ID_BASE + 0x##n, 1)),                               \
     s32(art(LOADING_SECTION_ID_BASE + 0x##n, 2))}
// The row order is the order of showing; picture 02 appears twice on purpose of that order, in the
// third and the fifth row.
const loading_pic_row loading_pic_tbl[NUM_LOADING_PICS] = {
    FULL(00),   FULL(01),   FULL(02),   FULL(03),   FULL(02),   FULL(04),   HALVES(05),
    HALVES(06), HALVES(07), HALVES(08), HALVES(09), HALVES(0a), HALVES(0b), HALVES(0c),
    HALVES(0d), HALVES(0e), HALVES(0f), HALVES(10), HALVES(11), HALVES(12), HALVES(13),
    HALVES(14), HALVES(15), HALVES(16), HALVES(17), HALVES(18), HALVES(19), HALVES(1a),
    HALVES(1b), HALVES(1c), HALVES(1d), HALVES(1e), HALVES(1f), HALVES(20), HALVES(21),
    HALVES(22), HALVES(23), HALVES(24), HALVES(25), HALVES(26), HALVES(27),
};
#undef FULL
#undef HALVES

// ---- set-up ----

f32 p_gamelogic() {
    start_time = debug_get_msec_timer();
    f_round_started = 0;
    f_game_over = 0;
    f_galdreth_was_done = 0;
    round_winner = 0;

    const s32 every = game_settings.mini_game_interval;
    // An interval of 11 turns the mini-games off. With an interval of 5, the match after five
    // counted ones is preceded by a mini-game.
    if (!quest() && !demo_fight && every != kNoMiniGames && mode_loop_count >= every) {
        mode_loop_count = 0;
        // The toggle alternates the two mini-games; it starts at 1, so p_hagvorn_gamelogic comes
        // first.
        if (hgv_lvk_toggle) {
            hgv_lvk_toggle = 0;
            gamelogic_jump(0, p_hagvorn_gamelogic);
        } else {
            hgv_lvk_toggle = 1;
            gamelogic_jump(0, p_lirvask_gamelogic);
        }
    }
    // These two quest trials are mini-games themselves, so they leave before anything of a fight
    // is loaded.
    if (quest() && (journey_data.trial_flags & JOURNEY_STRENGTH_TEST))
        jump_sleep(p_hagvorn_gamelogic, 0.0f);
    else if (quest() && (journey_data.trial_flags & JOURNEY_SHELL_GAME))
        jump_sleep(p_lirvask_gamelogic, 0.0f);

    turn_camera_off();
    turn_controllers_off();
    create_empty_world();
    init_camera();
    for (s32 font : {7, 6, 0, 3})
        load_font(font);
    if (mode_of_play == MODE_PRACTICE) {
        turn_switch_log_on();
        load_font(9);
    }

    unload_section(SLOT_CONTINUE_ART);
    load_ssf(ssf_dir_continue_art);
    load_section_language(SLOT_CONTINUE_ART, &sec_continue_art);

    start_loading_screen();
    choose_arena();
    load_background(current_bgnd);
    // Steps past the arena just loaded, even when it came from the ladder, a quest or a forced
    // choice, and wraps at the end marker.
    if (bgnd_cycle_tbl[++current_bgnd_offset] < 0) current_bgnd_offset = 0;

    init_collision_system();
    init_fight_style_table();
    init_qxpfx_blood_and_sweat_data();
    init_qxpfx_meat_gore_data();
    if (!start_plyrs()) {
        // No fighter can be made: waiting for them would hold the loading screen for ever.
        OSReport("p_gamelogic: the fighters could not be made; back to the attract mode\n");
        gamelogic_jump(0, p_attract_mode);
    }
    setup_sound_banks(2);
    // The fighters' objects need not exist yet when start_plyrs returns, and game_init and the
    // round need both, so this waits a tick at a time.
    while (!p1_obj || !p2_obj)
        qxproc_sleep(1.0f);

    create_qxproc_generic_nostack(PID_JOIN_IN_MONITOR, PRIORITY_FIGHT_SCREEN, p_join_in_monitor,
                                  sizeof(qxpdata_generic), nullptr);
    // Tells p_load_screen to fill its bar and remove itself, which it does after 6 ticks of its
    // own.
    f_load_finished = 1;
    qxproc_sleep(6.0f);
    start_first_pass_render();
    qxproc_sleep(3.0f);
    end_first_pass_render();
    // Stays off through game_init; p_game_loop turns it on again after round_init has placed the
    // fighters.
    turn_camera_off();

    game_init();

    if (mode_of_play == MODE_PRACTICE) {
        // One side sits out in practice: player 1 when practice_p1 is -1, else player 2. Its state
        // becomes 0 and its pad is ignored.
        const s32 out = practice_p1 == -1 ? 0 : 1;
        set_player_state(out, 0);
        pad_disabled[out] = 1;
    }
    jump_sleep(p_game_loop, 0.0f);
    return 1.0f;
}

void game_init() {
    p1_wins = p2_wins = 0;
    winner = -1;
    round_number = 1;
    f_round_started = 0;
    f_galdreth_available = 0;
    // A quest gets its clock and its bars from do_journey_init instead.
    if (!demo_fight && !quest()) {
        start_round_clock();
        init_pwr_bars();
    }
    show_fighting_style(0, 0);
    show_fighting_style(0, 1);
    if (quest() && aproc) {
        aproc->prewake = prewake_journey_mode;
        aproc->postsleep = postsleep_journey_mode;
        // Called by hand once, ahead of init_journey_trial, instead of waiting for this process to
        // wake again.
        prewake_journey_mode(aproc);
        init_journey_trial();
    }
    bleed_startup();
    create_wall_monitor();
    // Removes the clock start_round_clock drew above; round_init draws the one for the first
    // round.
    destroy_clock_text();
    reset_camera_paths();
    qxitem_clear(&game_timer_item);
    qxitem_clear(&df_press_start_item);
    qxitem_clear(&df_press_start_proc_item);
}

// ---- the round loop ----

f32 p_game_loop() {
    if (demo_fight) {
        create_qxproc_generic_tinystack(PID_DEMO_FIGHT_TIMER, PRIORITY_FIGHT_SCREEN,
                                        p_demo_fight_timer, sizeof(qxpdata_generic), nullptr);
        set_game_state(GAME_STATE_DEMO_FIGHT);
    } else {
        set_game_state(GAME_STATE_FIGHT);
    }
    // The introduction belongs to the first round. Among quests, only a match trial shows it.
    if (round_number == 1) {
        if (quest() && !(journey_data.trial_flags & JOURNEY_MATCH_TRIAL))
            skip_camera_intro();
        else
            move_camera_to(p_intro_camera);
    }
    if (game_state == GAME_STATE_FIGHT) show_win_streak();

    round_init();
    qxproc_sleep(4.0f);
    turn_camera_on();

    const bool boss = is_boss(p1_pdata) || is_boss(p2_pdata);
    if (boss) {
        qxproc_sleep(1.0f);
        // A boss fight waits here for the introduction to end; other fights go on and cut it short
        // further down if it is still running.
        while (!intro_done())
            qxproc_sleep(1.0f);
    }
    // The boss's taunt is played once a match, by whichever side is the boss, and the round does
    // not start before it is over.
    if (round_number == 1 && boss) {
        g_uzgrath_intro_tap_out_f = 0;
        send_fighter(is_boss(p1_pdata) ? 0 : 1, uzgrath_taunt_cam_cut);
        uzgrath_wait_for_intro();
    }
    // Later rounds begin while the fighters still carry out what send_fighters_on gave them, so 90
    // ticks pass before the announcement.
    if (round_number > 1) qxproc_sleep(90.0f);

    do_fight_effect();
    controller_removed_check();
    if (demo_fight) {
        move_camera_to(p_attract_camera);
    } else {
        if (!intro_done()) skip_camera_intro();
        move_camera_to(p_camera_proc);
    }
    if (quest()) do_journey_init();

    turn_controllers_on();
    // Set after every wait of the introduction; from here on a clock at 0 decides the round.
    fight_on = 1;
    while (update_game_timer()) {
        // A trial result of 1 asks for the trial to start over. It is cleared first, then the
        // whole set-up runs again, and the restart flag makes do_journey_init run setup script 1.
        if (quest() && journey_data.trial_result == 1) {
            journey_data.trial_result = 0;
            journey_data.setup_function = 1;
            journey_data.trial_flags |= JOURNEY_RESTART;
            gamelogic_jump(0, p_gamelogic);
        }
        qxproc_sleep(1.0f);
    }
    fight_on = 0;

    if (quest()) {
        // 1 means the quest fight has ended, by success or by a failure that ends it. On 0 the
        // flags are reset and the next pass of this routine is the next round.
        if (journey_round_over()) {
            fade_to_black(8);
            count_finished_match(false);
            jump_sleep(journey_fight_over, 0.0f);
        }
        player_postround_chores();
        f_round_over = 0;
        round_winner = 0;
        return 1.0f;
    }
    if (!round_over()) {
        // The match goes on: round_over has already raised round_number, so the next pass skips
        // the introduction.
        player_postround_chores();
        return 1.0f;
    }
    count_finished_match(true);
    leave_match();
    return 1.0f;
}

void round_init() {
    // A full life is the player's handicap, not 1.0; the test for an unhurt round compares with
    // the same values.
    p1_life = p1_handicap;
    p2_life = p2_handicap;
    round_winner = 0;
    f_round_over = 0;
    f_galdreth_finished = 0;
    f_p1_warning_given = f_p2_warning_given = 0;
    go_into_major_pain_please = 0;
    go_into_twitch_death_please = 0;
    f_round_started = 1;
    if (demo_fight) build_demo_fight_start_message();
    // Only the first round moves the fighters; later ones start where they stand, except when a
    // quest has reset the places itself.
    if (round_number == 1) fighters_to_start_places();
    if (p1_obj && p2_obj)
        for (qxobj* o : {p1_obj, p2_obj}) {
            // Puts back the flag clear_fight_axis_flags took away at the end of the last round,
            // along with the others the bounds need.
            o->placement_flags |= QXOBJ_GROUNDING | QXOBJ_GROUND_PULL | kPlaceFightAxis |
                                  kPlaceKeepApart;
            o->extra_flags &= u8(~kExtraOutOfFight);
        }
    // The process normally survives from round to round, so a second one must not be started
    // beside it.
    if (!find_qxproc_pid(PID_CONSTRAIN)) start_constrain_proc();
    if (!quest()) start_round_clock();
    start_tunes();
    update_controller_settings();
}

// One tick of the round: 0 when it is over, 1 to go on. The winner is checked before the clock, so
// a knock-out ends the round even with the clock off.
s32 update_game_timer() {
    round_winner = check_for_winner();
    if (round_winner) return 0;
    if (b_game_timer_off) return 1;
    // A second lasts CLOCK_TICKS + 1 calls: CLOCK_TICKS of them count down to 0 and one more
    // reloads the count and takes the second off.
    if (game_time_tick > 0) {
        --game_time_tick;
    } else {
        game_time_tick = CLOCK_TICKS;
        // A demo fight ends when its timer process is gone, which is looked at only once a second.
        if (demo_fight && !find_qxproc_pid(PID_DEMO_FIGHT_TIMER)) return 0;
        --game_time_sec;
        if (game_time_sec <= 10) snd_req(quest() ? SND_CLOCK_TICK_QUEST : SND_CLOCK_TICK);
    }
    // Rebuilding the text is done only when the second has changed, not on every tick.
    if (game_time_sec != last_timer_sec && !demo_fight) {
        last_timer_sec = game_time_sec;
        std::snprintf(timer_string, sizeof timer_string, "%02d", game_time_sec);
        destroy_clock_text();
        if (string_obj* s =
                string_center_xy(OID_GAME_TIMER, 6, timer_string, screen_width / 2, 404))
            qxitem_set(&game_timer_item, &s->header);
    }
    return 1;
}

// Decides the round from the quest's trial, the clock and the lives, in that order, and returns
// round_winner's values.
s32 check_for_winner() {
    if (quest()) {
        const s32 r = journey_check_trial_state();
        f32* loser = r == 1 ? &p2_life : r == 2 ? &p1_life : nullptr;
        // A trial can be decided without a knock-out, so the losing side's life is set to 0 to
        // agree with the result.
        if (loser && *loser != 0.0f) {
            *loser = 0.0f;
            destroy_qxprocs_pid(PID_PWR_BAR);
        }
        return r;
    }
    if (!b_game_timer_off && fight_on && game_time_sec == 0) {
        // At time-out the greater life wins: 0.4 against 0.3 gives 1, and player 2's life then
        // drops to 0 as if knocked out.
        s32 w = p1_life > p2_life ? 1 : p2_life > p1_life ? 2 : 0;
        if (w == 0) {
            // Equal lives that still add up to both handicaps mean nobody was hurt, which is a
            // draw. Equal but reduced lives, such as 0.5 each, are settled by chance.
            if (p1_life + p2_life == p1_handicap + p2_handicap) return 3;
            w = randu0(2) == 0 ? 1 : 2;
        }
        (w == 1 ? p2_life : p1_life) = 0.0f;
        return w;
    }
    // Player 2 is tested first, so if both lives reach 0 in the same tick player 1 takes the
    // round.
    if (p2_life == 0.0f) return 1;
    if (p1_life == 0.0f) return 2;
    return 0;
}

// Ends a round outside the quest: 1 when the match is over, 0 when another round follows.
s32 round_over() {
    // A demo fight ends after one round, without counting a win or showing a result.
    if (demo_fight) {
        destroy_qxprocs_pid(PID_CONSTRAIN);
        turn_controllers_off();
        return 1;
    }
    f_round_started = 0;
    f_round_over = 1;
    clear_fight_axis_flags();
    // Comes before any win is counted; a round in which nobody was hurt leaves for the attract
    // mode.
    ck_exit_to_attract();

    // A draw adds a win to neither side, so the match simply gets another round.
    if (round_winner == 1 || round_winner == 2)
        count_round_win(round_winner - 1, game_settings.rounds_to_win);
    update_plyr_medals();
    if (!f_game_over) {
        // In three rounds out of four that do not end the match, a longer defeat is asked for.
        if (randu0(100) < 75) go_into_major_pain_please = 1;
        end_music();
    } else {
        ck_do_galdreth();
    }
    turn_controllers_off();
    if (num_plyrs == 1 && f_game_over) {
        // The ladder moves up only for a player in state 3 who won; the result of the move tells
        // leave_match whether the ladder is finished.
        const bool human_won_round =
            (p1_state == 3 && round_winner == 1) || (p2_state == 3 && round_winner == 2);
        if (human_won_round) f_plyr_finished_game = u32(advance_ladder_position());
    }
    do_win_effect();
    if (f_game_over) ck_uzgrath_defeated_fade_away();

    if (!f_game_over) {
        // Stuck and thrown weapons are dealt with before the fighters are given new routines.
        release_weapons();
        send_fighters_on();
        ++round_number;
        return 0;
    }
    if (mode_of_play == MODE_VERSUS) {
        award_bet();
        // f_game_over is set together with winner, so winner is 0 or 1 here and each profile gets
        // exactly one result.
        ++(winner == 0 ? p1_profile : p2_profile).versus_wins;
        ++(winner == 0 ? p2_profile : p1_profile).versus_losses;
    } else if (mode_of_play == MODE_ARCADE && num_plyrs == 2) {
        award_bet();
        const s32 loser = 1 - winner;
        // With two arcade players the loser drops out and its profile is unloaded. If the ladder
        // belonged to the loser, a new one is begun for the winner.
        set_player_state(loser, 0);
        if (loser == 0)
            unload_p1_player_profile();
        else
            unload_p2_player_profile();
        if (winner != ladder_player) one_player_ladder_init();
    }
    return 1;
}

// ---- the end of the match ----

namespace {

constexpr u32 ART_PROMPT_WORD = art(1, 0x42);
constexpr u32 ART_PROMPT_HIM = art(1, 0x43);
constexpr u32 ART_PROMPT_HER = art(1, 0x44);
constexpr u32 OID_PROMPT = 0x202B;
constexpr s32 SND_PROMPT_HIM = 11;
constexpr s32 SND_PROMPT_HER = 12;

// These are upper limits in ticks. Each wait ends earlier when the state it watches changes, so a
// fighter that never reaches that state cannot hold up the match.
constexpr s32 kBossDeathStartTicks = 360;
constexpr s32 kBossDeathTicks = 210;
constexpr s32 kDizzyStartTicks = 420;
constexpr s32 kWindowTicks = 300;
constexpr s32 kFinishingMoveTicks = 1500;

struct prompt_pdata {
    qxhdr header;
    s32 female;
};

// The match's loser, read anew after every sleep.
qxpdata_plyr* match_loser() {
    return winner == 0 ? p2_pdata : winner == 1 ? p1_pdata : nullptr;
}

u32 loser_state() {
    const qxpdata_plyr* l = match_loser();
    return l ? l->state : ST_NONE;
}

// Sleeps a tick at a time while cond holds, at most ticks.
template <class F>
void wait_while(s32 ticks, F cond) {
    // The condition is tested before each sleep, so a wait for something already settled takes no
    // tick.
    for (s32 t = 0; t < ticks && cond(); ++t)
        qxproc_sleep(1.0f);
}

} // namespace

// Runs the window between the deciding round and the win presentation. It ends at once without a
// winner and a loser, waits out the boss's defeat if the boss lost, and otherwise opens the
// finishing-move window. The caller is held until it closes.
void ck_do_galdreth() {
    const qxpdata_plyr* loser = match_loser();
    const qxpdata_plyr* win = winner == 0 ? p1_pdata : winner == 1 ? p2_pdata : nullptr;
    if (!loser || !win) {
        f_galdreth_finished = 1;
        return;
    }
    // In a quest a computer winner gets no window.
    if (quest() && win->computer_controlled) {
        f_galdreth_finished = 1;
        return;
    }
    const bool boss_won = is_boss(win);
    if (is_boss(loser)) {
        turn_controllers_off();
        // First waits for the defeat to begin, at most 360 ticks, then for it to end, at most 210.
        wait_while(kBossDeathStartTicks, [] { return loser_state() != ST_BOSS_DEFEATED; });
        wait_while(kBossDeathTicks, [] { return loser_state() == ST_BOSS_DEFEATED; });
        f_galdreth_finished = 1;
        return;
    }
    // At gore level 0 the window stays unavailable; the prompt is still made but fades soon after
    // it has grown.
    if (game_settings.gore_level != 0) f_galdreth_available = 1;
    qxhdr* data = nullptr;
    if (create_qxproc_generic_bigstack(PID_FINISH_PROMPT, PRIORITY_FIGHT_SCREEN, p_say_vorzel_him,
                                       sizeof(prompt_pdata), &data) &&
        data)
        reinterpret_cast<prompt_pdata*>(data)->female = am_i_female(loser->fighter_id) ? 1 : 0;
    finish_music();

    // Up to 420 ticks for the loser to turn dizzy, then up to 300 while it stays so.
    wait_while(kDizzyStartTicks, [] { return loser_state() != ST_DIZZY; });
    wait_while(kWindowTicks, [] { return loser_state() == ST_DIZZY; });
    // Closing the window also makes p_say_vorzel_him stop holding its prompt.
    f_galdreth_available = 0;
    turn_controllers_off();

    if (!f_galdreth_was_done) {
        qxproc_sleep(35.0f);
        end_music();
        // Without a finishing move the loser may get a special death: always when the boss won,
        // else 75 times in 100.
        go_into_twitch_death_please = boss_won || randu0(100) < 75 ? 1 : 0;
        f_galdreth_finished = 1;
        return;
    }
    // A finishing move has been done; it gets up to 1500 ticks to report its end.
    wait_while(kFinishingMoveTicks, [] { return !f_galdreth_finished; });
}

f32 p_say_vorzel_him() {
    const bool female = reinterpret_cast<const prompt_pdata*>(apdata)->female != 0;
    snd_req_delay(female ? SND_PROMPT_HER : SND_PROMPT_HIM, 20);
    screen_obj* pronoun = load_2d_pfxobj(ANY_SECTION_SLOT, OID_PROMPT, female ? ART_PROMPT_HER : ART_PROMPT_HIM, 0);
    screen_obj* word = load_2d_pfxobj(ANY_SECTION_SLOT, OID_PROMPT, ART_PROMPT_WORD, 0);
    if (!pronoun || !word || !pronoun->quad || !word->quad) {
        // One picture may have been made without the other, so whichever exists is destroyed
        // before the process ends.
        for (screen_obj* o : {pronoun, word})
            if (o) destroy_screen_obj(o);
        qxproc_die();
    }
    // The pictures are held through items because another process may remove them during a sleep;
    // they are looked up again on every tick.
    qxitem items[2] = {};
    qxitem_set(&items[0], &word->header);
    qxitem_set(&items[1], &pronoun->header);
    const f32 w1 = f32(word->quad->width), h1 = f32(word->quad->height), w2 = f32(pronoun->quad->width);
    for (screen_obj* o : {word, pronoun})
        o->flags |= kScreenObjScaled;
    // Centred on half the screen's width in both coordinates, (320, 320), as the prompt has
    // always stood.
    for (s32 k = 0; k <= 30; k += 2) {
        const f32 s = f32(k) / 30.0f;
        screen_obj* a = reinterpret_cast<screen_obj*>(qxitem_get(&items[0]));
        screen_obj* b = reinterpret_cast<screen_obj*>(qxitem_get(&items[1]));
        if (!a || !b) qxproc_die();
        a->scale_x = a->scale_y = b->scale_x = b->scale_y = s;
        a->x = s32(f32(screen_width) / 2.0f - s * (w1 + w2) / 2.0f);
        a->y = s32(f32(screen_width) / 2.0f - s * h1 / 2.0f);
        // The second picture starts where the scaled first one ends, so the two stay joined while
        // they grow.
        b->x = s32(f32(a->x) + s * w1);
        b->y = a->y;
        qxproc_sleep(1.0f);
    }
    for (s32 t = 0; t < 90; ++t) {
        qxproc_sleep(1.0f);
        // The prompt stays for 90 ticks at most and goes early once the window has closed.
        if (!f_galdreth_available) break;
    }
    // Alpha falls by 8 a tick, from 247 to 15, and the pictures are then destroyed.
    for (s32 t = 1; t <= 30; ++t) {
        for (const qxitem& i : items)
            if (screen_obj* o = reinterpret_cast<screen_obj*>(qxitem_get(&i))) pfx_2d_obj_set_alpha(o, u8(255 - 8 * t));
        qxproc_sleep(1.0f);
    }
    for (const qxitem& i : items)
        if (screen_obj* o = reinterpret_cast<screen_obj*>(qxitem_get(&i))) destroy_screen_obj(o);
    qxproc_die();
}

void setup_screen_for_galdreth() {
    proc_create(p_move_pbars_off_screen, PID_PBARS_OFF_SCREEN);
    proc_create(p_clear_fstyle_signs, PID_CLEAR_SIGNS);
    del_string_obj_by_id(OID_WIN_STREAK);
}

// Nobody was hurt: each life still its own handicap (a gain above a handicap followed by a
// knock-out is a real round, though the two sums can match).
void ck_exit_to_attract() {
    // An exact comparison is enough, because round_init copied these very values into the lives.
    if (p1_life != p1_handicap || p2_life != p2_handicap) return;
    ck_restore_kiddy();
    // Matches before this one may still be unsaved, and the jump below leaves the fight for good.
    if (game_save_loop_count != 0) {
        save_profiles();
        game_save_loop_count = 0;
    }
    turn_controllers_off();
    pad_disabled[0] = pad_disabled[1] = 1;
    set_game_state(GAME_STATE_SWITCHING);
    snd_req(SND_LEAVE_IDLE);
    qxproc_sleep(45.0f);
    fade_to_black(10);
    p1_state = p2_state = 0;
    atm_current_page = 2;
    gamelogic_jump(0, p_attract_mode);
}

// ---- the continue countdown ----

f32 do_continue() {
    // Gives the match's loser a countdown to come back: START or SW_RDN accepts and leads to
    // player select, SW_RLT gives up.
    set_game_state(GAME_STATE_CONTINUE);
    continue_timer = 10;
    update_controller_settings();
    const struct {
        u32 entry;
        s32 x, y;
    } pictures[3] = {{0, 192, 20}, {1, 237, 55}, {2, 344, 55}};
    screen_obj* made[3] = {};
    for (s32 i = 0; i < 3; ++i) {
        made[i] = load_2d_pfxobj_xy(18, 0, art(0x6D, pictures[i].entry), 0, pictures[i].x,
                                    pictures[i].y);
        if (made[i]) screen_obj_to_front(made[i]);
    }
    screen_obj* third = made[2];
    // Only the third picture is destroyed by name later; without it the countdown is not run at
    // all.
    if (!third) continue_over(nullptr);
    set_continue_text();

    const s32 loser = winner == 0 ? 1 : 0;
    s32 frame = 60;
    while (continue_timer > -1) {
        if (check_switch_edge(loser, SW_START) || check_switch_edge(loser, SW_RDN)) {
            ++g_GameLossesInARow;
            // Puts the loser back in play before player select opens.
            set_player_state(loser, 2);
            turn_controllers_off();
            snd_req(SND_CONTINUE_TAKEN);
            qxproc_sleep(30.0f);
            fade_to_black(8);
            destroy_screen_obj(third);
            destroy_string_item(&continue_timer_item);
            gamelogic_jump(0, p_pselect);
        }
        if (check_switch_edge(loser, SW_RLT)) {
            continue_timer = -1;
            break;
        }
        if (--frame < 0) {
            // Each count lasts 61 ticks. The text is renewed before the count drops, so 10 stands
            // for two periods, and after 11 periods, 671 ticks, the count is -1 and the loop ends.
            frame = 60;
            set_continue_text();
            if (continue_timer > -1) --continue_timer;
        }
        qxproc_sleep(1.0f);
    }
    continue_over(third);
}

// ---- the loading screen ----

f32 p_load_screen() {
    // Runs once a tick; the missing meter item is what marks the first run.
    if (!qxitem_get(&load_meter_item) && !build_loading_screen()) {
        // Without its meter bar the loading screen does not appear: the fight shows at once.
        f_load_meter_active = 0;
        return -1.0f;
    }
    auto* meter = reinterpret_cast<screen_obj*>(qxitem_get(&load_meter_item));
    // The bar follows the number of files loaded, with 30 as full: 15 files give 45.75, cut to 45,
    // and 30 give 91, the same width as when loading has finished.
    meter->scale_x = f_load_finished
                         ? 91.0f
                         : f32(s32(183.0f * (f32(num_files_loaded) / 30.0f) * 0.5f));
    if (!f_load_finished) return 1.0f;
    qxproc_sleep(6.0f);
    for (qxitem* item : {&load_meter_item, &load_meter_bkdrop_item, &load_meter_photo_a_item,
                         &load_meter_photo_b_item})
        destroy_screen_item(item);
    // The two strips have no item, so they are found by the id all pieces share.
    destroy_screen_objs_oid(OID_LOAD_METER);
    f_load_meter_active = 0;
    // Unloaded only after the objects that show the picture are gone.
    unload_section(SLOT_LOADING_PICTURE);
    return -1.0f;
}

f32 p_demo_fight_timer() {
    // Does nothing but exist for the length of a demo fight; update_game_timer ends the round once
    // it can no longer find this process.
    qxproc_sleep(f32(DEMO_FIGHT_TICKS));
    return -1.0f;
}

// ---- the quest's rounds ----

void do_journey_init() {
    if (journey_data.trial_flags & JOURNEY_RESTART) {
        journey_data.trial_flags &= ~JOURNEY_RESTART;
        journey_run_setup_script(journey_data.setup_function);
        init_pwr_bars();
    } else {
        start_powerbar_monitor();
    }
    destroy_clock_text();
    game_time_sec = journey_data.round_seconds;
    game_time_tick = CLOCK_TICKS;
    last_timer_sec = -1;
    update_game_timer();
    journey_start_trial();
}

// Ends a quest round: 1 when the fight is over, 0 when another round or a new attempt follows.
s32 journey_round_over() {
    f_round_started = 0;
    f_round_over = 1;
    clear_fight_axis_flags();
    destroy_qxprocs_pid(0x900A);
    destroy_qxprocs_pid(0x9016);
    del_string_obj_by_id(0x900D);
    del_string_obj_by_id(0x9019);
    destroy_screen_objs_oid(0x901A);

    const s32 side = journey_data.quest_side;
    const s32 needed = journey_drone_wins_needed(side);
    // Turns the round's winner into a side, with -1 for a draw. With quest_side 1, a round_winner
    // of 2 gives side 1: p2_wins grows and the round is the player's.
    const s32 round_side = round_winner == 1 ? 0 : round_winner == 2 ? 1 : -1;
    if (round_side == 0) ++p1_wins;
    if (round_side == 1) ++p2_wins;
    const bool players_round = round_side == side;
    const s32 player_wins = side ? p2_wins : p1_wins;
    const s32 drone_wins = side ? p1_wins : p2_wins;
    const bool match_trial = (journey_data.trial_flags & JOURNEY_MATCH_TRIAL) != 0;
    // Taken before anything is shown, so that winner is set by the time the medals and the win
    // presentation need it.
    const bool decided = player_wins >= journey_data.rounds_to_win || drone_wins >= needed;

    turn_controllers_off();
    if (decided) {
        winner = round_winner == 1 ? 0 : 1;
        if (match_trial) {
            update_plyr_medals();
            do_win_effect();
        }
        if (players_round) journey_announce_success(1);
        f_game_over = 1;
        f_galdreth_finished = 1;
        // Waits for the end camera, but no longer than 600 ticks.
        for (s32 t = 0; t < 600 && !end_round_camera_done(); ++t)
            qxproc_sleep(1.0f);
    } else if (match_trial) {
        update_plyr_medals();
        do_win_effect();
        f_galdreth_finished = 1;
    } else if (players_round) {
        journey_announce_success(0);
        f_galdreth_finished = 1;
        qxproc_sleep(90.0f);
    }
    // The presentation is over, and a further round must not find a match winner left behind.
    winner = -1;
    ++round_number;
    for (qxobj* o : {p1_obj, p2_obj})
        if (o) o->vel = {0.0f, 0.0f, 0.0f};

    if (player_wins >= journey_data.rounds_to_win) {
        do_journey_trial_success();
        return 1;
    }
    if (drone_wins >= needed) {
        // A failure either ends the fight, recorded as result 2, or allows a new attempt, for
        // which the game-over flag is taken back and a restart requested.
        if (do_journey_trial_failure()) {
            journey_data.trial_result = 2;
            return 1;
        }
        f_game_over = 0;
        journey_data.trial_flags |= JOURNEY_RESTART;
    }

    release_weapons();
    if (journey_data.trial_flags & JOURNEY_RESET_PLACES) {
        start_qxpfx_FadeSnapShot();
        // This ends the bounds process and sleeps a tick; round_init starts the bounds again in
        // the next pass.
        fighters_to_start_places();
        skip_camera_intro();
        move_camera_to(p_idle);
    }
    send_fighters_on();
    if (mode_of_play == MODE_QUEST) journey_end_round();
    // A new attempt clears medals, clock and life bars from the screen; do_journey_init builds the
    // bars and the clock again.
    if (journey_data.trial_flags & JOURNEY_RESTART) {
        destroy_screen_objs_oid(OID_MEDAL);
        destroy_screen_objs_oid(OID_GAME_TIMER);
        destroy_pwr_bars();
        destroy_clock_text();
        journey_reset_trial_state(1);
    } else {
        journey_reset_trial_state(0);
    }
    return 0;
}

// Message 0 fades plainly, -1 does not fade, and any other value fades with a message; the
// profiles are saved in each case.
void ck_do_profile_save(s32 msg) {
    if (msg == 0)
        fade_to_black(12);
    else if (msg != -1)
        fade_to_black_msg(12);
    save_profiles();
}

// After the last round: the next ladder rung, the champion screen, the continue screen, player
// select or the attract mode.
void leave_match() {
    if (demo_fight) {
        qxitem_clear(&df_press_start_item);
        qxitem_clear(&df_press_start_proc_item);
        fade_to_black(12);
        turn_controllers_off();
        unload_all_but_gameart();
        gamelogic_jump(0, p_attract_mode);
    }
    if (num_plyrs == 1) {
        // With one player, a lost match leads to the continue countdown and not to the next ladder
        // rung.
        if (!human_won_match()) jump_sleep(do_continue, 0.0f);
        if (f_plyr_finished_game) {
            f_plyr_finished_game = 0;
            const s32 fighter = winner == 0 ? p1_char : p2_char;
            // The ending is unlocked before the save below, so that the saved profile contains it.
            mark_as_unlocked(winner == 0 ? &p1_profile : &p2_profile, UNLOCK_ENDINGS, fighter);
            char_for_ending = fighter;
            winner_for_ending = winner;
            fade_to_black(12);
            save_profiles();
            p1_state = p2_state = 0;
            gamelogic_jump(0, p_champion_screen);
        }
        g_GameLossesInARow = 0;
        turn_controllers_off();
        if (ck_uzgrath_defeated()) {
            save_profiles();
        } else if (game_save_loop_count >= kRoundsBetweenSaves) {
            save_profiles_with_fade();
            game_save_loop_count = 0;
        } else {
            fade_to_black(12);
        }
        gamelogic_jump(0, p_ladder_select);
    }
    if (p1_life + p2_life == 2.0f) {
        if (game_save_loop_count) {
            save_profiles_with_fade();
            game_save_loop_count = 0;
        }
        unload_all_but_gameart();
        gamelogic_jump(0, p_attract_mode);
    }
    if (game_save_loop_count >= kRoundsBetweenSaves) {
        save_profiles_with_fade();
        game_save_loop_count = 0;
    }
    turn_controllers_off();
    // A save above has already faded the screen and set the count to 0, so the fade is done here
    // only when nothing was saved.
    if (game_save_loop_count != 0) fade_to_black(12);
    gamelogic_jump(0, p_pselect);
}
