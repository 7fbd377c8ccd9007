/*
 * Plays one solo form from set-up to fade-out on the calling process, then returns. run_kata takes
 * a row of kata_data, loads its arena, fighter, animations and command script, and runs script
 * function 0 before the picture comes up and function 1 after the fade-in. Sounds and display
 * changes sit in a shared list that add_kata_event fills and p_kata_events plays back against the
 * body animation's frame. The list must hold its events before that process first wakes, because
 * an end mark at the head ends the process.
 */
#include "frontend/kata.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "fight/constrain.h"
#include "fight/fight_banners.h"
#include "fight/qx_cmdscript.h"
#include "frontend/fight_screens.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "platform/os/OSReport.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/shadow.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/tunes.h"
#include "stage/bgnd.h"
#include "stage/cam.h"


#define KATA_FILES(name)                                                                           \
    extern const qx_file_info sec_##name##_kata_anims, cmo_##name##_kata;                          \
    extern const ssf_dir_entry ssf_dir_##name##_kata[];
KATA_FILES(eagleclaw)
KATA_FILES(doublebroadsword)
KATA_FILES(ironfist)
KATA_FILES(taichi)
#undef KATA_FILES
extern const qx_file_info cmo_journey_kata, sec_kata_art;
extern const ssf_dir_entry ssf_dir_kata_art[];

// Rows 4 and 5 are alike: the animations of row 3 under another command script, with music of
// their own.
kata_row kata_data[NUM_KATAS] = {
    {15, 9, &sec_eagleclaw_kata_anims, &cmo_eagleclaw_kata, ssf_dir_eagleclaw_kata, 0, -1, -1},
    {12, 5, &sec_doublebroadsword_kata_anims, &cmo_doublebroadsword_kata,
     ssf_dir_doublebroadsword_kata, 1, -1, -1},
    {11, 1, &sec_ironfist_kata_anims, &cmo_ironfist_kata, ssf_dir_ironfist_kata, 0, -1, -1},
    {22, 14, &sec_taichi_kata_anims, &cmo_taichi_kata, ssf_dir_taichi_kata, 0, -1, -1},
    {22, 14, &sec_taichi_kata_anims, &cmo_journey_kata, ssf_dir_taichi_kata, 0, 19, 1237},
    {22, 14, &sec_taichi_kata_anims, &cmo_journey_kata, ssf_dir_taichi_kata, 0, 19, 1237},
};

s32 kata_number = 4;
u32 kata_mode = 0;
s32 f_kata_active = 0;
// The extra entry is for the end mark, so 199 events still leave the list closed.
kata_event kata_events[KATA_MAX_EVENTS + 1] = {{-1, 0, 0}};
const kata_event* event_set = kata_events;

namespace {

constexpr u32 kSlotArena = 14;
constexpr u32 kSlotKataArt = 17;
constexpr u32 kKataArtId = 0x01470000;
constexpr s32 kPriorityKata = 27;

cmo_pool g_pool = {};
cmo g_script = {};
s32 g_event_count = 0;
// Where the form's animation section is read into: the fighter's own table.
anim_table g_form_anims = {};

// The body animation player of a fighter: the data of the animation process his record names.
qxpdata_anim* body_player_of(const qxpdata_plyr* r) {
    if (!r) return nullptr;
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

const kata_row& row_of(s32 n) {
    // A number outside 0 to 5 falls back to row 0.
    return kata_data[n >= 0 && n < NUM_KATAS ? n : 0];
}

void fire(const kata_event& e) {
    switch (e.kind) {
    case KATA_EVENT_FIGHTER_SOUND: plyr_snd_req(e.value); break;
    case KATA_EVENT_FOOTSTEP: foot_snd_req(e.value); break;
    case KATA_EVENT_SOUND: snd_req(e.value); break;
    case KATA_EVENT_DISPLAY_FLAG:
        // Bit 0 decides: an odd value hides player 1's fighter, an even one shows him.
        if (p1_obj) (e.value & 1) ? hide_obj(p1_obj) : unhide_obj(p1_obj);
        break;
    default: break;
    }
}

} // namespace

qxpdata_anim* body_player() {
    return body_player_of(p1_pdata);
}

s32 next_kata_number(s32 number, bool form3_open) {
    ++number;
    // While form 3 is closed, 2 becomes 3, then 4, and so wraps to 0; when it is open, 2 gives 3.
    if (number == 3 && !form3_open) ++number;
    return number >= 4 ? 0 : number;
}

void add_kata_event(s32 frame, s32 value, s32 kind) {
    if (g_event_count >= KATA_MAX_EVENTS) {
        OSReport("add_kata_event: the list holds %d events; frame %d ignored\n", KATA_MAX_EVENTS,
                 frame);
        return;
    }
    // The arguments come as frame, value, kind but are stored as frame, kind, value.
    kata_events[g_event_count++] = {frame, kind, value};
    // The end mark moves along behind the newest event, so a reader finds a closed list after each
    // append.
    kata_events[g_event_count] = {-1, 0, 0};
}

void set_player_anim_step(s32 player, f32 step) {
    // Players count from 0 here: 1 picks the second player, other values the first.
    qxpdata_anim* p = body_player_of(player == 1 ? p2_pdata : p1_pdata);
    if (p && p->proc) p->cur.rate = step;
}

s32 kata_get_music_bank() {
    // Music follows kata_number, not the row given to run_kata, so the two must agree for a form
    // to get its own tune.
    return row_of(kata_number).music_bank;
}

s32 kata_get_music_sound() {
    return row_of(kata_number).music_sound;
}

void offset_animation_movement(const qxa_hdr* anim, qxobj* fighter) {
    if (!anim || !fighter) return;
    RwV3d move, turned;
    qxa_total_movement(anim, &move);
    rotate_xz(&turned, &move, fighter->ang.y);
    // Height stays as it is. A turned movement of 4 in x and 2 in z shifts the fighter by -2 and
    // -1.
    const RwV3d to = {fighter->pos.x - 0.5f * turned.x, fighter->pos.y,
                      fighter->pos.z - 0.5f * turned.z};
    const RwV3d ang = fighter->ang;
    move_player(fighter, &to, &ang);
}

void atm_prewake(qxproc*) {
    active_cmdscript = &global_script_interpreter;
    plyr_obj = p1_obj;
    plyr_pdata = p1_pdata;
}

void atm_postsleep(qxproc*) {
    active_cmdscript = nullptr;
    plyr_obj = nullptr;
    plyr_pdata = nullptr;
}

f32 p_kata_events() {
    for (;;) {
        if (event_set->frame < 0) qxproc_die();
        const qxpdata_anim* body = body_player();
        // One event goes out per wake and the head entry holds back those behind it, so the list
        // must be in frame order. Two events at frame 40 fire one tick apart.
        if (body && body->proc && body->cur.frame >= f32(event_set->frame)) fire(*event_set++);
        qxproc_sleep(1.0f);
    }
}

void run_kata(s32 n, s32 from_attract) {
    const kata_row& row = row_of(n);
    OSReport("solo form %d: fighter %d in arena %d\n", n, row.fighter, row.arena);
    init_shadow_system();
    if (aproc) {
        aproc->prewake = atm_prewake;
        aproc->postsleep = atm_postsleep;
    }
    load_font(0);
    load_font(10);
    load_hand_anims();
    turn_camera_off();
    unload_section(kSlotArena);

    current_bgnd = row.arena;
    load_background(row.arena);
    p1_char = row.fighter;
    start_plyr(PID_PLYR1);

    init_cmdscript(&global_script_interpreter);
    // The last screen's pool went with the wave heap at the screen change.
    alloc_cmo_pool(&g_pool, CMO_POOL_SOLO_FORM);
    g_script.pool = &g_pool;

    while (!p1_obj || !bgnd_obj) qxproc_sleep(1.0f);

    if (row.weapon && p1_pdata) {
        plyr_weapon_show(p1_pdata);
        plyr_weapon_trail_show(p1_pdata);
    }

    load_ssf(row.container);
    if (p1_pdata) {
        // The section is read into the fighter's own table, from which the stance and the form are
        // fetched below.
        g_form_anims = {p1_pdata->own_anims, PLYR_OWN_ANIMS};
        add_file_to_load_queue(row.anims, PLAYER1_ANIM_SLOT, &g_form_anims);
        load_player_anim_sections(PLAYER1_ANIM_SLOT, 0);
    }
    cmdscript_loadfile_language(&g_script, row.script);

    start_constrain_proc();
    const qxa_hdr* stance = p1_pdata ? static_cast<const qxa_hdr*>(p1_pdata->own_anims[KATA_ANIM_STANCE]) : nullptr;
    const qxa_hdr* form = p1_pdata ? static_cast<const qxa_hdr*>(p1_pdata->own_anims[KATA_ANIM_FORM]) : nullptr;
    qxpdata_anim* body = body_player();
    if (body && stance) {
        set_anim_script(body, stance, ANIM_MODE_HOLD);
        xfer_proc(body->proc, p_animate);
    }
    // Done before the form starts, so its travel is centred on the spot where he stood.
    offset_animation_movement(form, p1_obj);

    // The list outlives a form; without this reset, new events would land behind those of the last
    // one.
    g_event_count = 0;
    kata_events[0] = {-1, 0, 0};
    event_set = kata_events;
    init_scripted_camera();
    if (g_script.function_count > 0) cmdscript_execute(&g_script, 0);

    if (from_attract) {
        build_demo_fight_start_message();
        unload_section(kSlotKataArt);
        load_ssf(ssf_dir_kata_art);
        load_section(kSlotKataArt, &sec_kata_art);
        load_2d_pfxobj_xy(kSlotKataArt, OID_KATA_ART, kKataArtId, 0, 518, 30);
    }

    if (qxproc* cam = find_qxproc_pid(PID_CAMERA)) xfer_proc(cam, p_scripted_camera);
    qxproc_sleep(2.0f);
    turn_camera_on();
    turn_display_on();
    f_kata_active = 1;
    set_game_state(GAME_STATE_ATTRACT);
    setup_sound_banks(9);
    start_kata_tunes();

    if (qxproc* events = create_qxproc_generic_tinystack(PID_KATA_EVENTS, kPriorityKata, p_kata_events,
                                                         sizeof(qxpdata_generic), nullptr)) {
        events->prewake = atm_prewake;
        events->postsleep = atm_postsleep;
    }
    // Fetched again, since this process has slept since the stance was set.
    if ((body = body_player()) && form) {
        set_anim_script(body, form, ANIM_MODE_HOLD);
        xfer_proc(body->proc, p_animate);
    }
    fade_from_black(8);
    if (g_script.function_count > 1) cmdscript_execute(&g_script, 1);
    fade_to_black(8);
    f_kata_active = 0;
}
