// The quest mode around a trial fight: entering the mode, the load screen, loading and starting a
// trial, its tick function, the ends of a trial, the recording and saving of progress and the
// choice of the next screen.
#include "frontend/journey_mode.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "fight/collision.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/moves_victory.h"
#include "frontend/attract.h"
#include "frontend/journey_map.h"
#include "frontend/kata.h"
#include "frontend/pselect.h"
#include "frontend/textwindow.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "persist/plyrprofile_zavrit.h"
#include "render/fonts.h"
#include "render/image.h"
#include "rig/anim_record.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cstdio>
#include <cstring>

extern const ssf_dir_entry ssf_dir_jny_loading[];
extern const ssf_dir_entry ssf_dir_journey_trials[];
extern const ssf_dir_entry ssf_dir_journeytrialanims[];
extern const qx_file_info sec_journey_trial_anims;

const journey_file_table journey_trials_file_table = {ssf_dir_journey_trials, "mission"};

// Rows must stay in rising order of first_trial, because journey_load_picture_for keeps the last
// one that fits. The 999 row lies above kAllTrials, so it closes the table without being chosen by
// a trial of the quest.
const journey_load_map_row map_to_load_screen_mapping[JOURNEY_LOAD_MAP_ROWS] = {
    {1, 0},    {2, 1},    {11, 9},   {16, 2},   {21, 8},   {26, 7},   {31, 0},   {36, 4},
    {41, 6},   {46, 3},   {51, 5},   {56, 1},   {66, 9},   {71, 2},   {76, 8},   {81, 7},
    {86, 0},   {91, 4},   {96, 6},   {101, 3},  {106, 5},  {111, 1},  {121, 9},  {126, 2},
    {131, 8},  {136, 7},  {141, 0},  {146, 4},  {151, 6},  {156, 3},  {161, 5},  {166, 1},
    {176, 9},  {181, 2},  {186, 8},  {191, 7},  {196, 0},  {201, 4},  {206, 6},  {211, 3},
    {216, 5},  {221, 1},  {999, 0}};

// Entry 0 is the left half and entry 1 the right, with the section number in the upper 16 bits:
// picture 1 gives 0x2C10000 and 0x2C10001.
#define LOAD_ART(i, name) {name, (JOURNEY_LOAD_SECTION_BASE + (i)) << 16 | 0, (JOURNEY_LOAD_SECTION_BASE + (i)) << 16 | 1}
const journey_load_art_row load_screen_art[JOURNEY_LOAD_PICTURES] = {
    LOAD_ART(0, "jny_loading_mountains.sec"), LOAD_ART(1, "jny_loading_forest.sec"),
    LOAD_ART(2, "jny_loading_icelands.sec"),  LOAD_ART(3, "jny_loading_desert.sec"),
    LOAD_ART(4, "jny_loading_lava.sec"),      LOAD_ART(5, "jny_loading_wetlands.sec"),
    LOAD_ART(6, "jny_loading_canyon.sec"),    LOAD_ART(7, "jny_loading_deadlands.sec"),
    LOAD_ART(8, "jny_loading_cavehouse.sec"), LOAD_ART(9, "jny_loading_highlands.sec")};
#undef LOAD_ART

s32 journey_load_screen = 0;
s32 mirror_move = 0;
const u8* journey_trial_image = nullptr;
u32 journey_trial_image_size = 0;

namespace {

constexpr u32 kOidLoadScreen = 0x2058;
constexpr u32 kOidSigns = 0x901E;
constexpr u32 kOidBanner = 0x901D;
constexpr s32 kSlotLoadPicture = 17;
constexpr s32 kSlotBanner = 14;
constexpr u32 kBannerSection = 0x2BD;
constexpr s32 kQuestArena = 18;
constexpr s32 kQuestSoundBanks = 7;
constexpr s32 kAllTrials = 218;
constexpr s32 kTrainingTrials = 8;
constexpr s32 kFighterTrials = 10;

u32 art_id(u32 section, u32 entry) {
    return section << 16 | entry;
}

plyr_profile* quest_profile() {
    return journey_data.quest_profile;
}

// The directory row whose record has this name; 0 when the directory does not list it.
const qx_file_info* find_in_directory(const ssf_dir_entry* dir, const char* name) {
    if (!dir) return nullptr;
    for (const ssf_dir_entry* e = dir + 1; e->info; ++e)
        if (e->info->name && std::strcmp(e->info->name, name) == 0) return e->info;
    return nullptr;
}

// The tune's volume factor of the trial's success; the map's music reads it.
f32 background_tune_volume = 1.0f;
s32 success_sound_turn = 0;

// Sets the alpha of both objects once a tick until it equals the target. Values are held within 8
// to 240, so the target must be one of those limits or be met exactly by the steps, or the loop
// does not end. A fade from 0 to 240 in steps of 8 starts at 8 and takes 30 ticks.
void fade_pair(screen_obj* a, screen_obj* b, s32 from, s32 to, s32 step) {
    for (s32 alpha = from;; alpha += step) {
        if (alpha > 240) alpha = 240;
        if (alpha < 8) alpha = 8;
        for (screen_obj* o : {a, b})
            pfx_2d_obj_set_alpha(o, u8(alpha));
        qxproc_sleep(1.0f);
        if (alpha == to) break;
    }
}

s32 quest_player_right_of_opponent() {
    const qxobj* me = journey_data.quest_side == 0 ? p1_obj : p2_obj;
    const qxobj* him = journey_data.quest_side == 0 ? p2_obj : p1_obj;
    return me && him && is_a_to_the_right_of_b(&me->pos, &him->pos) ? 1 : 0;
}

} // namespace

// ---- pure choices ----

s32 journey_load_picture_for(s32 trial) {
    s32 picture = map_to_load_screen_mapping[0].picture;
    // For trial 12 the rows from 1, 2 and 11 fit and the one from 16 does not, so picture 9 is
    // left.
    for (const journey_load_map_row& row : map_to_load_screen_mapping)
        if (row.first_trial <= trial) picture = row.picture;
    return picture;
}

journey_trial_choice journey_choose_trial() {
    const plyr_profile* p = quest_profile();
    if (!p) return {&journey_trials_file_table, 1};
    // The profile holds trials finished, so the next one is that number plus 1: after 3 training
    // missions the fourth is chosen. The fighter's own trials start only once all 8 are done.
    if (p->quest_training < kTrainingTrials) return {&journey_trials_file_table, p->quest_training + 1};
    const s32 f = journey_data.quest_fighter;
    if (f < 0 || f >= s32(NUM_FIGHTERS)) return {nullptr, 0};
    return {plyr_table[f].quest_files, p->quest_trials[f] + 1};
}

void journey_format_progress(char* out, u32 size, const char* format, s32 done, s32 total) {
    if (!out || !size) return;
    u32 n = 0;
    s32 numbers[2] = {done, total};
    s32 next = 0;
    auto put = [&](char c) {
        // One place is kept back for the terminator, so a size of 4 takes three characters and the
        // rest is dropped.
        if (n + 1 < size) out[n++] = c;
    };
    for (const char* f = format ? format : "%d/%d"; *f; ++f) {
        if (f[0] == '%' && f[1] == '%') {
            put('%');
            ++f;
        } else if (f[0] == '%' && f[1] == 'd' && next < 2) {
            char digits[12];
            std::snprintf(digits, sizeof digits, "%d", int(numbers[next++]));
            for (const char* d = digits; *d; ++d) put(*d);
            ++f;
        } else {
            put(*f);
        }
    }
    out[n] = 0;
}

// ---- entry and exit ----

void check_load_journey_profile() {
    if (p1_profile_status != 1 && p2_profile_status != 1) gamelogic_jump(6, p_player_zavrit_check);
    const s32 side = (p1_state == 2 || p1_state == 3) ? 0 : 1;
    journey_state& j = journey_data;
    j.quest_side = j.quest_port = side;
    j.quest_profile = side == 0 ? &p1_profile : &p2_profile;
    // A reference, so that a player without a fighter gets the quest's last one written into the
    // global; a fighter already chosen becomes the quest's instead.
    s32& chosen = side == 0 ? p1_char : p2_char;
    if (chosen == JOURNEY_NO_FIGHTER)
        chosen = j.quest_fighter;
    else
        j.quest_fighter = chosen;
    // Progress is counted afresh from the profile: 8 training missions and 3 trials give 11 done,
    // and trial 12 is the current one.
    s32 done = 0;
    for (u8 b : j.quest_profile->quest_trials) done += b;
    done += j.quest_profile->quest_training;
    j.trials_done = done;
    j.current_trial = done + 1;
    // A failed first trial also leaves done at 0, so trial_result is tested to keep it from
    // passing for a first visit.
    j.first_visit = done == 0 && j.trial_result != 2 ? 1 : 0;
    std::fprintf(stderr, "quest: player %d enters at trial %d\n", int(side + 1), int(j.current_trial));
}

void journey_display_load_meter() {
    // The flags and file counts are reset before the process below is created, because it draws
    // the bar from num_files_loaded and ends on f_load_finished. current_trial must already be
    // set, as it selects the picture.
    f_load_meter_active = 1;
    f_load_finished = 0;
    num_files_loaded = size_files_loaded = time_files_loaded = 0;
    journey_load_screen = journey_load_picture_for(journey_data.current_trial);
    unload_section(kSlotLoadPicture);
    load_ssf(ssf_dir_jny_loading);
    if (const qx_file_info* pic = find_in_directory(ssf_dir_jny_loading,
                                                    load_screen_art[journey_load_screen].file))
        load_section(kSlotLoadPicture, pic);
    create_qxproc_generic_bigstack(PID_LOAD_SCREEN, PRIORITY_FIGHT_SCREEN, p_journey_load_screen,
                                   sizeof(qxpdata_generic), nullptr);
}

f32 p_journey_load_screen() {
    // The process enters from the top on each wake, and load_meter_item is its memory: while that
    // is empty the screen is built, afterwards only the bar changes. Other pieces that fail to
    // load are left out, but without the bar the meter is switched off and the process ends.
    screen_obj* bar = reinterpret_cast<screen_obj*>(qxitem_get(&load_meter_item));
    if (!bar) {
        bar = load_2d_pfxobj(18, kOidLoadScreen, art_id(1, 0x8A), 0);
        if (!bar) {
            f_load_meter_active = 0;
            return -1.0f;
        }
        qxitem_set(&load_meter_item, &bar->header);
        const journey_load_art_row& row = load_screen_art[journey_load_screen];
        if (screen_obj* l = load_2d_pfxobj_xy(kSlotLoadPicture, kOidLoadScreen, row.left, 0, 0, 112))
            qxitem_set(&load_meter_photo_a_item, &l->header);
        if (screen_obj* r = load_2d_pfxobj_xy(kSlotLoadPicture, kOidLoadScreen, row.right, 0, 512, 112))
            qxitem_set(&load_meter_photo_b_item, &r->header);
        screen_obj* frame = load_2d_pfxobj_xy(18, kOidLoadScreen, art_id(1, 0x89), 0, 334, 115);
        // The position falls back to the requested place when the frame is missing, so the bar and
        // the edge lines still line up: the bar goes to 393, 138 and the lines to rows 112 and
        // 372.
        const s32 fx = frame ? frame->x : 334;
        const s32 fy = frame ? frame->y : 115;
        if (frame) {
            qxitem_set(&load_meter_bkdrop_item, &frame->header);
            screen_obj_to_front(frame);
        }
        for (s32 y : {fy - 3, fy + 257})
            if (screen_obj* e = load_2d_pfxobj_xy(18, kOidLoadScreen, art_id(1, 0x8B), 0, 0, y)) {
                e->scale_x = 640.0f;
                e->scale_y = 1.0f;
                screen_obj_to_front(e);
            }
        screen_obj_to_front(bar);
        bar->x = fx + 59;
        bar->y = fy + 23;
    }
    if (!f_load_finished) {
        // Seven files count as a full bar and further ones add nothing: 3 files give 183 * 3 / 7 *
        // 0.5, about 39.2, and 7 give the 91.5 set at the end.
        const u32 files = num_files_loaded < 7 ? num_files_loaded : 7;
        bar->scale_x = 183.0f * f32(files) / 7.0f * 0.5f;
        return 1.0f;
    }
    bar->scale_x = 91.5f;
    qxproc_sleep(6.0f);
    // The items are emptied before the objects go, so none is left referring to a destroyed one.
    for (qxitem* i : {&load_meter_item, &load_meter_bkdrop_item, &load_meter_photo_a_item,
                      &load_meter_photo_b_item})
        qxitem_clear(i);
    destroy_screen_objs_oid(kOidLoadScreen);
    f_load_meter_active = 0;
    return -1.0f;
}

f32 p_init_journey_mode() {
    // Comes first because the load screen picks its picture from the current_trial worked out
    // here.
    check_load_journey_profile();
    turn_camera_off();
    create_empty_world();
    init_camera();
    turn_camera_on();
    journey_display_load_meter();
    // The map arena loads under the load screen (the read sleeps, so the meter runs meanwhile).
    current_bgnd = kQuestArena;
    load_background(kQuestArena);
    setup_sound_banks(kQuestSoundBanks);
    // The map's texts and the trial's briefing are text windows.
    load_window_frame();
    load_journey_fonts(0);
    init_collision_system();
    init_cmdscript_system();
    // The hooks make the quest interpreter active whenever this process runs and inactive while it
    // sleeps. The process is already awake here, so the first prewake is called by hand before the
    // map's scripts can run.
    if (aproc) {
        aproc->prewake = prewake_journey_mode;
        aproc->postsleep = postsleep_journey_mode;
    }
    prewake_journey_mode(aproc);
    init_journey_mode();
    return p_journey_mode_map();
}

void cleanup_journey_mode() {
    journey_state& j = journey_data;
    if (j.tilesets_loaded > 0)
        for (s32 s = 15; s < 15 + j.tilesets_loaded && s < s32(NUM_SECTION_SLOTS); ++s) unload_section(u32(s));
    j.tilesets_loaded = 0;
    // The tick process runs functions of the trial script, so it is ended before the pool is
    // destroyed.
    journey_end_round();
    if (j.script_pool.size) destroy_cmo_pool(&j.script_pool);
    j.trial_script = {};
    j.map_script = {};
    j.next_map_script = {};
    journey_map_cleanup();
    pad_disabled[0] = pad_disabled[1] = 0;
    trial_state = {};
}

void journey_end_round() {
    destroy_qxprocs_pid(PID_JOURNEY_TICK);
    // Ended before the texts are removed, since it could otherwise draw the move message again.
    destroy_qxprocs_pid(PID_JOURNEY_FLIP);
    journey_remove_countdown();
    journey_remove_trial_texts();
}

// Set with postsleep_journey_mode as a pair of hooks on processes that run quest scripts, so that
// the quest interpreter is not left active for others while they sleep.
void prewake_journey_mode(qxproc*) {
    active_cmdscript = &journey_data.script_context;
}
void postsleep_journey_mode(qxproc*) {
    active_cmdscript = nullptr;
}

// ---- loading and starting a trial ----

void journey_load_trial_script() {
    journey_state& j = journey_data;
    // The old pool is given up whole before a new one is made, so scripts held in it must no
    // longer be used.
    if (j.script_pool.size) destroy_cmo_pool(&j.script_pool);
    init_cmdscript(&j.script_context);
    j.trial_script = {};
    if (!alloc_cmo_pool(&j.script_pool, CMO_POOL_QUEST_TRIAL)) {
        std::fprintf(stderr, "quest: no room for the trial script\n");
        return;
    }
    journey_load_trial_script_file();
}

void journey_load_trial_script_file() {
    journey_state& j = journey_data;
    j.trial_script = {};
    j.trial_script.pool = &j.script_pool;
    if (journey_trial_image) {
        cmdscript_load_image(&j.trial_script, "trial.cmo", journey_trial_image, journey_trial_image_size);
        return;
    }
    const journey_trial_choice c = journey_choose_trial();
    char name[48];
    if (c.table && c.table->stem)
        std::snprintf(name, sizeof name, "%s_%03d.cmo", c.table->stem, int(c.number));
    const qx_file_info* file = c.table ? find_in_directory(c.table->container, name) : nullptr;
    if (!file) {
        std::fprintf(stderr, "quest: trial %d has no script on the disc\n", int(c.number));
        return;
    }
    load_ssf(c.table->container);
    cmdscript_loadfile_language(&j.trial_script, file);
}

void init_journey_trial() {
    journey_state& j = journey_data;
    journey_load_trial_script();
    j.tick_function = JOURNEY_NO_FUNCTION;
    // Function 1 is the set-up function until a success moves next_setup_function into its place,
    // and JOURNEY_RESTART asks for it to run before the next round.
    j.setup_function = 1;
    j.next_setup_function = 1;
    j.trial_flags |= JOURNEY_RESTART;
    j.progress_sound = 1383;
    j.opponent_loser_animation = 2;
    j.player_loser_animation = 0;
    load_window_frame();
    load_journey_fonts(0);
    load_ssf(ssf_dir_journeytrialanims);
    load_bgnd_animations(&sec_journey_trial_anims);
    trial_state = {};
}

void journey_run_setup_script(s32 n) {
    const cmo* script = &journey_data.trial_script;
    if (n < 0 || u32(n) >= script->function_count) return;
    // The caller may itself be running under an interpreter, so that one is put back afterwards;
    // the quest context is initialised anew for each run.
    cmdscript* const saved = active_cmdscript;
    init_cmdscript(&journey_data.script_context);
    active_cmdscript = &journey_data.script_context;
    cmdscript_execute(script, u32(n));
    active_cmdscript = saved;
}

f32 p_journey_tick() {
    for (;;) {
        // Read again on each pass, so a script that sets the tick function to none ends the
        // process, and a changed one takes effect on the next tick.
        if (journey_data.tick_function == JOURNEY_NO_FUNCTION) return -1.0f;
        journey_run_setup_script(journey_data.tick_function);
        qxproc_sleep(1.0f);
    }
}

// A routine run once per tick.
f32 p_flip_move_description() {
    if (!trial_state.show_move_message) return -1.0f;
    const s32 right = quest_player_right_of_opponent();
    if (right != mirror_move) {
        mirror_move = right;
        journey_show_move_message();
    }
    return 1.0f;
}


void journey_start_trial() {
    // Must come before the drawing below: it puts the cursor on the first step and sets the
    // message and total that are then shown.
    journey_rewind_trial_steps();
    if (journey_data.tick_function != JOURNEY_NO_FUNCTION) {
        qxproc* p = create_qxproc_generic_bigstack(PID_JOURNEY_TICK, 5, p_journey_tick,
                                                   sizeof(qxpdata_generic), nullptr);
        if (p) {
            p->prewake = prewake_journey_mode;
            p->postsleep = postsleep_journey_mode;
        }
    }
    if (trial_state.show_move_message) {
        create_qxproc_generic_nostack(PID_JOURNEY_FLIP, PRIORITY_FIGHT_SCREEN, p_flip_move_description,
                                      sizeof(qxpdata_generic), nullptr);
        mirror_move = quest_player_right_of_opponent();
    }
    journey_show_move_message();
    increment_progress_count(0);
    // The controller opposite the quest player's is shut off for a passive opponent: with the
    // quest player on port 0, pad 1 is disabled.
    if (journey_data.opponent_level == JOURNEY_PASSIVE_LEVEL) pad_disabled[1 - journey_data.quest_port] = 1;
    journey_data.trial_result = 0;
}

// ---- the ends of a trial ----

s32 journey_drone_wins_needed(s32) {
    return (journey_data.trial_flags & JOURNEY_MATCH_TRIAL) ? journey_data.rounds_to_win : 1;
}

void journey_announce_success(s32 final) {
    if (!final) {
        if (journey_data.trial_flags & JOURNEY_MATCH_TRIAL) return;
        qxproc_sleep(15.0f);
        snd_req(1376);
        static constexpr u32 kSigns[3] = {35, 33, 34};
        screen_obj* sign = load_2d_pfxobj_xy(kSlotBanner, kOidSigns,
                                             art_id(kBannerSection, kSigns[randu0(3)]), 0, 192, 312);
        if (!sign) return;
        fade_pair(sign, nullptr, 0, 240, 8);
        qxproc_sleep(60.0f);
        fade_pair(sign, nullptr, 240, 8, -8);
        destroy_screen_objs_oid(kOidSigns);
        return;
    }
    background_tune_volume = 0.5f;
    qxproc_sleep(15.0f);
    snd_req(1377);
    snd_req_delay(1 + success_sound_turn, 90);
    success_sound_turn = (success_sound_turn + 1) % 4;
    screen_obj* a = load_2d_pfxobj_xy(kSlotBanner, kOidSigns, art_id(kBannerSection, 31), 0, 64, 258);
    screen_obj* b = load_2d_pfxobj_xy(kSlotBanner, kOidSigns, art_id(kBannerSection, 32), 0, 320, 258);
    screen_obj* c = load_2d_pfxobj_xy(kSlotBanner, kOidBanner, art_id(kBannerSection, 29), 0, 64, 258);
    screen_obj* d = load_2d_pfxobj_xy(kSlotBanner, kOidBanner, art_id(kBannerSection, 30), 0, 320, 258);
    // The animation runs only when all four pieces are loaded, but whichever did load are
    // destroyed below. Each flash lasts 30 + 5 + 30 + 5 = 70 ticks, and the banner's fade adds 30
    // after the third.
    if (a && b && c && d) {
        for (s32 flash = 0; flash < 3; ++flash) {
            fade_pair(a, b, 0, 240, 8);
            qxproc_sleep(5.0f);
            fade_pair(a, b, 240, 8, -8);
            qxproc_sleep(5.0f);
        }
        fade_pair(c, d, 240, 8, -8);
    }
    destroy_screen_objs_oid(kOidSigns);
    destroy_screen_objs_oid(kOidBanner);
}

f32 journey_background_tune_volume() {
    return background_tune_volume;
}

s32 do_journey_trial_success() {
    journey_state& j = journey_data;
    if (j.trials_done <= j.current_trial && quest_profile()) {
        j.trials_done = j.current_trial;
        plyr_profile& p = *quest_profile();
        // A win goes to the training count until that reaches 8 and after it to the quest fighter,
        // capped at 10. From 7 the win makes 8, and the next one is the fighter's first.
        if (p.quest_training < kTrainingTrials)
            ++p.quest_training;
        else if (j.quest_fighter >= 0 && j.quest_fighter < 24 && p.quest_trials[j.quest_fighter] < kFighterTrials)
            ++p.quest_trials[j.quest_fighter];
        std::fprintf(stderr, "quest: trial %d won\n", int(j.current_trial));
    }
    if (j.success_function != JOURNEY_NO_FUNCTION) journey_run_setup_script(j.success_function);
    return 1;
}

s32 do_journey_trial_failure() {
    journey_state& j = journey_data;
    if (j.failure_function != JOURNEY_NO_FUNCTION) {
        // Only this question's answer counts: one that shows nothing answers 0 and ends the trial.
        j.window_answer = 0;
        journey_run_setup_script(j.failure_function);
    }
    if (j.window_answer != 1) return 1;
    // On a retry a match trial starts over from round 1 with no wins on either side; otherwise
    // only the opponent's wins are taken back.
    if (j.trial_flags & JOURNEY_MATCH_TRIAL) {
        p1_wins = p2_wins = 0;
        round_number = 1;
    } else {
        (j.quest_side == 0 ? p2_wins : p1_wins) = 0;
    }
    return 0;
}

const qxa_hdr* journey_get_winner_animation_script(s32 n) {
    return static_cast<const qxa_hdr*>(bgnd_animations[n != 0 ? 0 : 1]);
}

s32 journey_loser_animation_entry(s32 kind) {
    // Kinds 0 to 4 map to the entry two higher, so 4 gives 6; kind 2 and unknown values share the
    // default entry 4.
    switch (kind) {
    case 0: return 2;
    case 1: return 3;
    case 3: return 5;
    case 4: return 6;
    case 5: return -1; // the fighter's own shared fall
    default: return 4;
    }
}

f32 j_journey_run_loser_animation_script() {
    const bool quest_player = plyr_pdata && s32(plyr_pdata->player_number) == journey_data.quest_side;
    // Each side has its own kind: the defaults of init_journey_trial are 0 for the quest player,
    // giving entry 2, and 2 for the opponent, giving entry 4.
    const s32 kind = quest_player ? journey_data.player_loser_animation : journey_data.opponent_loser_animation;
    face_opponent_now();
    set_ani_speed(1.0f);
    if (plyr_pdata) plyr_pdata->lying_pose = kind == 5 ? 1 : 8;
    const s32 entry = journey_loser_animation_entry(kind);
    auto trial = [](s32 e) { return static_cast<const qxa_hdr*>(bgnd_animations[e]); };
    if (entry < 0) {
        blend_to_ani(shared_anim(SHARED_ANI_FALL_DEAD), ANIM_MODE_HOLD, 0.1f);
        ani_to_end();
        return continue_at(j_stay_down_dead);
    }
    if (entry == 2) {
        blend_to_ani(trial(2), ANIM_MODE_HOLD, 1.0f);
        ani_to_end();
        return continue_at(j_stay_down_dead);
    }
    const qxa_hdr* a = trial(entry);
    blend_to_ani(a, ANIM_MODE_HOLD, 1.0f / 3.0f);
    if (a) {
        const u32 frames = qxa_frame_count(a);
        // Stops 10 frames before the end, where the blend into entry 6 below takes over: an
        // animation of 40 frames plays to 30, and one of 10 or fewer gives 0.
        ani_to_frame_x(frames > 10 ? f32(frames - 10) : 0.0f);
    }
    blend_to_ani(trial(6), ANIM_MODE_HOLD, 1.0f);
    return continue_at(j_stay_down_dead);
}

f32 journey_fight_over() {
    p1_handicap = p2_handicap = 1.0f;
    for (u32* s : {&p1_state, &p2_state}) {
        // State 4 is released, and 2 becomes 3, which check_load_journey_profile still accepts as
        // player 1 being the quest player.
        if (*s == 4) *s = 0;
        if (*s == 2) *s = 3;
    }
    set_game_state(0);
    journey_state& j = journey_data;
    if (!quest_profile() || (p1_profile_status != 1 && p2_profile_status != 1)) {
        unload_player2_art();
        unload_section(kSlotLoadPicture);
        gamelogic_jump(6, p_attract_mode);
    }
    const plyr_profile& p = *quest_profile();
    const bool fighter_done = j.quest_fighter >= 0 && j.quest_fighter < 24 &&
                              p.quest_trials[j.quest_fighter] >= kFighterTrials;
    // Both cases save and lead to fighter select, or to the ending once kAllTrials are done:
    // training just completed, or the fighter's ten trials finished. After training, a failed
    // first trial leaves trials_done at 8 as well; trial_result 2 sends that case on to
    // p_init_journey_mode instead.
    if ((j.trials_done == kTrainingTrials && j.trial_result != 2) || fighter_done) {
        save_profile(j.quest_side, 2);
        unload_section(kSlotLoadPicture);
        unload_player1_art();
        unload_player2_art();
        gamelogic_jump(6, j.trials_done >= kAllTrials ? p_journey_complete : p_pselect);
    }
    unload_player2_art();
    unload_section(kSlotLoadPicture);
    gamelogic_jump(6, p_init_journey_mode);
    return -1.0f;
}

f32 p_journey_complete() {
    if (plyr_profile* p = quest_profile()) {
        // The unlocks are marked before the save so that they are written with it.
        mark_as_unlocked(p, 1, 22);
        mark_as_unlocked(p, 1, 23);
        save_profile(journey_data.quest_side, 2);
    }
    // The ending runs as kata 4, after which the game returns to the attract mode.
    kata_number = 4;
    mode_of_play = 8;
    kata_mode = 1;
    create_empty_world();
    turn_controllers_on();
    run_kata(4, 0);
    gamelogic_jump(6, p_attract_mode);
    return -1.0f;
}

f32 p_save_profile() {
    save_profile(journey_data.quest_side, 1);
    if (game_state == 9) unmute_all_game_sounds();
    return -1.0f;
}

void journey_save_profile() {
    // A process of its own, so the caller does not wait for the save; p_save_profile unmutes the
    // sounds only after it.
    create_qxproc_generic_bigstack(PID_JOURNEY_SAVE, PRIORITY_FIGHT_SCREEN, p_save_profile,
                                   sizeof(qxpdata_generic), nullptr);
}
