/*
 * Runs the attract sequence as a chain of pages, each a routine of the top process. p_attract_mode
 * picks the page at atm_current_page and moves the index on before calling it; a page ends by
 * jumping back there, or on START at the title to mode select. Every page but atm_loop begins with
 * atm_init, which resets players, modes, sound and screen, so what must outlive a page stays in
 * globals that atm_init leaves alone. Subtitles and biography texts are script functions run
 * through the one global interpreter, each kind in a pool of its own.
 */
#include "frontend/attract.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "fight/game.h"
#include "fight/qx_cmdscript.h"
#include "frontend/fight_screens.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"
#include "platform/os/OSReport.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "sound/movieplayer.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/cam.h"


extern const ssf_dir_entry ssf_dir_galleryart[];
extern const ssf_dir_entry ssf_dir_keldross_art[];
extern const ssf_dir_entry ssf_dir_modeselart[];
extern const ssf_dir_entry ssf_dir_movie_script[];
extern const qx_file_info sec_galleryart, sec_hall_of_legends, cmo_movie_subtitles, cmo_eng_biotext;
#define BIO_SECTION(code) extern const qx_file_info sec_bio_##code;
BIO_SECTION(vezhrak) BIO_SECTION(hexmor) BIO_SECTION(yrvankazdel) BIO_SECTION(zehnupavro)
BIO_SECTION(weskagholan) BIO_SECTION(blind) BIO_SECTION(pelskor) BIO_SECTION(vostik)
BIO_SECTION(irbeth) BIO_SECTION(okthor) BIO_SECTION(volkrashette) BIO_SECTION(duskelvehra)
BIO_SECTION(gozram) BIO_SECTION(ulvent) BIO_SECTION(seluvra) BIO_SECTION(zogmar)
BIO_SECTION(vamp_f) BIO_SECTION(keshult) BIO_SECTION(volkrash) BIO_SECTION(drunkenfighter)
BIO_SECTION(vrego) BIO_SECTION(wedrix)
#undef BIO_SECTION

namespace {

constexpr u32 kSlotTitle = 15;
// Must differ from the title's slot: this section is loaded while the title picture is still on
// screen.
constexpr u32 kSlotHall = 14;
constexpr u32 kSlotGallery = 16;
constexpr u32 kSlotBio = 17;
constexpr s32 kFontPrompt = 0;
constexpr s32 kFontSubtitle = 8;
constexpr s32 kFontCaption = 13;
// One above the highest fighter number in bio_file_table (23), so it matches no row there.
constexpr s32 kNoFighter = 24;
// A page left before this tick never speaks the name.
constexpr s32 kBioSoundTick = 45;
constexpr s32 kTxtPressStart = 3;

// The header comes first because the process is created with a qxhdr pointer, which is then cast
// to this type.
struct flasher_data {
    qxhdr header;
    qxitem text[2]; // only the first is filled
    s32 before;     // ticks hidden at the start of each run
    s32 gap;        // ticks hidden at its end
};

} // namespace

// Rows follow the fighter numbers but skip 8 and 22, so a row index is not a fighter number: row 8
// is fighter 9 and row 21 is fighter 23.
const bio_file_row bio_file_table[NUM_BIO_ROWS] = {
    {&sec_bio_vezhrak, 75, 0},      {&sec_bio_hexmor, 77, 1},       {&sec_bio_yrvankazdel, 82, 2},
    {&sec_bio_zehnupavro, 95, 3},   {&sec_bio_weskagholan, 79, 4},  {&sec_bio_blind, 80, 5},
    {&sec_bio_pelskor, 90, 6},      {&sec_bio_vostik, 93, 7},       {&sec_bio_irbeth, 76, 9},
    {&sec_bio_okthor, 92, 10},      {&sec_bio_volkrashette, 94, 11}, {&sec_bio_duskelvehra, 81, 12},
    {&sec_bio_gozram, 83, 13},      {&sec_bio_ulvent, 88, 14},      {&sec_bio_seluvra, 89, 15},
    {&sec_bio_zogmar, 91, 16},      {&sec_bio_vamp_f, 84, 17},      {&sec_bio_keshult, 86, 18},
    {&sec_bio_volkrash, 78, 19},    {&sec_bio_drunkenfighter, 85, 20}, {&sec_bio_vrego, 87, 21},
    {&sec_bio_wedrix, 98, 23},
};

// After the two opening pages a group of six (title, fight, title, form, title, biography) runs
// seven times, filling 2 to 43; then come a title, a fight and atm_loop, 47 in all.
const atm_page atm_list[ATM_PAGES] = {
    atm_brennix_logo, atm_play_intro_movie,
    atm_zrvx_logo, atm_demo_game, atm_zrvx_logo, atm_kata, atm_zrvx_logo, atm_bio_screen,
    atm_zrvx_logo, atm_demo_game, atm_zrvx_logo, atm_kata, atm_zrvx_logo, atm_bio_screen,
    atm_zrvx_logo, atm_demo_game, atm_zrvx_logo, atm_kata, atm_zrvx_logo, atm_bio_screen,
    atm_zrvx_logo, atm_demo_game, atm_zrvx_logo, atm_kata, atm_zrvx_logo, atm_bio_screen,
    atm_zrvx_logo, atm_demo_game, atm_zrvx_logo, atm_kata, atm_zrvx_logo, atm_bio_screen,
    atm_zrvx_logo, atm_demo_game, atm_zrvx_logo, atm_kata, atm_zrvx_logo, atm_bio_screen,
    atm_zrvx_logo, atm_demo_game, atm_zrvx_logo, atm_kata, atm_zrvx_logo, atm_bio_screen,
    atm_zrvx_logo, atm_demo_game, atm_loop,
};

u32 atm_current_page = 0;
s32 atm_pad = -1;
s32 next_bio_screen = -1;
const char* current_subtitle = nullptr;
u32 subtitle_millis_start = 0;
u32 subtitle_millis_end = 1;
u32 subtitle_number = 0;

namespace {

cmo_pool g_subtitle_pool = {};
cmo g_subtitle_cmo = {};
cmo_pool g_bio_pool = {};
cmo g_bio_cmo = {};
// The biography page's spoken name.
s32 g_bio_sound = -1;
// The subtitle drawn this frame (made once per subtitle).
qxitem g_subtitle_item = {};

// The endless sleep keeps control from running on into the caller, so a page may call this in the
// middle of its routine, as atm_bio_screen does when it finds no picture.
[[noreturn]] void next_page() {
    gamelogic_jump(0, p_attract_mode);
    for (;;) qxproc_sleep(1.0f);
}

// Null when the item holds no string, so every caller tests the result. The cast relies on the
// header that was put in the item being the start of the string object.
string_obj* string_of(const qxitem* item) {
    return reinterpret_cast<string_obj*>(qxitem_get(item));
}

// Fetches the string again before each hide or show, because other code can delete it by its id
// while this process sleeps.
f32 p_attract_flasher() {
    auto* d = reinterpret_cast<flasher_data*>(apdata);
    for (;;) {
        // With a `before` of 0 the text shows from the first tick. The title page's 20 and 1 give
        // a cycle of 41 ticks with 20 shown; the biography's 0 and 20 give one of 40.
        if (d->before) {
            if (string_obj* s = string_of(&d->text[0])) hide_string_obj(s);
            qxproc_sleep(f32(d->before));
        }
        if (string_obj* s = string_of(&d->text[0])) unhide_string_obj(s);
        qxproc_sleep(20.0f);
        if (string_obj* s = string_of(&d->text[0])) hide_string_obj(s);
        qxproc_sleep(f32(d->gap));
    }
}

// "PRESS START" centred at (x, y); each run hidden `before` ticks, shown 20, hidden `gap`.
void start_flasher(s32 x, s32 y, s32 before, s32 gap) {
    string_obj* s = string_center_xy(OID_ATTRACT_PRESS_START, kFontPrompt, get_string(kTxtPressStart), x, y);
    qxhdr* h = nullptr;
    // If no process can be made, the prompt stays up without flashing.
    if (!create_qxproc_generic_tinystack(PID_ATTRACT_FLASHER, PRIORITY_ATTRACT, p_attract_flasher,
                                         sizeof(flasher_data), &h) || !h)
        return;
    auto* d = reinterpret_cast<flasher_data*>(h);
    qxitem_clear(&d->text[0]);
    qxitem_clear(&d->text[1]);
    if (s) qxitem_set(&d->text[0], &s->header);
    d->before = before;
    d->gap = gap;
}

// A left and a right half of a full-screen picture at (0, 0) and (512, 0).
void show_halves(s32 slot, u32 oid_left, u32 oid_right, u32 left_art, u32 right_art) {
    load_2d_pfxobj_xy(slot, oid_left, left_art, 0, 0, 0);
    load_2d_pfxobj_xy(slot, oid_right, right_art, 0, 512, 0);
}

s32 pressed_accept(s32 pad) {
    return check_switch_edge(pad, SW_START) || check_switch_edge(pad, SW_RDN);
}

// A number without a path plays nothing, and the page simply goes on.
void play_numbered_movie(u32 n, movie_frame_callback frame) {
    if (const char* path = get_movie_name(s32(n))) play_movie(path, get_movie_audio_flag(s32(n)), frame);
}

} // namespace

// Tells pages apart by their routine's address; atm_loop and any unknown routine fall to the last
// line.
const char* atm_page_name(atm_page page) {
    if (page == atm_brennix_logo) return "maker logo";
    if (page == atm_play_intro_movie) return "intro movie";
    if (page == atm_zrvx_logo) return "title";
    if (page == atm_demo_game) return "demo fight";
    if (page == atm_kata) return "solo form";
    if (page == atm_bio_screen) return "biography";
    return "end of the list";
}

f32 p_attract_mode() {
    g_GameLossesInARow = 0;
    set_game_state(GAME_STATE_ATTRACT);
    // An index past the list starts again at 0. The next index is stored before the page runs,
    // because a page leaves by a jump, and so that atm_loop or the title's START can still
    // overwrite it.
    const u32 page = atm_current_page < ATM_PAGES ? atm_current_page : 0;
    atm_current_page = page + 1;
    OSReport("attract: page %u, %s\n", page, atm_page_name(atm_list[page]));
    return atm_list[page]();
}

void atm_init() {
    mode_loop_count = 0;
    p1_char = p2_char = kNoFighter;
    p1_select_flags = p2_select_flags = 0;
    p1_controller_num = p2_controller_num = -1;
    p1_removed_from = p2_removed_from = -1;
    demo_fight = 0;
    num_plyrs = 0;
    set_mode_of_play(MODE_ATTRACT);
    kata_mode = 0;
    game_loop_count = 0;
    game_save_loop_count = 0;
    atm_pad = -1;
    // Drops the sections of the page before, so a page loads its own art and scripts only after
    // atm_init.
    unload_all_but_gameart();
    set_game_state(GAME_STATE_ATTRACT);
    set_player_state(0, 0);
    set_player_state(1, 0);
    create_empty_world();
    one_player_ladder_init();
    setup_sound_banks(1);
    set_profile_to_default(&p1_profile);
    set_profile_to_default(&p2_profile);
    init_camera();
    // A flasher left from an earlier page goes first, then the string it was flashing.
    destroy_qxprocs_pid(PID_ATTRACT_FLASHER);
    del_string_obj_by_id(OID_ATTRACT_PRESS_START);
    load_font(kFontPrompt);
    // Switched on last, once the reset is complete; the ways out by START had switched them off.
    turn_controllers_on();
}

f32 atm_brennix_logo() {
    atm_init();
    play_numbered_movie(MOVIE_MAKER_LOGO, nullptr);
    next_page();
}

void add_subtitle(const char* text, s32 start_ms, s32 end_ms) {
    current_subtitle = text;
    // Negative times become 0 before the cast, which would otherwise turn -1 into 4294967295 and
    // hold the subtitle back for the whole movie.
    subtitle_millis_start = u32(start_ms < 0 ? 0 : start_ms);
    subtitle_millis_end = u32(end_ms < 0 ? 0 : end_ms);
}

// Each call does one of three things: wait, draw the current subtitle, or fetch the next. If a
// script function sets 1000 to 3000, nothing is drawn before 1000, the text is drawn up to and
// including 3000, and the first frame after that deletes it and runs the next function.
void movie_subtitle(u32 ms) {
    if (subtitle_millis_end == 0) return;
    if (ms > subtitle_millis_end) {
        del_string_obj_by_id(OID_SUBTITLE);
        current_subtitle = nullptr;
        // A script that runs out of functions (or none loaded) ends the subtitles.
        if (subtitle_number >= g_subtitle_cmo.function_count) {
            subtitle_millis_end = 0;
            return;
        }
        // The global interpreter is the active one only for the length of this call, in which the
        // function may set a new text and times through add_subtitle.
        active_cmdscript = &global_script_interpreter;
        cmdscript_execute(&g_subtitle_cmo, subtitle_number++);
        active_cmdscript = nullptr;
        return;
    }
    if (ms < subtitle_millis_start || !current_subtitle) return;
    string_obj* s = string_of(&g_subtitle_item);
    // The string is made on the first frame of its time and kept in the item; later frames only
    // render it.
    if (!s && (s = string_center_xy(OID_SUBTITLE, kFontSubtitle, current_subtitle, 320, 40)))
        qxitem_set(&g_subtitle_item, &s->header);
    if (s) render_string_obj(s);
}

void atm_subtitles_init() {
    current_subtitle = nullptr;
    load_font(kFontSubtitle);
    init_cmdscript(&global_script_interpreter);
    // The last page's pool went with the wave heap at the screen change.
    alloc_cmo_pool(&g_subtitle_pool, CMO_POOL_ATTRACT_SUBTITLES);
    // The script file is loaded into this pool, so the pool must be allocated and attached before
    // the load.
    g_subtitle_cmo.pool = &g_subtitle_pool;
    load_ssf(ssf_dir_movie_script);
    cmdscript_loadfile_language(&g_subtitle_cmo, &cmo_movie_subtitles);
    subtitle_millis_start = 0;
    // The end is 1 and not 0, since 0 means that the subtitles are over. The first frame later
    // than 1 ms then runs script function 0.
    subtitle_millis_end = 1;
    subtitle_number = 0;
}

f32 atm_play_intro_movie() {
    atm_init();
    atm_subtitles_init();
    play_numbered_movie(MOVIE_INTRO, movie_subtitle);
    // The movie can end while a subtitle is still up.
    del_string_obj_by_id(OID_SUBTITLE);
    current_subtitle = nullptr;
    next_page();
}

f32 atm_zrvx_logo() {
    atm_init();
    load_ssf(ssf_dir_attract);
    load_section_language(kSlotTitle, &sec_attract);
    start_flasher(320, 65, 20, 1);
    qxproc_sleep(1.0f);
    show_halves(kSlotTitle, OID_ATTRACT_TITLE, OID_ATTRACT_TITLE, 0x01460000, 0x01460001);
    turn_camera_on();
    // The display comes on only when both halves of the picture are in place.
    turn_display_on();
    for (u32 tick = 0; tick < ATM_TITLE_TICKS; ++tick) {
        // Player 0 is asked first and wins when both press in the same tick.
        if (check_switch_edge(0, SW_START)) atm_pad = 0;
        else if (check_switch_edge(1, SW_START)) atm_pad = 1;
        if (atm_pad >= 0) {
            set_player_state(atm_pad, 2);
            // No further press counts while the page is being left.
            turn_controllers_off();
            destroy_qxprocs_pid(PID_ATTRACT_FLASHER);
            del_string_obj_by_id(OID_ATTRACT_PRESS_START);
            demo_fight = 0;
            reset_game_speed();
            // When attract mode next runs it begins with the intro movie, not with the page after
            // this title.
            atm_current_page = 1;
            snd_req(SND_ATTRACT_ACCEPT);
            load_ssf(ssf_dir_modeselart);
            // Loads in the background during the 45 ticks of waiting and the fade that follow.
            load_section_async(kSlotHall, &sec_hall_of_legends);
            qxproc_sleep(45.0f);
            fade_to_black(4);
            turn_display_off();
            unload_section(kSlotTitle);
            gamelogic_jump(0, p_mode_select);
            for (;;) qxproc_sleep(1.0f);
        }
        // The result is dropped; the call only moves the random numbers on, so a later draw
        // depends on how long the title stood.
        randu0(500);
        qxproc_sleep(1.0f);
    }
    fade_to_black(8);
    turn_display_off();
    unload_section(kSlotTitle);
    next_page();
}

f32 atm_demo_game() {
    atm_init();
    unload_all_but_gameart();
    rnd_plyrs();
    OSReport("demo fight: fighters %d and %d\n", p1_char, p2_char);
    // Set after atm_init, which clears it. The START handler reads it to know that a press should
    // end the fight.
    demo_fight = 1;
    gamelogic_jump(0, p_gamelogic);
    for (;;) qxproc_sleep(1.0f);
}

f32 atm_kata() {
    atm_init();
    kata_mode = 1;
    // kata_number is not reset by atm_init, so each visit goes on from the form shown last; the
    // second argument tells whether fighter 22 is unlocked.
    kata_number = next_kata_number(kata_number, !is_char_locked(22, 0));
    run_kata(kata_number, 1);
    kata_mode = 0;
    next_page();
}

void put_bio_text(s32 fighter, s32 alternate) {
    qxhdr* h = nullptr;
    qxproc* p = create_qxproc_generic_bigstack(PID_BIO_TEXT, PRIORITY_ATTRACT, p_bio_text,
                                               sizeof(qxpdata_generic) + 2 * sizeof(s32), &h);
    if (!p || !h) return;
    // The two arguments lie directly behind the generic process data, which is why the size above
    // adds 8 bytes; p_bio_text finds them by the same step.
    s32* args = reinterpret_cast<s32*>(reinterpret_cast<qxpdata_generic*>(h) + 1);
    args[0] = fighter;
    args[1] = alternate;
    // The camera scripts' hooks: the global interpreter is the active one while it runs.
    p->prewake = camscript_prewake;
    p->postsleep = camscript_postsleep;
}

f32 p_bio_text() {
    const s32* args = reinterpret_cast<const s32*>(reinterpret_cast<const qxpdata_generic*>(apdata) + 1);
    // Two functions per fighter, plain then alternate: fighter 5 has 10 and 11. A number beyond
    // the script's count shows no text.
    const u32 function = u32(2 * args[0] + (args[1] ? 1 : 0));
    init_cmdscript(&global_script_interpreter);
    alloc_cmo_pool(&g_bio_pool, CMO_POOL_BIOS);
    g_bio_cmo.pool = &g_bio_pool;
    cmdscript_loadfile_language(&g_bio_cmo, &cmo_eng_biotext);
    if (function < g_bio_cmo.function_count) cmdscript_execute(&g_bio_cmo, function);
    for (;;) qxproc_sleep(60.0f);
}

f32 atm_bio_screen() {
    atm_init();
    setup_sound_banks(3);
    start_flasher(166, 46, 0, 20);
    // Only the first visit draws at random; after that the rows come in order, with row 21
    // followed by row 0.
    if (next_bio_screen < 0 || next_bio_screen >= NUM_BIO_ROWS) next_bio_screen = randu0(NUM_BIO_ROWS);
    const bio_file_row& row = bio_file_table[next_bio_screen];
    OSReport("biography: row %d, fighter %d\n", next_bio_screen, row.fighter);
    load_ssf(ssf_dir_galleryart);
    load_section(kSlotGallery, &sec_galleryart);
    load_font(kFontCaption);
    put_bio_text(row.fighter, 0);
    load_section(kSlotBio, row.file);
    g_bio_sound = row.name_sound;
    // Moved on before the picture is looked up, so a row without one is not tried again on the
    // next visit.
    next_bio_screen = (next_bio_screen + 1) % NUM_BIO_ROWS;
    const u32 left = get_nth_art_type_in_section_slot(kSlotBio, SEC_TYPE_TEXTURE3, 0);
    if (!left) {
        OSReport("atm_bio_screen: no picture in the biography of fighter %d\n", row.fighter);
        next_page();
    }
    // The right half is taken to be the art id directly after the left one.
    show_halves(kSlotBio, OID_BIO_PICTURE_LEFT, OID_BIO_PICTURE_RIGHT, left, left + 1);
    turn_camera_on();
    turn_display_on();
    for (u32 tick = 0; tick < ATM_BIO_TICKS; ++tick) {
        if (tick == kBioSoundTick) snd_req(u32(g_bio_sound));
        // A press here only cuts the page short; the next page of the list follows, not mode
        // select.
        if (pressed_accept(0) || pressed_accept(1)) {
            snd_req(SND_ATTRACT_ACCEPT);
            qxproc_sleep(45.0f);
            break;
        }
        qxproc_sleep(1.0f);
    }
    fade_to_black(12);
    next_page();
}

f32 atm_loop() {
    ++attract_loops;
    // Index 1 leaves out the maker's logo on every later round.
    atm_current_page = 1;
    next_page();
}

f32 p_atm_start_button() {
    // Acts only in a demo fight or a solo form; the title and biography pages poll the switches
    // themselves. Both flags are cleared at once, so a second press finds nothing to do.
    if (!demo_fight && !f_kata_active) return -1.0f;
    turn_controllers_off();
    demo_fight = 0;
    f_kata_active = 0;
    // This process must be marked before the pause is set, or its own sleep and fade would be
    // stopped along with the others.
    if (aproc) aproc->flags |= QXPROC_RUNS_PAUSED;
    pause_procs = 1;
    snd_req_vol(SND_ATTRACT_LEAVE_DEMO, 1.5f);
    qxproc_sleep(30.0f);
    fade_to_black(12);
    unload_all_but_gameart();
    // The pause is lifted before the jump so that the next page can run. Its index was stored when
    // this page began, so the list goes on from there.
    pause_procs = 0;
    gamelogic_jump(0, p_attract_mode);
    return -1.0f;
}

f32 p_atm_rdn_button() {
    return p_atm_start_button();
}
