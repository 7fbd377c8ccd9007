#pragma once
// Attack dispatch: the five attack buttons' switch handlers, the attack routines that choose a
// jump attack, a special move by its stick sequence or the active style's button move, and the
// special-move sequence tables of every fighter.
#include "fight/fight_styles.h"
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

// Sequence input codes (oldest first in an entry).
inline constexpr u32 SEQ_TOWARD = 0x80000001u;
inline constexpr u32 SEQ_AWAY = 0x80000002u;
inline constexpr u32 SEQ_UP = 0x80000003u;
inline constexpr u32 SEQ_DOWN = 0x80000004u;
inline constexpr u32 SEQ_END = 0xFFFFFFFFu;
inline constexpr u32 SEQ_MAX_CODES = 30;
inline constexpr u32 SEQ_MAX_ENTRIES = 12;
// A move id that stands for the finishing move: allowed only while one is available.
inline constexpr u32 SEQ_FINISHING = 0x3FFFFFFEu;
// Entry kinds (bits 24..27 of the second word): these number the runners differently from the
// style moves.
inline constexpr u32 SEQ_ROUTINE = 1;
inline constexpr u32 SEQ_STYLE_SCRIPT = 2;
inline constexpr u32 SEQ_OWN_SCRIPT = 3;
inline constexpr u32 SEQ_REACTIONS_SCRIPT = 4;
constexpr u32 seq_kind_age(u32 kind, u32 max_age) {
    return kind << 24 | max_age;
}

// The switch number and exec tick of the button press that started the current attack, per
// player.
extern s32 p1_last_switch_bit, p2_last_switch_bit;
extern u32 p1_last_switch_time, p2_last_switch_time;

// The routine of a move_routine id, or 0 for any other value.
qxproc_code move_routine(u32 id);
// A fighter's sequence table for attack button 1..4, or 0 when it has none.
const u32* switch_sequence_table(s32 fighter, s32 button);

f32 switch_proc_attack_1();
f32 switch_proc_attack_2();
f32 switch_proc_attack_3();
f32 switch_proc_attack_4();
f32 switch_proc_attack_5();
// The refusal rules of a press (button 0 the block); on success the pressing player's fighter
// process restarts at the routine.
void switch_player_xfer(qxproc_code routine, s32 button);

f32 x_attack_1();
f32 x_attack_2();
f32 x_attack_3();
f32 x_attack_4();
f32 x_attack_5();
void pre_attack_chores();
// Runs a style move (or a button-5 override) by its kind; an entry of another kind starts
// nothing: state 0, back to the stance and the common move exit.
[[noreturn]] void run_fstyle_move(const fstyle_move& m);
// Runs the first entry that matches the running fighter's stick log (the process jumps away);
// returns when none ran.
void scan_switch_sequences(const u32* table);
void update_my_last_switch();
void share_my_attack_info(f32 frames, f32 rate);
f32 do_my_galdreth();
s32 is_galdreth_allowed();
