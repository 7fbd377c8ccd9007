#pragma once
// Fighter 18's fly ball bursting into a brown buzzing cloud where it hits; fighter 19's ice surf
// (effect id 3), which freezes the opponent while flat ice patches spread on the floor under his
// body and smoke rises from them; and fighter 19's charge (effect id 2), cold mist round him
// while the camera shakes, cut short when his attack connects or he is frozen.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

inline constexpr u32 KESHULT_FLYBALL_CLOUD_ID = 0xA008;
inline constexpr u32 VOLKRASH_CHARGE_MIST_ID = 0xA006;
inline constexpr u32 VOLKRASH_SURF_ID = 0xA040;
inline constexpr u32 VOLKRASH_SURF_SMOKE_ID = 0xA041;

inline constexpr u32 KESHULT_FLYBALL_CLOUD_ART = 0x80CA000F;
inline constexpr u32 VOLKRASH_SURF_ART = 0x80DE0012;
inline constexpr u32 VOLKRASH_MIST_ART = 0x80DE0013;
inline constexpr u32 VOLKRASH_SURF_SMOKE_ART = 0x10083;

// The state word of a fighter held by the surf.
inline constexpr u32 VOLKRASH_SURF_STATE = 0xC600;

// 1 while a charge's mist runs.
extern s32 volkrash_charge_running;

// From the fly ball's hit: the cloud on an object of its own at the ball, drifting on.
void start_keshult_flyball_explode(qxpdata_plyr* thrower, qxobj* ball);
f32 pfx_keshult_flyball_explode();

// Effect id 3 from the running fighter: the surf on the other fighter, who is frozen while it
// lasts, and its smoke (made even when the surf is not).
void start_volkrash_surf();
f32 pfx_volkrash_surf();
f32 pfx_volkrash_surf_smoke();

// Effect id 2 from the running fighter.
void start_volkrash_charge_mist();
f32 pfx_volkrash_charge_mist_proc();
