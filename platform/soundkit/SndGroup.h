#pragma once
// Sample groups: the kit's data for a bank, in four blocks the game hands over together.
// sndPushGroup copies the samples into audio memory (the sample block may be freed after it);
// groups form a stack and sndPopGroup drops the newest, stopping its voices.
//
// The four blocks, all little-endian, each starting {u32 magic, u32 size of the block in bytes}
// and never read past that size:
//
// project "SGPJ": +8 u16 group id, +10 u16 effect count, +12 effects of 8 bytes:
//     {u16 effect number, u16 sample index, u8 volume 0..127, u8 volume group, u16 0}
// pool "SGPL": +8 u32 0 (nothing the kit needs yet; the block is checked and kept for later)
// sample directory "SGSD": +8 u32 sample count, +12 samples of 64 bytes:
//     +0 u32 offset of the data from the start of the sample block, +4 u32 data bytes,
//     +8 u32 sample count, +12 u32 rate in Hz, +16 u8 format (0 PCM16, 1 DSP-ADPCM),
//     +17 u8 flags (0x1 loops), +18 u16 0, +20 u32 loop start, +24 u32 loop end (exclusive),
//     +28 s16 x 16 ADPCM coefficients, +60 s16 first history, +62 s16 second history
// samples "SGSM": +8 the sample data the directory points into
//
// An effect number names the effect in every pushed group; the newest group that has it wins.
#include "platform/os/OSTypes.h"

inline constexpr u32 SND_GROUP_PROJECT_MAGIC = 0x4A504753; // "SGPJ"
inline constexpr u32 SND_GROUP_POOL_MAGIC = 0x4C504753;    // "SGPL"
inline constexpr u32 SND_GROUP_DIR_MAGIC = 0x44534753;     // "SGSD"
inline constexpr u32 SND_GROUP_SAMPLES_MAGIC = 0x4D534753; // "SGSM"
inline constexpr u32 SND_GROUP_HEADER_BYTES = 8;
inline constexpr u32 SND_GROUP_EFFECT_BYTES = 8;
inline constexpr u32 SND_GROUP_SAMPLE_BYTES = 64;
inline constexpr u8 SND_SAMPLE_PCM16 = 0;
inline constexpr u8 SND_SAMPLE_ADPCM = 1;
inline constexpr u8 SND_SAMPLE_LOOPS = 0x1;

// TRUE when the group was taken; FALSE, with a message, for damaged blocks, a group id that the
// project does not name, or too little sample memory.
BOOL sndPushGroup(const void* project, u16 groupId, const void* samples, const void* sampleDir,
                  const void* pool);
// FALSE when no group is pushed.
BOOL sndPopGroup();
// How many groups are pushed (tests).
u32 sndGroupCount();
