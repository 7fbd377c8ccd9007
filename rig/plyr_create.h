#pragma once
// Fighter creation: the two fighters' processes, records and model objects, placed on their
// sides of the arena; showing, hiding, moving and deleting a fighter; facial damage; and the
// random choice of two fighters.
#include "kernel/qx_proc.h"
#include "platform/kit3d/RwMatrix.h"

struct qxobj;
struct qxpdata_plyr;

inline constexpr u32 PID_PLYR1 = 0x1001;
inline constexpr u32 PID_PLYR2 = 0x1002;
inline constexpr u32 PID_PLYR1_AUX = 0x100A;
inline constexpr u32 PID_PLYR2_AUX = 0x100B;
inline constexpr s32 PRIORITY_PLYR = 7;
inline constexpr u32 OID_PLYR1 = 0x1001;
inline constexpr u32 OID_PLYR2 = 0x1002;
inline constexpr u32 OID_REFLECTION = 0x5002;
inline constexpr u32 PID_HEADTRACKING = 0x6005;
inline constexpr u32 PID_REFLECTION1 = 0x6002;
inline constexpr u32 PID_REFLECTION2 = 0x6003;

// Builds both fighters, player 2 one tick after player 1; called from a process with a stack.
// 1 when both fighters have their model objects; otherwise the failure is reported and 0 is
// returned, for the mode to end its fight set-up.
s32 start_plyrs();
// The fighter's main process, or 0 when no process or fighter record could be had (reported).
qxproc* start_plyr(u32 pid);
void player_create(s32 player);
// 1 once player_create of that player (0 or 1) ended without a fighter object, or start_plyr
// refused it; cleared by start_plyr.
s32 plyr_create_failed(s32 player);

f32 player_sleep_forever();
f32 p_plyr_start();
f32 p_plyr_aux();
f32 p_plyr_aux2();

qxobj* load_plyr_model(qxpdata_plyr* record, u32 pid);
qxobj* load_plyr_shadow_model(qxpdata_plyr* record, u32 oid);
void load_player_anim_files_async(u32 queue, s32 fighter_id, s32 costume2);

void init_player_facial_damage(qxpdata_plyr* record, qxobj* obj);
void add_facial_damage(f32 amount);

void show_player(qxpdata_plyr* record);
void hide_player(qxpdata_plyr* record);
void hide_player_extras(qxpdata_plyr* record);
void move_player(qxobj* obj, const RwV3d* position, const RwV3d* angles);
qxproc* xfer_player_proc(qxproc* proc, qxproc_code routine);
s32 get_player_number(const qxobj* obj);

void rnd_plyrs();
