#pragma once
// The authored runs of the sound table (sound/qx_sound_rows.def), for the program's table and
// for the disc generator, which makes each bank's entry map and sounds from the same runs.
#include "platform/os/OSTypes.h"

struct qx_sound_run {
    u32 bank;
    u32 first;
    u32 count;
    s32 track;
    f32 volume;
    u8 subgroup;
    const char* kind;
};

inline constexpr qx_sound_run qx_sound_runs[] = {
#define QX_RUN(bank, first, count, track, volume, subgroup, kind) \
    {bank, first, count, track, volume, subgroup, #kind},
#include "sound/qx_sound_rows.def"
#undef QX_RUN
};

struct qx_sound_phrase {
    u32 row;
    const char* words;
};

inline constexpr qx_sound_phrase qx_sound_phrases[] = {
#define QX_RUN(bank, first, count, track, volume, subgroup, kind)
#define QX_SAY(row, words) {row, words},
#include "sound/qx_sound_rows.def"
#undef QX_SAY
#undef QX_RUN
};

// The first row of a bank's rows (its entry 0), or NUM rows when no run names the bank.
constexpr u32 qx_sound_bank_first_row(u32 bank) {
    u32 first = ~0u;
    for (const qx_sound_run& r : qx_sound_runs)
        if (r.bank == bank && r.first < first) first = r.first;
    return first;
}
