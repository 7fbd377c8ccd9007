#pragma once
// The cold mists of fighters 11 and 19: wisps drifting off a bone of the fighter, and the cold
// breath at the mouth in puffs, 45 ticks of breath and 60 of pause. Each effect is bound to a
// bone, keeps a weak reference to its fighter's object (user words 0 and 1), ends the tick after
// the object is gone and gives no new mist while the fighter lies dead, stands beaten or is
// hidden.
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr u32 PID_VOLKRASHETTE_MIST = 0x8028;
inline constexpr u32 PID_VOLKRASH_MIST = 0x8010;
inline constexpr u32 PID_BREATH_MIST = 0x8011;

inline constexpr s32 VOLKRASHETTE_MIST_LIFE = 70;
inline constexpr s32 VOLKRASH_MIST_LIFE = 30;
inline constexpr s32 BREATH_MIST_LIFE = 45;
inline constexpr f32 BREATH_TICKS = 45.0f;
inline constexpr f32 BREATH_PAUSE = 60.0f;

// The user words: the object (0, 1), fighter 19's side switch (2: 1 for bone 20, 0 for 21), and
// the breath's pause and breath timers (floats 6 and 7).
inline constexpr s32 MIST_OBJ = 0;
inline constexpr s32 MIST_SIDE = 2;
inline constexpr s32 BREATH_PAUSE_TIMER = 6;
inline constexpr s32 BREATH_TIMER = 7;

extern f32 volkrashette_mist_sizes[VOLKRASHETTE_MIST_LIFE + 1];
extern u32 volkrashette_mist_alphas[VOLKRASHETTE_MIST_LIFE + 1];
extern f32 volkrash_mist_sizes[VOLKRASH_MIST_LIFE + 1];
extern u32 volkrash_mist_alphas[VOLKRASH_MIST_LIFE + 1];
extern f32 volkrash_breath_mist_sizes[BREATH_MIST_LIFE + 1];
extern u32 volkrash_breath_mist_alphas[BREATH_MIST_LIFE + 1];
extern const pfx_reg_table volkrash_breath_mist_alpha_table;
extern const pfx_reg_table volkrash_breath_mist_size_table;

// 1 when the object's fighter (player 1's record for player 1's object, else player 2's) lies
// dead (0x4200) or stands beaten awaiting a finishing move (0x4203), or the object is hidden.
s32 player_is_dead_or_hidden(const qxobj* obj);

void start_pfx_mist_volkrashette(qxobj* obj);
void start_pfx_mist_volkrash(qxobj* obj);
void start_pfx_breath_mist(qxobj* obj);

f32 pfx_volkrashette_mist_run();
f32 pfx_volkrash_mist_run();
f32 pfx_volkrash_breath_mist_run();
void qxpfx_spawnupdate_mist_volkrashette(pfx_instance* inst);
void qxpfx_spawnupdate_mist_volkrash(pfx_instance* inst);
void qxpfx_spawnupdate_mist_volkrash_breath(pfx_instance* inst);
