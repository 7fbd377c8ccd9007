#pragma once
// Fighter 7's hand clap: a wave of puffs pushed from his hand along the way his head faces, a
// large flash at the hand and a spray of tumbling stone chunks.
#include "platform/os/OSTypes.h"

inline constexpr u32 VOSTIK_CLAP_ID = 0xA01E;
inline constexpr u32 VOSTIK_CLAP_FLASH_ART = 0x1007D;
inline constexpr u32 VOSTIK_CLAP_DEBRIS_ART = 0x80A5001A;

// In the running fighter's context: the wave; only when it was made, the flash and the debris,
// each on its own.
void start_vostik_clap();
f32 pfx_vostik_clap();
f32 pfx_vostik_clap_flash();
f32 pfx_vostik_clap_debris();
