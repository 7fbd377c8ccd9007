/*
 * Turns a press of an attack button into a move. The switch handlers run in the press's process,
 * apply the refusal rules in switch_player_xfer and restart the fighter's own process at the
 * matching x_attack routine. There x_attack tries a jump attack, then a special from the fighter's
 * sequence tables, then the active style's move for the button and stick. Both kinds of ground
 * move end in runners that never return, so whatever a move needs recorded must be written before
 * its runner is called. The scan depends on the active-fighter globals and on the player's stick
 * log.
 */
#include "fight/joy_attack.h"

#include "fight/arm_blade.h"
#include "fight/boss.h"
#include "fight/chores.h"
#include "fight/forces.h"
#include "fight/moves.h"
#include "fight/moves_native.h"
#include "fight/forces.h"
#include "fight/moves.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/qx_cmdscript.h"
#include "fight/boss.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "rig/plyr.h"
#include "rig/anim_proc.h"
#include "rig/plyr_table.h"
#include "rig/weapon.h"
#include "finishing/galdreth.h"

#include <cmath>

// The bit stays -1 until copy_last_switch has found a logged press for that player.
s32 p1_last_switch_bit = -1, p2_last_switch_bit = -1;
u32 p1_last_switch_time = 0, p2_last_switch_time = 0;

namespace {

// ---- Routines by id.

const qxproc_code kRoutines[NUM_MOVE_ROUTINES] = {
    throw_spear,      hexmor_fire_gun,        blind_esp_push,        blind_esp_throw,
    pelskor_spin,     pelskor_slice_and_dice, dorvek_stomp,          super_slide,
    the_whip_switch,  throw_iceball,          volkrash_shaker,       vrego_ball,
    vrego_eye_laser2, do_my_galdreth,         uzgrath_taunt_cam_cut, uzgrath_bad_breath,
};

// ---- The sequence tables, per fighter and button. Codes oldest first.

constexpr u32 T = SEQ_TOWARD, A = SEQ_AWAY, U = SEQ_UP, D = SEQ_DOWN, E = SEQ_END;
// Marks an entry that is gated by is_galdreth_allowed instead of by a disabled-move check.
constexpr u32 FIN = SEQ_FINISHING;
// Packs an entry's second word for a target run by move_routine: routine(27) is 1 << 24 | 27, or
// 0x0100001B, which the scan splits back into kind 1 and a maximum age of 27 exec ticks.
constexpr u32 routine(u32 age) {
    return seq_kind_age(SEQ_ROUTINE, age);
}
// As routine(), but the target is a function number in the fighter's own_script.
constexpr u32 own(u32 age) {
    return seq_kind_age(SEQ_OWN_SCRIPT, age);
}
// As routine(), but the target is a function number in reactions_cmo, which is not tied to one
// fighter.
constexpr u32 reactions(u32 age) {
    return seq_kind_age(SEQ_REACTIONS_SCRIPT, age);
}
// Every FIN entry below runs this one routine; the fighters differ only in the stick sequence and
// its time limit.
constexpr u32 GALDRETH = MR_DO_MY_GALDRETH;

// An entry is a move id, a kind with its age limit, a target, then the codes. This one runs
// MR_THROW_SPEAR when the last two stick presses are away, then toward, both at most 27 exec ticks
// old, and move 0x1203 is not disabled. A move id must keep its top bit clear, because that is how
// the scan tells the next entry from another code.
const u32 scan_vezhrak_1[] = {0x1203, routine(27), MR_THROW_SPEAR, A, T, E};
// The third word is the function number in the fighter's own script, here 3.
const u32 scan_vezhrak_2[] = {0x420B, own(25), 3, D, A, E};
// A move id of 0 means that the scan asks for no disabled-move check.
const u32 scan_vezhrak_3[] = {0, own(25), 2, T, A, E};
const u32 scan_vezhrak_4[] = {FIN, routine(50), GALDRETH, A, A, D, A, E};
const u32 scan_hexmor_1[] = {0, own(30), 1, D, T, E};
const u32 scan_hexmor_2[] = {FIN, routine(50), GALDRETH, D, T, T, D, E};
const u32 scan_hexmor_3[] = {0, own(30), 0, T, T, D, E};
const u32 scan_hexmor_4[] = {0, routine(27), MR_HEXMOR_FIRE_GUN, A, T, E};
// Three entries in one table: each starts right after the codes of the one before, and only the
// last is closed by E. They are tried from left to right and the first match runs.
const u32 scan_yrvan_1[] = {0, own(25), 5, A, T, 0, own(25), 4, T, A, 0, own(25), 2, D, A, E};
const u32 scan_yrvan_2[] = {FIN, routine(50), GALDRETH, U, D, U, D, E};
const u32 scan_yrvan_3[] = {0x1220, own(25), 0, D, A, E};
const u32 scan_zehnupavro_1[] = {0x1209, own(30), 0, A, T, E};
const u32 scan_zehnupavro_3[] = {FIN, routine(40), GALDRETH, D, U, A, E};
const u32 scan_zehnupavro_4[] = {0, own(25), 1, D, A, E};
const u32 scan_weskagholan_1[] = {0, own(30), 2, D, A, E};
const u32 scan_weskagholan_2[] = {0, own(25), 4, T, T, E};
const u32 scan_weskagholan_3[] = {0, own(30), 3, T, D, E};
const u32 scan_weskagholan_4[] = {0, own(25), 5, D, A, FIN, routine(50), GALDRETH, T, T, D, T, E};
const u32 scan_blind_1[] = {0, own(40), 0, A, D, A, E};
const u32 scan_blind_2[] = {0, routine(30), MR_BLIND_ESP_PUSH, T, T, E};
const u32 scan_blind_3[] = {FIN, routine(50), GALDRETH, T, A, T, D, E};
const u32 scan_blind_4[] = {0, routine(30), MR_BLIND_ESP_THROW, D, A, E};
const u32 scan_pelskor_1[] = {0x1206, own(30), 2, A, T, 0x1206, own(30), 3, T, A, E};
const u32 scan_pelskor_2[] = {FIN, routine(40), GALDRETH, T, T, U, E};
const u32 scan_pelskor_3[] = {0, routine(25), MR_PELSKOR_SPIN, D, A, E};
const u32 scan_pelskor_4[] = {0x120F, routine(25), MR_PELSKOR_SLICE_AND_DICE, A, T, E};
const u32 scan_vostik_1[] = {0x1213, own(25), 0, A, D, E};
const u32 scan_vostik_2[] = {FIN, routine(50), GALDRETH, T, A, D, D, E};
const u32 scan_vostik_3[] = {0, routine(25), MR_DORVEK_STOMP, A, T, E};
const u32 scan_irbeth_1[] = {0x1207, own(30), 2, D, A, E};
const u32 scan_irbeth_2[] = {FIN, routine(50), GALDRETH, A, T, T, D, E};
const u32 scan_irbeth_3[] = {0x3201, own(20), 0, T, T, E};
const u32 scan_okthar_1[] = {0, own(30), 6, T, T, 0x120E, own(25), 3, D, A, E};
const u32 scan_okthar_3[] = {FIN, routine(50), GALDRETH, A, T, T, T, E};
const u32 scan_okthar_4[] = {0x1217, own(30), 0, T, T, E};
const u32 scan_shekrash_1[] = {FIN, routine(50), GALDRETH, T, A, U, D, E};
const u32 scan_shekrash_3[] = {0, own(25), 0, D, A, E};
const u32 scan_shekrash_4[] = {0x1212, routine(25), MR_SUPER_SLIDE, D, T, E};
const u32 scan_duskelvehra_1[] = {0x1208, own(25), 1, D, A, E};
const u32 scan_duskelvehra_3[] = {FIN, routine(50), GALDRETH, A, A, T, A, E};
const u32 scan_duskelvehra_4[] = {0, own(25), 3, A, D, E};
const u32 scan_gozram_1[] = {FIN, routine(50), GALDRETH, A, A, U, U, E};
const u32 scan_gozram_2[] = {0x420E, routine(30), MR_THE_WHIP_SWITCH, D, U, E};
const u32 scan_gozram_3[] = {0, own(25), 0, T, T, E};
const u32 scan_ulvent_1[] = {0x120A, own(30), 0, D, A, E};
const u32 scan_ulvent_2[] = {FIN, routine(50), GALDRETH, A, T, T, D, E};
const u32 scan_ulvent_4[] = {0, own(30), 2, A, T, E};
const u32 scan_seluvra_1[] = {0x120D, own(30), 1, A, T, E};
const u32 scan_seluvra_2[] = {FIN, routine(50), GALDRETH, D, U, T, T, E};
const u32 scan_zogmar_1[] = {0, own(30), 1, A, T, E};
const u32 scan_zogmar_3[] = {FIN, routine(50), GALDRETH, U, U, U, T, E};
const u32 scan_zogmar_4[] = {0, own(30), 2, T, D, E};
const u32 scan_vespryn_1[] = {FIN, routine(45), GALDRETH, U, U, T, E};
const u32 scan_vespryn_2[] = {0, own(25), 1, T, A, E};
const u32 scan_vespryn_4[] = {0, own(30), 2, A, D, E};
const u32 scan_keshult_1[] = {0, own(25), 4, D, A, E};
const u32 scan_keshult_2[] = {0, own(25), 5, T, T, 0x1218, own(25), 3, A, T, E};
const u32 scan_keshult_3[] = {FIN, routine(50), GALDRETH, A, T, T, D, E};
const u32 scan_keshult_4[] = {0x1221, own(25), 0, A, D, E};
const u32 scan_volkrash_1[] = {0, routine(25), MR_THROW_ICEBALL, D, T, E};
const u32 scan_volkrash_2[] = {0, routine(25), MR_VOLKRASH_SHAKER, A, D, E};
const u32 scan_volkrash_3[] = {FIN, routine(50), GALDRETH, A, T, T, D, E};
const u32 scan_volkrash_4[] = {0x1214, own(30), 0, A, T, E};
const u32 scan_fatman_1[] = {0, own(25), 7, D, A, E};
const u32 scan_fatman_2[] = {0x4205, own(25), 2, A, T, E};
const u32 scan_fatman_3[] = {0, own(25), 6, T, A, E};
const u32 scan_fatman_4[] = {0, own(25), 3, T, T, FIN, routine(50), GALDRETH, A, A, A, D, E};
const u32 scan_vrego_1[] = {
    0, routine(25), MR_VREGO_BALL, A, T, FIN, routine(50), GALDRETH, T, U, U, D, E};
const u32 scan_vrego_2[] = {0, routine(25), MR_VREGO_EYE_LASER2, T, T, E};
// 111 and 112 are functions of reactions_cmo, and scan_wedrix_1 and scan_wedrix_3 name the same
// two with the same move ids.
const u32 scan_torch_1[] = {0x1215, reactions(30), 111, A, T, E};
const u32 scan_torch_2[] = {0, own(25), 0, A, D, A, E};
const u32 scan_torch_3[] = {0x1216, reactions(30), 112, D, T, E};
const u32 scan_wedrix_1[] = {0x1215, reactions(30), 111, A, T, E};
const u32 scan_wedrix_3[] = {0x1216, reactions(30), 112, D, T, E};
const u32 scan_wedrix_4[] = {0, own(25), 0, D, A, E};

// Indexed by fighter id, then by button minus 1: fighter 19 with button 2 gives scan_volkrash_2.
// The row order is tied to the ids, and sequence_condition tests the same numbers, so a moved row
// would get another fighter's conditions. A null means no specials on that button, and x_attack
// goes straight to the style move.
const u32* const kSequences[NUM_FIGHTERS][4] = {
    {scan_vezhrak_1, scan_vezhrak_2, scan_vezhrak_3, scan_vezhrak_4},
    {scan_hexmor_1, scan_hexmor_2, scan_hexmor_3, scan_hexmor_4},
    {scan_yrvan_1, scan_yrvan_2, scan_yrvan_3, nullptr},
    {scan_zehnupavro_1, nullptr, scan_zehnupavro_3, scan_zehnupavro_4},
    {scan_weskagholan_1, scan_weskagholan_2, scan_weskagholan_3, scan_weskagholan_4},
    {scan_blind_1, scan_blind_2, scan_blind_3, scan_blind_4},
    {scan_pelskor_1, scan_pelskor_2, scan_pelskor_3, scan_pelskor_4},
    {scan_vostik_1, scan_vostik_2, scan_vostik_3, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {scan_irbeth_1, scan_irbeth_2, scan_irbeth_3, nullptr},
    {scan_okthar_1, nullptr, scan_okthar_3, scan_okthar_4},
    {scan_shekrash_1, nullptr, scan_shekrash_3, scan_shekrash_4},
    {scan_duskelvehra_1, nullptr, scan_duskelvehra_3, scan_duskelvehra_4},
    {scan_gozram_1, scan_gozram_2, scan_gozram_3, nullptr},
    {scan_ulvent_1, scan_ulvent_2, nullptr, scan_ulvent_4},
    {scan_seluvra_1, scan_seluvra_2, nullptr, nullptr},
    {scan_zogmar_1, nullptr, scan_zogmar_3, scan_zogmar_4},
    {scan_vespryn_1, scan_vespryn_2, nullptr, scan_vespryn_4},
    {scan_keshult_1, scan_keshult_2, scan_keshult_3, scan_keshult_4},
    {scan_volkrash_1, scan_volkrash_2, scan_volkrash_3, scan_volkrash_4},
    {scan_fatman_1, scan_fatman_2, scan_fatman_3, scan_fatman_4},
    {scan_vrego_1, scan_vrego_2, nullptr, nullptr},
    {scan_torch_1, scan_torch_2, scan_torch_3, nullptr},
    {scan_wedrix_1, nullptr, scan_wedrix_3, scan_wedrix_4},
};

// ---- Players.

qxpdata_plyr* record_of(u32 player) {
    return player == 0 ? p1_pdata : p2_pdata;
}
u32 player_state_of(u32 player) {
    return player == 0 ? p1_state : p2_state;
}
u32 pressing_player() {
    // Without a press record the answer is player 0.
    return switch_pdata ? reinterpret_cast<const qxpdata_switch*>(switch_pdata)->player : 0;
}
// The running fighter's player: 1 when its object is not player 1's.
u32 my_player() {
    return plyr_obj == p1_obj ? 0 : 1;
}

// The newest entry of the player's button log into its last-switch pair.
void copy_last_switch(u32 player) {
    const switch_log& log = player == 0 ? p1_switch_log : p2_switch_log;
    const s32 newest = player == 0 ? p1_log_index : p2_log_index;
    // A negative index means an empty log; the pair then keeps its earlier values.
    if (newest < 0) return;
    (player == 0 ? p1_last_switch_bit : p2_last_switch_bit) = log[newest].sw;
    (player == 0 ? p1_last_switch_time : p2_last_switch_time) = log[newest].tick;
}

// The active style slot; a fighter whose first style change has not run yet fights in slot 0.
style_slot* active_slot(qxpdata_plyr* r) {
    return active_style_slot_of(r);
}
s32 active_slot_index(const qxpdata_plyr* r) {
    // A negative slot means that no style is set yet; it counts as slot 0, so the result can be
    // used as an index.
    return r->active_style_slot < 0 ? 0 : r->active_style_slot;
}

bool later_than_now(u32 until_tick) {
    // The limit tick itself is already free: with a limit of 500, tick 499 is still locked and
    // tick 500 is not. Limits count in game ticks, while the ages in the sequence scan count in
    // exec ticks.
    return until_tick > game_tick_ctr;
}

// ---- Running a move.

[[noreturn]] void run_script(const cmo* script, u32 function) {
    cmdscript_execute_and_jump(script, function);
}

[[noreturn]] void run_routine(u32 id) {
    const qxproc_code r = move_routine(id);
    // An id outside the routine range leads to the common move exit, so the process is never sent
    // to a null routine.
    jump_sleep(r ? r : j_exit, 0.0f);
    qxproc_die();
}

// The common ending of a press that starts no move: state 0, back to the stance, the common
// move exit.
[[noreturn]] void no_move() {
    set_my_state(ST_NORMAL);
    blend_to_stance(0.1f);
    jump_sleep(j_exit, 0.0f);
    qxproc_die();
}

} // namespace

// The cases need no break, since each runner is noreturn. The target is a function number for the
// script kinds and a move_routine id for MOVE_ROUTINE.
void run_fstyle_move(const fstyle_move& m) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) no_move();
    // The repeat count goes by the entry's target word.
    plyr_going_to_attack_with_action(m.target);
    switch (m.kind) {
    case MOVE_STYLE_SCRIPT:
        run_script(&active_slot(r)->script, m.target);
    case MOVE_ROUTINE:
        run_routine(m.target);
    case MOVE_OWN_SCRIPT:
        run_script(&r->own_script, m.target);
    case MOVE_REACTIONS_SCRIPT:
        run_script(&reactions_cmo, m.target);
    default:
        no_move();
    }
}

namespace {

// Whether the fighter's table for the button may run, by the opponent's record.
bool sequence_condition(s32 fighter, s32 button) {
    // The limits cover the whole table of a button, not one entry. A refusal only skips the scan;
    // the press still gives the style's normal move. With no opponent record nothing is limited.
    const qxpdata_plyr* h = his_pdata;
    if (!h) return true;
    switch (button) {
    case 1:
        switch (fighter) {
        case 0:
            return h->combo_hits < 2;
        case 5:
            return h->state != ST_SLAM_LAUNCHED;
        case 15:
            // The only case that also looks at the attacker: he must have his weapon.
            return h->combo_air_hits < 3 && h->combo_hits < 5 && plyr_check_has_weapon(plyr_pdata);
        case 19:
            return h->combo_air_hits < 2;
        default:
            return true;
        }
    case 2:
        // The entry in scan_volkrash_2 has move id 0, so the scan would not check whether the move
        // is disabled; 0x1204 is checked here instead.
        if (fighter == 19) return !is_this_move_disabled_exec(0x1204) && h->combo_air_hits < 2;
        if (fighter == 20) return h->combo_hits == 0;
        return true;
    case 3:
        if (fighter == 11) return h->combo_air_hits < 2 && h->combo_hits < 3;
        return true;
    default:
        return true;
    }
}

// The common body of the five attack routines, run in the fighter's process. The order is the
// priority: jump attack, special, then style move or button 5 override.
f32 x_attack(s32 button) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return -1.0f;
    increment_trial_state_value(u32(button), 0);
    increment_trial_state_value(u32(9 + active_slot_index(r)), 0);
    // On the ground pre_attack_chores sets this for every button, so the line matters for the jump
    // attacks below, where buttons 1, 2 and 4 leave the flag alone.
    if (button == 3 || button == 5) r->block_disabled = 1;
    if (am_i_airborn() && r->state == ST_JUMP_TOWARD_FLIGHT) {
        // Buttons 1 and 2 punch; 3, 4 and also 5 kick, with a separate routine for big characters.
        // The ground chores and the sequence scan are skipped in the air.
        const qxproc_code jump = button <= 2              ? j_flying_punch
                                 : am_i_a_big_character() ? j_flying_kick
                                                          : j_flying_kick2;
        jump_sleep(jump, 0.0f);
        return 0.0f;
    }
    // Must come before the scan and the style move, since both jump away and would leave the
    // fighter without the attack state and facing set up here.
    pre_attack_chores();
    const s32 stick = my_joypad_state_5();
    if (button <= 4) {
        // Comes after pre_attack_chores, so ST_CHOOSING_ATTACK replaces the state chosen there.
        if (stick == 2) {
            init_ground_move();
            set_my_state(ST_CHOOSING_ATTACK);
        }
        const u32* table = switch_sequence_table(r->fighter_id, button);
        // Returns only when no entry ran; the press then falls through to the style move.
        if (table && sequence_condition(r->fighter_id, button)) scan_switch_sequences(table);
    }
    const u32 style = active_slot(r)->style;
    // A copy, so the override below can replace it without changing the shared table. A style
    // number out of range uses row 0.
    fstyle_move m = fstyle_table[style < NUM_FSTYLES ? style : 0]
                        .moves[fstyle_move_index(u32(button), u32(stick))];
    // Button 5 has no sequence table; instead a fighter may replace the style's move separately
    // for each stick position.
    if (button == 5) {
        const plyr_table_row* row = plyr_table_row_of(r->fighter_id);
        if (row && row->overrides[stick].kind != OVERRIDE_NONE)
            m = {row->overrides[stick].kind, row->overrides[stick].value};
        // This one move can be disabled by id; the press then ends in the stance, with no
        // substitute attack.
        if (stick == 0 && r->fighter_id == 13 && active_slot_index(r) == 1 &&
            is_this_move_disabled_exec(0x420C))
            no_move();
    }
    run_fstyle_move(m);
}

// Whether the log entry is a press of the code's direction.
bool press_matches(const switch_log_entry& e, u32 code, s32 toward, s32 away) {
    // Sides arrive already translated to switch numbers, because toward and away depend on where
    // the opponent stands. Up and down are fixed at 12 and 14.
    switch (code) {
    case SEQ_TOWARD:
        return e.sw == toward;
    case SEQ_AWAY:
        return e.sw == away;
    case SEQ_UP:
        return e.sw == 12;
    case SEQ_DOWN:
        return e.sw == 14;
    default:
        return false;
    }
}

bool is_code(u32 w) {
    // SEQ_END also has the top bit set, so it has to be excluded by name or the count would run
    // past the end of the table.
    return w != SEQ_END && (w & 0x80000000u) != 0;
}

} // namespace

qxproc_code move_routine(u32 id) {
    // kRoutines must stay in the order of the MR_ ids, since the id minus MR_BASE is the index.
    return id >= MR_BASE && id < MR_END ? kRoutines[id - MR_BASE] : nullptr;
}

const u32* switch_sequence_table(s32 fighter, s32 button) {
    if (fighter < 0 || fighter >= s32(NUM_FIGHTERS) || button < 1 || button > 4) return nullptr;
    return kSequences[fighter][button - 1];
}

// Runs in the press process, so it works from the player's globals and not from the active-fighter
// context. Each failed rule drops the press without queueing it.
void switch_player_xfer(qxproc_code routine, s32 button) {
    const u32 player = pressing_player();
    qxpdata_plyr* r = record_of(player);
    qxproc* proc = player == 0 ? p1_proc : p2_proc;
    if (!r || !proc) return;
    // During this state a press does not restart the process; it only changes the state to show
    // which pair of buttons was used. Button 5 and the block do nothing here. The later rules are
    // not reached, and the last-switch pair is not updated.
    if (r->state == ST_JUMP_TOWARD) {
        if (button == 1 || button == 2) r->state = ST_JUMP_TOWARD_ATTACK_12;
        if (button == 3 || button == 4) r->state = ST_JUMP_TOWARD_ATTACK_34;
        return;
    }
    const u32 ps = player_state_of(player);
    if (ps != 3 && ps != 4) return;
    // ST_FINISH_WINDOW is let through although a busy state normally refuses the press.
    if ((r->state & STATE_BUSY) && r->state != ST_FINISH_WINDOW) return;
    if (r->state & STATE_BLOCKING) return;
    if (later_than_now(r->attacks_disabled_until)) return;
    if ((player == 0 ? p1_life : p2_life) == 0.0f) return;
    xfer_proc(proc, routine);
    // Only an accepted press gets here, so the pair describes the press that started the attack,
    // not one that was refused.
    copy_last_switch(player);
}

f32 switch_proc_attack_1() {
    switch_player_xfer(x_attack_1, 1);
    return -1.0f;
}
f32 switch_proc_attack_2() {
    switch_player_xfer(x_attack_2, 2);
    return -1.0f;
}
f32 switch_proc_attack_3() {
    switch_player_xfer(x_attack_3, 3);
    return -1.0f;
}
f32 switch_proc_attack_4() {
    switch_player_xfer(x_attack_4, 4);
    return -1.0f;
}

// Adds a lock per style slot to the common rules. A stick held toward the opponent gets past the
// lock, and only slots 0 and 1 are looked up in attack5_disabled_until.
f32 switch_proc_attack_5() {
    const u32 player = pressing_player();
    qxpdata_plyr* r = record_of(player);
    if (!r) return -1.0f;
    // is_pad_towards works on the active fighter, which a press process does not have, so the
    // context is set up for this one test.
    plyr_pdata = r;
    plyr_obj = player == 0 ? p1_obj : p2_obj;
    his_obj = player == 0 ? p2_obj : p1_obj;
    const s32 slot = active_slot_index(r);
    const bool refused = !is_pad_towards() && (slot == 0 || slot == 1) &&
                         later_than_now(r->attack5_disabled_until[slot]);
    // The context is cleared, not restored to earlier values, and this happens on both outcomes
    // before the transfer.
    plyr_obj = nullptr;
    his_obj = nullptr;
    plyr_pdata = nullptr;
    if (!refused) switch_player_xfer(x_attack_5, 5);
    return -1.0f;
}

// xfer_proc takes a routine without arguments, so each button needs its own entry point to carry
// its number.
f32 x_attack_1() {
    return x_attack(1);
}
f32 x_attack_2() {
    return x_attack(2);
}
f32 x_attack_3() {
    return x_attack(3);
}
f32 x_attack_4() {
    return x_attack(4);
}
f32 x_attack_5() {
    return x_attack(5);
}

// Prepares a ground attack: block off, facing, head tracking, weapon trail, state and animation
// process.
void pre_attack_chores() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    r->block_disabled = 1;
    // An opponent in a side step would leave the line of attack, so a fighter already nearly
    // facing him gets the flag that keeps him turned that way.
    if (plyr_obj && std::fabs(get_my_angle_y_error()) < 1.0f && his_pdata &&
        his_pdata->state == ST_SIDE_STEP)
        plyr_obj->placement_flags |= FOBJ_FACE_OPPONENT;
    rotate_towards_him(0.4f);
    if (plyr_obj) plyr_obj->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
    if (should_i_weapon_block()) weapon_trail_on();
    // These states were set for a special purpose and survive the attack's start; any other
    // becomes ST_ATTACK.
    switch (r->state) {
    case ST_ESCAPE:
    case ST_CHARGING:
    case ST_TAUNTING:
    case ST_ATTACK_NO_REVERSAL:
    case ST_ATTACK_TESTED:
        break;
    default:
        set_my_state(ST_ATTACK);
    }
    // Reached only if the fighter was already in this state, because the switch above never sets
    // it.
    if (r->state == ST_ATTACK_NO_REVERSAL) {
        increment_trial_state_value(8, 0);
        r->attack_height = 2;
    }
    // Puts the animation process back at p_animate, whatever routine it was running.
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
}

// Compares each entry's codes with the newest stick presses, working backwards. Presses older than
// the sequence do not matter, but an extra one inside it breaks the match.
void scan_switch_sequences(const u32* table) {
    if (!table || !plyr_pdata) return;
    const u32 player = my_player();
    const switch_log& log = player == 0 ? p1_pad_switch_log : p2_pad_switch_log;
    const s32 newest = player == 0 ? p1_pad_log_index : p2_pad_log_index;
    const u32 ps = player_state_of(player);
    // An empty log can match nothing, except in player state 4, where the log is not consulted.
    if (newest < 0 && ps != 4) return;
    // Sides are judged from where the fighters stand now, so presses logged before they changed
    // places are read the new way round.
    const bool right_is_toward = which_way_is_towards() < 0.0f;
    const s32 toward = right_is_toward ? 13 : 15, away = right_is_toward ? 15 : 13;
    const u32* w = table;
    for (u32 entry = 0; entry < SEQ_MAX_ENTRIES && *w != SEQ_END; ++entry) {
        // Bits 24 to 27 hold the kind; the mask removes them and leaves the age limit.
        const u32 move_id = w[0], kind = (w[1] >> 24) & 0xF, max_age = w[1] & 0xF0FFFFFFu;
        const u32 target = w[2];
        const u32* codes = w + 3;
        u32 n = 0;
        while (is_code(codes[n])) {
            // More than SEQ_MAX_CODES codes in a row ends the whole scan, which bounds the walk
            // through a table.
            if (++n > SEQ_MAX_CODES) return;
        }
        // Moved on before the match is tested, so that continue lands on the next entry.
        w = codes + n;
        bool match;
        if (ps == 4) {
            // In this state the journey's forced special picks the entry by its target; stick
            // presses, disabled moves and the finishing flag are not asked about.
            match = target == journey_data.forced_special;
        } else {
            match = newest >= 0;
            for (u32 j = 0; match && j < n; ++j) {
                // For the codes A, T, j = 0 compares T with the newest press and j = 1 compares A
                // with the one before. Adding the log size keeps the index positive across the
                // wrap: newest 0 with j = 1 gives the last slot.
                const s32 at = (newest - s32(j) + SWITCH_LOG_SIZE) % SWITCH_LOG_SIZE;
                const switch_log_entry& e = log[at];
                // The distance between the ticks, taken in either direction so the unsigned
                // subtraction cannot wrap. Every press in the sequence must be within the limit,
                // not just the newest.
                const u32 age =
                    exec_tick_ctr >= e.tick ? exec_tick_ctr - e.tick : e.tick - exec_tick_ctr;
                match = press_matches(e, codes[n - 1 - j], toward, away) && age <= max_age;
            }
            if (match && move_id == SEQ_FINISHING)
                match = is_galdreth_allowed() != 0;
            else if (match && move_id != 0)
                match = !is_this_move_disabled_exec(move_id);
        }
        if (!match) continue;
        // Both records have to be made before the runner, because nothing after it is executed.
        plyr_going_to_attack_with_action(target);
        share_my_attack_info(2.0f, 0.3f);
        qxpdata_plyr* r = plyr_pdata;
        switch (kind) {
        case SEQ_ROUTINE:
            run_routine(target);
        case SEQ_STYLE_SCRIPT:
            run_script(&active_slot(r)->script, target);
        case SEQ_OWN_SCRIPT:
            run_script(&r->own_script, target);
        case SEQ_REACTIONS_SCRIPT:
            run_script(&reactions_cmo, target);
        default:
            break;
        }
    }
}

void update_my_last_switch() {
    // Takes the player from the running fighter, not from switch_pdata, so it belongs in the
    // fighter's process.
    copy_last_switch(my_player());
}

void share_my_attack_info(f32 frames, f32 rate) {
    if (!plyr_pdata) return;
    // Estimates the tick of the hit, rounded to the nearest: 2 frames at rate 0.3 are 6.67 ticks,
    // stored as 7 ticks from now. The rate must be above 0.
    plyr_pdata->attack_land_tick = exec_tick_ctr + u32(0.5f + frames / rate);
    plyr_pdata->attack_counter += 1;
}

f32 do_my_galdreth() {
    // The scan checks only the flag, and in player state 4 not even that, so both conditions are
    // tested here. If the opponent is not dizzy, the entered sequence ends in the common exit and
    // no style move follows.
    if (f_galdreth_available && his_pdata && his_pdata->state == ST_DIZZY) {
        // Set before the jump, which leaves this routine.
        f_galdreth_was_done = 1;
        jump_sleep(start_galdreth, 0.0f);
    } else {
        jump_sleep(j_exit, 0.0f);
    }
    return 0.0f;
}

s32 is_galdreth_allowed() {
    return s32(f_galdreth_available);
}
