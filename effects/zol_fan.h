#pragma once
// Fighter 15's fan lift: a row of translucent wave models rolls forward from her fan hand, each
// growing as it travels; new waves follow every 8 ticks until her move passes its release frame,
// and the wave sound plays until the last wave has vanished. Not particles: sub-objects (the
// model's part 1 and its clones) of one model object, driven by a process of their own.
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"
#include "sound/vorqMusyX.h"

struct qxobj;
struct qxsobj;
struct qxpdata_plyr;

inline constexpr u32 SELUVRA_FAN_WAVES_ID = 0xA026;
inline constexpr u32 SELUVRA_FAN_WAVE_MODEL = 0x80C50003;
inline constexpr u32 SELUVRA_FAN_WAVE_SOUND = 262;
inline constexpr s32 FAN_WAVE_SLOTS = 10;

struct fan_wave_rec {
    qxhdr header;
    qxpdata_plyr* fighter;
    qxitem model;                  // the wave model object
    qxsobj* waves[FAN_WAVE_SLOTS]; // one sub-object per slot
    RwV3d velocity;                // world units per tick
    RwV3d start;                   // the fan hand when the move connected
    RwV3d right, up, at;           // every wave's unscaled orientation
    s32 released;
    s32 active[FAN_WAVE_SLOTS];
    f32 ages[FAN_WAVE_SLOTS];
    f32 initial_scale;
    f32 growth; // per tick
    f32 spawn_interval;
    f32 spawn_timer;
    f32 release_frame;
    s32 count; // active waves
    vorqSoundHandle sound;
};

// In the running fighter's context (plyr_obj, plyr_pdata).
void start_seluvra_fan_waves();
f32 pfx_seluvra_fan_waves();
