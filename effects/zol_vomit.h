#pragma once
// Fighter 20's two effects: the belly slam's rings of dust spreading over the floor around the
// opponent (three small rings at once, six bigger ones 50 ticks later), and the vomit: a stream
// of drops from his head whose first drop to land makes a splat at the point fixed 1.5 ahead of
// the head when the vomit began, with steam rising from it and chunks thrown up that bounce.
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr u32 FATMAN_BARF_ID = 0xA001;
inline constexpr u32 FATMAN_BARF_SPLAT_ID = 0xA002;
inline constexpr u32 FATMAN_BARF_CHUNKS_ID = 0xA003;
inline constexpr u32 FATMAN_BARF_STEAM_ID = 0xA004;
inline constexpr u32 FATMAN_BELLY_SLAM_ID = 0xA005;

// The vomiting fighter's shared art: the drops, the splat decal and the chunks.
inline constexpr u32 FATMAN_BARF_ART = 0x80D40011;
inline constexpr u32 FATMAN_SPLAT_ART = 0x80D40012;
inline constexpr u32 FATMAN_CHUNKS_ART = 0x80D40013;

// Effect id 1, with fighter 20 active: both ring effects, each on its own.
void start_pfx_fatman_belly_slam();
f32 pfx_fatman_belly_slam_proc();

// Effect id 0, with fighter 20 active.
void make_fatman_barf();
f32 pfx_fatman_barf_proc();
// The splat, then its steam and chunks (skipped when the splat cannot be made).
void start_pfx_fatman_barf_splat_proc(const f32 point[3], qxobj* fighter);
f32 pfx_fatman_barf_splat_proc();
f32 pfx_fatman_barf_steam_proc();
f32 pfx_fatman_barf_chunks_proc();
