/*
 * Decides what a connecting attack does to the running fighter's opponent and restarts that
 * opponent's main process in the chosen reaction. reaction_xfer_him looks up a table row, adjusts
 * damage for the boss, then enters the victim's context to clean up, test for a block, take life
 * and set the locks and move state. It leaves that context before handing the main process a
 * native routine or a script starter. Script starters read the function number from the victim's
 * reaction_function, so that field is written before the transfer. The damage_ functions take life
 * by a similar rule without starting a reaction.
 */
#include "fight/reactions.h"

#include "fight/arm_blade.h"
#include "fight/boss.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "opponent/ai_hit_fx.h"
#include "pfx/fx.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/moves_native.h"
#include "finishing/pullhook.h"
#include "fight/pwrbar.h"
#include "fight/qx_cmdscript.h"
#include "fight/chores.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "opponent/ai_defence.h"
#include "fight/moves.h"
#include "platform/os/OSReport.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_start_hooks.h"
#include "rig/qx_anim.h"
#include "fight/constrain.h"

#include <optional>

namespace {

// Arguments run in the order routine, block level, hit type, flags. N(RR_FACE2A, 3, 0, 0x01) is a
// native reaction that, when blocked, plays RR_BLOCK_HIT_P3 (unless the boss struck), and
// otherwise clears the victim's block lock and gets the ground set-up.
constexpr reaction_entry N(reaction_routine r, u32 block, u32 hit, u32 flags) {
    return {REACTION_NATIVE, r, block, hit, flags};
}
constexpr reaction_entry S(u32 function, u32 block, u32 hit, u32 flags) {
    return {REACTION_SHARED_SCRIPT, function, block, hit, flags};
}
// Only the function number varies. Block level 0 falls through to RR_BLOCK_HIT_P1 for an attacker
// other than the boss, and hit type 0 releases the victim's block lock.
constexpr reaction_entry P(u32 function) {
    return {REACTION_STYLE_SCRIPT, function, 0, 0, RF_GROUND_MOVE};
}
// The empty rows: the still reaction, no move set-up.
constexpr reaction_entry Z = {REACTION_NATIVE, RR_ZZZZZZZ, 0, 0, 0};

} // namespace

// Bit 0x20 of row 141 is kept as it stands; nothing reads it.
const reaction_entry tbl_xfer_addresses[NUM_REACTIONS] = {
    // 0
    S(83, 0, 0, 0x01), S(37, 3, 2, 0x01), S(39, 3, 1, 0x01), N(RR_GUT3_ONBUTT, 5, 2, 0x01),
    N(RR_GUT3_ONFEET, 3, 2, 0x01), N(RR_GUT3_ONFEET_HARD, 5, 2, 0x01), S(103, 5, 2, 0x02),
    S(81, 5, 2, 0x12), S(80, 5, 2, 0x12), S(78, 3, 1, 0x01), S(85, 0, 1, 0x01),
    N(RR_GUT1A_COMBOSLOW, 0, 1, 0x01), S(86, 0, 1, 0x01), S(38, 3, 2, 0x01), S(84, 3, 1, 0x01),
    Z, Z, Z, Z, Z,
    // 20
    N(RR_CHEST2_COMBOEND, 0, 2, 0x01), N(RR_CHEST2_STUMBLE, 3, 2, 0x01),
    N(RR_CHEST2_STUMBLE, 3, 1, 0x01), N(RR_CHEST2_SEPARATE, 3, 2, 0x01),
    N(RR_CHEST2_STUMBLE_SHAKE, 3, 1, 0x01), S(41, 5, 0, 0x12), S(42, 5, 0, 0x12), Z, Z, Z,
    // 30
    N(RR_FACE1A, 0, 0, 0x01), S(36, 0, 0, 0x01), N(RR_FACE1_COMBO, 0, 1, 0x01),
    N(RR_FACE1_COMBOSLOW, 0, 1, 0x01), S(90, 0, 1, 0x01), S(89, 0, 1, 0x01), S(92, 0, 1, 0x01),
    S(91, 0, 1, 0x01), Z, Z,
    // 40
    N(RR_FACE2A, 3, 0, 0x01), N(RR_FACE2_SPIN, 3, 2, 0x01), S(93, 3, 1, 0x01),
    N(RR_FACE2_CRACK, 3, 2, 0x01), S(99, 3, 2, 0x01), S(99, 3, 1, 0x01),
    N(RR_FACE2_SPIN, 3, 1, 0x01), N(RR_FACE2_CRACK, 3, 1, 0x01), Z, Z,
    // 50
    N(RR_FACE3_ONBACK, 5, 2, 0x02), S(63, 5, 2, 0x02), S(102, 5, 2, 0x02), S(64, 5, 2, 0x02),
    S(43, 5, 2, 0x01), S(43, 5, 1, 0x01), Z, Z, Z, Z,
    // 60
    Z, Z, Z, Z, Z, Z, Z, Z, Z, Z,
    // 70
    N(RR_FEET1A, 0, 0, 0x01), S(17, 0, 1, 0x01), Z, Z, Z, S(104, 0, 1, 0x01),
    S(105, 3, 2, 0x02), S(105, 3, 1, 0x02), S(106, 3, 2, 0x02), Z,
    // 80
    N(RR_FEET3_SWEPT_OUT, 0, 0, 0x02), N(RR_FEET3_SWEPTIN_REV, 5, 0, 0x02),
    N(RR_FEET3_SWEPTOUT_REV, 5, 0, 0x02), S(54, 5, 0, 0x02), S(62, 5, 2, 0x02),
    N(RR_FEET3_SWEPT_IN, 5, 0, 0x02), S(61, 5, 2, 0x02), S(2, 0, 0, 0x01), S(74, 3, 1, 0x01),
    S(65, 0, 0, 0x12),
    // 90
    S(70, 3, 0, 0x01), S(72, 3, 1, 0x01), S(71, 3, 0, 0x01), N(RR_HEAD3_ONBACK, 5, 0, 0x02),
    N(RR_HEAD3_ONBUTT, 5, 0, 0x02), S(76, 0, 1, 0x01), S(69, 5, 0, 0x01), S(68, 5, 2, 0x01),
    S(73, 3, 1, 0x01), S(75, 0, 1, 0x01),
    // 100
    N(RR_CHIN3A, 5, 2, 0x12), N(RR_CHIN3B, 5, 2, 0x12), S(98, 5, 2, 0x12), S(95, 5, 2, 0x12),
    S(47, 5, 1, 0x12), S(48, 5, 1, 0x12), S(49, 5, 0, 0x12), S(31, 3, 1, 0x01),
    S(29, 3, 1, 0x02), S(51, 4, 1, 0x12),
    // 110
    N(RR_SIDEHEAD3_SPIN, 5, 2, 0x02), N(RR_SIDEHEAD3_DIVE, 5, 2, 0x02), N(RR_NULL, 0, 1, 0x01),
    N(RR_SIDEHEAD3_DIVE_OPPOSITE, 5, 2, 0x02), S(30, 3, 1, 0x02), S(100, 3, 2, 0x05),
    S(101, 3, 2, 0x05), S(32, 3, 1, 0x01), S(50, 4, 1, 0x12), S(28, 4, 2, 0x11),
    // 120
    N(RR_VOLKRASH_ICEBALL, 5, 1, 0x12), N(RR_ICEBALL_REVERSAL, 5, 1, 0x01), S(94, 5, 1, 0x01),
    N(RR_VEZHRAK_SPEAR_1, 3, 1, 0x12), N(RR_VEZHRAK_SPEAR_2, 0, 1, 0x12),
    N(RR_THROW, 0, 0, 0x0A), N(RR_ESP1_A, 0, 0, 0x12), N(RR_ESP1_B, 0, 0, 0x02),
    N(RR_ESP1_C, 0, 0, 0x02), S(7, 0, 0, 0x01),
    // 130
    S(58, 0, 0, 0x12), N(RR_HEXMOR_PISTON_LO, 0, 1, 0x01), N(RR_HEXMOR_PISTON_HI, 0, 1, 0x01),
    S(57, 0, 0, 0x01), S(56, 0, 0, 0x01), S(55, 0, 1, 0x01), S(53, 0, 1, 0x02),
    S(52, 0, 2, 0x01), S(87, 0, 1, 0x01), N(RR_SUMMON_FLAMES, 0, 2, 0x01),
    // 140
    S(40, 3, 0, 0x12), N(RR_HULVOTH_SLAM, 0, 0, 0x32), S(34, 3, 1, 0x01), S(35, 3, 1, 0x12),
    S(88, 0, 1, 0x01), S(27, 0, 2, 0x01), N(RR_VREGO_EYE_LASER, 0, 2, 0x12),
    N(RR_DORVEK_STOMP, 0, 0, 0x02), N(RR_JUDO_THROW1, 0, 1, 0x01), S(26, 0, 0, 0x01),
    // 150
    N(RR_COUNTER_CATCH_MED, 0, 0, 0x01), N(RR_COUNTER_CAUGHT_ABORT, 0, 0, 0x01),
    S(18, 0, 1, 0x11), S(9, 0, 1, 0x01), S(8, 0, 0, 0x01), S(0, 0, 0, 0x01), S(10, 0, 0, 0x01),
    S(14, 0, 2, 0x01), S(15, 0, 2, 0x01), S(16, 0, 1, 0x01),
    // 160
    S(23, 0, 0, 0x12), S(25, 0, 0, 0x12), S(19, 0, 0, 0x12), S(20, 0, 0, 0x12),
    S(21, 0, 0, 0x12), S(22, 0, 0, 0x12), N(RR_OKTHAR_SHOCKER_FALL, 0, 1, 0x12),
    S(79, 0, 0, 0x12), S(24, 0, 0, 0x12), S(13, 0, 0, 0x01),
    // 170
    S(12, 0, 0, 0x12), S(11, 0, 0, 0x01), S(107, 0, 0, 0x11), N(RR_UZGRATH_BREATH, 0, 2, 0x11),
    S(108, 0, 0, 0x11), S(59, 3, 0, 0x12), S(60, 3, 0, 0x12), S(77, 3, 1, 0x01),
    S(4, 0, 0, 0x01), N(RR_PELSKOR_BLADE, 5, 0, 0x12),
    // 180
    P(0), P(1), P(2), P(3), P(4), P(5), P(6), P(7), N(RR_POST_SURF_THROW, 0, 0, 0x01),
    N(RR_FAN_LIFT, 0, 1, 0x12),
    // 190
    S(6, 0, 0, 0x12), S(82, 0, 0, 0x01), S(44, BLOCK_LEVEL_PROJECTILE, 0, 0x01),
    S(50, 1, 1, 0x12), N(RR_UZGRATH_SEPARATE, 3, 2, 0x01), S(67, 0, 0, 0x12),
    S(45, 0, 0, 0x01), S(46, 0, 0, 0x01), N(RR_SOUL_STEAL, 0, 0, 0x12), S(97, 5, 2, 0x01),
};

namespace {

struct routine_row {
    qxproc_code code;
    const char* name;
};

// The id argument is dropped by the expansion, so it serves only the reader. A row belongs to an
// id purely by its position, which means this list must keep the exact order of enum
// reaction_routine. The function name is also stringified for reaction_routine_name.
#define RR(id, fn) {fn, #fn}
const routine_row kRoutines[NUM_REACTION_ROUTINES] = {
    RR(RR_ZZZZZZZ, r_ZZZZZZZ),
    RR(RR_GUT3_ONBUTT, r_gut3_onbutt),
    RR(RR_GUT3_ONFEET, r_gut3_onfeet),
    RR(RR_GUT3_ONFEET_HARD, r_gut3_onfeet_hard),
    RR(RR_GUT1A_COMBOSLOW, r_gut1a_comboslow),
    RR(RR_CHEST2_COMBOEND, r_chest2_comboend),
    RR(RR_CHEST2_STUMBLE, r_chest2_stumble),
    RR(RR_CHEST2_SEPARATE, r_chest2_separate),
    RR(RR_CHEST2_STUMBLE_SHAKE, r_chest2_stumble_shake),
    RR(RR_FACE1A, r_face1a),
    RR(RR_FACE1_COMBO, r_face1_combo),
    RR(RR_FACE1_COMBOSLOW, r_face1_comboslow),
    RR(RR_FACE2A, r_face2a),
    RR(RR_FACE2_SPIN, r_face2_spin),
    RR(RR_FACE2_CRACK, r_face2_crack),
    RR(RR_FACE3_ONBACK, r_face3_onback),
    RR(RR_FEET1A, r_feet1a),
    RR(RR_FEET3_SWEPT_OUT, r_feet3_swept_out),
    RR(RR_FEET3_SWEPTIN_REV, r_feet3_sweptin_rev),
    RR(RR_FEET3_SWEPTOUT_REV, r_feet3_sweptout_rev),
    RR(RR_FEET3_SWEPT_IN, r_feet3_swept_in),
    RR(RR_HEAD3_ONBACK, r_head3_onback),
    RR(RR_HEAD3_ONBUTT, r_head3_onbutt),
    RR(RR_CHIN3A, r_chin3a),
    RR(RR_CHIN3B, r_chin3b),
    RR(RR_SIDEHEAD3_SPIN, r_sidehead3_spin),
    RR(RR_SIDEHEAD3_DIVE, r_sidehead3_dive),
    RR(RR_SIDEHEAD3_DIVE_OPPOSITE, r_sidehead3_dive_opposite),
    RR(RR_NULL, r_null),
    RR(RR_VOLKRASH_ICEBALL, r_volkrash_iceball),
    RR(RR_ICEBALL_REVERSAL, r_iceball_reversal),
    RR(RR_VEZHRAK_SPEAR_1, r_vezhrak_spear_1),
    RR(RR_VEZHRAK_SPEAR_2, r_vezhrak_spear_2),
    RR(RR_THROW, r_throw),
    RR(RR_ESP1_A, r_esp1_A),
    RR(RR_ESP1_B, r_esp1_B),
    RR(RR_ESP1_C, r_esp1_C),
    RR(RR_HEXMOR_PISTON_LO, r_hexmor_piston_lo),
    RR(RR_HEXMOR_PISTON_HI, r_hexmor_piston_hi),
    RR(RR_SUMMON_FLAMES, r_summon_flames),
    RR(RR_HULVOTH_SLAM, r_hulvoth_slam),
    RR(RR_VREGO_EYE_LASER, r_vrego_eye_laser),
    RR(RR_DORVEK_STOMP, r_dorvek_stomp),
    RR(RR_JUDO_THROW1, r_judo_throw1),
    RR(RR_COUNTER_CATCH_MED, r_counter_catch_med),
    RR(RR_COUNTER_CAUGHT_ABORT, r_counter_caught_abort),
    RR(RR_OKTHAR_SHOCKER_FALL, r_okthar_shocker_fall),
    RR(RR_UZGRATH_BREATH, r_uzgrath_breath),
    RR(RR_PELSKOR_BLADE, r_pelskor_blade),
    RR(RR_POST_SURF_THROW, r_post_surf_throw),
    RR(RR_FAN_LIFT, r_fan_lift),
    RR(RR_UZGRATH_SEPARATE, r_uzgrath_separate),
    RR(RR_SOUL_STEAL, r_soul_steal),
    RR(RR_ENOUGH_AIR_ALREADY, r_enough_air_already),
    RR(RR_HIT_AIRBORN1, r_hit_airborn1),
    RR(RR_BLOCK_HIT_P1, r_block_hit_p1),
    RR(RR_BLOCK_HIT_P3, r_block_hit_p3),
    RR(RR_BLOCK_HIT_P5, r_block_hit_p5),
    RR(RR_BLOCK_HIT_BY_UZGRATH, r_block_hit_by_uzgrath),
    RR(RR_BLOCK_HIT_PROJECTILE, r_block_hit_projectile),
};
#undef RR

// These must match the pids the spear, projectile and push processes are started with. The first
// three decide how victim_context enters the victim, and the push pair names the process that
// clean_up_victim destroys.
constexpr u32 kPidSpear = 0x5019;
constexpr u32 kPidProjectile = 0x501D;
constexpr u32 kPid3dProjectile = 0x2026;
constexpr u32 kPidPushP1 = 0x1005;
constexpr u32 kPidPushP2 = 0x1006;
constexpr s32 kFighterBoss = 8;

// Applies when the boss is hit by an attacker whose secondary_state has SEC_SPECIAL. The
// comparison is strict: 0.06 passes unchanged, while 0.10 becomes 0.10 * 0.15 = 0.015.
constexpr f32 kBossSpecialThreshold = 0.06f;
constexpr f32 kBossSpecialScale = 0.15f;
constexpr f32 kBossHumanScale = 0.9f;
// Takes the place of the victim's damage_multiplier on a blocked hit; the two are not multiplied
// together.
constexpr f32 kBlockedScale = 0.1f;
constexpr f32 kDamageScale = 0.75f;
constexpr f32 kWeaponStyleScale = 1.25f;

bool fighter_process(const qxproc* p) {
    return p && (p->pid == PID_PLYR1 || p->pid == PID_PLYR2);
}

bool missile_process(const qxproc* p) {
    return p && (p->pid == kPidSpear || p->pid == kPidProjectile || p->pid == kPid3dProjectile);
}

// The victim as the running fighter for the dispatch's middle steps. From a fighter's process
// the context swaps and swaps back (his_context_guard checks it); from a spear or projectile,
// or any process without a fighter context, the process becomes the victim's player and leaves
// that context again; from any other process (a bomb acting for its thrower) it swaps and then
// leaves the fighter context.
class victim_context {
  public:
    // The order of the tests matters. A fighter's process that has its context can swap. A
    // missile, or a process with no context to swap, has to become the victim's player by number,
    // which is why the victim is compared with p1_pdata.
    explicit victim_context(qxpdata_plyr* victim) : saved_(plyr_pdata) {
        if (fighter_process(aproc) && plyr_pdata) {
            swap_.emplace();
        } else if (missile_process(aproc) || !plyr_pdata) {
            become_ = true;
            if (victim == p1_pdata) become_plyr1_proc();
            else become_plyr2_proc();
        } else {
            swap_active_plyr_proc();
        }
    }
    // Runs at the end of the scope in reaction_xfer_him, so an early return added there would
    // still leave the victim's context. The swap guard undoes itself; the other two entries both
    // need exit_plyr_proc.
    ~victim_context() {
        if (swap_) {
            swap_.reset();
            return;
        }
        exit_plyr_proc();
        // Only the become path promises to bring back the context found at construction. A
        // mismatch stops debug and sanitizer builds, while other builds report it and carry on.
        if (become_ && plyr_pdata != saved_) {
#if !defined(NDEBUG) || defined(GAME_SANITIZE)
            OSPanic(__FILE__, __LINE__, "reaction: fighter context not restored\n");
#else
            OSReport("reaction: fighter context not restored\n");
#endif
        }
    }
    // A copy would leave the fighter context a second time when it was destroyed.
    victim_context(const victim_context&) = delete;
    victim_context& operator=(const victim_context&) = delete;

  private:
    qxpdata_plyr* saved_;
    std::optional<his_context_guard> swap_;
    bool become_ = false;
};

// The handle is resolved afresh on each call and the result can be null, so callers test it before
// use.
qxproc* main_proc_of(qxpdata_plyr* r) {
    return r ? reinterpret_cast<qxproc*>(qxitem_get(&r->main_proc)) : nullptr;
}

// The main process's pid decides when there is one. Without it the fighter data is compared with
// p1_pdata, so life is still taken from the right side.
bool is_player1(qxpdata_plyr* r, const qxproc* main) {
    return main ? main->pid == PID_PLYR1 : r == p1_pdata;
}

// Life loss of a fighter; demo fights take no life but the combo grows either way.
void take_life(qxpdata_plyr* loser, bool player1, f32 amount) {
    if (!demo_fight) {
        if (player1) adjust_p1_life(-amount);
        else adjust_p2_life(-amount);
    }
    if (loser) loser->combo_damage += amount;
}

// False for a null fighter, which lets callers read charge_multiplier directly after a true
// result.
bool charged(const qxpdata_plyr* r) {
    return r && until_tick_holds(r->charge_until);
}

bool low_or_ducking(u32 s) {
    return s == ST_CROUCHED || s == ST_LOW_MOVE || s == ST_DUCK_BLOCK || s == ST_TO_DUCK_BLOCK;
}

// The height-class block test of the running fighter (the victim).
bool blocks_by_height(s32 h) {
    // Classes 0 and 7 need a standing guard, 1 and 8 a ducking one, and 4 and 5 accept either.
    // Class 6 needs a standing guard and also refuses the crouched and duck-block states. Other
    // classes, 2 and 3 among them, cannot be stopped by guard alone, though a computer victim may
    // still block class 3 through computer_reaction_block.
    const u32 s = plyr_pdata ? plyr_pdata->state : 0;
    switch (h) {
    case 0:
    case 7:
        return am_i_blocking() && !am_i_duck_blocking();
    case 1:
    case 8:
        return am_i_duck_blocking() != 0;
    case 4:
    case 5:
        return am_i_blocking() || am_i_duck_blocking();
    case 6:
        return am_i_blocking() && !am_i_duck_blocking() && !low_or_ducking(s);
    default:
        return false;
    }
}

// The computer opponent's reaction block, with its refusals.
bool computer_reaction_block() {
    const qxpdata_plyr* r = plyr_pdata;
    if (!r) return false;
    // Asked before the refusals, so the AI is consulted even for a hit it is then not allowed to
    // block.
    const bool wants = drone_ai_check_block_at_reactions() != 0;
    const qxobj* o = plyr_obj;
    // Vertical speed together with gravity means the body is in flight, so no guard can be raised.
    // Either one alone does not refuse the block.
    if (o && o->vel.y != 0.0f && o->gravity != 0.0f) return false;
    if (r->block_disabled || r->block_locked || until_tick_holds(r->block_disabled_until)) return false;
    if (r->state == ST_DIZZY || r->state == ST_LYING) return false;
    if (am_i_airborn()) return false;
    if (g_drone_faked_out == 1) return false;
    return wants;
}

// The tests are in order of priority: a projectile row keeps its own block reaction even when the
// boss is the attacker, and the boss overrides the numbered levels. With another attacker, row 1
// (level 3) gives P3, row 109 (level 4) gives P5 and row 193 (level 1) gives P1.
u32 block_reaction(u32 level, const qxpdata_plyr* attacker) {
    if (level == BLOCK_LEVEL_PROJECTILE) return RR_BLOCK_HIT_PROJECTILE;
    if (attacker && attacker->fighter_id == kFighterBoss) return RR_BLOCK_HIT_BY_UZGRATH;
    if (level == 3) return RR_BLOCK_HIT_P3;
    if (level == 4 || level == 5) return RR_BLOCK_HIT_P5;
    return RR_BLOCK_HIT_P1;
}

// Step 6 of the dispatch, in the victim's context.
void clean_up_victim(qxpdata_plyr* victim, qxpdata_plyr* attacker, qxproc* victim_main) {
    switch (victim->fighter_id) {
    case 13:
        retract_pullhook(victim, 25, 6.0f);
        retract_pullhook(victim, 24, 6.0f);
        break;
    case 0:
        kill_spear();
        break;
    case 21:
        vrego_kill_eye_laser();
        break;
    case 6:
        pelskor_retract_arm_explicit();
        break;
    default:
        break;
    }
    // The slip voice keeps no handle yet (it is never stopped early): only the word is cleared.
    if (attacker && attacker->fighter_id == 20) victim->slip_voice_handle = 0;
    victim->projectile_in_flight = 0;
    if (attacker) attacker->projectile_in_flight = 0;
    scale_me_normal();
    if (victim->style_anims && victim->style_anims->anims[PLYR_STYLE_ANIMS - 1])
        plyr_spawn_anim(reinterpret_cast<std::uintptr_t>(victim->style_anims->anims[PLYR_STYLE_ANIMS - 1]),
                        p_animate_weapon_rest);
    if (qxobj* o = plyr_obj) o->placement_flags &= u8(~FOBJ_PINNED);
    if (qxitem_get(&victim->held_obj)) {
        release_other_player();
        qxproc* his_main = main_proc_of(attacker);
        // The attacker's main process is sent to j_exit because it was being held. When that
        // process is the one running this dispatch it is left alone, since redirecting it would
        // cut off the work still to be done here.
        if (his_main && his_main != aproc) xfer_player_proc(his_main, j_exit);
    }
    if (qxpdata_anim* p = plyr_anim_pdata) {
        p->cur.flags |= ANIM_ROOT_ZERO_WEIGHT;
        p->cur.rate = 1.0f;
    }
    const u32 push = is_player1(victim, victim_main) ? kPidPushP1 : kPidPushP2;
    // Stops the push belonging to the victim's side, except when the push process itself is
    // delivering this hit: destroying it would end the dispatch halfway.
    if (!(aproc && aproc->pid == push)) destroy_qxprocs_pid(push);
}

} // namespace

// The null result for an id outside the list is relied on by reaction_xfer_him, which then starts
// no routine.
qxproc_code reaction_routine_code(u32 id) {
    return id < NUM_REACTION_ROUTINES ? kRoutines[id].code : nullptr;
}

const char* reaction_routine_name(u32 id) {
    return id < NUM_REACTION_ROUTINES ? kRoutines[id].name : "";
}

s32 reaction_xfer_him(s32 n, s32 height_class, f32 damage) {
    // A number outside the table would read past it: refused before either fighter changes.
    if (n < 0 || u32(n) >= NUM_REACTIONS) {
        OSReport("reaction_xfer_him: reaction %d is not in the table\n", n);
        return 0;
    }
    // Read before the context changes, because inside victim_context the opponent is the attacker.
    // The attacker is reached through the victim rather than through plyr_pdata, which a missile's
    // process may not have.
    qxpdata_plyr* victim = his_pdata;
    if (!victim) return 0;
    qxpdata_plyr* attacker = victim->his_pdata;
    qxproc* victim_main = main_proc_of(victim);
    // Taken from the row that was asked for, before the boss remap below. A remapped reaction thus
    // keeps the lock effect of the original attack, while block level and flags come from the new
    // row.
    const u32 hit_type = tbl_xfer_addresses[n].hit_type;
    s32 result = 1;

    if (victim->fighter_id == kFighterBoss) {
        n = remap_reaction(n);
        // A remap result outside the table falls back to row 181, which is function 1 of the
        // victim's own style script.
        if (n < 0 || u32(n) >= NUM_REACTIONS) n = 181;
        if (attacker && (attacker->secondary_state & SEC_SPECIAL)) {
            if (damage > kBossSpecialThreshold) damage *= kBossSpecialScale;
        } else if (victim->computer_controlled) {
            damage *= drone_ai_get_uzgrath_damage_scale(victim);
        } else {
            damage *= kBossHumanScale;
        }
    }
    const reaction_entry& row = tbl_xfer_addresses[n];
    // Copies, because an airborne victim or a block may replace the row's choice while the
    // constant table stays as it is.
    u32 kind = row.kind;
    u32 target = row.target;

    bool air_reaction = false;
    if (is_he_airborn()) {
        // Counts only hits on a victim who is already reacting. With two counted, the next such
        // hit makes three and selects RR_ENOUGH_AIR_ALREADY; before that the victim gets
        // RR_HIT_AIRBORN1. Rows with RF_KEEP_IN_AIR still count but play their own reaction.
        if (victim->state & STATE_REACTING) ++victim->combo_air_hits;
        if (!(row.flags & RF_KEEP_IN_AIR)) {
            kind = REACTION_NATIVE;
            target = victim->combo_air_hits >= 3 ? RR_ENOUGH_AIR_ALREADY : RR_HIT_AIRBORN1;
            air_reaction = true;
        }
    }
    // Noted here while aproc is still seen from the striking side, for use after the victim's
    // context is entered.
    const bool from_spear = aproc && aproc->pid == kPidSpear;

    {
        victim_context in_victim(victim);
        clean_up_victim(victim, attacker, victim_main);
        const u32 saved_state = victim->state;
        const u32 saved_previous = victim->previous_state;

        bool blocked = blocks_by_height(height_class);
        // Gives a computer victim a second chance to block when its guard does not already cover
        // the height. Only this path sets the result to 0; a hit stopped by an ordinary guard
        // still returns 1.
        if (victim->computer_controlled && !blocked && computer_reaction_block()) {
            blocked = true;
            result = 0;
            face_opponent_now();
        }
        // Overrides both kinds of block. The result set to 0 above is put back to 1 further down
        // once blocked is false.
        if (height_class == 2 || (row.flags & RF_UNBLOCKABLE)) blocked = false;

        // With damage 0.2 and a damage_multiplier of 1, an open hit costs 0.2 * 0.75 = 0.15 and a
        // blocked one 0.2 * 0.1 * 0.75 = 0.015. The weapon style factor would raise the first to
        // 0.1875. Since the victim is the running fighter here, should_i_weapon_block asks about
        // the victim.
        f32 d = damage * (blocked ? kBlockedScale : victim->damage_multiplier);
        d *= kDamageScale;
        if (charged(attacker)) d *= attacker->charge_multiplier;
        if (should_i_weapon_block()) d *= kWeaponStyleScale;
        const bool player1 = is_player1(victim, victim_main);
        take_life(victim, player1, d);
        // A blocked hit that empties the bar is shown as a hit.
        if ((player1 ? p1_life : p2_life) == 0.0f) blocked = false;

        // Cleared after computer_reaction_block has read it, so a fake-out spoils the computer's
        // block for one connecting attack at most.
        g_drone_faked_out = 0;
        if (!blocked) result = 1;

        if (blocked) {
            if (attacker) attacker->contact_result = 2;
            // A block replaces the row's reaction and also any air reaction picked earlier.
            kind = REACTION_NATIVE;
            target = block_reaction(row.block_level, attacker);
        } else {
            if (attacker) attacker->contact_result = 1;
            // Hit type 1 locks the victim's block, which makes computer_reaction_block refuse and
            // is the condition for reaction_xfer_him_nohit. Types 0 and 2 release the lock, and
            // type 2 also cancels a running block_disabled_until timer.
            if (hit_type == 1) {
                victim->block_locked = 1;
                victim->block_disabled = 0;
                if (qxobj* o = plyr_obj) o->placement_flags |= FOBJ_FACE_OPPONENT;
            } else {
                victim->block_disabled = 0;
                victim->block_locked = 0;
                if (hit_type == 2) victim->block_disabled_until = 0;
            }
            ++victim->combo_hits;
            drone_ai_hit();
            // A fighter's streak grows with every unblocked hit it takes and returns to zero when
            // it lands one.
            ++victim->hit_streak;
            if (attacker) attacker->hit_streak = 0;
        }

        if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_anim_idle);
        // The air set-up excludes the other two, while ground and 3D can both run: rows 115 and
        // 116 carry 0x05. An air reaction forces the air set-up whatever the row's flags say.
        if (air_reaction || (row.flags & RF_AIR_MOVE)) {
            init_air_move_no_aniproc();
        } else {
            if (row.flags & RF_GROUND_MOVE) init_ground_move_no_aniproc();
            if (row.flags & RF_3D_MOVE) init_3d_move_no_aniproc();
        }
        // Puts back the pair saved before the set-up calls, so that set_my_state moves to
        // ST_HIT_REACTION from the state the victim was really in and not from one written by the
        // set-up.
        victim->state = saved_state;
        victim->previous_state = saved_previous;
        set_my_state(ST_HIT_REACTION);
        if (from_spear && air_reaction) victim->state = ST_REACTION_SPEAR_A;
        if (victim->plyr_flags & PLYR_FLAG_FROZEN) unfreeze_player();
    }

    // Done after the victim's context has been left. A victim without a main process still loses
    // life and has its counters and locks changed, but plays no reaction.
    if (victim_main) {
        switch (kind) {
        case REACTION_SHARED_SCRIPT:
            victim->reaction_function = target;
            xfer_player_proc(victim_main, r_call_script_function);
            break;
        case REACTION_STYLE_SCRIPT:
            victim->reaction_function = target;
            xfer_player_proc(victim_main, r_call_player_script_function);
            break;
        default:
            if (qxproc_code code = reaction_routine_code(target)) xfer_player_proc(victim_main, code);
            break;
        }
    }
    return result;
}

// Height class 2 rules out a block, so the dispatch is sure to add one to combo_hits, and the
// decrement beforehand cancels it. The other effects of an open hit remain, such as the hit
// streaks, contact_result and the lock change from the row's hit type.
s32 reaction_xfer_him_nohit(s32 n) {
    qxpdata_plyr* him = his_pdata;
    if (!him || !him->block_locked) return 0;
    --him->combo_hits;
    return reaction_xfer_him(n, 2, 0.0f);
}

namespace {

// The damage routines' common rule: the other player's charge and the running fighter's weapon
// style weigh the amount, whoever loses it.
void damage_of(bool loser_is_player1, f32 amount) {
    // Neither a block nor the loser's damage_multiplier counts here. An amount of 0.1 costs 0.075;
    // a charge_multiplier of 2 on the other player would make it 0.15, and the weapon style
    // 0.1875.
    qxpdata_plyr* loser = loser_is_player1 ? p1_pdata : p2_pdata;
    qxpdata_plyr* other = loser_is_player1 ? p2_pdata : p1_pdata;
    f32 d = amount * kDamageScale;
    if (charged(other)) d *= other->charge_multiplier;
    if (should_i_weapon_block()) d *= kWeaponStyleScale;
    take_life(loser, loser_is_player1, d);
}

// Every process other than player 1's main process counts as player 2's side. damage_him and
// damage_me therefore belong in a fighter's own process; elsewhere damage_p1 and damage_p2 name
// the loser outright.
bool running_player1() {
    return aproc && aproc->pid == PID_PLYR1;
}

} // namespace

void damage_him(f32 amount) {
    damage_of(!running_player1(), amount);
}

void damage_me(f32 amount) {
    damage_of(running_player1(), amount);
}

void damage_p1(f32 amount) {
    damage_of(true, amount);
}

void damage_p2(f32 amount) {
    damage_of(false, amount);
}

// Control passes to the script for good: no return value follows the call, so it must not come
// back. The function number was left in reaction_function by the dispatch.
f32 r_call_script_function() {
    const u32 f = plyr_pdata ? plyr_pdata->reaction_function : 0;
    cmdscript_execute_and_jump(&reactions_cmo, f);
}

f32 r_call_player_script_function() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) {
        // Without fighter data there is no style slot to take a script from, so the process goes
        // to its exit.
        jump_sleep(j_exit, 0.0f);
        return 0.0f;
    }
    // Slot 0 until a style has been chosen.
    const style_slot* slot = active_style_slot_of(r);
    cmdscript_execute_and_jump(&slot->script, r->reaction_function);
}

// Target of the empty rows. Such a row can still take life, count the hit and put the victim in
// the hit state; it only lacks a move set-up and a reaction to play. An airborne victim gets an
// air reaction instead, since the row has no RF_KEEP_IN_AIR.
f32 r_ZZZZZZZ() {
    return 1.0f;
}
