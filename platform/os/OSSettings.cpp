/*
 * Holds three independent settings in atomics, so one thread may read a value while another
 * changes it; relaxed order keeps each value whole but orders nothing else.
 */
#include "platform/os/OSSettings.h"

#include <atomic>

namespace {
std::atomic<u8> gLanguage{OS_LANG_ENGLISH};
std::atomic<u32> gSoundMode{OS_SOUND_MODE_STEREO};
std::atomic<u32> gEuRgb60{0};
}  // namespace

u8 OSGetLanguage() { return gLanguage.load(std::memory_order_relaxed); }
u32 OSGetSoundMode() { return gSoundMode.load(std::memory_order_relaxed); }
u32 OSGetEuRgb60Mode() { return gEuRgb60.load(std::memory_order_relaxed); }
void OSSetEuRgb60Mode(u32 on) { gEuRgb60.store(on ? 1u : 0u, std::memory_order_relaxed); }

void OSSettingsSetLanguage(u8 language) { gLanguage.store(language, std::memory_order_relaxed); }

void OSSettingsSetSoundMode(u32 mode) {
  // A mode above 2 is ignored and the earlier one stays.
  if (mode <= OS_SOUND_MODE_SURROUND) gSoundMode.store(mode, std::memory_order_relaxed);
}
