#include "sound/sound_options.h"

#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "persist/settings.h"
#include "platform/os/OSReport.h"
#include "sound/snd_req.h"

s32 tmp_soption_data_table[SOPTIONS_GROUPS] = {};
f32 old_group_volume[SOPTIONS_GROUPS] = {};
s32 soptions_cursor = 0;
vorqSoundHandle soptions_music = nullptr;

namespace {

constexpr f32 DEFAULT_GROUP_VOLUME = 0.9f;
constexpr s32 DEFAULT_VALUE = 90;
s32 (*g_save)() = save_game_settings;

bool has(u32 mask, s32 sw) {
    return (mask >> sw) & 1u;
}

void set_group(u32 g, s32 value) {
    tmp_soption_data_table[g] = value;
    *snd_group_volume(g) = f32(value) * 0.01f;
}

void revolume_music() {
    set_snd_vol(soptions_music, SOPTIONS_MUSIC, 1.0f);
}

// A step of the edited value; a step clamped at either end plays no click.
void step_value(u32 g, s32 delta) {
    const s32 v = tmp_soption_data_table[g] + delta;
    const bool clamped = v > 100 || v < 0;
    set_group(g, clamped ? (v > 100 ? 100 : 0) : v);
    if (!clamped) snd_req_group_vol(SOPTIONS_CLICK, s32(g));
    revolume_music();
}

} // namespace

s32 soptions_value_of(f32 volume) {
    // In f32, as the settings hold it: 0.88 gives 88 here but 87 in f64.
    const f32 scaled = 100.0f * volume;
    const s32 v = s32(scaled);
    const s32 rem = v % 5;
    return rem >= 3 ? v - rem + 5 : v - rem;
}

void soptions_begin() {
    soptions_cursor = 0;
    for (u32 g = 0; g < SOPTIONS_GROUPS; ++g) {
        old_group_volume[g] = *snd_group_volume(g);
        tmp_soption_data_table[g] = soptions_value_of(old_group_volume[g]);
    }
}

soptions_result soptions_tick(const soptions_input& in) {
    const s32 c = soptions_cursor;
    if (has(in.pressed, SW_LUP) || has(in.pressed, SW_LDN)) {
        const s32 d = has(in.pressed, SW_LUP) ? SOPTIONS_ITEMS - 1 : 1;
        soptions_cursor = (c + d) % SOPTIONS_ITEMS;
        snd_req(SOPTIONS_CLICK);
        return SOPTIONS_CHANGED;
    }
    if (c < s32(SOPTIONS_GROUPS)) {
        const s32 delta = has(in.held, SW_LRT) ? 5 : (has(in.held, SW_LLT) ? -5 : 0);
        if (delta) {
            step_value(u32(c), delta);
            return SOPTIONS_CHANGED;
        }
    }
    const u32 accept = (1u << SW_RDN) | (1u << SW_START);
    if (c == SOPTIONS_RESET_ITEM && (in.held & accept)) {
        for (u32 g = 0; g < SOPTIONS_GROUPS; ++g) {
            tmp_soption_data_table[g] = DEFAULT_VALUE;
            *snd_group_volume(g) = DEFAULT_GROUP_VOLUME;
        }
        if (in.pressed & accept) snd_req(SOPTIONS_CLICK);
        revolume_music();
        return SOPTIONS_CHANGED;
    }
    if (c == SOPTIONS_DONE_ITEM && (in.pressed & accept)) return SOPTIONS_KEEP;
    if (in.back) return SOPTIONS_DISCARD;
    return SOPTIONS_IDLE;
}

s32 soptions_keep() {
    f_writing_to_memcard = 1;
    for (u32 g = 0; g < SOPTIONS_GROUPS; ++g)
        *snd_group_volume(g) = f32(tmp_soption_data_table[g]) * 0.01f;
    const s32 saved = g_save();
    // The card layer tells the player of a failure itself; the confirmation is for a save.
    if (saved) snd_req(SOPTIONS_CONFIRM);
    else OSReport("sound options: the settings were not saved\n");
    f_writing_to_memcard = 0;
    return saved;
}

void soptions_discard() {
    for (u32 g = 0; g < SOPTIONS_GROUPS; ++g) *snd_group_volume(g) = old_group_volume[g];
    revolume_music();
    snd_req(SOPTIONS_CANCEL);
}

void soptions_set_test_save(s32 (*save)()) {
    g_save = save ? save : save_game_settings;
}
