#pragma once
// Hit feedback: what makes a hit felt on the fighter that took it (voice, hit sound, camera
// shake, blood, sweat, rumble, facial bruising), the block feedback, the attack's swing sound,
// the debris of an arena obstacle broken next to the opponent, and the fighters' hand-offs at
// the end of a round. The feedback runs in the victim's process: the running fighter is the
// victim and its opponent the attacker.
#include "platform/os/OSTypes.h"

#include <cstdint>

struct qxpdata_plyr;

inline constexpr u32 NUM_WEAPON_FLAGS = 24;
// Per fighter id: 0x04 cuts; 0x40 with 0x02 class 1, 0x40 alone class 0, else 0x08 class 2,
// 0x20 class 3, 0x10 class 4, none class 5; 0x80 keeps class 0/1 when blocking with it; 0x100
// and 0x08 swing heavy.
extern const u32 weaponIdentifierFlags[NUM_WEAPON_FLAGS];

inline constexpr s32 WEAPON_CLASS_NONE = 5;
// The sound class of a weapon word.
s32 weapon_class_of(u32 word);

// got_hit_fx flags.
inline constexpr u32 HITFX_NO_VOICE = 0x01;
inline constexpr u32 HITFX_NO_HIT_SOUND = 0x02;
inline constexpr u32 HITFX_RUMBLE_LIGHT = 0x04;
inline constexpr u32 HITFX_RUMBLE_HEAVY = 0x08;
inline constexpr u32 HITFX_NO_BLADE_BLOOD = 0x10;

struct blood_particles {
    u32 mask; // 0 none
    s32 bone;
};

// What one call of got_hit_fx does, worked out before any of it is done.
struct hit_fx_plan {
    s32 voice_category = -1; // random_voice
    s32 hit_category = -1;   // random_hit
    u32 sound = 0;           // a fixed sound in place of the hit sound, or the signature sound
    s32 shake_count = 0;
    f32 shake_amplitude = 0.0f;
    s32 face_spray = -1; // pelm_function
    s32 face_bleed = 0;  // level 1 to 3
    s32 body_bleed = 0;  // level 2 or 3
    s32 smear_bone = -1; // weapon blood smear
    blood_particles particles[2] = {};
    bool mouth_blood = false;
    bool sweat = false;
    s32 rumble_strength = 0;
    s32 rumble_ticks = 0;
    f32 face_damage = 0.0f;
};
hit_fx_plan plan_got_hit_fx(const qxpdata_plyr* attacker, s32 impact, s32 voice, s32 shake, s32 blood,
                            s32 sweat, u32 flags, f32 face_damage);

// What one call of blocked_fx does.
struct block_fx_plan {
    s32 attacker_class = WEAPON_CLASS_NONE;
    s32 defender_class = WEAPON_CLASS_NONE;
    bool blade = false;
    bool plain_block_sound = false; // random_hit(6)
    u32 pair_sound = 0;             // a weapon block sound (random_block_hit), 0 none
    bool heavy = false;
    u32 signature = 0;
    s32 arm_bone = -1; // the bare arm that bleeds
    s32 shake_count = 0;
    f32 shake_amplitude = 0.0f;
    bool sweat = false;
    s32 rumble_strength = 0;
    s32 rumble_ticks = 0;
};
block_fx_plan plan_blocked_fx(const qxpdata_plyr* defender, const qxpdata_plyr* attacker,
                              bool defender_mirrored, s32 kind, s32 shake, s32 sweat, u32 flags);

// The weapon block sound of an attacker and defender class pair, 0 when the pair has none; a
// heavy block picks 446 when roll (0..99) is below 50, else 451.
u32 block_pair_sound(s32 attacker_class, s32 defender_class, bool heavy, u32 roll);

void got_hit_fx(s32 impact, s32 voice, s32 shake, s32 blood, s32 sweat, u32 flags, f32 face_damage);
void blocked_fx(s32 kind, s32 shake, s32 sweat, u32 flags);
// Plays the pair's block sound (and, for weapon on weapon, the defender's sparks); the handle,
// or 0 when the pair has no block sound.
std::uintptr_t random_block_hit(s32 attacker_class, s32 defender_class, s32 heavy);
// The swing category of the running fighter's attack for a swing kind.
s32 whoosh_category(const qxpdata_plyr* r, s32 kind);
void whoosh_fx(s32 kind);
void execute_hit_voice_sound(s32 impact, s32 voice, u32 flags);
void execute_rumble(s32 shake, u32 flags);
void set_attackers_attack_region(s32 region);
void process_shattered_obstacle(u32 id);

// Round-end process routines: the winner makes room, the loser lies in pain, twitches or gets
// up for the next round.
f32 give_some_distance();
f32 force_some_distance();
f32 go_into_major_pain();
f32 go_into_twitch_death();
f32 getup_from_ground();
