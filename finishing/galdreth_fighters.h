#pragma once
// What the finishing routines of fighters 7, 5, 21, 1, 11 and 6 show beyond their routines:
// their bone tables, fighter 5's eye table and the bounce callbacks of the pieces they throw.
#include "finishing/galdreth_chunks.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

// ---- fighter 7: the laser cut
inline constexpr u32 ART_VOSTIK_TORSOCHUNK = 0x80A50007u;
inline constexpr u32 ART_VOSTIK_HIPCHUNK = 0x80A50006u;
inline constexpr u32 OID_VOSTIK_TORSOCHUNK = 0x600D;
inline constexpr u32 OID_VOSTIK_HIPCHUNK = 0x600E;
extern const s32 vostik_bones_to_leave[10];
extern qxitem vostik_looser_smoker; // qxobj: the burning on the victim
f32 vostik_galdreth_his_react_1();
f32 vostik_galdreth_his_react_2();
f32 vostik_galdreth_his_react_3();

// ---- fighter 5: the limbs broken by telekinesis, the eyes torn out
inline constexpr u32 ART_ORBELTH_EYE = 0x809B0005u;
inline constexpr u32 OID_ORBELTH_EYE = 0x6005;
inline constexpr u32 ART_ORBELTH_BEAM = 0x809B0006u;
inline constexpr u32 OID_ORBELTH_BEAM = 0x6010;
inline constexpr u32 PID_ORBELTH_BEAM = 0x6013;
// By victim fighter id times 2, plus 1 for costume 2.
enum : u32 { ORBELTH_BOTH_EYES = 0, ORBELTH_NO_EYES = 1, ORBELTH_ONE_EYE = 2 };
extern const u32 orbelth_galdreth_eye_table[48];
// The table's entry for the record's fighter and costume: no eyes for a fighter id off the table.
u32 orbelth_eye_entry(const qxpdata_plyr* victim);
extern qxpdata_plyr* plyr_pdata_for_eye; // the victim while his eyes bounce, else 0
s32 orbelth_galdreth_eye_cb(qz_fleshchunk_pdata* pdata);
f32 orbelth_galdreth_his_eye();
f32 orbelth_galdreth_his_left_leg();

// ---- fighter 21 (and 22, 23): pieces pulled out by hand
inline constexpr u32 ART_VREGO_CHUNK3 = 0x0001000Bu;
inline constexpr u32 OID_VREGO_CHUNK3 = 0x6007;
inline constexpr u32 VREGO_END_STATE = 0x4203;
// The hand that acts first: bone 36 when the attacker is mirrored, else 37.
s32 vrego_first_hand(bool mirrored);
s32 vrego_galdreth_chunk_cb(qz_fleshchunk_pdata* pdata);
f32 vrego_his_kick();

// ---- fighter 11: the ice figure and the shatter
inline constexpr s32 ZIRVELA_NO_COPY_ARENA = 4;
extern const s32 zirvela_bones_to_freeze[10];
extern const s32 zirvela_bones_to_shrink[5];
extern const f32 zirvela_shrink_table_poke_values[1];
// The frames at which the ice man's stage goes up (to 1 .. 8).
extern const f32 zirvela_iceman_frames[8];

// ---- fighter 6: the telescopic arm
inline constexpr u32 ART_PELSKOR_TELE_ARM = 0x80A00006u;
inline constexpr u32 OID_PELSKOR_TELE_ARM = 0x6005;
extern const s32 pelskor_tele_arm_bones[11];
// The attacker's bone the arm leaves from: 6 in costume 2, else 9.
s32 pelskor_arm_root_bone(bool costume2);
