/*
 * Runs the one-player ladder and the screen shown before its fights. Ten ladders of eleven rungs
 * are put together at compile time; one is drawn at random, and curr_ladder_pos walks up it until
 * advance_ladder_position wraps to a fresh draw. The rung getters swap a locked arena or opponent
 * for its fallback. p_ladder_select builds the turning backdrop with up to three miniature arenas,
 * sets the computer's fighter, shows texts and award, then jumps to the fight flow. The
 * miniatures' decorators work on the shared ladder_obj, which is set just for the length of their
 * call.
 */
#include "frontend/ladder.h"

#include "assets/async.h"
#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/fight_screens.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"
#include "persist/settings.h"
#include "render/ani_texture.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/uvscrollgcn.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"

#include <cmath>
#include <cstdio>

extern const ssf_dir_entry ssf_dir_ladder_minis[];
extern const qx_file_info sec_ladder_1, sec_ladder_2, sec_ladder_3, sec_ladder_4, sec_ladder_5,
    sec_ladder_6, sec_ladder_7, sec_ladder_8, sec_ladder_9, sec_ladder_10, sec_ladder_11,
    sec_ladder_12, sec_ladder_13, sec_ladder_14, sec_ladder_15, sec_ladder_16, sec_ladder_17;

namespace {

// The section goes in the high 16 bits and the entry in the low ones: art(1, 23) is 0x00010017.
constexpr u32 art(u32 section, u32 entry) {
    return section << 16 | entry;
}

// Rungs 0 to 7 come from the data file; 8 is the boss; 9 and 10 the two last champions, in one
// of two orders (ladder 3 names no fallbacks for them).
enum class last_rungs { forward, reversed, no_fallbacks };

constexpr ladder_rung kFirstRungs[NUM_LADDERS][8] = {
#include "frontend/ladder_tables.inc"
};

// The order is arena, its fallback, opponent, his fallback. Here both fallbacks equal the first
// choice, so a lock changes nothing.
constexpr ladder_rung kBossRung = {24, 24, 8, 8};
constexpr ladder_rung kRungA = {5, 5, 12, 12};
constexpr ladder_rung kRungB = {13, 13, 2, 2};

constexpr last_rungs kLastRungs[NUM_LADDERS] = {
    last_rungs::forward,  last_rungs::reversed, last_rungs::no_fallbacks, last_rungs::reversed,
    last_rungs::forward,  last_rungs::reversed, last_rungs::reversed,     last_rungs::forward,
    last_rungs::reversed, last_rungs::forward};

// Zero is itself a valid number: were such a rung locked, the getters would give arena 0 and
// fighter 0.
constexpr ladder_rung without_fallbacks(ladder_rung r) {
    return {r.bgnd, 0, r.opp, 0};
}

struct built_ladder {
    ladder_rung rungs[NUM_LADDER_RUNGS];
};

// Ladder 1 is reversed, for example, so its rung 9 is arena 13 with fighter 2 and its rung 10 is
// arena 5 with fighter 12.
constexpr built_ladder build_ladder(s32 n) {
    built_ladder l = {};
    for (s32 i = 0; i < 8; ++i) l.rungs[i] = kFirstRungs[n][i];
    l.rungs[8] = kBossRung;
    switch (kLastRungs[n]) {
    case last_rungs::forward:
        l.rungs[9] = kRungA;
        l.rungs[10] = kRungB;
        break;
    case last_rungs::reversed:
        l.rungs[9] = kRungB;
        l.rungs[10] = kRungA;
        break;
    case last_rungs::no_fallbacks:
        l.rungs[9] = without_fallbacks(kRungA);
        l.rungs[10] = without_fallbacks(kRungB);
        break;
    }
    return l;
}

constexpr built_ladder kLadders[NUM_LADDERS] = {build_ladder(0), build_ladder(1), build_ladder(2),
                                                build_ladder(3), build_ladder(4), build_ladder(5),
                                                build_ladder(6), build_ladder(7), build_ladder(8),
                                                build_ladder(9)};

// 120 times this spin is one kMiniStep (120 x 0.00308 = 0.3696), which the waits in
// p_ladder_select count on.
constexpr f32 kTurnSpin = -0.0030799927f;
constexpr f32 kMiniStep = 0.3695991f; // 2 pi / 17
constexpr f32 kTwoPi = 6.2831855f;

constexpr u32 OID_LADDER_TEXT = 0x2073;
constexpr u32 OID_LADDER_NAME = 0x2074;
constexpr u32 OID_LADDER_SKY = 0x2040;
constexpr u32 OID_LADDER_MINI = 0x2041;
constexpr u32 ART_PORTRAITS = art(1, 2);
constexpr u32 ART_LADDER_SKY = art(1, 8);
constexpr u32 ART_LADDER_EMBLEM = art(1, 21);
constexpr u32 ART_AWARD_PLATE = art(1, 22);
constexpr s32 SND_LADDER_START = 1130;
constexpr s32 LADDER_BACKDROP_BGND = 8;
constexpr s32 PRIORITY_SWAY = 14;

f32 wrap_turn(f32 a) {
    // fmod keeps the sign of its argument, so a negative angle needs a full turn added: -0.5
    // becomes about 5.78.
    a = std::fmod(a, kTwoPi);
    return a < 0.0f ? a + kTwoPi : a;
}

const ladder_rung& rung_of(s32 rung) {
    // The first query may come before a ladder was drawn; the draw also puts the position back to
    // 0.
    if (!current_ladder_tbl) one_player_ladder_init();
    // Rungs outside the ladder use its nearest end: -1 reads rung 0 and 12 reads rung 10.
    return current_ladder_tbl[rung < 0 ? 0 : rung > 10 ? 10 : rung];
}

s32 clamp_difficulty() {
    const s32 d = game_settings.difficulty;
    return d < 0 ? 0 : d > 4 ? 4 : d;
}

void new_ladder_table() {
    // The draw does not look at the last ladder, so the same one can come up twice running.
    ladder_data_tbl_offset = s32(randu0(NUM_LADDERS));
    current_ladder_tbl = ladder_data_table_list[ladder_data_tbl_offset];
}

// ---- decorations ----

qxsobj* deco_part(u32 part) {
    // Null outside a decorator call or when the part is not made, which the helpers below take as
    // nothing to do.
    return ladder_obj ? obj_create_sobj_by_id(ladder_obj, part) : nullptr;
}
void bias(u32 part, f32 b) {
    if (qxsobj* s = deco_part(part)) s->sort_bias = b;
}
void scroll(u32 part, f32 u, f32 v, f32 u2 = 0.0f, f32 v2 = 0.0f) {
    if (ladder_obj) start_sobj_uv_scroll(ladder_obj, part, u, v, u2, v2);
}
void all_parts() {
    if (ladder_obj) obj_create_sobjs(ladder_obj);
}
void sway(u32 part, f32 a, f32 b) {
    if (qxsobj* s = deco_part(part)) start_sobj_motion(s, a, b);
}

s32 apply_turning(qxhdr* obj, u32) {
    // The cast holds because join_ladder_objs puts nothing but qxobj headers on the list.
    obj_start_turning(reinterpret_cast<qxobj*>(obj));
    return 1;
}
s32 apply_stop(qxhdr* obj, u32) {
    obj_stop_turning(reinterpret_cast<qxobj*>(obj));
    return 1;
}
void join_ladder_objs(qxobj* obj) {
    if (!obj) return;
    // The list refers to the objects without owning them, so discarding it leaves them to their
    // real owner.
    if (qxptr* n = get_qxptr_not_owns_qxhdr(&obj->header)) append_qxptr(n, &ladder_obj_list);
}

} // namespace

// ---- tables ----

#define LADDER_TABLE(name, n)                                                                    \
    const ladder_table name = {                                                                  \
        kLadders[n].rungs[0], kLadders[n].rungs[1], kLadders[n].rungs[2], kLadders[n].rungs[3],  \
        kLadders[n].rungs[4], kLadders[n].rungs[5], kLadders[n].rungs[6], kLadders[n].rungs[7],  \
        kLadders[n].rungs[8], kLadders[n].rungs[9], kLadders[n].rungs[10]};
// Table names count from 1 while the ladders count from 0, so ladder_data_table1 is ladder 0.
LADDER_TABLE(ladder_data_table1, 0)
LADDER_TABLE(ladder_data_table2, 1)
LADDER_TABLE(ladder_data_table3, 2)
LADDER_TABLE(ladder_data_table4, 3)
LADDER_TABLE(ladder_data_table5, 4)
LADDER_TABLE(ladder_data_table6, 5)
LADDER_TABLE(ladder_data_table7, 6)
LADDER_TABLE(ladder_data_table8, 7)
LADDER_TABLE(ladder_data_table9, 8)
LADDER_TABLE(ladder_data_table10, 9)
#undef LADDER_TABLE

const ladder_rung* const ladder_data_table_list[NUM_LADDERS] = {
    ladder_data_table1, ladder_data_table2, ladder_data_table3, ladder_data_table4,
    ladder_data_table5, ladder_data_table6, ladder_data_table7, ladder_data_table8,
    ladder_data_table9, ladder_data_table10};

// The current rung, 0 to 10; advance_ladder_position wraps it before it can be used as 11.
s32 curr_ladder_pos = 0;
// Null until the first draw, which rung_of and advance_ladder_position test for.
const ladder_rung* current_ladder_tbl = nullptr;
s32 ladder_data_tbl_offset = -1;
// 1 means that player 2's profile decides whether the award is shown, other values player 1's.
s32 ladder_player = 0;
// Rung -1 matches no real rung, so the first query draws a coin.
ladder_coin random_coin = {-1, art(1, 23)};

// Base award by rung, multiplied by 5 and by the difficulty's scale in get_ladder_coin_award.
const s32 dukral_award_table[12] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 200, 0};
const u32 ladder_dukrals[n_ladder_dukrals] = {art(1, 28), art(1, 24), art(1, 27), art(1, 23)};
// The four pictures that can be drawn are kinds 2 to 5; kinds 0 and 1 are not in ladder_dukrals.
const coin_offset_row coin_offset_tbl[6] = {{0, art(1, 26)}, {1, art(1, 25)}, {2, art(1, 28)},
                                            {3, art(1, 24)}, {4, art(1, 27)}, {5, art(1, 23)}};
const f32 ladder_difficulty_scale[5] = {0.5f, 0.75f, 1.0f, 1.1f, 1.25f};
const ladder_percent_row ladder_difficulty_percent[5] = {{5, 25}, {15, 40}, {25, 60}, {40, 80}, {80, 100}};

// Indexed by arena number, so the empty rows must stay to keep later ones in place. A row without
// a section gets no miniature, and one without a decorator is shown as loaded.
const ladder_data_row ladder_data_tbl[25] = {
    {&sec_ladder_1, 0, art(0x115, 0), 12, ladder_start_acidbath},
    {&sec_ladder_9, 1, art(0x11D, 0), 135, ladder_start_canvass},
    {&sec_ladder_10, 2, art(0x11E, 0), 72, ladder_start_cruins},
    {&sec_ladder_11, 3, art(0x11F, 0), 153, ladder_start_dragonfly},
    {&sec_ladder_6, 4, art(0x11A, 0), 41, ladder_start_drumarena},
    {&sec_ladder_15, 5, art(0x123, 0), 61, ladder_start_fortress},
    {&sec_ladder_5, 6, art(0x119, 0), 82, ladder_start_icepalace},
    {&sec_ladder_2, 7, art(0x116, 0), 58, ladder_start_holmvar},
    {},
    {&sec_ladder_3, 9, art(0x117, 0), 202, ladder_start_tomb},
    {&sec_ladder_13, 10, art(0x121, 0), 26, ladder_start_portal},
    {&sec_ladder_12, 11, art(0x120, 0), 188, ladder_start_seabeast},
    {&sec_ladder_17, 12, art(0x125, 0), 162, nullptr},
    {&sec_ladder_4, 13, art(0x118, 0), 162, ladder_start_yrvanpal},
    {&sec_ladder_8, 14, art(0x11C, 0), 98, ladder_start_lavashrine},
    {&sec_ladder_7, 15, art(0x11B, 0), 102, ladder_start_temple},
    {}, {}, {}, {}, {}, {}, {},
    {&sec_ladder_14, 23, art(0x122, 0), 199, ladder_start_ship},
    {&sec_ladder_16, 24, art(0x124, 0), 31, start_uzgraths_lair},
};

// Indexed by opponent, giving his frame in the portrait picture: fighter 8 has frame 13.
const s32 wif_pic_offsets[24] = {18, 4,  19, 9,  10, 7, 1,  5,  13, 20, 16, 3,
                                 15, 11, 0,  8,  17, 23, 2, 21, 14, 6,  22, 12};
// One slot for each miniature on show, the lowest rung first.
const u32 ladder_slot_tbl[3] = {14, 15, 16};
qxlist ladder_obj_list = nullptr;
// The miniature being decorated, set by init_ladder_bgnd around the call and null otherwise.
qxobj* ladder_obj = nullptr;

// ---- the ladder ----

void one_player_ladder_init() {
    curr_ladder_pos = 0;
    new_ladder_table();
}

s32 advance_ladder_position() {
    if (!current_ladder_tbl) new_ladder_table();
    // Going from 9 to 10 returns 0; from 10 the count reaches 11, the ladder is complete and 1 is
    // returned.
    if (++curr_ladder_pos < NUM_LADDER_RUNGS) return 0;
    // Completion counts for a player who is taking part and has a loaded profile, so two such
    // players both gain one.
    if (p1_state != 0 && p1_profile_status == 1) ++p1_profile.ladders_completed;
    if (p2_state != 0 && p2_profile_status == 1) ++p2_profile.ladders_completed;
    curr_ladder_pos = 0;
    new_ladder_table();
    return 1;
}

s32 ladder_get_bgnd(s32 rung) {
    const ladder_rung& r = rung_of(rung);
    // The fallback is returned without a lock test of its own.
    return is_bgnd_locked(r.bgnd) ? r.bgnd_locked : r.bgnd;
}

s32 ladder_get_opponent(s32 rung) {
    const ladder_rung& r = rung_of(rung);
    return is_char_locked(r.opp, 0) ? r.opp_locked : r.opp;
}

s32 ladder_get_current_bgnd() {
    return ladder_get_bgnd(curr_ladder_pos);
}

s32 get_ladder_coin_award(s32 rung) {
    // Rung 11 is accepted, one past the last real rung; its table entry is 0.
    if (rung < 0 || rung > 11) return 0;
    const s32 base = dukral_award_table[rung] * 5;
    const s32 d = game_settings.difficulty;
    // An unknown difficulty pays the unscaled amount, whereas ladder_difficulty_percentage clamps
    // it.
    if (d < 0 || d > 4) return base;
    // The fraction is dropped: rung 3 on difficulty 1 gives 50 x 5 = 250, times 0.75 = 187.5, so
    // 187.
    return s32(f32(base) * ladder_difficulty_scale[d]);
}

u32 get_ladder_dukral_artid(s32 rung) {
    if (rung != random_coin.rung) {
        // The coin is filed under the current rung, so repeated queries keep their picture as long
        // as they ask for that rung.
        random_coin.rung = curr_ladder_pos;
        random_coin.artid = ladder_dukrals[randu0(n_ladder_dukrals)];
    }
    return random_coin.artid;
}

s32 get_ladder_coin_type(s32 rung) {
    // Goes through the picture, so this query may itself draw the rung's coin; picture, award
    // plate and kind then agree.
    const u32 pic = get_ladder_dukral_artid(rung);
    for (const coin_offset_row& c : coin_offset_tbl)
        if (c.artid == pic) return c.kind;
    return -1;
}

s32 ladder_difficulty_percentage(s32 rung) {
    const ladder_percent_row& p = ladder_difficulty_percent[clamp_difficulty()];
    // Runs in a straight line from lo on rung 0 to hi on rung 10. Difficulty 2, rung 3: 25 + 35 /
    // 10 x 3 = 35.5, rounded to 36.
    const f32 v = f32(p.lo) + f32(p.hi - p.lo) / 10.0f * f32(rung);
    return s32(std::floor(v + 0.5f));
}

void obj_start_turning(qxobj* obj) {
    if (!obj) return;
    obj->spin = {0.0f, 0.0f, kTurnSpin};
    obj->motion_flags |= QXOBJ_SPIN;
}

void obj_stop_turning(qxobj* obj) {
    if (!obj) return;
    // The spin flag stays set; a spin of zero is what holds the angle.
    obj->spin = {0.0f, 0.0f, 0.0f};
}

// ---- the sway ----

f32 sway_step(f32 angle, f32 limit, f32* dir) {
    // Stored angles run from 0 to 2 pi, so a lean to the negative side arrives as a large one: 6.2
    // is read as about -0.083.
    const f32 a = angle > 3.1415927f ? angle - kTwoPi : angle; // signed about the rest position
    // The part slows towards its limit: with limit 0.08 the step is 0.002 at rest and 0.001 at
    // 0.04. The limit must be above zero, as it divides.
    f32 step = 0.002f * (limit - std::fabs(a)) / limit;
    // Without this floor the step would shrink to nothing at the limit, and the part would hang
    // there instead of passing it and turning back. With limit 0.08 it takes over beyond 0.064.
    if (step < 0.0004f) step = 0.0004f;
    // Between the limits the direction is kept, so it has to live with the caller from one step to
    // the next.
    if (a > limit) *dir = -1.0f;
    else if (a < -limit) *dir = 1.0f;
    return wrap_turn(a + *dir * step);
}

qxproc* start_sobj_motion(qxsobj* sobj, f32 limit_a, f32 limit_b) {
    if (!sobj) return nullptr;
    qxhdr* h = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(PID_SOBJ_MOTION, PRIORITY_SWAY, p_sobj_motion_ctrl,
                                                sizeof(sobj_motion_pdata), &h);
    if (!p || !h) return nullptr;
    auto* d = reinterpret_cast<sobj_motion_pdata*>(h);
    // Held through an item, so the process can tell when the part has gone.
    qxitem_set(&d->sobj, &sobj->header);
    d->limit_a = limit_a;
    d->limit_b = limit_b;
    // Both swings start out in the positive direction.
    d->dir_a = d->dir_b = 1.0f;
    return p;
}

f32 p_sobj_motion_ctrl() {
    auto* d = reinterpret_cast<sobj_motion_pdata*>(apdata);
    for (;;) {
        auto* s = reinterpret_cast<qxsobj*>(qxitem_get(&d->sobj));
        // The motion has no other end: it runs until its part is gone.
        if (!s) qxproc_die();
        // limit_a governs the swing about z, limit_b the one about x, and the two run
        // independently.
        s->ang.z = sway_step(s->ang.z, d->limit_a, &d->dir_a);
        s->ang.x = sway_step(s->ang.x, d->limit_b, &d->dir_b);
        // Marks the angles as changed, since they are written straight into the part.
        s->motion_flags |= QXOBJ_ANG_DIRTY;
        qxproc_sleep(1.0f);
    }
}

// ---- decorations ----

void ladder_start_acidbath() {
    // No all_parts here: the calls name the single parts they need.
    bias(14, -1000.0f);
    scroll(11, 0.005f, 0.0f);
}
void ladder_start_canvass() {
    // The whole model is made first; the calls after it pick out single parts by number.
    all_parts();
    scroll(133, 0.0f, 0.0012f);
}
void ladder_start_cruins() {
    all_parts();
    bias(73, -800.0f);
    bias(70, -1500.0f);
    scroll(70, 0.0f, 0.0006f);
    scroll(71, 0.0f, 0.0012f);
}
void ladder_start_dragonfly() {
    all_parts();
    bias(151, -1500.0f);
    scroll(150, 0.0f, 0.0012f);
    scroll(151, 0.0f, 0.0012f);
}
void ladder_start_drumarena() {
    all_parts();
    bias(44, -650.0f);
    bias(42, -1000.0f);
    scroll(42, 0.0f, 0.0012f);
}
void ladder_start_fortress() {
    all_parts();
    bias(68, -500.0f);
    bias(67, -600.0f);
    scroll(67, 0.0f, 0.0012f);
}
void ladder_start_icepalace() {
    all_parts();
    for (u32 p : {83u, 84u, 85u}) bias(p, -800.0f);
    // Parts 81 and 80 scroll in opposite directions.
    scroll(81, 0.0f, -0.00125f);
    scroll(80, 0.0f, 0.0012f);
}
void ladder_start_holmvar() {
    all_parts();
    scroll(53, 0.0f, 0.0012f);
}
void ladder_start_tomb() {
    all_parts();
    bias(204, -1000.0f);
    scroll(203, 0.0f, 0.0012f);
}
void ladder_start_portal() {
    all_parts();
    bias(22, -700.0f);
    // The one bias above zero among the decorators; the other parts biased here go the opposite
    // way.
    bias(23, 800.0f);
    bias(24, -1800.0f);
    bias(27, -1800.0f);
    scroll(21, 0.008f, 0.0f);
    for (u32 p : {22u, 23u, 24u}) scroll(p, 0.005f, 0.0f);
    scroll(27, 0.0012f, 0.0f);
    // Swings up to about 4.6 degrees about z and 11.5 about x.
    sway(25, 0.08f, 0.2f);
}
void ladder_start_seabeast() {
    bias(186, -200.0f);
    scroll(186, 0.0f, 0.0012f);
    scroll(185, 0.0f, 0.01f);
    // Half the portal's limits, so a gentler swing.
    sway(182, 0.04f, 0.1f);
}
void ladder_start_yrvanpal() {
    all_parts();
    scroll(161, 0.01f, 0.01f);
    scroll(163, 0.0f, 0.0012f);
}
void ladder_start_lavashrine() {
    all_parts();
    bias(92, -200.0f);
    // The second pair of speeds is given here, so the two sets of coordinates scroll at different
    // rates.
    scroll(91, 0.0f, -0.001f, 0.0f, -0.0015f);
    scroll(97, 0.0f, 0.0012f);
}
void ladder_start_temple() {
    all_parts();
    scroll(100, 0.0f, 0.0012f);
}
void ladder_start_ship() {
    all_parts();
    bias(196, -1000.0f);
    scroll(196, 0.0f, 0.0012f);
}
void start_uzgraths_lair() {
    all_parts();
    bias(33, -1000.0f);
    bias(34, -600.0f);
    scroll(34, 0.0f, 0.0012f);
}

// ---- the world ----

void init_ladder_bgnd() {
    // 1.
    discard_list(&ladder_obj_list);
    if (aproc) aproc->flags |= QXPROC_GAME_SPEED;
    // Cleared for both sides so that a mirror match on an earlier rung does not carry over;
    // p_ladder_select sets the flag again where needed.
    p1_select_flags &= ~SEL_MIRROR_COLOURS;
    p2_select_flags &= ~SEL_MIRROR_COLOURS;
    // Slot 14 is not among these; it is emptied just before the miniatures load.
    for (u32 slot : {15u, 16u, 17u}) unload_section(slot);
    for (s32 f : {2, 0, 1}) load_font(f);
    // 2.
    set_bgnd_fog(0.09f, 0.09f, 0.14f, 1.0f, fog_density, 0.0f, fog_type);
    // 3.
    if (qxobj* sky = load_model(ART_LADDER_SKY, OID_LADDER_SKY)) {
        obj_create_sobjs(sky);
        bgnd_sky_obj = sky;
    }
    bgnd_sky_clip_distance = 3000.0f;
    // 4.
    if (camera_obj) {
        camera_obj->pos = {-881.07f, 385.37f, 253.59f};
        camera_obj->ang = {5.94f, 1.67f, 0.0f};
        // The position and angles were written directly, so the object has to be brought up to
        // date.
        update_obj_pos(camera_obj);
    }
    // 5.
    current_bgnd = LADDER_BACKDROP_BGND;
    load_background(LADDER_BACKDROP_BGND);
    setup_sound_banks(1);
    if (bgnd_obj) {
        // The two coordinate sets run against each other.
        start_sobj_uv_scroll(bgnd_obj, 1, 0.0f, 0.0005f, 0.0f, -0.0005f);
        // On the list with the miniatures, so that the backdrop starts and stops turning together
        // with them.
        join_ladder_objs(bgnd_obj);
    }
    // 6.
    const s32 first = curr_ladder_pos - 1 > 0 ? curr_ladder_pos - 1 : 0;
    // Shows the rung below, the current one and the next. Position 0 gives rungs 0 to 2, position
    // 5 gives 4 to 6, and position 10 just 9 and 10.
    const s32 end = first + 3 < NUM_LADDER_RUNGS ? first + 3 : NUM_LADDER_RUNGS;
    load_ssf(ssf_dir_ladder_minis);
    // The loop empties a slot only when it fills it, so a skipped first rung would otherwise leave
    // old contents here.
    unload_section(ladder_slot_tbl[0]);
    for (s32 k = 0; first + k < end; ++k) {
        const s32 rung = first + k;
        const s32 arena = ladder_get_bgnd(rung);
        // A skipped rung still uses up its k, so the others keep their slot and their place on the
        // circle.
        if (arena < 0 || arena >= 25 || !ladder_data_tbl[arena].section) continue;
        const ladder_data_row& row = ladder_data_tbl[arena];
        const u32 slot = ladder_slot_tbl[k];
        unload_section(slot);
        load_section(slot, row.section);
        qxobj* mini = load_model_from_slot(row.artid, OID_LADDER_MINI, s32(slot));
        if (!mini) continue;
        join_ladder_objs(mini);
        mini->light_mask = 1;
        insert_fgnd_qxobj(mini);
        // Neighbours stand a 17th of a turn apart: k of 0, 1 and 2 give about 5.78, 6.15 and 0.24
        // after wrapping.
        mini->ang = {-0.565f, 3.14f, wrap_turn(f32(k) * kMiniStep - 0.5f)};
        update_obj_pos(mini);
        if (qxsobj* board = obj_create_sobj_by_id(mini, row.portrait_part)) {
            if (ani_texture_control* c = replace_sobj_texture_with_wiff(board, ART_PORTRAITS, "mug_black")) {
                // The portraits are frames of one animated texture; stopping it keeps the chosen
                // face on the board.
                set_ani_texture_framerate(c, 0.0f);
                const s32 opp = ladder_get_opponent(rung);
                // An opponent beyond the table, such as 24, leaves the board on the texture's
                // starting frame.
                if (opp >= 0 && opp < 24) set_ani_texture_frame(c, wif_pic_offsets[opp]);
            }
        }
        if (row.decorate) {
            ladder_obj = mini;
            row.decorate();
            // Cleared at once so that a decoration helper called later cannot touch this
            // miniature.
            ladder_obj = nullptr;
        }
    }
    // 7.
    apply_to_qxlist(apply_turning, &ladder_obj_list);
}

// ---- the screen ----

f32 p_ladder_select() {
    // 1.
    turn_camera_off();
    turn_controllers_off();
    // The world has to be empty before init_ladder_bgnd loads its objects into it.
    create_empty_world();
    init_camera();
    set_game_state(GAME_STATE_LADDER);
    init_ladder_bgnd();
    snd_req(SND_LADDER_START);
    // 2.
    const s32 rung = curr_ladder_pos;
    // The computer takes player 1's side when he is not in play, otherwise player 2's.
    const s32 computer = p1_state == 0 ? 0 : 1;
    // A reference, so the assignment below changes the character the fight will use.
    s32& opp_char = computer == 0 ? p1_char : p2_char;
    const s32 human_char = computer == 0 ? p2_char : p1_char;
    opp_char = ladder_get_opponent(rung);
    // When both sides have the same fighter, the computer's gets the other colours and the human
    // keeps his own.
    if (opp_char == human_char) {
        (computer == 0 ? p1_select_flags : p2_select_flags) |= SEL_MIRROR_COLOURS;
        (computer == 0 ? p2_select_flags : p1_select_flags) &= ~SEL_MIRROR_COLOURS;
    }
    // 3.
    if (bgnd_obj) {
        bgnd_obj->ang = {-0.565f, 3.14f, 5.75f};
        bgnd_obj->spin = {0.0f, 0.0f, kTurnSpin};
        bgnd_obj->motion_flags |= QXOBJ_SPIN;
        update_obj_pos(bgnd_obj);
    }
    // 4.
    char text[64];
    string_center_xy(OID_LADDER_TEXT, 2, get_bgnd_name(), screen_width / 2, 53);
    const u32 t = game_play_time;
    // From one hour on the text has three fields: 3725 seconds gives 1, 2 and 5, while 125 gives 2
    // and 5.
    if (t >= 3600)
        std::snprintf(text, sizeof text, get_string(44), int(t / 3600), int(t / 60 % 60), int(t % 60));
    else
        std::snprintf(text, sizeof text, get_string(45), int(t / 60), int(t % 60));
    string_left_xy(OID_LADDER_TEXT, 0, text, 49, 399);
    std::snprintf(text, sizeof text, get_string(43), ladder_difficulty_percentage(rung));
    string_left_xy(OID_LADDER_TEXT, 0, text, 49, 379);
    load_2d_pfxobj_xy(ANY_SECTION_SLOT, OID_LADDER_TEXT, ART_LADDER_EMBLEM, 0, 526, 40);
    // 5.
    if ((ladder_player == 1 ? p2_profile_status : p1_profile_status) == 1) {
        // Reached just when the ladder player's profile is loaded; otherwise no award is shown.
        const s32 award = get_ladder_coin_award(rung);
        load_2d_pfxobj_xy(ANY_SECTION_SLOT, OID_LADDER_TEXT, get_ladder_dukral_artid(rung), 0, 50, 50);
        load_2d_pfxobj_xy(ANY_SECTION_SLOT, OID_LADDER_TEXT, ART_AWARD_PLATE, 0, 49, 50);
        std::snprintf(text, sizeof text, "%d", award);
        // The right edge moves by 9 for a fourth digit, as with rung 10 on difficulty 2: 200 x 5 =
        // 1000.
        string_right_xy(OID_LADDER_TEXT, 1, text, award > 999 ? 174 : 165, 54);
    }
    // 6.
    set_background_color(58, 57, 96, 255);
    apply_to_qxlist(apply_turning, &ladder_obj_list);
    turn_camera_on();
    fade_from_black(8);
    // 7.
    qxproc_sleep(rung == 0 ? 88.0f : 208.0f);
    // The wait above is 88 ticks on rung 0 and 208 on the others. Rung 0 is itself the first
    // miniature, but from rung 1 on the row starts one rung lower, and the extra 120 ticks turn it
    // by that one kMiniStep. A change to the spin or the spacing needs new waits.
    apply_to_qxlist(apply_stop, &ladder_obj_list);
    // 8.
    string_obj* name = string_center_xy(OID_LADDER_NAME, 0, plyr_table[opp_char].display_name, 373, 420);
    // The fade sleeps between steps, so the text is looked up through an item and left alone once
    // it has gone.
    qxitem name_item = {};
    if (name) qxitem_set(&name_item, &name->header);
    // The minimum of 1 keeps the fade below from looping for ever at a very low game speed.
    const s32 step = s32(8.0f * game_speed) > 0 ? s32(8.0f * game_speed) : 1;
    auto name_alpha = [&](s32 a) {
        if (auto* n = reinterpret_cast<string_obj*>(qxitem_get(&name_item))) set_string_obj_alpha(n, f32(a) / 255.0f);
    };
    name_alpha(0);
    for (s32 a = 0; a < 255;) {
        qxproc_sleep(1.0f);
        // Capped so that the last step ends on full: at speed 1, 248 + 8 would be 256.
        a = a + step > 255 ? 255 : a + step;
        name_alpha(a);
    }
    qxproc_sleep(120.0f);
    // 9.
    for (s32 i = 0; i < 30 && async_get_current_request(); ++i) qxproc_sleep(10.0f);
    // 10.
    fade_to_black(8);
    // Done after the fade, so the miniatures are not seen to vanish, and after waiting up to 300
    // ticks for pending loads.
    for (u32 slot : {15u, 16u, 17u}) unload_section(slot);
    gamelogic_jump(0, p_gamelogic);
    return -1.0f;
}
