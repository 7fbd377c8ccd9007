#pragma once
// Buses: groups of sounds whose volume and pitch are set together and whose prepared sounds
// start together, in a hierarchy under the master bus g_busDefault. Every system update walks
// the system's bus list (the game attaches none).
#include "platform/os/OSTypes.h"

struct ListNode;
struct vorqSystem;

// Bus flags.
inline constexpr u32 VORQ_BUS_HELD = 0x4000; // prepared sounds are held
// Change flags.
inline constexpr u32 VORQ_BUS_CHANGE_VOL = 0x8;
inline constexpr u32 VORQ_BUS_CHANGE_PITCH = 0x20;
inline constexpr u32 VORQ_BUS_CHANGE_THIRD = 0x10;
inline constexpr u32 VORQ_BUS_START_A = 0x40;
inline constexpr u32 VORQ_BUS_HOLD = 0x100;
inline constexpr u32 VORQ_BUS_RELEASE = 0x200;
inline constexpr u32 VORQ_BUS_START = 0x400;

struct vorqBus {
    u32 flags;
    u32 changeFlags;
    f32 vol, effVol;
    f32 pitch, effPitch;
    f32 third, effThird;
    ListNode* sounds; // nodes of the sound list pool, each naming a vorqSound
    ListNode* slaves; // nodes of the bus list pool
    vorqBus* master;
    vorqSystem* system;
};

extern vorqBus g_busDefault;

void vorqBusInitDefault();
void vorqUpdateBuses(vorqSystem* msi);
