/*
 * Draws both fighters' life bars, names and round medals, and changes their lives. adjust_life
 * alters the real life at once, while p_power_bar_proc walks the shown life after it one step a
 * tick and redraws the bars through update_power_bar_verts. Pieces are held through qxitems,
 * looked up again at each use and tested for null, so one that has gone is passed over.
 * init_pwr_bars has to run first, as it sets the starting lives and creates the pieces;
 * destroy_pwr_bars takes the process, bars and names down.
 */
#include "fight/pwrbar.h"

#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "sound/snd_req.h"

f32 p1_disp_life = 1.0f, p2_disp_life = 1.0f;
s32 f_p1_warning_given = 0, f_p2_warning_given = 0;
qxitem pwr_bar_proc_item = {};
qxitem p1_pbar_item = {}, p2_pbar_item = {}, p1_pbar_back_item = {}, p2_pbar_back_item = {},
       p1_pbar_backb_item = {}, p2_pbar_backb_item = {}, p1_bar_icon_item = {},
       p2_bar_icon_item = {}, pbar_cntr_item = {}, pbar_cntr_dragon_item = {};
qxitem* const pbar_item_list[11] = {
    &p1_pbar_item,       &p2_pbar_item,     &p1_pbar_back_item, &p2_pbar_back_item,
    &p1_pbar_backb_item, &p2_pbar_backb_item, &p1_bar_icon_item,  &p2_bar_icon_item,
    &pbar_cntr_item,     &pbar_cntr_dragon_item, nullptr};
qxitem p1_name_item = {}, p2_name_item = {};
qxitem medal_objs[2 * MEDALS_PER_PLAYER] = {};

namespace {

// The section fills the high 16 bits and the entry the low 16: art(1, 0x1D) is 0x1001D.
constexpr u32 art(u32 section, u32 entry) {
    return section << 16 | entry;
}

constexpr u32 ART_BAR = art(1, 0x1D);
constexpr u32 ART_BAR_BACK = art(1, 0x1E);
constexpr u32 ART_BAR_BACK_END = art(1, 0x1F);
constexpr u32 ART_CENTRE_CLOCK = art(1, 0x20);
constexpr u32 ART_CENTRE_NO_CLOCK = art(1, 0x21);
constexpr u32 ART_MEDAL = art(1, 0x3A);
// Drawn length of a full life; a life of 0.5 draws 131.
constexpr f32 kBarLength = 262.0f;
constexpr f32 kStep = 0.01f;
constexpr f32 kWarningLevel = 0.06f;
constexpr s32 kSlideTicks = 20;
constexpr s32 kSlideStep = 6;

// The item was set from the address of the object's header, so the cast back needs that header to
// be the first member.
screen_obj* screen_of(const qxitem* item) {
    return reinterpret_cast<screen_obj*>(qxitem_get(item));
}

string_obj* string_of(const qxitem* item) {
    return reinterpret_cast<string_obj*>(qxitem_get(item));
}

// When the load fails the item keeps what it held before, which is why init_pwr_bars clears the
// items first.
screen_obj* make_piece(qxitem* item, u32 oid, u32 art_id, u32 flags, s32 x, s32 y) {
    screen_obj* o = load_2d_pfxobj_xy(18, oid, art_id, flags, x, y);
    if (o) qxitem_set(item, &o->header);
    return o;
}

s32 texture_width(const screen_obj* o) {
    return o && o->quad ? o->quad->width : 0;
}

// In this state the names and plates are created hidden and the medals are left alone.
bool quest_without_match() {
    return mode_of_play == MODE_QUEST && !(journey_data.trial_flags & JOURNEY_MATCH_TRIAL);
}

// The name in font 7 and the name plate of a player's fighter.
void make_name(s32 player) {
    const qxpdata_plyr* r = player ? p2_pdata : p1_pdata;
    const plyr_table_row* row = r ? plyr_table_row_of(r->fighter_id) : nullptr;
    if (!row) return;
    const bool hidden = quest_without_match();
    const s32 w = screen_width;
    string_obj* name = player ? string_right_xy(OID_PBAR_NAME, 7, row->display_name, w - 73, 388)
                              : string_left_xy(OID_PBAR_NAME, 7, row->display_name, 73, 388);
    if (name) {
        qxitem_set(player ? &p2_name_item : &p1_name_item, &name->header);
        if (hidden) hide_string_obj(name);
    }
    screen_obj* plate =
        player ? make_piece(&p2_bar_icon_item, OID_P2_NAME_PLATE, row->name_plate_artid,
                            SCREEN_OBJ_MIRRORED, w - 95, 378)
               : make_piece(&p1_bar_icon_item, OID_P1_NAME_PLATE, row->name_plate_artid, 0, 33,
                            378);
    if (plate && hidden) hide_screen_obj(plate);
}

// The corners carry absolute positions, so the object's own x and y are zeroed; this also drops
// any offset that p_move_pbars_off_screen has added to y.
void write_corners(screen_obj* bar, const f32 (&xy)[4][2]) {
    bar->x = bar->y = 0;
    for (s32 i = 0; i < 4; ++i) {
        bar->quad->corners[i].x = xy[i][0];
        bar->quad->corners[i].y = xy[i][1];
    }
    bar->quad->dirty = 1;
}

// A second process would step the shown lives twice a tick, so a running one is left as it is.
void start_pwr_bar_proc() {
    if (find_qxproc_pid(PID_PWR_BAR)) return;
    if (qxproc* p = create_qxproc_generic_nostack(PID_PWR_BAR, PRIORITY_PWR_BAR, p_power_bar_proc,
                                                  sizeof(qxpdata_generic), nullptr))
        qxitem_set(&pwr_bar_proc_item, &p->header);
}

// Clamps to 0..1 and returns 1 when nothing is left: 0.1 with a delta of -0.3 ends at 0 and
// returns 1, while 0.9 with +0.3 ends at 1 and returns 0.
s32 adjust_life(f32* life, f32 delta) {
    *life += delta;
    if (*life > 0.0f) {
        if (*life > 1.0f) *life = 1.0f;
        return 0;
    }
    // A practising fighter cannot die.
    if (mode_of_play == MODE_PRACTICE) {
        *life = 1.0f;
        return 0;
    }
    *life = 0.0f;
    return 1;
}

// One tick of a shown life following the real one; true when it moved.
bool follow_life(f32* shown, f32 life, s32* warning_given) {
    // Falls by 0.01 a tick, so a hit from 1.0 to 0.75 takes about 25 ticks to show. The clamp at
    // the end keeps the last step from passing the real life.
    if (*shown > life) {
        *shown -= kStep;
        if (*shown <= kWarningLevel && !*warning_given) {
            // The flag is set even when the sound is held back for a dead fighter or a finished
            // game, so the warning cannot come later. Regaining life does not rearm it;
            // init_pwr_bars does.
            if (life > 0.0f && !f_game_over) snd_req(SND_LIFE_WARNING);
            *warning_given = 1;
        }
        if (*shown < life) *shown = life;
        return true;
    }
    if (*shown < life) {
        *shown += kStep;
        if (*shown > life) *shown = life;
        return true;
    }
    return false;
}

void clear_medals() {
    for (qxitem& m : medal_objs)
        qxitem_clear(&m);
}

} // namespace

void init_pwr_bars() {
    // References are dropped without destroying what they name, so old bars must be taken down
    // with destroy_pwr_bars beforehand.
    for (qxitem* const* i = pbar_item_list; *i; ++i)
        qxitem_clear(*i);
    qxitem_clear(&p1_name_item);
    qxitem_clear(&p2_name_item);
    qxitem_clear(&pwr_bar_proc_item);
    // Real and shown life start equal, so the bars do not move until a life changes.
    p1_life = p1_disp_life = p1_handicap;
    p2_life = p2_disp_life = p2_handicap;
    f_p1_warning_given = f_p2_warning_given = 0;

    const s32 w = screen_width;
    make_piece(&p1_pbar_item, OID_PBAR, ART_BAR, 0, 0, 0);
    make_piece(&p2_pbar_item, OID_PBAR, ART_BAR, SCREEN_OBJ_MIRRORED, 0, 0);
    if (screen_obj* back = make_piece(&p1_pbar_back_item, OID_PBAR_BACK, ART_BAR_BACK, 0, 8, 393))
        make_piece(&p1_pbar_backb_item, OID_PBAR_BACK, ART_BAR_BACK_END, 0,
                   8 + texture_width(back), 393);
    // The mirrored back is placed from the right edge, so its width must be known before x can be
    // set. With a screen 640 wide and a back of 256, x is 640 - 256 - 8 = 376.
    if (screen_obj* back =
            load_2d_pfxobj(18, OID_PBAR_BACK, ART_BAR_BACK, SCREEN_OBJ_MIRRORED)) {
        qxitem_set(&p2_pbar_back_item, &back->header);
        back->x = w - texture_width(back) - 8;
        back->y = 393;
        if (screen_obj* end = make_piece(&p2_pbar_backb_item, OID_PBAR_BACK, ART_BAR_BACK_END, 0,
                                         0, 393))
            end->x = back->x - texture_width(end) + 8;
    }
    make_name(0);
    make_name(1);

    // The two bars were loaded at 0, 0 and get their real shape here.
    update_power_bar_verts();
    if (screen_obj* centre = make_piece(&pbar_cntr_item, OID_PBAR_CENTRE,
                                        b_game_timer_off ? ART_CENTRE_NO_CLOCK : ART_CENTRE_CLOCK,
                                        0, 288, 393))
        screen_obj_to_front(centre);
    clear_medals();
    update_plyr_medals();
    start_pwr_bar_proc();
}

void start_powerbar_monitor() {
    start_pwr_bar_proc();
}

void destroy_pwr_bars() {
    if (qxhdr* p = qxitem_get(&pwr_bar_proc_item)) qxhdr_destroy(p);
    qxitem_clear(&pwr_bar_proc_item);
    // Also by pid: after init_pwr_bars the item is empty if a process was already running, because
    // start_pwr_bar_proc then returns without setting it.
    destroy_qxprocs_pid(PID_PWR_BAR);
    for (qxitem* const* i = pbar_item_list; *i; ++i) {
        if (screen_obj* o = screen_of(*i)) destroy_screen_obj(o);
        qxitem_clear(*i);
    }
    destroy_screen_objs_oid(OID_PBAR_BACK);
    for (qxitem* name : {&p1_name_item, &p2_name_item}) {
        if (string_obj* s = string_of(name)) destroy_string_obj(s);
        qxitem_clear(name);
    }
    clear_medals();
}

// Each bar keeps its inner end fixed and moves its outer end, so both shrink towards the centre.
// Does nothing until both bars exist with their quads.
void update_power_bar_verts() {
    screen_obj* bar1 = screen_of(&p1_pbar_item);
    screen_obj* bar2 = screen_of(&p2_pbar_item);
    if (!bar1 || !bar2 || !bar1->quad || !bar2->quad) return;
    const f32 w = f32(screen_width);
    const f32 l1 = p1_disp_life, l2 = p2_disp_life;
    // At full life the outer corners lie at x 32 and 25, at half life at 163 and 156; the 7
    // between them makes the slanted end. At zero the slant is dropped too, so all corners meet at
    // x 294 and no sliver remains.
    const f32 p1[4][2] = {{294.0f - kBarLength * l1, 417.0f},
                          {l1 > 0.0f ? 287.0f - kBarLength * l1 : 294.0f, 433.0f},
                          {294.0f, 433.0f},
                          {294.0f, 417.0f}};
    const f32 p2[4][2] = {{w - 294.0f, 417.0f},
                          {w - 294.0f, 433.0f},
                          {l2 > 0.0f ? w - 287.0f + kBarLength * l2 : w - 294.0f, 433.0f},
                          {w - 294.0f + kBarLength * l2 + 1.0f, 417.0f}};
    write_corners(bar1, p1);
    write_corners(bar2, p2);
}

void update_plyr_medals() {
    // Returns before the old medals are removed, so existing ones stay as they are.
    if (quest_without_match()) return;
    for (qxitem& m : medal_objs) {
        if (screen_obj* o = screen_of(&m)) destroy_screen_obj(o);
        qxitem_clear(&m);
    }
    const s32 w = screen_width;
    for (s32 player = 0; player < 2; ++player) {
        const s32 wins = player ? p2_wins : p1_wins;
        // Wins beyond the four slots are not drawn. Player 1's medals run leftwards from x 264
        // (264, 240, 216, 192) and player 2's rightwards from w - 299.
        for (s32 i = 0; i < wins && i < MEDALS_PER_PLAYER; ++i) {
            const s32 x = player ? w - 299 + 24 * i : 264 - 24 * i;
            make_piece(&medal_objs[player * MEDALS_PER_PLAYER + i], OID_MEDAL, ART_MEDAL, 0, x,
                       375);
        }
    }
}

s32 adjust_p1_life(f32 delta) {
    return adjust_life(&p1_life, delta);
}

s32 adjust_p2_life(f32 delta) {
    return adjust_life(&p2_life, delta);
}

// Player 0 is player 1; any other value is player 2.
s32 adjust_player_life(s32 player, f32 delta) {
    return player ? adjust_p2_life(delta) : adjust_p1_life(delta);
}

f32 p_power_bar_proc() {
    // Both calls are made before the test, so one life's movement never holds up the other's.
    const bool moved1 = follow_life(&p1_disp_life, p1_life, &f_p1_warning_given);
    const bool moved2 = follow_life(&p2_disp_life, p2_life, &f_p2_warning_given);
    if (moved1 || moved2) update_power_bar_verts();
    return 1.0f;
}

f32 p_move_pbars_off_screen() {
    for (s32 t = 0; t < kSlideTicks; ++t) {
        // Looked up afresh on each pass, since a piece may be destroyed during the sleep below.
        // Over the 20 ticks each piece moves 6 * 20 = 120, and the game timer goes with them.
        for (qxitem* const* i = pbar_item_list; *i; ++i)
            if (screen_obj* o = screen_of(*i)) o->y += kSlideStep;
        for (qxitem& m : medal_objs)
            if (screen_obj* o = screen_of(&m)) o->y += kSlideStep;
        for (qxitem* t_item : {&p1_name_item, &p2_name_item, &game_timer_item})
            if (string_obj* s = string_of(t_item)) s->y += f32(kSlideStep);
        qxproc_sleep(1.0f);
    }
    return -1.0f;
}
