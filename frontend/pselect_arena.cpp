// The arena bar: a selecting player pages through the unlocked arenas and forces one for the
// coming fight. While it is out the grid is faded away and nobody else acts on the screen.
#include "fight/game.h"
#include "frontend/pselect.h"
#include "frontend/pselect_bars.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/switch.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"

#include <initializer_list>
#include <utility>

// Holds a row of sel_bgnd_tbl, not an arena number; -1 means no row yet. Both players share it, so
// a bar opened later starts at the row last shown.
s32 curr_bgnd_selected = -1;

namespace {

constexpr u32 A161(u32 entry) {
    return 0x161u << 16 | entry;
}

constexpr s32 TEXT_ARENA = 166;
constexpr s32 SND_ARENA_CONFIRM = 1142;
constexpr s32 SND_ARENA_PAGED = 1139;

// Steps alpha by 8 a tick and ends on the exact limit: fading in sets 8, 16 and so on to 240, then
// 255; fading out sets 247, 239 and so on to 15, then 0. It sleeps between steps, so it has to run
// inside a process.
void fade_objs(std::initializer_list<u32> oids, bool in) {
    auto set = [&](s32 a) {
        for (u32 oid : oids) pfx_2d_obj_set_alpha_by_id(oid, u8(a));
    };
    for (s32 a = in ? 8 : 247;; a += in ? 8 : -8) {
        if (in && a >= 247) return set(255);
        if (!in && a < 9) return set(0);
        set(a);
        qxproc_sleep(1.0f);
    }
}

// The old pair goes first, so paging leaves no stale pictures behind. With no row chosen, or a row
// without pictures, nothing is drawn in its place.
void show_bgnd_halves() {
    destroy_screen_objs_oid(OID_PSEL_ARENA_HALVES);
    if (curr_bgnd_selected < 0 || curr_bgnd_selected >= NUM_SEL_BGND_ROWS) return;
    const sel_bgnd_row& r = sel_bgnd_tbl[curr_bgnd_selected];
    if (!r.left) return;
    for (auto [art, x] : {std::pair{r.left, 224}, std::pair{r.right, 352}})
        if (screen_obj* o = load_2d_pfxobj_xy(PSEL_ICONS_SLOT, OID_PSEL_ARENA_HALVES, art, 0, x, 295))
            screen_obj_to_front(o);
}

void start_fade(u32 pid, qxproc_code code) {
    create_qxproc_generic_tinystack(pid, PRIORITY_TOP, code, sizeof(qxpdata_generic), nullptr);
}

} // namespace

// Paging follows this order. Row and arena numbers part near the end (row 16 is arena 23), so the
// arena must be read from the row. Row 8 has no pictures and is passed over.
const sel_bgnd_row sel_bgnd_tbl[NUM_SEL_BGND_ROWS] = {
    {A161(48), A161(49), 0},   {A161(50), A161(51), 1},   {A161(52), A161(53), 2},
    {A161(54), A161(55), 3},   {A161(56), A161(57), 4},   {A161(66), A161(67), 5},
    {A161(58), A161(59), 6},   {A161(60), A161(61), 7},   {0, 0, 8},
    {A161(76), A161(77), 9},   {A161(64), A161(65), 10},  {A161(68), A161(69), 11},
    {A161(70), A161(71), 12},  {A161(72), A161(73), 13},  {A161(62), A161(63), 14},
    {A161(74), A161(75), 15},  {A161(80), A161(81), 23},  {A161(78), A161(79), 24},
};

s32 next_bgnd_row(s32 from, s32 direction) {
    for (s32 i = 1; i < NUM_SEL_BGND_ROWS; ++i) {
        // Adding the row count lifts a negative remainder: one back from row 0 is -1 % 18 = -1,
        // and -1 + 18 gives row 17.
        const s32 r = ((from + (direction ? i : -i)) % NUM_SEL_BGND_ROWS + NUM_SEL_BGND_ROWS) % NUM_SEL_BGND_ROWS;
        if (sel_bgnd_tbl[r].left && !is_bgnd_locked(sel_bgnd_tbl[r].arena)) return r;
    }
    return from;
}

void update_arena_bar_text() {
    for (s32 p = 0; p < 2; ++p) {
        psel_side_bar_items& b = psel_bar_items[p];
        // The label is placed from the bar's present x, so a call after each slide step keeps the
        // two together: player 1's label is at -197 + 105 = -92 when parked and at 105 when out.
        if (const screen_obj* bar = psel_item_obj(b.arena_bar))
            replace_bar_label(&b.arena_text, get_string(TEXT_ARENA), bar->x + (p ? 67 : 105), bar->y + 14, false);
    }
}

f32 p_psel_r1_button() {
    if (!f_psel_initialized) return -1.0f;
    restart_psel_timeout();
    const s32 p = psel_pressing_player();
    // The player's own open arena bar does not block the press, because a second press is what
    // closes it. A lone player gets through in practice alone. Waiting for a running slide or grid
    // fade keeps two processes from working on the same objects.
    if (*plyr_info_tbl[p].state != 2 || psel_has(p, SEL_RANDOM_RUNNING) || psel_has(p ^ 1, SEL_ARENA_BAR_OPEN) ||
        mode_of_play == MODE_QUEST || (num_plyrs < 2 && mode_of_play != MODE_PRACTICE) ||
        find_qxproc_pid(PID_PSEL_ARENA_BAR) || find_qxproc_pid(PID_PSEL_ARENA_FADE) ||
        psel_either_has(SEL_CODE_ENTRY | SEL_HANDICAP_OPEN | SEL_BET_BAR_OPEN) || f_bet_screen_active)
        return -1.0f;
    snd_req(SND_BAR_TICK);
    const bool opening = !psel_has(p, SEL_ARENA_BAR_OPEN);
    start_psel_bar_proc(PID_PSEL_ARENA_BAR, p_plyr_bgnd_bar_proc, false, p, opening);
    if (opening) {
        if (curr_bgnd_selected < 0) curr_bgnd_selected = 0;
        snd_req(SND_BAR_IN);
        // With the bit set here, run_psel_bar finds no change and does not play SND_BAR_IN a
        // second time.
        psel_flags_of(p) |= SEL_ARENA_BAR_OPEN;
        start_fade(PID_PSEL_ARENA_FADE, fade_off_main_select_box);
        start_fade(PID_PSEL_ARENA_FADE_2, fade_on_bgnd_select_box);
        // The press stays alive while the bar is out.
        while (psel_has(p, SEL_ARENA_BAR_OPEN)) qxproc_sleep(1.0f);
        return -1.0f;
    }
    snd_req(SND_BAR_OUT);
    start_fade(PID_PSEL_ARENA_FADE, fade_on_main_select_box);
    start_fade(PID_PSEL_ARENA_FADE_2, fade_off_bgnd_select_box);
    snd_req(SND_ARENA_CONFIRM);
    force_bgnd_num = sel_bgnd_tbl[curr_bgnd_selected < 0 ? 0 : curr_bgnd_selected].arena;
    // This also releases the press that opened the bar, which is still looping on the bit.
    psel_flags_of(p) &= ~SEL_ARENA_BAR_OPEN;
    return -1.0f;
}

f32 p_plyr_bgnd_bar_proc() {
    run_psel_bar(SEL_ARENA_BAR_OPEN, &psel_side_bar_items::arena_bar, update_arena_bar_text, true);
    return -1.0f;
}

f32 fade_off_main_select_box() {
    fade_objs({OID_PSEL_GRID, OID_PSEL_BOX_P1, OID_PSEL_BOX_P2}, false);
    return -1.0f;
}

f32 fade_on_main_select_box() {
    fade_objs({OID_PSEL_GRID, OID_PSEL_BOX_P1, OID_PSEL_BOX_P2}, true);
    return -1.0f;
}

f32 fade_on_bgnd_select_box() {
    bool made = false;
    // Fading out leaves the frame in the list at alpha 0, so it is looked for before another is
    // made. The halves are made after it and brought to the front, which puts the pictures over
    // the frame.
    for (qxptr* n = first_qxptr(&screen_obj_list); n && !made; n = next_qxptr(n))
        made = reinterpret_cast<const screen_obj*>(n->object)->oid == OID_PSEL_ARENA_FRAME;
    if (!made)
        if (screen_obj* f = load_2d_pfxobj_xy(PSEL_ICONS_SLOT, OID_PSEL_ARENA_FRAME, A161(47), 0, 209, 276))
            screen_obj_to_front(f);
    show_bgnd_halves();
    fade_objs({OID_PSEL_ARENA_FRAME, OID_PSEL_ARENA_HALVES}, true);
    return -1.0f;
}

f32 fade_off_bgnd_select_box() {
    show_bgnd_halves();
    fade_objs({OID_PSEL_ARENA_FRAME, OID_PSEL_ARENA_HALVES}, false);
    return -1.0f;
}

void psel_arena_page(s32, s32 direction) {
    snd_req(SND_BAR_TICK);
    // When no other row is open the same row comes back, and the pictures and the sounds are
    // repeated all the same.
    curr_bgnd_selected = next_bgnd_row(curr_bgnd_selected < 0 ? 0 : curr_bgnd_selected, direction);
    show_bgnd_halves();
    snd_req(SND_ARENA_PAGED);
}

void psel_confirm_arena(s32 player) {
    // Both fades are tested here, while the R1 handler tests the grid's alone, so a confirmation
    // also waits until the arena box has finished fading.
    if (find_qxproc_pid(PID_PSEL_ARENA_FADE) || find_qxproc_pid(PID_PSEL_ARENA_FADE_2)) return;
    // The R1 press, simulated, closes the bar with its fades and confirmation sound.
    qxhdr* data = nullptr;
    qxproc* proc = create_qxproc_generic_tinystack(PID_SWITCH, 5, p_psel_r1_button, sizeof(qxpdata_switch), &data);
    if (!proc || !data) return;
    proc->prewake = pre_switchp;
    proc->postsleep = post_switchp;
    // The handler gets its player from the switch data through psel_pressing_player, so this must
    // name the player whose bar is out.
    reinterpret_cast<qxpdata_switch*>(data)->player = u32(player);
}

// Forgets the paging row alone; an arena already put in force_bgnd_num stays forced.
void clear_psel_arena_choice() {
    curr_bgnd_selected = -1;
}
