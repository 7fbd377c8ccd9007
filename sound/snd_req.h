#pragma once
// Sound requests: a sound number becomes a play request on the game's sound system, at the
// volume its row, its subgroup and the player's volume group give.
#include "platform/os/OSTypes.h"
#include "sound/vorqMusyX.h"

struct qxhdr;
struct qx_sound_row;
struct subgroup_volume_row;

vorqSoundHandle snd_req(s32 n);
// Played through the given volume group (0..4) in place of its subgroup's.
vorqSoundHandle snd_req_group_vol(s32 n, s32 group);
// The settings' volume of group 0..4 (music, environment, announcer, effects, fighters), or 0.
f32* snd_group_volume(u32 group);
// The factor is clamped to 0..1 first.
vorqSoundHandle snd_req_vol(s32 n, f32 factor);
// Pan clamped to -2..2.
vorqSoundHandle pan_snd_req(s32 n, f32 pan);
// Pan clamped to -2..2, pitch to 0.5..1.5; the factor is not clamped.
vorqSoundHandle pan_vol_pitch_snd_req(s32 n, f32 pan, f32 factor, f32 pitch);
// Only while the library still accepts the handle.
void set_snd_vol(vorqSoundHandle h, s32 n, f32 factor);
void snd_stop(vorqSoundHandle h);
// Plays n after the ticks (a process of priority 33); its data record, or 0.
qxhdr* snd_req_delay(s32 n, s32 ticks);
f32 p_snd_req_delay();

inline constexpr u32 SND_REQ_DELAY_PID = 0x3008;
inline constexpr s32 SND_REQ_DELAY_PRIORITY = 33;

// Voice v (0..58) of the running fighter's voice set, from his player's voice slot.
vorqSoundHandle plyr_snd_req(s32 v);
// Footstep kind 0..6 on the arena's floor (the footstep slot's bank); other kinds are silent.
vorqSoundHandle foot_snd_req(s32 kind);
// A random member of a category: a voice (0..17), a hit sound (0..18) or a footstep (0..2).
vorqSoundHandle random_voice(s32 category);
vorqSoundHandle random_hit(s32 category);
vorqSoundHandle random_foot(s32 category);

// Test seam: every request's sound number is handed to the hook (0: none) before it is checked.
void snd_req_set_test_hook(void (*hook)(u32 sound));
// Test seam: the sound rows and volume subgroups the requests read (0: the game's tables).
void snd_req_set_test_tables(const qx_sound_row* rows, const subgroup_volume_row* subgroups);
