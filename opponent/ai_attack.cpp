/*
 * Chooses what a computer-controlled fighter does next: attack, throw, change style, keep a combo
 * going or move. drone_ai_should_be_attacking draws the kind of attack, and drone_ai_check_attack
 * turns that kind, the distance band and the opponent's state into one move entry from the
 * fighter's special list or the active style. The choice travels through the DroneAI record,
 * because the routines handed to the main process take no arguments. Choosers return 1 once
 * something is started and 0 when the caller may try something else. The record also carries
 * wishes between decisions: approach asks the aggressive chooser to close in, and attack_request
 * goes along with some moves.
 */
#include "opponent/ai_attack.h"

#include "fight/constrain.h"
#include "effects/zyp.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/moves.h"
#include "fight/vyk.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "opponent/ai_defence.h"
#include "opponent/ai_local.h"
#include "pfx/fx.h"
#include "rig/plyr.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"

using drone_local::active_style;
using drone_local::random_style_move;

namespace {
constexpr s32 GAME_STATE_ATTRACT_DEMO = 1;
constexpr u32 FIGHTER_WITH_TWO_SPECIALS = 12; // with fighter 2, keener on super combos
constexpr u32 FIGHTER_KEEN = 2;

// Distances here are squared ground distances, compared with dist_sq so that no square root is
// needed: 1.524 * 1.524 = 2.322576.
constexpr f32 CLOSE_SQ = 2.322576f;         // 1.524 units
constexpr f32 PASSIVE_NEAR_SQ = 5.225796f;  // 2.286
constexpr f32 FAR_SQ = 28.451557f;          // 5.334
constexpr f32 LOW_NOTE_SQ = 4.134185f;
constexpr f32 COMBO_REACH_SQ = 5.512247f;   // 2.3478
constexpr f32 BOSS_COMBO_REACH_SQ = 6.201278f; // 2.4902
constexpr f32 JUMP_ATTACK_MIN_SQ = 6.74f;
constexpr f32 JUMP_ATTACK_MAX_SQ = 11.0f;
constexpr f32 THROW_SQ = 3.125258f;            // 1.7678
constexpr f32 AGGRESSIVE_THROW_SQ = 4.295837f; // 2.0726
constexpr f32 ROOM_BEHIND = 2.1336f;
constexpr f32 LOW_STANDING_HEIGHT = 0.4f;
constexpr f32 FACING_DOT = 0.86f;

constexpr u32 ST_BUSY_CHANGE = 0x0200; // the fighter's state bit that refuses a style change
constexpr u32 ST_JUMP_ATTACKING = 0x0400;
constexpr u32 ST_BLOCKING = 0x0800;
// A mask tested with &, so either bit is enough: 0x0800 and 0x0100 both pass.
constexpr u32 ST_LOW_BITS = 0x0900; // blocking or crouching
// This value, ST_BLOCKING_STAND and ST_GRABBED are whole states compared with == or !=, unlike the
// bit masks above.
constexpr u32 ST_REELING = 0x0600;
constexpr u32 ST_BLOCKING_STAND = 0x0A00;
constexpr u32 ST_GRABBED = 0x1200;
constexpr s32 SND_STYLE_CHANGE = 0x1C4;
constexpr s32 WEAPON_SLOT = 2;

bool attract_demo() {
    return game_state == GAME_STATE_ATTRACT_DEMO;
}

// Clamps the level so that it can index the per-level tables of NUM_DRONE_LEVELS (9) entries: -1
// reads entry 0 and 12 reads entry 8.
s32 lv(const DroneAI* rec) {
    return rec->level < 0 ? 0 : (rec->level > 8 ? 8 : rec->level);
}

bool one_in(u32 n) {
    return randu0(n) == 0;
}

// A chance in whole percent. Zero or less fails and 100 or more passes, so the adjusted chances
// further down may leave 0..100 without harm.
bool pct(s32 p) {
    return s32(randu0(100)) < p;
}

// Half of the time +randu0(n), else -randu0(n).
s32 spread(s32 p, u32 up, u32 down) {
    // With p = 60, up = 10 and down = 5 the result lies in 60..69 or in 56..60.
    if (randu0(2) == 0) return p + s32(randu0(up));
    return p - s32(randu0(down));
}

qxpdata_plyr* me() {
    return plyr_pdata;
}

const qxpdata_plyr* him() {
    return plyr_pdata ? plyr_pdata->his_pdata : nullptr;
}

// Without an opponent this reads 0, which has none of the state bits and equals none of the states
// compared below.
u32 his_state() {
    const qxpdata_plyr* h = him();
    return h ? h->state : 0;
}

bool is_boss() {
    return me() && me()->fighter_id == s32(DRONE_BOSS_FIGHTER);
}

bool room() {
    return dist_behind_me() > ROOM_BEHIND;
}

bool in_weapon_style() {
    return me() && me()->active_style_slot == WEAPON_SLOT;
}

bool his_state_invites_throw(u32 st) {
    return st == 0x0101 || st == 0x0302 || st == 0x0900 || st == 0x0901;
}

// Returns 1 so that a chooser can end with it and report that a choice was made. The routine does
// not run here but at the main process's next dispatch, so record fields written just after the
// call still reach it.
s32 hand(qxproc_code routine) {
    AI_XFER_PLAYER_PROC(routine);
    return 1;
}

// The chosen move starts in the calling main process (direct) or is handed over.
s32 start_chosen(const drone_move_entry* e, u32 source, s32 direct) {
    // The entry and its source (1 for a special, 2 for a style move) must be in the record before
    // either way of starting, since the routine has no parameters to receive them.
    DroneAI* rec = drone_rec();
    rec->move_entry = e;
    rec->move_source = source;
    if (direct) {
        drone_ai_perform_script_attack();
        return 1;
    }
    return hand(drone_ai_perform_script_attack);
}

// The length of the style's list of the category (the count's low 16 bits).
u32 fstyle_attack_count(u32 style, u32 category) {
    if (style >= NUM_FSTYLES || category >= NUM_ATTACK_CATEGORIES) return 0;
    return fight_style_attack_table[style].category(category).count & 0xFFFF;
}

// While far, the fighter keeps its state longer as it closes in.
void push_change_tick(DroneAI* rec) {
    // Adds 5 to 29 ticks beyond the middle band and 0 to 2 ticks between the near and middle
    // limits. Closer than that change_tick stays as it is.
    if (rec->dist_sq > DRONE_MIDDLE_SQ)
        rec->change_tick += 5 + randu0(25);
    else if (rec->dist_sq > DRONE_NEAR_SQ)
        rec->change_tick += randu0(3);
}

bool low_rung_beginner(const DroneAI* rec) {
    return rec->rung == 0 && rec->level < 3;
}

// Returns 0 without handing over when the fighter has no such move, so the caller goes on to its
// next draw.
s32 catch_if_fast(DroneAI* rec) {
    return drone_has_fast_catch_move(rec) ? hand(catch_opponent) : 0;
}

// ---- The special-move lists.
constexpr u32 OWN = MOVE_OWN_SCRIPT, STYLE = MOVE_STYLE_SCRIPT, NATIVE = MOVE_ROUTINE,
              REACT = MOVE_REACTIONS_SCRIPT, NONE = NO_MOVE_ID;

// Defines an array and, beside it, its length as name_n. ML below takes both by that naming
// pattern, so a list made without this macro would not fit the table.
#define LIST(name, ...)                                                                            \
    constexpr drone_special_move name[] = {__VA_ARGS__};                                           \
    constexpr u32 name##_n = sizeof(name) / sizeof(name[0]);

// Each entry holds the move {kind, target}, the id tested against the disabled moves, and the
// flags that special_matches filters by. NONE as the id skips the disabled test.
LIST(kF0, {{NATIVE, MR_THROW_SPEAR}, 0x1203, 0x0AC}, {{OWN, 3}, 0x420B, 0x06E}, {{OWN, 2}, NONE, 0x103})
LIST(kF1, {{OWN, 0}, NONE, 0x12E}, {{OWN, 1}, NONE, 0x183}, {{NATIVE, MR_HEXMOR_FIRE_GUN}, NONE, 0x1B7})
LIST(kF2, {{OWN, 0}, 0x1220, 0x126}, {{OWN, 2}, NONE, 0x12F}, {{OWN, 4}, NONE, 0x024}, {{OWN, 5}, NONE, 0x128})
LIST(kF3, {{OWN, 1}, NONE, 0x183}, {{OWN, 0}, 0x1209, 0x1AF})
LIST(kF4, {{OWN, 5}, NONE, 0x106}, {{OWN, 4}, NONE, 0x183}, {{OWN, 3}, NONE, 0x103}, {{OWN, 2}, NONE, 0x12F})
LIST(kF5, {{OWN, 0}, NONE, 0x122}, {{NATIVE, MR_BLIND_ESP_PUSH}, NONE, 0x123},
     {{NATIVE, MR_BLIND_ESP_THROW}, NONE, 0x103})
LIST(kF6, {{NATIVE, MR_PELSKOR_SPIN}, NONE, 0x102}, {{OWN, 2}, 0x1206, 0x10E}, {{OWN, 3}, 0x1206, 0x10E},
     {{NATIVE, MR_PELSKOR_SLICE_AND_DICE}, 0x120F, 0x187})
LIST(kF7, {{NATIVE, MR_DORVEK_STOMP}, NONE, 0x124}, {{OWN, 0}, 0x1213, 0x106})
LIST(kF8, {{STYLE, 12}, NONE, 0x14E}, {{STYLE, 13}, NONE, 0x18C}, {{NATIVE, MR_UZGRATH_BAD_BREATH}, NONE, 0x1CC})
LIST(kF9, {{OWN, 2}, 0x1207, 0x103}, {{OWN, 0}, 0x3201, 0x187})
LIST(kF10, {{OWN, 6}, NONE, 0x103}, {{OWN, 3}, NONE, 0x12E}, {{OWN, 0}, 0x1217, 0x306})
LIST(kF11, {{OWN, 0}, NONE, 0x10F}, {{NATIVE, MR_SUPER_SLIDE}, 0x1212, 0x307})
LIST(kF12, {{OWN, 3}, NONE, 0x103}, {{OWN, 1}, 0x1208, 0x12F})
LIST(kF13, {{OWN, 0}, NONE, 0x106}, {{OWN, 4}, NONE, 0x103}, {{NATIVE, MR_THE_WHIP_SWITCH}, 0x420E, 0x103})
LIST(kF14, {{OWN, 2}, NONE, 0x107}, {{OWN, 0}, 0x120A, 0x12E})
LIST(kF15, {{OWN, 1}, 0x120D, 0x107})
LIST(kF16, {{OWN, 2}, NONE, 0x107}, {{OWN, 1}, NONE, 0x12E})
LIST(kF17, {{OWN, 1}, NONE, 0x1AE}, {{OWN, 2}, NONE, 0x106})
LIST(kF18, {{OWN, 3}, NONE, 0x12E}, {{OWN, 4}, NONE, 0x183}, {{OWN, 5}, NONE, 0x103}, {{OWN, 0}, 0x1221, 0x10E})
LIST(kF19, {{NATIVE, MR_THROW_ICEBALL}, 0x1205, 0x1EC}, {{NATIVE, MR_VOLKRASH_SHAKER}, 0x1204, 0x1C3},
     {{OWN, 0}, 0x1214, 0x307})
LIST(kF20, {{OWN, 7}, NONE, 0x186}, {{OWN, 6}, NONE, 0x10E}, {{OWN, 2}, 0x4205, 0x106}, {{OWN, 3}, NONE, 0x306})
LIST(kF21, {{NATIVE, MR_VREGO_BALL}, NONE, 0x1A6}, {{NATIVE, MR_VREGO_EYE_LASER2}, NONE, 0x126})
LIST(kF22, {{REACT, 111}, 0x1215, 0x1A6}, {{REACT, 112}, 0x1216, 0x30E})
#undef LIST

const drone_move_list* own_list() {
    // A fighter id outside the table gives null, which the counting function turns into "no
    // specials".
    const qxpdata_plyr* r = me();
    if (!r || r->fighter_id < 0 || r->fighter_id >= s32(NUM_DRONE_FIGHTERS)) return nullptr;
    return &MoveLists[r->fighter_id];
}

// The distance bits and the remaining bits of the mask are two separate tests. The move must share
// at least one distance bit with the mask, and, if the mask has other bits, at least one of those
// too. A mask of distance bits alone therefore accepts moves of every type in that band, and a
// mask without distance bits matches nothing.
bool special_matches(const drone_special_move& s, u32 mask) {
    if ((s.flags & SPECIAL_NOT_IN_WEAPON_STYLE) && in_weapon_style()) return false;
    if ((s.flags & mask & SPECIAL_DISTANCE_BITS) == 0) return false;
    const u32 extra = mask & ~SPECIAL_DISTANCE_BITS;
    if (extra && (s.flags & extra) == 0) return false;
    return s.move_id == NO_MOVE_ID || !is_this_move_disabled_exec(s.move_id);
}

const s32 kImpaleFighters[] = {2, 3, 4, 6, 11, 16, 19};
} // namespace

#define ML(name) {&name##_n, name}
// Indexed by fighter id, so the order is fixed. The last two fighters share one list.
const drone_move_list MoveLists[NUM_DRONE_FIGHTERS] = {
    ML(kF0),  ML(kF1),  ML(kF2),  ML(kF3),  ML(kF4),  ML(kF5),  ML(kF6),  ML(kF7),
    ML(kF8),  ML(kF9),  ML(kF10), ML(kF11), ML(kF12), ML(kF13), ML(kF14), ML(kF15),
    ML(kF16), ML(kF17), ML(kF18), ML(kF19), ML(kF20), ML(kF21), ML(kF22), ML(kF22),
};
#undef ML

// Button-move indices that may open a combo, one row per style. The first negative value ends a
// row: {0, 10, -1} offers 0 and 10, {-1, -1, -1} offers nothing. A repeated index is drawn more
// often, so {0, 0, 9} gives 0 two times in three.
const s8 comboList[NUM_FIGHT_STYLES][COMBO_OPENERS] = {
    {0, 5, 10},   {0, 10, -1},  {0, 5, -1},   {14, 15, 19}, {0, 10, 4},   {0, 5, 10},   {0, 10, -1},
    {0, 10, 15},  {0, 5, 15},   {0, 10, -1},  {0, 5, -1},   {5, 10, 4},   {10, 5, 13},  {15, 19, -1},
    {0, 4, -1},   {0, 5, 15},   {0, 5, 10},   {10, 15, 8},  {15, 16, -1}, {0, 15, -1},  {15, 5, -1},
    {15, 5, -1},  {0, 10, 19},  {0, 15, 4},   {10, 9, -1},  {0, 15, -1},  {0, 11, 13},  {0, 5, 15},
    {0, 5, 15},   {0, 15, -1},  {15, 5, -1},  {15, 9, 15},  {0, 15, -1},  {0, 10, -1},  {0, 5, 10},
    {15, 5, -1},  {4, 5, -1},   {4, 9, 19},   {0, 0, 9},    {0, 4, 0},    {15, 5, -1},  {0, 5, -1},
    {5, -1, -1},  {5, -1, -1},  {0, 1, -1},   {0, 10, -1},  {15, 5, 15},  {15, 5, 15},  {0, -1, -1},
    {7, 8, 9},    {5, 4, -1},   {12, 16, 0},  {0, 10, -1},  {-1, -1, -1}, {0, 5, 10},   {0, 14, -1},
    {0, 9, 10},   {0, 15, -1},  {0, 10, -1},  {0, 9, -1},   {0, 15, 4},   {9, -1, -1},  {0, 5, -1},
    {0, 10, -1},
};

// ---- Category restrictions.

s32 drone_ai_check_reversal_restrictions() {
    const qxpdata_plyr* h = him();
    if (!h) return 0;
    switch (h->state) {
    case 0x120B: case 0x120C: case 0x1210: case 0x1211: case 0x3204: case 0x3205: return 0;
    default: break;
    }
    return !is_he_airborn() && h->active_style_slot != WEAPON_SLOT;
}

s32 drone_ai_check_escape_restrictions() {
    return room();
}

s32 drone_ai_check_taunt_restrictions() {
    return 1;
}

// Compares with game_tick_ctr, not the exec_tick_ctr used for the style timer, so
// charge_refused_until has to be set on the same clock.
s32 drone_ai_check_charge_up_restrictions() {
    return me() && game_tick_ctr >= me()->charge_refused_until;
}

// A standing block refuses the throw, while a duck block or one of the four inviting states lets
// it through. drone_ai_should_throw applies the same conditions before its own draw, so the two
// should change together.
s32 drone_ai_check_throw_restrictions() {
    if (g_DroneOverrideInfo.flags & DRONE_NO_THROWS) return 0;
    if (is_he_airborn() || his_state() == ST_GRABBED) return 0;
    return !is_he_blocking() || is_he_duck_blocking() || his_state_invites_throw(his_state());
}

// Indexed by attack category, so each entry's position must match its ATTACK_ value. The counting
// functions call the entry first, and a refused category counts as having no moves.
const drone_restriction_fn fight_style_restriction_table[NUM_ATTACK_CATEGORIES] = {
    always_true,
    always_true,
    always_true,
    always_true,
    always_true,
    drone_ai_check_reversal_restrictions,
    drone_ai_check_escape_restrictions,
    drone_ai_check_taunt_restrictions,
    drone_ai_check_charge_up_restrictions,
    always_true,
    always_true,
    drone_ai_check_throw_restrictions,
    always_true,
};

// ---- Counting and picking.

s32 drone_ai_get_num_moves_fightstyle(u32 style, u32 category) {
    if (category >= NUM_ATTACK_CATEGORIES || !fight_style_restriction_table[category]()) return 0;
    return s32(fstyle_attack_count(style, category));
}

// Sums over all the fighter's style slots; a style held in two slots counts twice. The restriction
// is checked once, as it depends on the category and not on the style.
s32 drone_ai_get_num_moves_fightstyle_in_any(u32 category) {
    const qxpdata_plyr* r = me();
    if (!r || category >= NUM_ATTACK_CATEGORIES || !fight_style_restriction_table[category]()) return 0;
    s32 n = 0;
    for (const style_slot& s : r->styles) n += s32(fstyle_attack_count(s.style, category));
    return n;
}

// Returns the lowest slot whose style has a move of the category, or -1 when none has or the
// category is refused. Slot 0 is a valid answer, so test the result against -1 and not for truth.
s32 drone_ai_fetch_fightstyle_num_with_attack(u32 category) {
    const qxpdata_plyr* r = me();
    if (!r || category >= NUM_ATTACK_CATEGORIES || !fight_style_restriction_table[category]()) return -1;
    for (s32 slot = 0; slot < 3; ++slot)
        if (fstyle_attack_count(r->styles[slot].style, category) > 0) return slot;
    return -1;
}

s32 drone_ai_get_num_moves_special(u32 mask) {
    const drone_move_list* l = own_list();
    if (!l) return 0;
    s32 n = 0;
    for (u32 i = 0; i < *l->count; ++i)
        if (special_matches(l->list[i], mask)) ++n;
    return n;
}

const drone_move_entry* drone_ai_get_random_special_move(u32 mask) {
    // Counts the matches, draws one and walks the list again to find it. Both walks must see the
    // same matches, so nothing that changes the style or disables moves, and no sleep, may come
    // between them.
    const s32 n = drone_ai_get_num_moves_special(mask);
    if (n <= 0) return nullptr;
    s32 pick = s32(randu0(u32(n)));
    const drone_move_list* l = own_list();
    // pick drops only on matching entries, because && stops before pick-- on the others. With pick
    // = 1 and matches at 0 and 2, entry 0 lowers it to 0, entry 1 is passed over and entry 2 is
    // returned.
    for (u32 i = 0; i < *l->count; ++i)
        if (special_matches(l->list[i], mask) && pick-- == 0) return &l->list[i].entry;
    return nullptr;
}

s32 drone_has_fast_catch_move(DroneAI*) {
    // The mask holds every distance bit, so a move with any distance bit passes that test and the
    // fast-catch flag decides.
    return drone_ai_get_num_moves_special(SPECIAL_FAST_CATCH_FLAG | SPECIAL_DISTANCE_BITS) > 0;
}

s32 drone_ai_check_good_time_for_range_attack(DroneAI* rec) {
    return rec->dist_sq > DRONE_MIDDLE_SQ && drone_ai_get_num_moves_special(SPECIAL_RANGED | SPECIAL_BEYOND) > 0;
}

s32 drone_ai_get_random_combo_opener(u32 style) {
    if (style >= NUM_FIGHT_STYLES) return -1;
    // Counts the entries before the first negative one, so the draw below cannot pick an end
    // marker.
    u32 n = 0;
    while (n < COMBO_OPENERS && comboList[style][n] >= 0) ++n;
    if (n == 0) return -1;
    return comboList[style][randu0(n)];
}

s32 drone_impale_capable(s32 fighter) {
    for (s32 f : kImpaleFighters)
        if (f == fighter) return 1;
    return 0;
}

// ---- Whether and how to attack.

s32 drone_ai_prepare_for_attack(DroneAI*) {
    // Requires both that attacks are not disabled for the fighter and that it is free to start
    // something.
    const qxpdata_plyr* r = me();
    return r && !until_tick_holds(r->attacks_disabled_until) && drone_fighter_free();
}

// Decides whether to attack and, on 1, leaves the kind in *kind. The steps run in rising priority,
// each overwriting the one before: style move, combo, special, impale, jump. force overrides the
// main draw, but neither the override flag nor the readiness test.
s32 drone_ai_should_be_attacking(DroneAI* rec, s32* kind, s32 force) {
    if ((g_DroneOverrideInfo.flags & DRONE_NO_ATTACKS) || !drone_ai_prepare_for_attack(rec)) return 0;
    *kind = DRONE_KIND_STYLE;
    const s32 L = lv(rec);
    const s32 st = rec->ai_state;

    // From here to the draw, p is a chance in 1000, unlike the percentages used for the kinds.
    s32 p = g_likelihoodOfAttacking[L];
    if (st == AI_DEFEND) {
        // Defending takes 10 off, or 20 above level 3, with a floor of 60: at level 5, 75 becomes
        // 55 and is raised to 60.
        p -= 10;
        if (rec->level > 3) p -= 10;
        if (p < 60) p = 60;
    }
    if (st == AI_ATTACK && rec->level > 1) p += 10;
    p = spread(p, 10, 5);
    // Replaces everything worked out above: on the first rung an unforced check attacks 4 times in
    // 1000, whatever the level or state.
    if (rec->rung == 0) p = 4;
    if (s32(randu0(1000)) >= p && !force) {
        // A pending special lapses at the first failed draw and does not wait for the next attack.
        rec->special_now = 0;
        return 0;
    }

    if (st != AI_KNOCKDOWN) {
        s32 c = g_likelihoodOfComboAttacking[L];
        if (st == AI_DEFEND) c -= 2;
        if (st == AI_BERSERK || st == AI_DODGE_ATTACK) {
            c += 1;
            if (rec->level > 5) c += 2;
        }
        c = spread(c, 2, 2);
        if (rec->rung > 2 && rec->skilled) c += 10;
        // Above level 4 the two top settings replace the computed chance instead of adding to it,
        // and the attract demo then replaces that in turn.
        if (rec->level > 4) {
            if (rec->setting == CPU_MAX) c = 70;
            else if (rec->setting == CPU_HARD) c = 40;
        }
        if (attract_demo()) c = 40;
        if (c < 0) c = 1;
        // The chance alone is not enough: beyond this reach the combo is dropped and the kind
        // stays a style move. The boss gets a slightly longer reach.
        const f32 reach = is_boss() ? BOSS_COMBO_REACH_SQ : COMBO_REACH_SQ;
        if (pct(c) && rec->dist_sq < reach) *kind = DRONE_KIND_COMBO;
    }

    // With specials switched off the step is skipped whole, so a pending special_now does not
    // bring one in either.
    if (!(g_DroneOverrideInfo.flags & DRONE_NO_SPECIALS)) {
        s32 s = g_likelihoodOfSpecialAttacking[L];
        if (st == AI_DEFEND) s -= 5;
        if (st == AI_ATTACK) s += 3;
        if (s < 0) s = 1;
        s = spread(s, 3, 3);
        if (s < 0) s = 1;
        if (rec->setting == CPU_MAX) s -= 4;
        // special_now stands in for the draw but not for the test below, where a blocking opponent
        // lets a special through one time in five.
        if (pct(s) || rec->special_now == 1) {
            if (!(his_state() & ST_BLOCKING) || one_in(5))
                *kind = (rec->level < 2 && rec->rung == 0) ? DRONE_KIND_STYLE : DRONE_KIND_SPECIAL;
        }
    }

    // me() is tested before fighter_id is read. The near limit (5.95) lies under the jump attack's
    // minimum (6.74), so this choice and the next cannot both apply.
    if (rec->dist_sq < DRONE_NEAR_SQ && one_in(900) && me() && drone_impale_capable(me()->fighter_id) &&
        plyr_check_has_weapon(me()))
        *kind = DRONE_KIND_IMPALE;

    // The window is about 2.6 to 3.3 units. Evading fighters jump in 2% of the checks made there,
    // others in 7%; the boss and levels 7 and up do not.
    if (rec->dist_sq > JUMP_ATTACK_MIN_SQ && rec->dist_sq < JUMP_ATTACK_MAX_SQ && !is_boss() &&
        pct(st == AI_EVADE ? 2 : 7) && rec->level < 7)
        *kind = DRONE_KIND_JUMP;
    return 1;
}

namespace {
// Decides whether to answer a blocking or crouching opponent with a low move. Settings below
// medium never do, and medium does so only from rung 5 up.
bool low_attack_wanted(const DroneAI* rec) {
    if (!(his_state() & ST_LOW_BITS)) return false;
    switch (rec->setting) {
    case CPU_MEDIUM: return rec->rung > 4 && pct(25);
    case CPU_HARD: return pct(40);
    case CPU_MAX: return pct(50);
    default: return false;
    }
}

// With no opponent object the height is 0.0, which falls under LOW_STANDING_HEIGHT and so selects
// a low move at close range.
f32 his_height() {
    return his_obj ? his_obj->pos.y : 0.0f;
}
} // namespace

// Picks and starts one attack. direct means the caller is the main process itself, so the move
// starts in place; otherwise it is handed over. Returns 0 when the draws fail or no suitable move
// is found.
s32 drone_ai_check_attack(DroneAI* rec, s32 force, s32 direct) {
    s32 kind = DRONE_KIND_STYLE;
    if (!drone_ai_should_be_attacking(rec, &kind, force)) return 0;
    // The jump attack works as a hand-over from the auxiliary process, so a caller already in the
    // main process gets a style move instead.
    if (direct && kind == DRONE_KIND_JUMP) kind = DRONE_KIND_STYLE;
    bool low_note = false;
    // Comes before the kinds are acted on, so a wanted low move cancels a combo, special, impale
    // or jump drawn above.
    if (low_attack_wanted(rec)) {
        kind = DRONE_KIND_STYLE;
        low_note = true;
    }
    if (kind == DRONE_KIND_IMPALE) return hand(drone_ai_perform_impale_attack);
    if (kind == DRONE_KIND_COMBO) {
        const u32 style = active_style();
        const s32 i = drone_ai_get_random_combo_opener(style);
        if (i < 0) return 0;
        return start_chosen(drone_style_move(style, u32(i)), 2, direct);
    }
    if (kind == DRONE_KIND_JUMP) {
        drone_ai_perform_jump_attack(rec);
        return 1;
    }

    const bool reeling = his_state() == ST_REELING;
    u32 m = SPECIAL_GENERAL;
    // Leaving out the general flag removes the type filter in special_matches, so distance alone
    // decides. This happens against a reeling opponent and, below level 2, in 35 of 100 draws.
    if (reeling || (rec->level < 2 && randu0(100) >= 65)) m = 0;
    u32 category = ATTACK_QUICK;
    bool style_moves = true;
    const f32 d = rec->dist_sq;
    // Each band sets the distance bit for the specials and the category for the style moves.
    // Beyond the middle band style moves are switched off, so an attack from there has to be a
    // special.
    if (d > DRONE_MIDDLE_SQ) {
        m |= SPECIAL_BEYOND;
        category = ATTACK_LONG_RANGE;
        style_moves = false;
    } else if (d > DRONE_NEAR_SQ) {
        m |= SPECIAL_LONG;
        category = ATTACK_LONG_RANGE;
    } else if (d > CLOSE_SQ) {
        m |= SPECIAL_MEDIUM;
        category = ATTACK_MED_RANGE;
        // The low move needs the opponent within about 2.03 units; farther out in this band
        // low_note still forces a style move, but a medium-range one.
        if (d < LOW_NOTE_SQ && low_note) {
            m |= SPECIAL_CLOSE;
            category = ATTACK_LOW;
        }
    } else {
        m |= SPECIAL_CLOSE;
        if ((his_state() & ST_LOW_BITS) || his_height() < LOW_STANDING_HEIGHT) {
            category = ATTACK_LOW;
        } else {
            category = ATTACK_QUICK;
            // One close attack in ten uses the medium-range category and also admits medium-range
            // specials, for variety.
            if (one_in(10)) {
                m |= SPECIAL_MEDIUM;
                category = ATTACK_MED_RANGE;
            }
        }
    }
    // An airborne opponent changes the style category only; the mask m and so the set of specials
    // stay as they were.
    if (is_he_airborn() && (m & (SPECIAL_CLOSE | SPECIAL_MEDIUM))) category = ATTACK_ANTI_AIR;
    const s32 n = style_moves ? drone_ai_get_num_moves_fightstyle(active_style(), category) : 0;
    const s32 specials = drone_ai_get_num_moves_special(m);

    if (kind == DRONE_KIND_SPECIAL && specials > 0) {
        // With specials but no style move at this distance, one time in three the fighter holds
        // back and sets approach, which the aggressive movement chooser turns into closing in.
        if (n == 0 && !reeling && one_in(3)) {
            rec->approach = 1;
            return 0;
        }
        if (const drone_move_entry* e = drone_ai_get_random_special_move(m)) return start_chosen(e, 1, direct);
    }
    // Also reached when a special was wanted but none matched, so a style move stands in for it.
    if (n == 0) return 0;
    const drone_move_entry* e = random_style_move(category);
    if (!e) return 0;
    return start_chosen(e, 2, direct);
}

// ---- Fighting styles.

s32 drone_ai_check_change_style(DroneAI* rec) {
    // The signed difference keeps the test right when the tick counter wraps: style_tick 5 against
    // counter 0xFFFFFFFE gives 7, so the time has not come yet.
    if (s32(rec->style_tick - exec_tick_ctr) > 0 || (g_DroneOverrideInfo.flags & DRONE_NO_STYLE_CHANGE)) return 0;
    // The next change is allowed 120, 180 or 240 ticks from now. It is set before the hand-over,
    // so a change that the routine then refuses still waits that long.
    rec->style_tick = exec_tick_ctr + 120 + 60 * randu0(3);
    return hand(drone_ai_change_style);
}

// slot 0 to 2 names a style, -1 means the next one, and 3 means slot 0 even while the busy bit is
// set. Refused during a combo or super combo. It ends in a sleep, so the calling process must be
// one that can be suspended.
s32 drone_ai_force_change_style(DroneAI* rec, s32 slot) {
    qxpdata_plyr* r = me();
    if (!r || slot < -1 || slot > 3) return 0;
    if (is_boss() || (g_DroneOverrideInfo.flags & DRONE_NO_STYLE_CHANGE) || rec->super_combo ||
        rec->combo_attacking)
        return 0;
    if ((r->state & ST_BUSY_CHANGE) && slot != 3) return 0;
    if (slot == 3) slot = 0;
    const bool armed = plyr_check_has_weapon(r);
    s32 advances = 3;
    // A named slot can be up to two steps away in the cycle, and three advances cover a full
    // round. The -1 case allows a single advance.
    if (slot == -1) {
        slot = (r->active_style_slot + 1) % 3;
        // Without a weapon the step after slot 1 goes to slot 0, skipping the weapon style.
        if (slot == WEAPON_SLOT && !armed) slot = 0;
        advances = 1;
    }
    if (slot == r->active_style_slot) return 0;
    if (slot == WEAPON_SLOT && !armed) return 0;
    for (s32 i = 0; i < advances && r->active_style_slot != slot; ++i) advance_active_moveset(r);
    // Sound, display and stance blend follow only when the advances really landed on the wanted
    // slot.
    if (r->active_style_slot != slot) return 0;
    snd_req(SND_STYLE_CHANGE);
    show_fighting_style(r->active_style_slot, r->player_number);
    blend_to_stance(0.1f);
    qxproc_sleep(1.0f);
    return 1;
}

// ---- Combos.

s32 drone_ai_check_combo_breakout(DroneAI* rec) {
    const u32 hs = his_state();
    if ((hs & ST_BLOCKING) && hs != ST_BLOCKING_STAND && pct(5)) return 1;
    s32 b = g_likelihoodForComboBreakout[lv(rec)];
    if (rec->ai_state == AI_BERSERK) b -= 10;
    if ((rec->fighter == FIGHTER_KEEN || rec->fighter == FIGHTER_WITH_TWO_SPECIALS) && rec->level > 4) b += 10;
    if (rec->setting == CPU_HARD) b += 10;
    if (rec->setting == CPU_MAX) b += 25;
    // Order matters here: the first rung clears the bonuses added so far, but the attract demo
    // adds its 25 afterwards and keeps it.
    if (rec->rung == 0) b = 0;
    if (attract_demo()) b += 25;
    if (b < 0) b = 0;
    const qxobj* o = plyr_obj;
    if (o) {
        RwV3d t = {0.0f, 0.0f, 0.0f};
        uv_to_opponent(&t);
        RwV3d f;
        uv_from_angle_y(&f, o->ang.y);
        // For unit vectors a dot product under 0.86 means the fighter's facing is more than about
        // 31 degrees off the opponent.
        if (t.x * f.x + t.z * f.z < FACING_DOT && pct(b)) return 1;
    }
    // b is at least 0 by now, so out of the near band the chance is 30% or more, even on the first
    // rung.
    return rec->dist_sq > DRONE_NEAR_SQ && pct(b + 30);
}

// super_combo is a latch: once set, later calls return 1 until a breakout, a chance lapse or
// drone_ai_super_combo_refresh clears it. While it is set drone_ai_force_change_style refuses to
// change style.
s32 drone_ai_check_super_combo() {
    const qxpdata_plyr* r = me();
    DroneAI* rec = drone_rec();
    if (!r || !r->computer_controlled || (g_DroneOverrideInfo.flags & DRONE_NO_STYLE_CHANGE)) return 0;
    // Tested ahead of the latch, so a breakout also ends a super combo already under way.
    if (drone_ai_check_combo_breakout(rec)) {
        rec->super_combo = 0;
        return 0;
    }
    if (rec->super_combo) {
        // Each later call has a 5% chance of dropping the super combo, except at the maximum
        // setting.
        if (rec->setting != CPU_MAX && pct(5)) {
            rec->super_combo = 0;
            return 0;
        }
        return 1;
    }
    if (rec->combo_attacking && rec->level > 2) {
        // A combo in progress can grow into a super combo: 3% at levels 3 and 4, 10% at 5 and 6,
        // 40% from 7, and without a draw at the maximum setting. A failed draw still leaves the
        // table chance below.
        const bool go = rec->setting == CPU_MAX ||
                        pct(rec->level < 5 ? 3 : (rec->level < 7 ? 10 : 40));
        if (go) {
            rec->super_combo = 1;
            return 1;
        }
    }
    s32 p = g_likelihoodForSuperCombo[lv(rec)];
    // Doubling comes before the fixed bonuses: a table value of 4 in the berserk state with
    // very_skilled gives 4 * 2 + 10 = 18.
    if (rec->ai_state == AI_BERSERK) p *= 2;
    if ((rec->fighter == FIGHTER_KEEN || rec->fighter == FIGHTER_WITH_TWO_SPECIALS) && rec->level > 5) p += 5;
    if (rec->very_skilled) p += 10;
    if (rec->setting == CPU_HARD) p += 10;
    if (rec->setting == CPU_MAX) p += 25;
    if (rec->rung == 0) p = 0;
    if (attract_demo()) p += 25;
    rec->super_combo = pct(p) ? 1 : 0;
    return s32(rec->super_combo);
}

void drone_ai_super_combo_refresh() {
    drone_rec()->super_combo = 0;
}

// ---- Movement choosers.

s32 drone_ai_check_for_passive_movement(DroneAI* rec) {
    // Clears the wish to close in, since this state does not act on it and it should not survive
    // into a later aggressive decision.
    rec->approach = 0;
    const f32 d = rec->dist_sq;
    if (d > FAR_SQ) return hand(one_in(4) ? step_forward_with_jexit : jump_towards_opponent_with_jexit);
    if (d >= PASSIVE_NEAR_SQ) {
        // The two draws together give 13/14 * 1/15, about 6% per check.
        if (randu0(14) != 0 && one_in(15)) return hand(step_forward_with_jexit);
        if (room() && one_in(30)) return hand(randu0(100) >= 75 ? dash_back_with_jexit : step_backward_with_jexit);
        return 0;
    }
    // Close in: rarely, and then mostly a side step or a walk back, so it does not leap away.
    if (!one_in(16)) return 0;
    if (!room()) return hand(side_step_to_center_with_jexit);
    // With room, a close-in check walks back about 1 time in 32 and dashes or leaps away about 1
    // in 96 (1/16 * 1/2 * 1/3).
    if (pct(50)) return hand(drone_walk_backwards_with_jexit);
    if (one_in(3)) return hand(pct(50) ? dash_back_with_jexit : jump_away_opponent_with_jexit);
    return 0;
}

s32 drone_ai_check_for_aggressive_movement(DroneAI* rec) {
    // The wish is copied before it is cleared, so it counts for this one decision. It leads to a
    // walk to attack distance when far and a side step in the middle distance, unless an earlier
    // draw wins.
    const bool a = rec->approach != 0;
    rec->approach = 0;
    const f32 d = rec->dist_sq;
    if (d > FAR_SQ) {
        push_change_tick(rec);
        if (one_in(10) && catch_if_fast(rec)) return 1;
        // Below level 6 the jump has this extra 1 in 25 chance on top of the 1 in 100 on the next
        // line.
        if (one_in(25) && rec->level < 6) return hand(jump_towards_opponent_with_jexit);
        if (one_in(100)) return hand(jump_towards_opponent_with_jexit);
        if (one_in(30)) return hand(step_forward_with_jexit);
        if (one_in(30)) {
            // The request goes with the walk.
            rec->attack_request = 1;
            return hand(walk_forward_attackdist_with_jexit);
        }
        if (a) return hand(walk_forward_attackdist_with_jexit);
    } else if (d > PASSIVE_NEAR_SQ) {
        push_change_tick(rec);
        if (one_in(30)) return hand(step_forward_with_jexit);
        if (one_in(30)) return hand(walk_forward_attackdist_with_jexit);
        if ((one_in(60) || a) && !low_rung_beginner(rec)) return hand(side_step_to_center_with_jexit);
    } else if (room()) {
        if (one_in(30) && drone_ai_get_num_moves_fightstyle(active_style(), ATTACK_ESCAPE) > 0)
            return hand(drone_ai_perform_escape);
        if (one_in(25)) {
            if (rec->level > 5 && pct(50)) {
                rec->attack_request = 1;
                return hand(dash_back_with_jexit);
            }
            return hand(step_backward_with_jexit);
        }
    }
    // Low-level fighters on the first rung get no side step here, nor in the middle distance
    // above.
    if (low_rung_beginner(rec)) return 0;
    if ((his_state() & ST_JUMP_ATTACKING) && one_in(60)) return hand(side_step_to_center_with_jexit);
    return 0;
}

namespace {
// The middle band shared by the defend and evade choosers.
s32 middle_band_movement(const DroneAI* rec, bool beginner_holds_long_step) {
    // Most calls return 0. The odds are low because a chooser can be called again and again while
    // the fighters stand at this distance.
    if (one_in(50)) return hand(step_forward_with_jexit);
    if (one_in(200)) {
        // In defence a first-rung beginner skips the long side step and does nothing, without
        // trying the jumps below.
        if (beginner_holds_long_step && low_rung_beginner(rec)) return 0;
        return hand(side_step_to_center_long_with_jexit);
    }
    if (one_in(700)) return hand(jump_towards_opponent_with_jexit);
    if (one_in(500) && room()) return hand(jump_away_opponent_with_jexit);
    return 0;
}
} // namespace

s32 drone_ai_check_for_defend_movement(DroneAI* rec) {
    rec->approach = 0;
    const f32 d = rec->dist_sq;
    if (d < DRONE_NEAR_SQ) {
        // A quarter of the near checks do nothing, even with no room behind.
        if (randu0(4) == 0) return 0;
        if (!room()) return hand(side_step_to_center_attack_with_jexit);
        if (one_in(10)) {
            if (pct(50)) rec->attack_request = 1;
            return hand(drone_walk_backwards_with_jexit);
        }
        if (one_in(25)) return hand(jump_away_opponent_with_jexit);
        return 0;
    }
    if (d > FAR_SQ) {
        if (one_in(25) && catch_if_fast(rec)) return 1;
        // Beyond the far limit some move is started in every case: below level 6 mostly a jump,
        // from level 6 mostly a step forward.
        if (rec->level < 6 && randu0(10) != 0) return hand(jump_towards_opponent_with_jexit);
        if (one_in(50)) return hand(jump_towards_opponent_with_jexit);
        return hand(step_forward_with_jexit);
    }
    if (d > DRONE_MIDDLE_SQ) return randu0(12) != 0 ? hand(step_forward_with_jexit) : 0;
    return middle_band_movement(rec, true);
}

s32 drone_ai_check_for_evade_movement(DroneAI* rec) {
    rec->approach = 0;
    const f32 d = rec->dist_sq;
    if (d > FAR_SQ) {
        push_change_tick(rec);
        return hand(one_in(10) ? step_forward_with_jexit : jump_towards_opponent_with_jexit);
    }
    if (d > DRONE_MIDDLE_SQ) return randu0(12) != 0 ? hand(step_forward_with_jexit) : 0;
    // Unlike in defence, a beginner may take the long side step here.
    if (d >= DRONE_NEAR_SQ) return middle_band_movement(rec, false);
    if (randu0(4) == 0) return 0;
    if (!room()) return hand(side_step_to_center_attack_with_jexit);
    if (one_in(10)) return hand(drone_walk_backwards_with_jexit);
    if (one_in(4)) return hand(side_step_to_center_attack_with_jexit);
    if (one_in(10)) return hand(jump_away_opponent_with_jexit);
    return 0;
}

s32 drone_ai_check_for_berserker_movement(DroneAI* rec) {
    rec->approach = 0;
    const f32 d = rec->dist_sq;
    // Outside the near band this state always closes in, by a catch or a walk; only at close range
    // can it return 0 and leave the turn to something else.
    if (d > DRONE_NEAR_SQ) {
        push_change_tick(rec);
        if (one_in(10) && catch_if_fast(rec)) return 1;
        return hand(walk_forward_attackdist_with_jexit);
    }
    if (d > CLOSE_SQ) return hand(pct(20) ? side_step_to_center_attack_with_jexit : step_forward_with_jexit);
    return pct(20) ? hand(side_step_to_center_attack_with_jexit) : 0;
}

s32 drone_ai_check_for_knockdown_movement(DroneAI* rec) {
    return drone_ai_check_for_berserker_movement(rec);
}

s32 drone_ai_check_for_dodge_movement(DroneAI* rec) {
    // Starts a movement on every call, so a caller that tries it first never gets to its other
    // choices.
    return hand(rec->dist_sq > DRONE_NEAR_SQ ? walk_forward_attackdist_with_jexit
                                             : side_step_to_center_attack_with_jexit);
}

s32 drone_ai_check_for_uzgrath_aggressive_movement(DroneAI* rec) {
    rec->approach = 0;
    const f32 d = rec->dist_sq;
    if (d > DRONE_MIDDLE_SQ) {
        if (one_in(4)) {
            // Forced, so the main attack draw is skipped, but readiness or a lack of moves can
            // still yield 0; control then falls to the last check of the function.
            if (drone_ai_check_attack(rec, 1, 0)) return 1;
        } else if (one_in(20)) {
            return hand(walk_forward_attackdist_with_jexit);
        }
    } else if (d > DRONE_NEAR_SQ) {
        if (randu0(4) != 0) {
            if (one_in(50)) return hand(step_forward_with_jexit);
            if (one_in(50)) return hand(side_step_to_center_with_jexit);
        } else if (drone_ai_check_attack(rec, 1, 0)) {
            return 1;
        }
    } else if (one_in(50)) {
        return hand(side_step_to_center_with_jexit);
    }
    if ((his_state() & ST_JUMP_ATTACKING) && one_in(60)) return hand(side_step_to_center_with_jexit);
    return 0;
}

s32 drone_ai_check_for_uzgrath_passive_movement(DroneAI* rec) {
    rec->approach = 0;
    const f32 d = rec->dist_sq;
    if (d < PASSIVE_NEAR_SQ) {
        if (!pct(10)) return 0;
        if (!room()) return hand(side_step_to_center_with_jexit);
        return pct(50) ? hand(drone_walk_backwards_with_jexit) : 0;
    }
    if (d > FAR_SQ) return pct(5) ? hand(step_forward_with_jexit) : 0;
    // Both draws must pass, which is 0.5% per check, so at this distance the fighter mostly stands
    // its ground.
    return (pct(10) && pct(5)) ? hand(step_forward_with_jexit) : 0;
}

// ---- Throws and evasive attacks.

namespace {
s32 throw_now(DroneAI* rec) {
    // The entry is fetched before the record is touched, so a style without a throw leaves the
    // previous move entry in place.
    const drone_move_entry* e = random_style_move(ATTACK_THROW);
    if (!e) return 0;
    rec->move_entry = e;
    rec->move_source = 2;
    return hand(drone_ai_perform_script_attack);
}

// Holding a block longer than the level's limit makes the answer certain; until then the level's
// percentage decides.
s32 held_block_or_chance(const DroneAI* rec, const s32* likelihood) {
    const s32 L = lv(rec);
    if (s32(rec->his_block_ticks) > g_minBlockHeldTime[L]) return 1;
    return pct(likelihood[L]);
}
} // namespace

s32 drone_ai_should_throw(DroneAI* rec) {
    if (g_DroneOverrideInfo.flags & DRONE_NO_THROWS) return 0;
    const u32 hs = his_state();
    if (is_he_airborn() || hs == ST_GRABBED) return 0;
    if (is_he_blocking() && !is_he_duck_blocking() && !his_state_invites_throw(hs)) return 0;
    return held_block_or_chance(rec, g_likelihoodToThrow);
}

// Ignores the blocking posture that drone_ai_should_throw respects, and checks instead that the
// fighter's own attacks are not disabled.
s32 drone_ai_should_aggressive_throw(DroneAI* rec) {
    if (g_DroneOverrideInfo.flags & DRONE_NO_THROWS) return 0;
    if (!me() || until_tick_holds(me()->attacks_disabled_until) || is_he_airborn()) return 0;
    return held_block_or_chance(rec, g_likelihoodToAggressiveThrow);
}

s32 drone_ai_check_for_throw(DroneAI* rec) {
    // One check in ten within about 1.77 units goes on to the decision; the aggressive version
    // uses one in two within about 2.07 units.
    if (rec->dist_sq > THROW_SQ || randu0(100) < 90 || !drone_ai_should_throw(rec)) return 0;
    return throw_now(rec);
}

s32 drone_ai_check_for_aggressive_throw(DroneAI* rec) {
    if (rec->dist_sq > AGGRESSIVE_THROW_SQ || !one_in(2) || !drone_ai_should_aggressive_throw(rec)) return 0;
    return throw_now(rec);
}

s32 drone_ai_check_for_side_step_counter_attack(DroneAI* rec) {
    // The side step is handed over first, but it starts only at the next dispatch, so the request
    // set below is in place by then. The result is 1 whether or not a counter was requested.
    hand(side_step_to_center_attack_with_jexit);
    if (drone_ai_should_counter_attack_after_block(rec) && HeIsNotFacing()) rec->attack_request = 1;
    return 1;
}

s32 drone_ai_check_for_evade_attack(DroneAI* rec) {
    if (rec->dist_sq < DRONE_NEAR_SQ) {
        if (!room()) return 0;
        // Two times in three a quick attack if the evade decision agrees, otherwise the side step.
        // attack_category has to be set before the hand-over, as the attack routine takes no
        // arguments.
        if (randu0(3) != 0) {
            if (!drone_ai_should_evade_attack(rec)) return 0;
            rec->attack_category = ATTACK_QUICK;
            return hand(drone_ai_perform_attack);
        }
        return drone_ai_check_for_side_step_counter_attack(rec);
    }
    // Skips half of the checks beyond the near band, which halves the unforced attack chance of
    // drone_ai_check_attack.
    if (one_in(2)) return 0;
    return drone_ai_check_attack(rec, 0, 0);
}
