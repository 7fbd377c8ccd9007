/*
 * Turns sound numbers into plays on the loaded banks. The request functions go through
 * check_request, which finds the row, its bank and the final volume, and then through one of two
 * play helpers; a refused request yields a null handle. Voice and footstep requests first
 * translate their kind into a sound number using the overlay currently loaded, and the random
 * calls pick an entry from a category's list before that. A delayed request keeps its number in a
 * process record and makes an ordinary request later.
 */
#include "sound/snd_req.h"

#include "kernel/mtRand2.h"
#include "kernel/qx_proc.h"
#include "persist/settings.h"
#include "platform/os/OSReport.h"
#include "rig/plyr.h"
#include "sound/sound.h"
#include "sound/sound_tables.h"
#include "sound/vorqBank.h"

namespace {

void (*g_hook)(u32) = nullptr;
// Null here and in g_subgroups selects the built-in tables; each can be replaced on its own.
const qx_sound_row* g_rows = nullptr;
const subgroup_volume_row* g_subgroups = nullptr;

// The delay process's data record: the sound number after the header.
struct snd_req_delay_data {
    // Must stay first: the process system hands out a qxhdr pointer, which is cast to this whole
    // record.
    qxhdr header;
    s32 n;
};

f32 clamp(f32 v, f32 lo, f32 hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// A request's checks and volume: the row's bank handle (0 when refused) and the volume.
struct checked_request {
    // Null marks a refusal, and the play helpers test only this field, so row is read only after a
    // successful check.
    vorqBank* bank;
    const qx_sound_row* row;
    f32 volume;
};

// Steps 1 to 5 of every request; `who` names the operation in the messages. The factor enters
// as group x ((factor x row) x subgroup); without one the product is group x (row x subgroup).
// A group of 0 or more stands in for the subgroup's own.
checked_request check_request(s32 n, const char* who, const f32* factor, s32 group = -1) {
    // Runs before the checks, so the hook also sees numbers that are then refused; a negative one
    // arrives as a large unsigned value.
    if (g_hook) g_hook(static_cast<u32>(n));
    if (n < 0 || n >= static_cast<s32>(NUM_SOUND_NUMBERS)) {
        OSReport("bad sound request number ( = %d ) passed to %s()\n", n, who);
        return {};
    }
    const qx_sound_row& row = (g_rows ? g_rows : qx_sound_table.data())[n];
    // A bank number outside the table counts as not loaded, and the request is dropped without a
    // message.
    vorqBank* bank = row.bank < NUM_SOUND_BANKS ? sbank_status[row.bank] : nullptr;
    if (!bank || !msi) return {};
    if (row.subgroup >= NUM_VOLUME_SUBGROUPS) {
        OSReport("bad volume subgroup (= %d) in sound request number ( = %d ) passed to %s()\n",
                 row.subgroup, n, who);
        return {};
    }
    const subgroup_volume_row& sg = (g_subgroups ? g_subgroups : subgroup_volume)[row.subgroup];
    // Only the group is replaced; the subgroup's own volume still enters the product.
    const u32 g = group >= 0 ? u32(group) : sg.group;
    f32* const gv = snd_group_volume(g);
    if (!gv) {
        OSReport("bad volume group (= %d) in sound request number ( = %d ) passed to %s()\n",
                 s32(g), n, who);
        return {};
    }
    const f32 scaled = factor ? *factor * row.volume : row.volume;
    // With group 0.5, factor 0.5, row 0.8 and subgroup 1.0 this is 0.5 x (0.4 x 1.0) = 0.2. The
    // clamp applies to the product, so a factor of 2 can raise a row of 0.3 to 0.6 when the other
    // volumes are 1.
    const f32 volume = *gv * (scaled * sg.volume);
    return {bank, &row, clamp(volume, 0.0f, 1.0f)};
}

vorqSoundHandle play(const checked_request& r) {
    if (!r.bank) return nullptr;
    return vorqBankPlayVol(r.bank, static_cast<s32>(r.row->entry), r.row->track,
                           static_cast<s32>(r.row->priority), r.row->flags, r.volume);
}

// Pan is limited here but pitch is passed on as given, so a caller with an outside pitch must
// limit it first.
vorqSoundHandle play_pan_pitch(const checked_request& r, f32 pan, f32 pitch) {
    if (!r.bank) return nullptr;
    return vorqBankPlayVolPanPitch(r.bank, static_cast<s32>(r.row->entry), r.row->track,
                                   static_cast<s32>(r.row->priority), r.row->flags | 0x20,
                                   r.volume, clamp(pan, -2.0f, 2.0f), pitch);
}

} // namespace

// Returns the address of the live setting, so a changed volume counts from the next request on;
// group numbers above 4 give null.
f32* snd_group_volume(u32 group) {
    switch (group) {
    case 0: return &game_settings.music_volume;
    case 1: return &game_settings.environment_volume;
    case 2: return &game_settings.announcer_volume;
    case 3: return &game_settings.effects_volume;
    case 4: return &game_settings.speech_volume;
    default: return nullptr;
    }
}

vorqSoundHandle snd_req(s32 n) {
    return play(check_request(n, "snd_req", nullptr));
}

vorqSoundHandle snd_req_group_vol(s32 n, s32 group) {
    return play(check_request(n, "snd_req_group_vol", nullptr, group));
}

vorqSoundHandle snd_req_vol(s32 n, f32 factor) {
    // Limited before the product, so this call can only keep or lower the row's volume, unlike
    // pan_vol_pitch_snd_req, which passes its factor unclamped.
    const f32 f = clamp(factor, 0.0f, 1.0f);
    return play(check_request(n, "snd_req_vol", &f));
}

vorqSoundHandle pan_snd_req(s32 n, f32 pan) {
    return play_pan_pitch(check_request(n, "pan_snd_req", nullptr), pan, 1.0f);
}

vorqSoundHandle pan_vol_pitch_snd_req(s32 n, f32 pan, f32 factor, f32 pitch) {
    return play_pan_pitch(check_request(n, "pan_vol_pitch_snd_req", &factor), pan,
                          clamp(pitch, 0.5f, 1.5f));
}

// Recomputes the volume as a new request would, so n should be the number the handle was started
// with. When the check refuses, for instance because the bank is gone, the sound keeps its current
// volume.
void set_snd_vol(vorqSoundHandle h, s32 n, f32 factor) {
    const checked_request r = check_request(n, "set_snd_vol", &factor);
    if (r.bank && vorqSoundIsValid(h)) vorqSoundSetVol(h, r.volume);
}

void snd_stop(vorqSoundHandle h) {
    if (h && vorqSoundIsValid(h)) vorqSoundStop(h);
}

f32 p_snd_req_delay() {
    // The process identifier is checked before the cast, so another process's data is not read as
    // this record.
    if (aproc && aproc->pid == SND_REQ_DELAY_PID && apdata)
        snd_req(reinterpret_cast<snd_req_delay_data*>(apdata)->n);
    return -1.0f;
}

// The number is stored unchecked; the range and bank checks happen when p_snd_req_delay runs, so
// the banks loaded at that moment decide whether it sounds. Null means the process or its data
// could not be created.
qxhdr* snd_req_delay(s32 n, s32 ticks) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(SND_REQ_DELAY_PID, SND_REQ_DELAY_PRIORITY,
                                                p_snd_req_delay, sizeof(snd_req_delay_data),
                                                &data);
    if (!p || !data) return nullptr;
    p->timer = static_cast<f32>(ticks);
    reinterpret_cast<snd_req_delay_data*>(data)->n = n;
    return data;
}

void snd_req_set_test_hook(void (*hook)(u32)) {
    g_hook = hook;
}

// Only the pointers are kept, so the tables must outlive their use, and rows must cover
// NUM_SOUND_NUMBERS entries because the range check still uses that constant.
void snd_req_set_test_tables(const qx_sound_row* rows, const subgroup_volume_row* subgroups) {
    g_rows = rows;
    g_subgroups = subgroups;
}

namespace {

// Index into a random-call list, or -1 (reported) when the category is outside the table.
s32 pick(const sound_call_row* table, u32 size, s32 category, const char* who) {
    if (category < 0 || category >= static_cast<s32>(size)) {
        OSReport("bad catagory number ( = %d ) passed to %s()\n", category, who);
        return -1;
    }
    const sound_call_row& row = table[category];
    // The list must hold at least row.count entries, since the random index is not checked again.
    return row.list[randu0(row.count)];
}
} // namespace

vorqSoundHandle plyr_snd_req(s32 v) {
    if (v < 0 || v >= static_cast<s32>(NUM_PLYR_VOICES)) {
        OSReport("bad plyr sound request number ( = %d ) passed to plyr_snd_req()\n", v);
        return nullptr;
    }
    if (!plyr_pdata) return nullptr;
    u32 slot;
    // The current player's data decides which voice slot is used; data belonging to neither player
    // makes no sound.
    if (plyr_pdata == p1_pdata) slot = SLOT_VOICE1;
    else if (plyr_pdata == p2_pdata) slot = SLOT_VOICE2;
    else return nullptr;
    // An empty slot's byte is 0 too: without this a voiceless player would speak with the
    // other player's voice whenever that one holds set 0.
    if (!loaded_sbanks[slot]) return nullptr;
    const u8 set = loaded_overlay[slot];
    if (set >= NUM_VOICE_SETS) return nullptr;
    // The voice number selects the table row and the loaded voice set its column, so one call
    // gives each character its own sound.
    return snd_req(qx_plyr_sound_table[static_cast<u32>(v)][set]);
}

vorqSoundHandle foot_snd_req(s32 kind) {
    if (kind < 0 || kind >= static_cast<s32>(NUM_FOOT_KINDS)) return nullptr;
    // The loaded footstep overlay serves as the floor number, the column in the footstep table.
    const u8 floor = loaded_overlay[SLOT_FOOTSTEPS];
    if (floor >= NUM_FLOORS) {
        OSReport("sound bank not loaded for sounds passed to foot_snd_req()\n");
        return nullptr;
    }
    return snd_req(qx_foot_sound_table[static_cast<u32>(kind)][floor]);
}

vorqSoundHandle random_voice(s32 category) {
    const s32 v = pick(voice_call_table, NUM_VOICE_CALLS, category, "random_voice");
    // This list holds voice numbers, not sound numbers, so the pick still goes through the current
    // player's voice set.
    return v < 0 ? nullptr : plyr_snd_req(v);
}

vorqSoundHandle random_hit(s32 category) {
    const s32 n = pick(hit_call_table, NUM_HIT_CALLS, category, "random_hit");
    // Here the list holds sound numbers, which are requested directly.
    return n < 0 ? nullptr : snd_req(n);
}

vorqSoundHandle random_foot(s32 category) {
    const s32 kind = pick(foot_call_table, NUM_FOOT_CALLS, category, "random_foot");
    // The pick is a footstep kind, which foot_snd_req resolves for the loaded floor.
    return kind < 0 ? nullptr : foot_snd_req(kind);
}
