/*
 * Runs the memory-card message window: its pieces and texts sit in a list of their own, and the
 * active id selects the routine that reads the answer. The id must be set before either prepare
 * call, because the write flag is derived from it. The first prepare call keeps the pause state of
 * the running process, and mcard_msg_end empties the list, restores that state and zeroes the id.
 */
#include "persist/mcardmsg.h"

#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/gcmcardmsg.h"
#include "render/fonts.h"
#include "render/image.h"

#include <atomic>

qxlist msg_obj_list = nullptr;
u32 mcard_msg_active = 0;
u32 mcard_hault_msg_active = 0;
u32 f_writing_to_memcard = 0;
u32 msg_oid_to_kill = 0;
u32 msg_oid_to_kill_mask = 0;

void mcmsg_nothing() {}

void set_writing_to_memcard(u32 on) {
    // The reset thread reads this flag, so the store is atomic; relaxed order means it announces
    // no other data.
    std::atomic_ref<u32>(f_writing_to_memcard).store(on, std::memory_order_relaxed);
}

// Indexed by message id, so the order must follow the ids: with two entries a row, the third row
// holds ids 4 and 5. Ids that wait for no answer get mcmsg_nothing, so the handler needs no null
// check.
mcard_msg_routine msg_routine_table[MCARD_MSG_COUNT] = {
    mcmsg_nothing,                     mcmsg_nothing,
    mcard_msg_card_gone_rtn,           mcmsg_nothing,
    mcard_msg_no_file_rtn,             mcard_msg_crc_failure_rtn,
    mcmsg_nothing,                     mcmsg_nothing,
    mcmsg_nothing,                     mcmsg_nothing,
    mcmsg_nothing,                     mcmsg_nothing,
    mcard_msg_mu_removed_rtn,          mcard_msg_sys_corrupt_rtn,
    mcard_msg_another_market_rtn,      mcard_msg_card_damaged_rtn,
    mcard_msg_wrong_device_rtn,        mcard_msg_incompatible_card_rtn,
    mcard_msg_no_space_rtn,            mcard_msg_format_confirmation_rtn,
    mcmsg_nothing,                     mcmsg_nothing,
    mcard_msg_format_failed_rtn,       mcard_msg_no_room_for_profile_rtn,
    mcard_msg_debug_rtn,               mcard_msg_no_cards_at_boot_rtn,
    mcard_msg_save_cancelled_rtn,      mcard_msg_name_conflict_rtn,
    mcard_msg_no_cards_at_cap_rtn,     mcard_msg_no_cards_at_settings_rtn,
};

namespace {

// The game's state before the first message the running process raised, given back when the
// messages close (a caller that had paused the game stays paused). The process is held by a weak
// reference: a state kept for a process that has since ended (a screen switch) is never used.
struct saved_run_state {
    bool held = false;
    qxitem proc{};
    u32 pause = 0;
    u8 runs_paused = 0;
};
saved_run_state g_saved;

// Outside any process, a saved state matches only if it was kept with no process either. A state
// kept for another process fails the comparison and is passed over.
bool saved_for_running_process() {
    if (!g_saved.held) return false;
    return aproc ? qxitem_get(&g_saved.proc) == &aproc->header : g_saved.proc.object == nullptr;
}

void keep_run_state() {
    // A second message before the first closes must not save again: pause_procs is already 1 by
    // then, and restoring that would leave the game paused.
    if (saved_for_running_process()) return;
    g_saved.held = true;
    qxitem_set(&g_saved.proc, aproc ? &aproc->header : nullptr);
    g_saved.pause = pause_procs;
    g_saved.runs_paused = aproc ? aproc->flags & QXPROC_RUNS_PAUSED : 0;
}

bool is_progress_message(u32 id) {
    switch (id) {
    case 1:
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 20:
    case 21:
        return true;
    default:
        return false;
    }
}

s32 del_matching(qxhdr* obj, u32) {
    u32 oid;
    if (obj->vtbl == &vtbl_qxpdata_screen_obj) oid = reinterpret_cast<screen_obj*>(obj)->oid;
    else if (obj->vtbl == &vtbl_qxpdata_string_obj) oid = reinterpret_cast<string_obj*>(obj)->oid;
    else return 0;
    if ((oid & msg_oid_to_kill_mask) == (msg_oid_to_kill & msg_oid_to_kill_mask))
        qxhdr_destroy(obj);
    return 0;
}

s32 destroy_any(qxhdr* obj, u32) {
    if (obj->vtbl == &vtbl_qxpdata_screen_obj || obj->vtbl == &vtbl_qxpdata_string_obj)
        qxhdr_destroy(obj);
    return 0;
}

screen_obj* piece(u32 art, s32 x, s32 y, f32 scale_x, f32 scale_y, s32 alpha) {
    screen_obj* obj = load_2d_pfxobj(18, OID_MCARD_MSG, art, 0);
    if (!obj) return nullptr;
    move_screen_obj_to_msg_list(obj);
    obj->x = x;
    obj->y = y;
    obj->scale_x = scale_x;
    obj->scale_y = scale_y;
    if (alpha >= 0) pfx_2d_obj_set_alpha(obj, u8(alpha));
    return obj;
}

} // namespace

void move_screen_obj_to_msg_list(screen_obj* obj) {
    if (!obj) return;
    pull_screen_obj(obj);
    qx_append(&obj->header, &msg_obj_list);
}

void move_string_obj_to_msg_list(string_obj* obj) {
    if (!obj) return;
    pull_string_obj(obj);
    qx_append(&obj->header, &msg_obj_list);
}

void del_msg_by_id(u32 oid) {
    msg_oid_to_kill = oid;
    msg_oid_to_kill_mask = ~0u;
    apply_to_qxlist(del_matching, &msg_obj_list);
}

void clear_msg_list() {
    apply_to_qxlist(destroy_any, &msg_obj_list);
    discard_list(&msg_obj_list);
}

void mcard_msg_remove_screen() {
    clear_msg_list();
}

// The panel spans y - height to y. With y 300 and height 200 the horizontal edges lie at 100 and
// 300, and both pictures start at 168, 32 above the middle. The backdrop is appended first, ahead
// of the panel and edges.
void init_memcard_msg_screen(s32 x, s32 y, s32 width, s32 height) {
    for (s32 font : {0, 3, 8})
        if (!is_font_loaded(font)) load_font(font);
    turn_all_rumble_motors_off();
    const f32 w = f32(width), h = f32(height);
    if (screen_obj* backdrop = piece(0x10054, -50, -50, 768.0f, 600.0f, 165))
        backdrop->flags |= SCREEN_OBJ_FADE_BOX;
    piece(0x10054, x, y - height, w, h, -1);
    piece(0x10055, x, y, w, 1.0f, 255);
    piece(0x10055, x, y - height, w, 1.0f, 255);
    piece(0x10055, x, y - height, 1.0f, h, 255);
    piece(0x10055, x + width, y - height, 1.0f, h, 255);
    piece(0x10057, x + 10, y - height / 2 - 32, 1.0f, 1.0f, 255);
    piece(0x10057, x + width - 74, y - height / 2 - 32, 1.0f, 1.0f, 255);
}

s32 ck_mcard_msg() {
    return s32(mcard_hault_msg_active);
}

void mcard_msg_handler() {
    if (mcard_msg_active >= u32(MCARD_MSG_COUNT)) {
        mcard_hault_msg_active = 0;
        pause_procs = 0;
        mcard_msg_remove_screen();
        return;
    }
    msg_routine_table[mcard_msg_active]();
}

void prepare_for_haulting_message() {
    keep_run_state();
    mcard_hault_msg_active = 1;
    // Without this flag the raising process stops along with the others;
    // prepare_for_sleeping_message sets it instead, so that process can go on working.
    if (aproc) aproc->flags &= u8(~QXPROC_RUNS_PAUSED);
    pause_procs = 1;
    set_memcard_writing_status_by_msg();
}

void prepare_for_sleeping_message() {
    keep_run_state();
    mcard_hault_msg_active = 0;
    if (aproc) aproc->flags |= QXPROC_RUNS_PAUSED;
    pause_procs = 1;
    set_memcard_writing_status_by_msg();
}

void set_memcard_writing_status_by_msg() {
    switch (mcard_msg_active) {
    case 6:
    case 9:
    case 10:
    case 11:
    case 20:
        set_writing_to_memcard(1);
        break;
    default:
        set_writing_to_memcard(0);
        break;
    }
}

void recover_from_message() {
    set_writing_to_memcard(0);
    mcard_hault_msg_active = 0;
    u32 pause = 0;
    u8 runs_paused = 0;
    // If the kept state belongs to another process or to none, both values stay 0 and the game
    // simply runs on unpaused.
    if (saved_for_running_process()) {
        pause = g_saved.pause;
        runs_paused = g_saved.runs_paused;
    }
    g_saved = {};
    if (aproc) aproc->flags = u8((aproc->flags & ~QXPROC_RUNS_PAUSED) | runs_paused);
    pause_procs = pause;
}

void mcard_msg_end() {
    if (mcard_msg_active == 0) return;
    // The sleep comes before the list is cleared, so the text stays readable. The id and the pause
    // also hold until it ends, which keeps menus closed meanwhile.
    if (is_progress_message(mcard_msg_active) && qxproc_in_walk()) qxproc_sleep(120.0f);
    clear_msg_list();
    recover_from_message();
    mcard_msg_active = 0;
}
