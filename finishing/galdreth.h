#pragma once
// The finishing move's frame: entered on the winner's main process, it darkens the arena, loads
// the gore models, hands over to the winner's own routine and ends the sequence. The routine
// places the pair and starts its camera shot through position_players_and_run_camera_script.
#include "finishing/galdreth_table.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"
#include "sound/vorqMusyX.h"

struct qxobj;
struct qxpdata_anim;

inline constexpr s32 GALDRETH_LOOP_SOUND = 1231;
inline constexpr s32 GALDRETH_END_SOUND = 1232;
inline constexpr s32 GALDRETH_GAME_STATE = 17;
inline constexpr u32 GALDRETH_FIRST_ANIM = 33; // own animation: the opening of every move
inline constexpr u32 GALDRETH_TURN_ANIM = 150; // shared animation: the turn to the screen
inline constexpr s32 GALDRETH_NEVER_TURNS = 18;
inline constexpr f32 GALDRETH_FAR_CLIP = 10.0f;
inline constexpr f32 GALDRETH_FAR_CLIP_TICKS = 30.0f;
inline constexpr f32 GALDRETH_SAFE_RADIUS = 10.0f;
inline constexpr u32 PID_BLOOD_GUSHER = 0x501B;

// Gore models: entries 10 to 13 of the game art, by object id.
inline constexpr u32 ART_HEARTCHUNK = 0x0001000Au;
inline constexpr u32 OID_HEARTCHUNK = 0x6006;
inline constexpr u32 OID_FLESHCHUNK01 = 0x6007;
inline constexpr u32 OID_FLESHCHUNK02 = 0x6008;
inline constexpr u32 OID_BLOODYRIB01 = 0x6009;
inline constexpr f32 GALDRETH_CHUNK_HIDDEN_Y = -1000.0f;

// Globals of the sequence; the processes are weak references, read through the accessors.
extern vorqSoundHandle galdreth_loop_sound;
extern qxitem his_proc;      // the victim's main process
extern qxitem plyr_proc;     // the attacker's main process
extern qxitem his_anim_proc; // the victim's body animation process
extern qxpdata_anim* his_anim_pdata;
extern void* const* special_anims; // the attacker's own animation table
extern qxobj* heartchunk;
extern qxobj* fleshchunk01;
extern qxobj* fleshchunk02;
extern qxobj* bloodyrib01;

// The live process of one of the items above, or 0.
qxproc* galdreth_proc(const qxitem* item);
// The victim's animation player while his animation process lives, else 0.
qxpdata_anim* galdreth_his_anim();
// The loop sound stopped (once) and the end sound played.
void galdreth_sound_the_end();
// Test seam: with on, the sequence runs routine (0: none) in place of the fighter row's.
void galdreth_set_test_routine(bool on, void (*routine)());
// Back to power-on values (at every screen change).
void init_galdreth_globals();

[[noreturn]] f32 start_galdreth();
void end_galdreth();
void load_chunks();
void position_players_and_run_camera_script(s32 entry);
void final_galdreth_position_and_angle(RwV3d* attacker_pos, RwV3d* attacker_ang, RwV3d* victim_pos,
                                       RwV3d* victim_ang, f32 distance);
void find_safe_galdreth_offset(RwV3d* out, const RwV3d* a, const RwV3d* b);
// The yaw folded onto the 2^20-step circle, in [0, 2pi).
f32 galdreth_norm_yaw(f32 yaw);
// The far plane after one darkening step from f, where step is the first plane's (f - 10) / 30.
f32 galdreth_far_clip_step(f32 f, f32 step);
