#pragma once
// The console's own settings the game reads, and the setters through which the host fills
// them in (from its command line) before the game starts.
#include "platform/os/OSTypes.h"

inline constexpr u8 OS_LANG_ENGLISH = 0;
inline constexpr u8 OS_LANG_GERMAN = 1;
inline constexpr u8 OS_LANG_FRENCH = 2;
inline constexpr u8 OS_LANG_SPANISH = 3;
inline constexpr u8 OS_LANG_ITALIAN = 4;
inline constexpr u8 OS_LANG_DUTCH = 5;

inline constexpr u32 OS_SOUND_MODE_MONO = 0;
inline constexpr u32 OS_SOUND_MODE_STEREO = 1;
inline constexpr u32 OS_SOUND_MODE_SURROUND = 2;

u8 OSGetLanguage();
u32 OSGetSoundMode();
// The 60 Hz choice for a 50 Hz television (EURGB60): 1 on, 0 off.
u32 OSGetEuRgb60Mode();
void OSSetEuRgb60Mode(u32 on);

// Host setters. Defaults: English, stereo, EURGB60 off.
void OSSettingsSetLanguage(u8 language);
void OSSettingsSetSoundMode(u32 mode);
