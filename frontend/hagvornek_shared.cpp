/*
 * Holds what the mini-games share: a countdown drawn on screen, the way into and out of the arena,
 * the quest hand-over and a process that pays coins. The countdown lives in hgv_timer:
 * hgv_init_game_timer arms it, turn_hgv_timer_on draws it for the first time, and
 * hgv_update_game_timer redraws it as seconds pass. minigame_end_loading, minigame_quest_report
 * and minigame_leave sleep, so they have to be called from inside a process.
 */
#include "frontend/hagvornek_shared.h"

#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "frontend/loadscreen.h"
#include "assets/section.h"
#include "kernel/main.h"
#include "persist/zentharo.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/pfxfont.h"
#include "sound/sound.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cstdio>
#include <cstring>

hgv_game_timer hgv_timer = {};

namespace {

struct hgv_award_data {
    qxhdr header;
    s32 player;
    s32 amount;
    s32 coin_kind;
};

// Each print makes a new text, so the old one is destroyed first or the digits would pile up.
// Clearing the handle before string_center_xy means a failed creation leaves no stale text behind.
void print_timer() {
    if (auto* old = reinterpret_cast<string_obj*>(qxitem_get(&hgv_timer.text))) destroy_string_obj(old);
    qxitem_clear(&hgv_timer.text);
    char text[16];
    std::snprintf(text, sizeof text, hgv_timer.format, hgv_timer.seconds);
    // The timer's font lives in the gallery's art; without it the digits of the fight's bars.
    const s32 font = is_font_loaded(HGV_TIMER_FONT) ? HGV_TIMER_FONT : HGV_TIMER_FALLBACK_FONT;
    if (string_obj* s = string_center_xy(OID_HGV_TIMER, font, text, screen_width / 2, 412))
        qxitem_set(&hgv_timer.text, &s->header);
    hgv_timer.printed = 1;
}

} // namespace

void hgv_init_game_timer(s32 seconds) {
    hgv_shutdown_game_timer();
    hgv_timer.seconds = seconds;
    hgv_timer.ticks = 60;
    std::strcpy(hgv_timer.format, "%02d");
    hgv_timer.printed = 0;
    hgv_timer.active = 1;
}

void turn_hgv_timer_on() {
    if (!hgv_timer.active) return;
    hgv_update_game_timer();
    print_timer();
}

s32 hgv_update_game_timer() {
    if (!hgv_timer.active) return 0;
    if (hgv_timer.ticks < 1) {
        hgv_timer.ticks = 60;
        if (hgv_timer.seconds < 1) return 0;
        --hgv_timer.seconds;
        // Redraws only a text that already exists, so a countdown that turn_hgv_timer_on has not
        // shown yet runs unseen.
        if (qxitem_get(&hgv_timer.text)) print_timer();
    } else {
        --hgv_timer.ticks;
    }
    return 1;
}

void hgv_shutdown_game_timer() {
    if (auto* s = reinterpret_cast<string_obj*>(qxitem_get(&hgv_timer.text))) destroy_string_obj(s);
    qxitem_clear(&hgv_timer.text);
    hgv_timer.active = 0;
}

void minigame_load_arena(const loadscreen_pic_row* table, s32 rows, const ssf_dir_entry* container,
                         f32 expected_files, s32 arena) {
    turn_camera_off();
    create_empty_world();
    init_camera();
    display_load_meter_a_b(table, rows, container, expected_files);
    turn_camera_on();
    unload_section(14);
    current_bgnd = arena;
    load_background(arena);
}

void minigame_end_loading(s32 sound_state) {
    f_load_finished = 1;
    qxproc_sleep(6.0f);
    start_first_pass_render();
    qxproc_sleep(3.0f);
    end_first_pass_render();
    turn_camera_off();
    qxproc_sleep(1.0f);
    setup_sound_banks(sound_state);
    qxproc_sleep(1.0f);
}

void minigame_quest_start() {
    if (mode_of_play != MODE_QUEST || !aproc) return;
    load_journey_fonts(0);
    init_journey_trial();
    prewake_journey_mode(aproc);
    journey_run_setup_script(journey_data.setup_function);
}

void minigame_quest_report() {
    if (mode_of_play != MODE_QUEST || !aproc) return;
    qxproc_sleep(5.0f);
    // The hooks act at later sleeps and wakes. This process is already awake, so prewake is also
    // called once by hand before the trial's end is reported.
    aproc->prewake = prewake_journey_mode;
    aproc->postsleep = postsleep_journey_mode;
    prewake_journey_mode(aproc);
    do_journey_trial_success();
}

void minigame_leave(u32 caller) {
    if (mode_of_play == MODE_QUEST) gamelogic_jump(caller, journey_fight_over);
    gamelogic_jump(caller, p_gamelogic);
    // Keeps the [[noreturn]] promise should a jump come back to its caller.
    for (;;) qxproc_sleep(1.0f);
}

qxproc* start_dukral_award_proc(s32 player, s32 amount, s32 coin_kind) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_bigstack(PID_HGV_AWARD, 27, p_hgv_give_dukral_award,
                                               sizeof(hgv_award_data), &data);
    if (!p || !data) return nullptr;
    auto* d = reinterpret_cast<hgv_award_data*>(data);
    d->player = player;
    d->amount = amount;
    d->coin_kind = coin_kind;
    return p;
}

f32 p_hgv_give_dukral_award() {
    const auto* d = reinterpret_cast<const hgv_award_data*>(apdata);
    // Without a payload nothing is paid; either way the -1 below ends the process after one run.
    if (d) give_dukral_award(d->player, u32(d->amount), d->coin_kind, 17);
    return -1.0f;
}
