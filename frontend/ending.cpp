/*
 * Runs the screens after a finished ladder as a chain of top-process stages. Each stage sets
 * itself up, plays, then jumps onward through leave: champion picture, ending, credits, mode
 * select, or back to the gallery after a replay. Pictures are held as handles in ending_stage, and
 * a command script times the ending through the image and text commands here. The credits run two
 * more processes, one moving the lines and one performing the form with its own interpreter. A
 * skip flag per stage tells the button handler whether a press may cut that stage short.
 */
#include "frontend/ending.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "fight/constrain.h"
#include "fight/game.h"
#include "fight/qx_cmdscript.h"
#include "frontend/kata.h"
#include "frontend/medralt.h"
#include "frontend/modeselect.h"
#include "frontend/textwindow.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "platform/os/OSReport.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/shadow.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_table.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/tunes.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern const qx_file_info sec_ending_champion, cmo_character_endings, cmo_credits,
    sec_taichi_kata_anims;
extern const ssf_dir_entry ssf_dir_endings[], ssf_dir_taichi_kata[];
#define ENDING(code) extern const qx_file_info sec_ending_##code;
ENDING(vezhrak) ENDING(hexmor) ENDING(yrvankazdel) ENDING(zehnupavro) ENDING(weskagholan)
ENDING(blind) ENDING(pelskor) ENDING(vostik) ENDING(irbeth) ENDING(okthor) ENDING(volkrashette)
ENDING(duskelvehra) ENDING(gozram) ENDING(ulvent) ENDING(seluvra) ENDING(zogmar) ENDING(vamp_f)
ENDING(keshult) ENDING(volkrash) ENDING(drunkenfighter) ENDING(vrego) ENDING(torch) ENDING(wedrix)
#undef ENDING

s32 champion_skip_enable = 0;
s32 ending_skip_enable = 0;
s32 credits_skip_enable = 0;
s32 ending_called_from_medralt = 0;
s32 scrolling_text_string_count = 0;
ending_stage_data ending_stage = {};
s32 ending_test_fail_pool = 0;
s32 ending_test_fail_kata = 0;

const s32 champion_bad_guys[8] = {12, 2, 13, 7, 21, 18, 16, 17};

// The boss (fighter 8) has no ending.
const qx_file_info* const endings_file_table[25] = {
    &sec_ending_champion,   &sec_ending_vezhrak,  &sec_ending_hexmor,       &sec_ending_yrvankazdel,
    &sec_ending_zehnupavro, &sec_ending_weskagholan, &sec_ending_blind,     &sec_ending_pelskor,
    &sec_ending_vostik,     nullptr,              &sec_ending_irbeth,       &sec_ending_okthor,
    &sec_ending_volkrashette, &sec_ending_duskelvehra, &sec_ending_gozram,  &sec_ending_ulvent,
    &sec_ending_seluvra,    &sec_ending_zogmar,   &sec_ending_vamp_f,       &sec_ending_keshult,
    &sec_ending_volkrash,   &sec_ending_drunkenfighter, &sec_ending_vrego,  &sec_ending_torch,
    &sec_ending_wedrix,
};

namespace {

constexpr u32 kAnySlot = 18;
constexpr u32 kFadeArt = 0x10086;
constexpr s32 kEndingFont = 10;
constexpr s32 kPriority = 27;
constexpr u32 kTagNext = 13;
constexpr u32 kTagGallery = 18;
constexpr f32 kLineTicks = 44.615387f;
constexpr f32 kScrollSpeed = 0.65f;

cmo_pool g_pool = {};
cmo g_script = {};
// The demonstration's own interpreter, script and pool.
cmdscript g_kata_interp = {};
cmo_pool g_kata_pool = {};
cmo g_kata_script = {};
anim_table g_kata_anims = {};
// Cleared by run_credits_screen and set by p_credits_kata; it holds back the fade-in until the
// fighter, arena and camera are in place.
s32 g_kata_ready = 0;
qxitem g_veil = {};

// The header must stay first, because the generic process data is cast to this type.
struct qxpdata_scroll {
    qxhdr header;
    f32 speed;
    f32 accumulator;
};

// The result may be null when a picture could not be made or is gone, so callers test it.
screen_obj* picture_of(s32 i) {
    return reinterpret_cast<screen_obj*>(qxitem_get(&ending_stage.picture[i]));
}

void remove_pictures() {
    for (qxitem& p : ending_stage.picture) {
        if (qxhdr* o = qxitem_get(&p)) destroy_screen_obj(reinterpret_cast<screen_obj*>(o));
        qxitem_clear(&p);
    }
}

// Forgets the handles without destroying the objects, so it belongs before a stage makes its
// pictures, not after.
void make_stage_data() {
    ending_stage = {};
}

// Makes one half of a picture and stores its handle at index i. On failure the handle is set to
// null and the stage carries on without that half.
screen_obj* stage_picture(s32 i, u32 art, s32 x, s32 y, bool hidden) {
    screen_obj* o = load_2d_pfxobj_xy(s32(ENDING_PICTURE_SLOT), OID_ENDING_PICTURE + u32(i), art, 0, x, y);
    if (o) screen_obj_to_front(o); // the second picture over the first
    qxitem_set(&ending_stage.picture[i], o ? &o->header : nullptr);
    if (o && hidden) hide_screen_obj(o);
    return o;
}

// Treats the halves first and first + 1 as one picture, so first is 0 or 2. The clamp keeps the
// value from wrapping in the cast to u8.
void set_picture_alpha(s32 first, s32 alpha) {
    for (s32 i = first; i < first + 2; ++i)
        if (screen_obj* o = picture_of(i)) pfx_2d_obj_set_alpha(o, u8(std::clamp(alpha, 0, 255)));
}

void show_pictures(s32 first, bool show) {
    for (s32 i = first; i < first + 2; ++i)
        if (screen_obj* o = picture_of(i)) show ? unhide_screen_obj(o) : hide_screen_obj(o);
}

// active_cmdscript is shared by all processes, and the credits run two interpreters side by side.
// Each process therefore installs its own on waking and clears it on going to sleep.
void ending_prewake(qxproc*) {
    active_cmdscript = &global_script_interpreter;
}
void ending_postsleep(qxproc*) {
    active_cmdscript = nullptr;
}
// The demonstration also needs player 1 as the current player, since the animation and event code
// works on plyr_obj and plyr_pdata.
void credits_kata_prewake(qxproc*) {
    active_cmdscript = &g_kata_interp;
    plyr_obj = p1_obj;
    plyr_pdata = p1_pdata;
}
void credits_kata_postsleep(qxproc*) {
    active_cmdscript = nullptr;
    plyr_obj = nullptr;
    plyr_pdata = nullptr;
}

// The global interpreter in the top process, a cleared interpreter and a fresh pool with the
// script in the console's language; false when the pool cannot be had.
bool load_stage_script(const qx_file_info* file) {
    if (aproc) {
        aproc->prewake = ending_prewake;
        aproc->postsleep = ending_postsleep;
    }
    // Set by hand as well, because this process is already awake and its new prewake hook has not
    // run yet.
    active_cmdscript = &global_script_interpreter;
    init_cmdscript(&global_script_interpreter);
    // Cleared before the pool is requested, so a failed allocation leaves no functions from the
    // previous stage's script.
    g_script = {};
    if (ending_test_fail_pool || !alloc_cmo_pool(&g_pool, CMO_POOL_ENDINGS)) {
        OSReport("ending: no room for the script pool; %s skipped\n", file->name);
        return false;
    }
    g_script.pool = &g_pool;
    cmdscript_loadfile_language(&g_script, file);
    return true;
}

void empty_stage() {
    turn_controllers_on();
    create_empty_world();
    init_camera();
    load_ssf(ssf_dir_endings);
}

bool is_bad_guy(s32 fighter) {
    return std::find(std::begin(champion_bad_guys), std::end(champion_bad_guys), fighter) !=
           std::end(champion_bad_guys);
}

// The sleep loop keeps control from coming back to the caller after the jump was requested, which
// is why the stages have no return value after calling this.
[[noreturn]] void leave(u32 tag, qxproc_code next) {
    gamelogic_jump(tag, next);
    for (;;) qxproc_sleep(1.0f);
}

void unload_slots_1_to_17() {
    for (u32 s = 1; s <= 17; ++s) unload_section(s);
}

// Covers a to z and the accented Latin-1 letters: 0xE9 becomes 0xC9. 0xF7 is the division sign,
// and 0xDF and 0xFF have no capital in Latin-1, so these stay as they are. The cast to u8 matters
// where char is signed.
char latin1_upper(char c) {
    const u8 u = u8(c);
    if (u >= 'a' && u <= 'z') return char(u - 32);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return char(u - 32);
    return c;
}

// Moves each credit line down one pixel and destroys those that reach 480. Other strings in the
// list are told apart by their oid and left alone.
s32 scroll_text_strings() {
    s32 live = 0;
    for (qxptr* p = first_qxptr(&string_obj_list); p;) {
        // Fetched before the line may be destroyed, since p cannot be followed afterwards.
        qxptr* next = next_qxptr(p);
        auto* s = reinterpret_cast<string_obj*>(p->object);
        if (s->oid == OID_CREDIT_LINE) {
            s->y += 1.0f;
            if (s->y >= 480.0f)
                destroy_string_obj(s);
            else
                ++live;
        }
        p = next;
    }
    return live;
}

} // namespace

// ---- the champion screen ----

f32 p_champion_screen() {
    set_game_state(GAME_STATE_ENDING);
    // Without an ending to show, the picture is passed over but the chain still goes on to the
    // next stage, which makes its own check.
    if (char_for_ending != ENDING_NONE) {
        make_stage_data();
        run_champion_screen(char_for_ending);
    }
    champion_skip_enable = 0;
    leave(kTagNext, p_character_ending_sequence);
}

void run_champion_screen(s32 fighter) {
    empty_stage();
    // The picture slot is reused by the ending stage, so it is emptied before each load; the
    // pictures below can be made once the new section is in.
    unload_section(ENDING_PICTURE_SLOT);
    load_section(ENDING_PICTURE_SLOT, &sec_ending_champion);
    setup_sound_banks(10);
    qxproc_sleep(30.0f);
    snd_req(SND_CHAMPION);
    // An art id carries the section in its high 16 bits and the picture number in the low ones.
    // Fighter 12 is in the villains' list and gets 0x33A0002 and 0x33A0003; fighter 5 gets
    // 0x33A0000 and 0x33A0001.
    const u32 art = ENDING_CHAMPION_SECTION << 16 | (is_bad_guy(fighter) ? 2u : 0u);
    stage_picture(0, art, 0, 0, false);
    stage_picture(1, art + 1, 512, 0, false);
    OSReport("champion: fighter %d, %s picture\n", fighter, is_bad_guy(fighter) ? "the villains'" : "the hero's");
    turn_camera_on();
    ending_fade_routine(30, 1);
    // Raised after the fade-in, so a press during it has no effect and two fades do not fight over
    // the volume.
    champion_skip_enable = 1;
    qxproc_sleep(800.0f);
    ending_fade_routine(180, 0);
    remove_pictures();
}

// ---- the ending ----

f32 p_character_ending_sequence() {
    if (mode_of_play == MODE_CONTENT) ending_called_from_medralt = 1;
    set_game_state(GAME_STATE_ENDING);
    const s32 f = char_for_ending;
    const plyr_table_row* row = f >= 0 && f < ENDING_NONE ? plyr_table_row_of(f) : nullptr;
    // The range check on f comes first because f + 1 indexes the 25-row table. A fighter without
    // an ending sound or file goes straight on to the next stage.
    if (row && row->ending_number != 0 && row->ending_number != PLYR_NO_SOUND && endings_file_table[f + 1]) {
        make_stage_data();
        run_ending(f);
    }
    ending_skip_enable = 0;
    if (ending_called_from_medralt) {
        // Cleared before the jump, or the next ending after a real ladder would also return to the
        // gallery.
        ending_called_from_medralt = 0;
        leave(kTagGallery, p_medralt_gallery);
    }
    leave(kTagNext, p_credits_screen);
}

void run_ending(s32 fighter) {
    empty_stage();
    load_font(kEndingFont);
    const bool script = load_stage_script(&cmo_character_endings);
    unload_section(ENDING_PICTURE_SLOT);
    load_section(ENDING_PICTURE_SLOT, endings_file_table[fighter + 1]);
    setup_sound_banks(6);
    qxproc_sleep(ending_called_from_medralt ? 1.0f : 30.0f);
    if (const plyr_table_row* row = plyr_table_row_of(fighter)) snd_req(row->ending_number);
    // Each fighter has a section of its own: fighter 14 gives 0x322 + 14 = 0x330, so its first art
    // id is 0x3300000.
    const u32 art = (ENDING_SECTION_BASE + u32(fighter)) << 16;
    // Fighter 14's second picture starts at the top edge, while its first keeps the usual 42.
    const s32 y = fighter == 14 ? 0 : 42;
    stage_picture(0, art, 0, 42, true);
    stage_picture(1, art + 1, 512, 42, true);
    stage_picture(2, art + 2, 0, y, true);
    stage_picture(3, art + 3, 512, y, true);
    OSReport("ending: fighter %d\n", fighter);
    turn_camera_on();
    // The script has one function per fighter, numbered by fighter id. The pictures were made
    // hidden and its commands reveal them, so without a script the stage shows none and ends at
    // once.
    if (script && g_script.function_count > u32(fighter)) cmdscript_execute(&g_script, u32(fighter));
    remove_pictures();
}

void ending_show_image(s32 command) {
    switch (command) {
    case 1:
        fade_ending_screen_images(1, 10);
        ending_skip_enable = 1;
        break;
    case 2:
        fade_ending_screen_images(2, 30);
        break;
    case 3:
        // The flag decides who does the fade-out. If it is still set, the script takes it and
        // fades. If a press already cleared it, the handler is fading and about to jump, so the
        // script just waits instead of starting a second fade.
        if (ending_skip_enable) {
            ending_skip_enable = 0;
            ending_fade_routine(180, 0);
        } else {
            qxproc_sleep(180.0f);
        }
        break;
    default:
        break;
    }
}

// With inverse_game_speed at 1, 300 ticks give 236, and 50 ticks give 0 rather than a negative
// time.
s32 ending_text_timeout(s32 ticks) {
    return std::max(0, s32(std::trunc(f32(ticks) * inverse_game_speed)) - 64);
}

void ending_show_text(const char* text, s32 ticks) {
    show_text_window(text, kEndingFont, TW_FADE_IN | TW_FADE_OUT, ending_text_timeout(ticks), 0xFFFFFFFFu,
                     0, nullptr, 0, 0.08f, 0.797f, 0.84f);
}

void fade_ending_screen_images(s32 mode, s32 n) {
    // Dividing by n + 1 leaves the last step to the exact value set after the loop: with n = 10
    // the step is about 23.2, the loop runs from 23 to 231, and 255 follows.
    const f32 step = 255.0f / f32(n + 1);
    if (mode == 1) {
        show_pictures(0, true);
        for (s32 i = 1; i <= n; ++i) {
            set_picture_alpha(0, s32(step * f32(i)));
            qxproc_sleep(1.0f);
        }
        set_picture_alpha(0, 255);
    } else if (mode == 2) {
        show_pictures(2, true);
        for (s32 i = 1; i <= n; ++i) {
            // The two alphas move in opposite directions and add up to about 255 throughout.
            set_picture_alpha(0, s32(255.0f - step * f32(i)));
            set_picture_alpha(2, s32(step * f32(i)));
            qxproc_sleep(1.0f);
        }
        set_picture_alpha(0, 0);
        // Once fully transparent, the first picture is hidden so that it is no longer drawn under
        // the second.
        show_pictures(0, false);
        set_picture_alpha(2, 255);
    }
}

// Fades screen and sound together and sleeps one tick per step, so the caller is held for the
// whole fade. A fade to black leaves its quad in place, keeping the screen covered until the next
// stage.
void ending_fade_routine(s32 ticks, s32 fade_in) {
    // Guards the divisions below against zero.
    ticks = std::max(ticks, 1);
    screen_obj* quad = load_2d_pfxobj_xy(s32(kAnySlot), OID_ENDING_FADE, kFadeArt, 0, -50, -50);
    qxitem item = {};
    if (quad) {
        pull_screen_obj(quad);
        quad->scale_x = 50.0f;
        quad->scale_y = 40.0f;
        insert_fade_obj(quad);
        // Held through a handle because the quad could be destroyed during one of the sleeps; the
        // handle is looked up again each time. If no quad was made, the volume still fades.
        qxitem_set(&item, &quad->header);
    }
    // Fading in brings the sound up to the game's volume; fading out takes down what is playing.
    const f32 volume_step = (fade_in ? game_volume : snd_get_game_vol()) / f32(ticks);
    f32 alpha = fade_in ? 255.0f : 0.0f;
    for (s32 t = 0; t < ticks; ++t) {
        // With 30 ticks each step is 8.5, so a fade-in goes 246.5, 238 and so on down to 0.
        alpha = std::clamp(alpha + (fade_in ? -255.0f : 255.0f) / f32(ticks), 0.0f, 255.0f);
        if (auto* q = reinterpret_cast<screen_obj*>(qxitem_get(&item))) pfx_2d_obj_set_alpha(q, u8(alpha));
        const f32 v = snd_get_game_vol() + (fade_in ? volume_step : -volume_step);
        snd_set_game_vol(std::clamp(v, 0.0f, fade_in ? game_volume : 1.0f));
        qxproc_sleep(1.0f);
    }
    set_background_color(0, 0, 0, 255);
    auto* q = reinterpret_cast<screen_obj*>(qxitem_get(&item));
    if (fade_in) {
        if (q) destroy_screen_obj(q);
        // Sets the exact end value, as the added steps may miss it slightly or something else may
        // have changed the volume.
        snd_set_game_vol(game_volume);
    } else {
        if (q) pfx_2d_obj_set_alpha(q, 255);
        snd_set_game_vol(0.0f);
    }
}

// ---- the credits ----

f32 p_credits_screen() {
    set_game_state(GAME_STATE_ENDING);
    make_stage_data();
    run_credits_screen();
    credits_skip_enable = 0;
    unload_slots_1_to_17();
    leave(kTagNext, p_mode_select);
}

// Brings up the scroller, the arena and the demonstration, then runs the line script in this
// process. If the demonstration cannot start, it returns early and the caller goes on to mode
// select without credits.
void run_credits_screen() {
    empty_stage();
    turn_camera_off();
    load_font(kEndingFont);
    const bool script = load_stage_script(&cmo_credits);
    scrolling_text_string_count = 0;
    qxhdr* h = nullptr;
    if (create_qxproc_generic_nostack(PID_CREDITS_SCROLL, kPriority, p_scrolling_text, sizeof(qxpdata_scroll), &h) && h) {
        auto* d = reinterpret_cast<qxpdata_scroll*>(h);
        // Scaled by the game speed here, once; the scroller adds this value on each run.
        d->speed = kScrollSpeed * game_speed;
        d->accumulator = 0.0f;
    }
    kata_mode = 1;
    kata_number = CREDITS_KATA_NUMBER;
    load_hand_anims();
    unload_section(14);
    current_bgnd = CREDITS_ARENA;
    load_background(CREDITS_ARENA);
    init_shadow_system();
    p1_char = CREDITS_FIGHTER;
    start_plyr(PID_PLYR1);
    // Must be cleared before the process is created, or a value left from earlier credits would
    // end the wait below at once.
    g_kata_ready = 0;
    qxproc* kata = ending_test_fail_kata ? nullptr
                                         : create_qxproc_generic_bigstack(PID_CREDITS_KATA, kPriority, p_credits_kata,
                                                                          sizeof(qxpdata_generic), nullptr);
    if (!kata) {
        OSReport("credits: the demonstration could not start\n");
        return;
    }
    kata->prewake = credits_kata_prewake;
    kata->postsleep = credits_kata_postsleep;
    while (!g_kata_ready) qxproc_sleep(1.0f);
    turn_camera_on();
    // A half-transparent black cover that darkens the arena so the text stands out.
    if (screen_obj* veil = load_2d_pfxobj_xy(s32(kAnySlot), OID_ENDING_FADE, kFadeArt, 0, -50, -50)) {
        veil->scale_x = 50.0f;
        veil->scale_y = 40.0f;
        pfx_2d_obj_set_alpha(veil, 128);
        qxitem_set(&g_veil, &veil->header);
    }
    ending_fade_routine(90, 1);
    credits_skip_enable = 1;
    OSReport("credits: rolling\n");
    // Function 0 adds the lines. When it returns the last ones are still moving down, hence the
    // wait until none is left.
    if (script && g_script.function_count > 0) {
        active_cmdscript = &global_script_interpreter;
        cmdscript_execute(&g_script, 0);
    }
    while (count_scrolling_text_strings() > 0) qxproc_sleep(1.0f);
    // The same hand-over as in ending_show_image: whoever clears the flag does the fade, and the
    // other side waits.
    if (credits_skip_enable) {
        credits_skip_enable = 0;
        ending_fade_routine(180, 0);
    } else {
        qxproc_sleep(180.0f);
    }
}

// Takes at most 127 characters, which leaves room for the terminator in the zeroed buffer. A null
// or empty text still sleeps the full line time and so makes a blank gap.
void add_scrolling_text_line(const char* text, s32 highlight) {
    char line[CREDIT_LINE_MAX + 1] = {};
    if (text) {
        const size_t n = strnlen(text, CREDIT_LINE_MAX);
        for (size_t i = 0; i < n; ++i) line[i] = latin1_upper(text[i]);
    }
    if (string_obj* s = string_center_xy(OID_CREDIT_LINE, kEndingFont, line, 320, -29)) {
        if (highlight == 1) s->string.colour[2] = 0;
    }
    qxproc_sleep(kLineTicks);
}

f32 p_scrolling_text() {
    auto* d = reinterpret_cast<qxpdata_scroll*>(apdata);
    if (!d) return 1.0f;
    d->accumulator += d->speed;
    // Whole pixels are taken out and the fraction is kept. At speed 0.65 the sum goes 0.65, 1.30
    // (one step, 0.30 left), 0.95, 1.60 (one step, 0.60 left).
    while (d->accumulator >= 1.0f) {
        d->accumulator -= 1.0f;
        scroll_text_strings();
    }
    scrolling_text_string_count = count_scrolling_text_strings();
    return 1.0f;
}

// Walks the list itself, so it also sees lines added since the scroller last updated the shared
// count.
s32 count_scrolling_text_strings() {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<const string_obj*>(p->object)->oid == OID_CREDIT_LINE) ++n;
    return n;
}

// Performs the form beside the scrolling text. It waits for player 1 and the arena, loads the
// animations, strikes the stance, sets g_kata_ready, then plays the form and returns to the stance
// before ending its own process.
f32 p_credits_kata() {
    kata_number = CREDITS_KATA_NUMBER;
    init_cmdscript(&g_kata_interp);
    active_cmdscript = &g_kata_interp;
    g_kata_script = {};
    const bool pool = alloc_cmo_pool(&g_kata_pool, CMO_POOL_CREDITS_FORM) != nullptr;
    // Without a pool the script is not loaded and its function count stays 0, so the guarded calls
    // below are passed over and the fighter still appears.
    g_kata_script.pool = pool ? &g_kata_pool : nullptr;
    while (!p1_obj || !bgnd_obj) qxproc_sleep(1.0f);
    // The form's animations are the tai chi form's, read from its container.
    load_ssf(ssf_dir_taichi_kata);
    if (p1_pdata) {
        g_kata_anims = {p1_pdata->own_anims, PLYR_OWN_ANIMS};
        add_file_to_load_queue(&sec_taichi_kata_anims, PLAYER1_ANIM_SLOT, &g_kata_anims);
        load_player_anim_sections(PLAYER1_ANIM_SLOT, 0);
    }
    // Switches back to the endings' directory after the animations were read from the other one.
    load_ssf(ssf_dir_endings);
    if (pool) cmdscript_loadfile_language(&g_kata_script, &cmo_credits);
    start_constrain_proc();
    if (p1_obj) {
        p1_obj->motion_flags = QXOBJ_POS_ALWAYS | QXOBJ_ANG_ALWAYS;
        p1_obj->placement_flags = QXOBJ_GROUNDING | QXOBJ_GROUND_PULL;
    }
    // Looked up after the section load, which fills the own_anims table; both pointers may still
    // be null and are tested before playing.
    const auto* stance = p1_pdata ? static_cast<const qxa_hdr*>(p1_pdata->own_anims[KATA_ANIM_STANCE]) : nullptr;
    const auto* form = p1_pdata ? static_cast<const qxa_hdr*>(p1_pdata->own_anims[KATA_ANIM_FORM]) : nullptr;
    qxpdata_anim* body = body_player();
    if (body && stance) {
        set_anim_script(body, stance, ANIM_MODE_HOLD);
        xfer_proc(body->proc, p_animate);
    }
    offset_animation_movement(form, p1_obj);
    kata_events[0] = {-1, 0, 0};
    event_set = kata_events;
    init_scripted_camera();
    if (g_kata_script.function_count > 1) cmdscript_execute(&g_kata_script, 1);
    if (qxproc* cam = find_qxproc_pid(PID_CAMERA)) xfer_proc(cam, p_scripted_camera);
    qxproc_sleep(2.0f);
    // Everything above is done before run_credits_screen turns on the camera and fades in.
    g_kata_ready = 1;
    setup_sound_banks(9);
    start_kata_tunes();
    event_set = kata_events;
    if (qxproc* events = create_qxproc_generic_tinystack(PID_KATA_EVENTS, kPriority, p_kata_events,
                                                         sizeof(qxpdata_generic), nullptr)) {
        // The event process works on player 1 too, so it needs the same hooks as this one.
        events->prewake = credits_kata_prewake;
        events->postsleep = credits_kata_postsleep;
    }
    // The body player is fetched again because this process has slept since the last lookup.
    if ((body = body_player()) && form) {
        set_anim_script(body, form, ANIM_MODE_HOLD);
        xfer_proc(body->proc, p_animate);
    }
    // Function 2 runs twice, once over the form and once more after the blend back to the stance.
    if (g_kata_script.function_count > 2) cmdscript_execute(&g_kata_script, 2);
    if ((body = body_player()) && stance) transition_to_anim_script(body, stance, ANIM_MODE_HOLD, 0.05f);
    if (g_kata_script.function_count > 2) cmdscript_execute(&g_kata_script, 2);
    qxproc_die();
}

// ---- skipping ----

f32 p_ending_early_out() {
    // A press counts when it comes from the winner and the running stage has raised its flag;
    // otherwise it changes nothing.
    const auto* press = reinterpret_cast<const qxpdata_switch*>(switch_pdata);
    if (!press || s32(press->player) != winner_for_ending) return -1.0f;
    if (ending_skip_enable) {
        // Cleared before the fade, which sleeps: a second press or the script's own fade-out would
        // otherwise start another fade meanwhile.
        ending_skip_enable = 0;
        ending_fade_routine(15, 0);
        if (ending_called_from_medralt) {
            ending_called_from_medralt = 0;
            leave(kTagNext, p_medralt_gallery);
        }
        leave(kTagNext, p_credits_screen);
    }
    if (champion_skip_enable) {
        champion_skip_enable = 0;
        ending_fade_routine(15, 0);
        leave(kTagNext, p_character_ending_sequence);
    }
    if (credits_skip_enable) {
        credits_skip_enable = 0;
        ending_fade_routine(15, 0);
        // The jump bypasses the end of p_credits_screen, so the sections it would have unloaded
        // are released here.
        unload_slots_1_to_17();
        leave(kTagNext, p_mode_select);
    }
    return -1.0f;
}

// The mask keeps the number out of the section half: 5 gives 0x3210005, and -1 gives 0x321FFFF
// instead of overwriting the section.
u32 get_artid_for_ending_thumbnail(s32 n) {
    return ENDING_THUMBS_SECTION << 16 | u32(n & 0xFFFF);
}
