/*
 * Turns one landed or blocked hit into sound, camera shake, blood, sweat and controller rumble,
 * and moves both fighters through the end of a round. Hit and block feedback goes in two stages: a
 * plan function works out every effect from the fighters' records and the caller's codes, then
 * got_hit_fx or blocked_fx carries the plan out. Both take the running fighter as the one who was
 * struck and reach the attacker through his_pdata, so they must run in the victim's process. The
 * round-end routines drive the body animation frame by frame, sleeping as they go, and finish by
 * returning continue_at with the next routine.
 */
#include "opponent/ai_hit_fx.h"

#include "assets/qx_fileinfo.h"
#include "effects/blood.h"
#include "effects/zol_weapon.h"
#include "effects/zol_smoke.h"
#include "effects/yzu_moves.h"
#include "effects/yzu.h"
#include "fight/chores.h"
#include "fight/constrain.h"
#include "effects/zyp.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/moves.h"
#include "fight/vyk.h"
#include "fight/forces.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/reactions.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "opponent/ai_attack.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

// Indexed by fighter id, so the order of the entries matters. For example 0xC6 has 0x40 and 0x02,
// giving class 1, with 0x04 to cut and 0x80 to keep its class in a block; 0x46 is the same weapon
// word without 0x80. A zero entry gives no class and no cutting.
const u32 weaponIdentifierFlags[NUM_WEAPON_FLAGS] = {
    0xC6, 0x09, 0x1C6, 0x1C6, 0xC5, 0xC6, 0xC6, 0x46, 0x00, 0x21, 0x22, 0xC5,
    0x1C6, 0xC6, 0x21, 0x45, 0x1C6, 0x45, 0x0A, 0x1C6, 0x22, 0xC6, 0x00, 0x00,
};

namespace {

constexpr u32 WF_CUTS = 0x04;
constexpr u32 WF_KEEPS_CLASS = 0x80;
// Two bits tested together: either 0x100 or 0x08 is enough for the heavy swing.
constexpr u32 WF_HEAVY_SWING = 0x108;
constexpr u32 WF_LIGHT_SWING = 0x02;
constexpr s32 kFighterBoss = 8;
// Fighter 18's weapon regions ring with their own sound in place of a hit or block sound.
constexpr s32 kFighterRinging = 18;
constexpr u32 kSoundRing = 280;

// A null record or an id outside the table yields 0, which later reads as no weapon class, no cut
// and the default weapon swing.
u32 weapon_word(const qxpdata_plyr* r) {
    return r && r->fighter_id >= 0 && u32(r->fighter_id) < NUM_WEAPON_FLAGS
               ? weaponIdentifierFlags[r->fighter_id]
               : 0;
}

// Attack region 0 stands for a strike with the weapon; the other regions count as unarmed unless a
// caller overrides them. Null gives false, so the helpers built on this accept a missing attacker.
bool weapon_region(const qxpdata_plyr* r) {
    return r && r->attack_region == 0;
}

bool blade_hit(const qxpdata_plyr* attacker) {
    return weapon_region(attacker) && (weapon_word(attacker) & WF_CUTS);
}

// The weapon class counts only when the weapon itself struck. A kick by an armed fighter still
// gives WEAPON_CLASS_NONE.
s32 attacker_class_of(const qxpdata_plyr* attacker) {
    return weapon_region(attacker) ? weapon_class_of(weapon_word(attacker)) : WEAPON_CLASS_NONE;
}

bool second_costume(const qxpdata_plyr* r) {
    return r && (r->select_flags & PLYR_SEL_COSTUME2);
}

bool ringing_region(s32 region) {
    return region == 0 || region == 2 || region == 7 || region == 11;
}

// Levels 1 to 6 pick a row, and anything else gives no shake instead of reading outside the table.
// Level 2, for instance, gives 3 shakes of amplitude 0.03.
void shake_of(s32 level, s32* count, f32* amplitude) {
    static constexpr struct {
        s32 count;
        f32 amplitude;
    } kShake[7] = {{0, 0.0f}, {2, 0.02f}, {3, 0.03f}, {2, 0.03f}, {3, 0.02f}, {1, 0.01f}, {2, 0.01f}};
    const bool known = level >= 1 && level <= 6;
    *count = known ? kShake[level].count : 0;
    *amplitude = known ? kShake[level].amplitude : 0.0f;
}

// The level picks a default, then the flags replace it outright, so a flag causes rumble even at
// level 0. The heavy flag is tested last and wins when both are set: level 5 gives 4 for 15 ticks,
// but with HITFX_RUMBLE_HEAVY it gives 10 for 45.
void rumble_of(s32 level, u32 flags, s32* strength, s32* ticks) {
    static constexpr struct {
        s32 strength, ticks;
    } kRumble[7] = {{0, 0}, {8, 30}, {10, 45}, {10, 30}, {8, 45}, {4, 15}, {4, 15}};
    const bool known = level >= 1 && level <= 6;
    *strength = known ? kRumble[level].strength : 0;
    *ticks = known ? kRumble[level].ticks : 0;
    if (flags & HITFX_RUMBLE_LIGHT) *strength = 5, *ticks = 15;
    if (flags & HITFX_RUMBLE_HEAVY) *strength = 10, *ticks = 45;
    if (*strength > 10) *strength = 10;
}

// Voice codes do not map one to one: 5 and 6 share category 7, 12 shares category 4 with code 2,
// and unlisted codes fall back to 2.
s32 voice_category_of(s32 v) {
    switch (v) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 5:
    case 6: return 7;
    case 7: return 8;
    case 8: return 9;
    case 9: return 10;
    case 12: return 4;
    default: return 2;
    }
}

// Used when no class 0 or 1 weapon decides the sound. The voice code refines impacts 0, 1 and 2
// only; for impact 2, voice 5 gives 1, voice 6 gives 13 and the rest give 0.
s32 hit_category_of(s32 impact, s32 v) {
    switch (impact) {
    case 0: return v == 2 ? 4 : v == 12 ? 12 : 2;
    case 1: return v == 12 ? 12 : 3;
    case 2: return v == 5 ? 1 : v == 6 ? 13 : 0;
    case 3: return 5;
    case 4: return 9;
    default: return 2;
    }
}

// Zero means the fighter has no signature sound. Callers pass -1 for a missing attacker, which
// lands in the default case.
u32 signature_of(s32 fighter, bool block) {
    switch (fighter) {
    case 2: return block ? 311 : 310;
    case 3: return block ? 244 : 246;
    case 4: return block ? 322 : 321;
    case 10: return block ? 291 : 290;
    case 14: return block ? 329 : 328;
    case 16: return block ? 363 : 362;
    case 17: return block ? 338 : 337;
    case 22:
    case 23: return block ? 374 : 373;
    default: return 0;
    }
}

// The player whose fighter process runs: 0, 1, or -1 for any other process.
s32 running_player() {
    if (!aproc) return -1;
    return aproc->pid == PID_PLYR1 ? 0 : aproc->pid == PID_PLYR2 ? 1 : -1;
}

// The controller is chosen from the running process, so the call does nothing outside the two
// fighter processes. Moving feedback into a helper process would silence the rumble.
void rumble(s32 strength, s32 ticks) {
    const s32 player = running_player();
    if (strength > 0 && player >= 0) ck_rumble_controller(player, strength, ticks);
}

void shake(s32 count, f32 amplitude) {
    if (count > 0) shake_camera(count, amplitude);
}

} // namespace

// The order of the tests sets the priority: 0x40 hides the lower class bits. 0xC5 has 0x40 without
// 0x02 and gives class 0, while 0x0A lacks 0x40 and gives class 2 through 0x08.
s32 weapon_class_of(u32 word) {
    if (word & 0x40) return (word & 0x02) ? 1 : 0;
    if (word & 0x08) return 2;
    if (word & 0x20) return 3;
    if (word & 0x10) return 4;
    return WEAPON_CLASS_NONE;
}

// Works only from its arguments and plays nothing, so execute_hit_voice_sound can reuse it for the
// sounds alone. In short: i is the impact, v the voice, s the shake level, d the blood code, w the
// sweat, f the flags and g the facial damage.
hit_fx_plan plan_got_hit_fx(const qxpdata_plyr* attacker, s32 i, s32 v, s32 s, s32 d, s32 w, u32 f,
                            f32 g) {
    hit_fx_plan p;
    const bool blade = blade_hit(attacker);
    if (!(f & HITFX_NO_VOICE)) p.voice_category = voice_category_of(v);
    if (!(f & HITFX_NO_HIT_SOUND)) {
        const s32 ac = attacker_class_of(attacker);
        // The fixed ring replaces the hit category, which then stays at -1 so the two never play
        // together. Impact 4 keeps its ordinary hit sound.
        if (attacker && attacker->fighter_id == kFighterRinging && ringing_region(attacker->attack_region) && i != 4)
            p.sound = kSoundRing;
        else
            p.hit_category = (ac == 0 || ac == 1) ? 13 : hit_category_of(i, v);
    }
    shake_of(s, &p.shake_count, &p.shake_amplitude);
    // A cutting weapon bleeds even when the move asked for no blood.
    if (blade && d == 0 && !(f & HITFX_NO_BLADE_BLOOD)) d = i == 2 ? 14 : i == 0 ? 5 : 0;
    if (d != 0) {
        // Codes 1 to 9 pack two values: the spray in steps of three and the bleed level within
        // each step. Code 7 gives spray 2 with level 1, code 9 gives spray 2 with level 3.
        if (d >= 1 && d <= 9 && (blade || i == 0 || i == 1)) {
            p.face_spray = (d - 1) / 3;
            p.face_bleed = (d - 1) % 3 + 1;
        }
        // Codes 10 to 16 take effect only for a blade. Attack types 1 and 2 also smear blood along
        // a bone and always use mask 6; for other types the mask is 27 up to code 12 and 6 from
        // code 13.
        if (blade && d >= 10 && d <= 16) {
            p.body_bleed = (d == 10 || d == 13 || d == 16) ? 2 : 3;
            const u32 type = attacker ? attacker->attack_type : 0;
            if (type == 1 || type == 2) {
                p.smear_bone = type == 1 ? 0 : 9;
                p.particles[0] = {6, 9};
            } else {
                p.particles[0] = {d > 12 ? 6u : 27u, 9};
            }
        }
        // This sits inside the blood test, so the signature sound needs a non-zero blood code as
        // well as impact 5.
        if (!blade && i == 5) p.sound = signature_of(attacker ? attacker->fighter_id : -1, false);
        // HITFX_NO_BLADE_BLOOD also holds back this mouth blood, although no blade is involved.
        if ((v == 4 || v == 5) && !blade && i == 2 && !(f & HITFX_NO_BLADE_BLOOD)) {
            p.mouth_blood = true;
            p.particles[1] = {21, 16};
        }
    }
    p.sweat = w > 0;
    rumble_of(s, f, &p.rumble_strength, &p.rumble_ticks);
    p.face_damage = g;
    return p;
}

// Carries out the plan for the running fighter. Unset values of -1 or 0 skip their effect, but
// add_facial_damage is called whatever the plan holds. With no running fighter the attacker is
// null and the effects that need the victim's record are skipped.
void got_hit_fx(s32 impact, s32 voice, s32 shake_level, s32 blood, s32 sweat, u32 flags, f32 face_damage) {
    qxpdata_plyr* victim = plyr_pdata;
    qxpdata_plyr* attacker = victim ? victim->his_pdata : nullptr;
    const hit_fx_plan p =
        plan_got_hit_fx(attacker, impact, voice, shake_level, blood, sweat, flags, face_damage);
    if (p.voice_category >= 0) random_voice(p.voice_category);
    if (p.hit_category >= 0) random_hit(s32(p.hit_category));
    shake(p.shake_count, p.shake_amplitude);
    if (p.face_spray >= 0) pelm_function(p.face_spray);
    if (p.face_bleed) face_bleed_me(p.face_bleed);
    if (p.smear_bone >= 0 && victim) start_weapon_blood_swipe(his_obj, plyr_obj, p.smear_bone);
    for (const blood_particles& b : p.particles)
        if (b.mask) start_blood_particles(b.mask, b.bone);
    if (p.body_bleed) gut_bleed_me(p.body_bleed);
    if (p.sound) snd_req(s32(p.sound));
    if (p.mouth_blood && victim) plyr_bleed_mouth(victim);
    if (p.sweat) pelm_function(4);
    rumble(p.rumble_strength, p.rumble_ticks);
    add_facial_damage(p.face_damage);
}

// Passes zero blood and forces HITFX_NO_BLADE_BLOOD so that a blade cannot turn the zero into a
// blood code. With the blood block skipped, the ring is the one fixed sound the plan can hold.
void execute_hit_voice_sound(s32 impact, s32 voice, u32 flags) {
    qxpdata_plyr* victim = plyr_pdata;
    const hit_fx_plan p = plan_got_hit_fx(victim ? victim->his_pdata : nullptr, impact, voice, 0, 0, 0,
                                          flags | HITFX_NO_BLADE_BLOOD, 0.0f);
    if (p.voice_category >= 0) random_voice(p.voice_category);
    if (p.hit_category >= 0) random_hit(s32(p.hit_category));
    if (p.sound == kSoundRing) snd_req(s32(p.sound));
}

void execute_rumble(s32 shake_level, u32 flags) {
    s32 strength = 0, ticks = 0;
    rumble_of(shake_level, flags, &strength, &ticks);
    rumble(strength, ticks);
}

// Outside the first weapon group the assignments run from weakest to strongest, each overwriting
// the last. Attacker 7 against defender 6 first gets 225 and ends with 280. Class 5 against class
// 0 matches nothing and gives 0.
u32 block_pair_sound(s32 a, s32 d, bool heavy, u32 roll) {
    if (a < 0 || a > 7 || d < 0 || d > 7) return 0;
    const u32 heavy_pick = roll < 50 ? 446 : 451;
    if ((a == 0 || a == 1 || a == 2 || a == 7) && (d == 0 || d == 1 || d == 2))
        return heavy && (d == 1 || a == 1) ? heavy_pick : 445;
    u32 s = 0;
    if (a == 7) s = 225;
    if (d == 6 || a == 6) s = kSoundRing;
    if ((a == 3 && (d == 0 || d == 1)) || (d == 3 && (a == 0 || a == 1))) s = heavy ? heavy_pick : 447;
    if (a == 3 && d == 3) s = heavy ? 450 : 449;
    return s;
}

std::uintptr_t random_block_hit(s32 a, s32 d, s32 heavy) {
    const u32 s = block_pair_sound(a, d, heavy != 0, randu0(100));
    if (!s) return 0;
    // Must stay the same test as the first group in block_pair_sound, so that sparks appear with
    // the weapon-on-weapon sounds and not with the rest.
    const bool weapons = (a == 0 || a == 1 || a == 2 || a == 7) && (d == 0 || d == 1 || d == 2);
    if (weapons) {
        start_weapon_flash();
        start_weapon_spark(plyr_obj);
        start_weapon_bouncy_spark(plyr_obj);
    }
    // Weapon pairs start from a higher base pitch with a narrower random spread than the other
    // pairs.
    const f32 pitch = weapons ? 0.95f + frand(0.11f) : 0.85f + frand(0.21f);
    vorqSoundHandle h = pan_vol_pitch_snd_req(s32(s), 0.0f, 1.0f, pitch);
    // A missing bank gives no handle; the pair still had its sound.
    return h ? reinterpret_cast<std::uintptr_t>(h) : std::uintptr_t(1);
}

// Settles both sound classes first, since the block sound and the bleeding arm depend on them. The
// overrides come after the general rule and replace it, so their order matters. Here k is the
// block kind, s the shake level, w the sweat and f the flags.
block_fx_plan plan_blocked_fx(const qxpdata_plyr* defender, const qxpdata_plyr* attacker,
                              bool defender_mirrored, s32 k, s32 s, s32 w, u32 f) {
    block_fx_plan p;
    p.attacker_class = attacker_class_of(attacker);
    p.blade = blade_hit(attacker);
    if (attacker) {
        const s32 region = attacker->attack_region;
        const bool arm = region == 1 || region == 2 || region == 6 || region == 7 || region == 10 ||
                         region == 11 || region == 12;
        // In the first costume this fighter's arm strikes sound like a class 1 weapon but do not
        // cut, so a bare blocking arm is not made to bleed.
        if (attacker->fighter_id == 1 && !second_costume(attacker) && arm) {
            p.attacker_class = 1;
            p.blade = false;
        }
        if (attacker->fighter_id == kFighterRinging && ringing_region(region)) {
            p.attacker_class = 6;
            p.blade = false;
        }
        // This move counts as a blade whatever region it strikes with, so it can draw blood from a
        // bare arm.
        if (attacker->fighter_id == 6 && attacker->state == ST_ARM_BLADE_SLICE) {
            p.attacker_class = 7;
            p.blade = true;
        }
    }
    if (defender) {
        // Style slot 2 is the weapon style; in other styles the table is not consulted and the
        // defender starts as bare.
        const bool weapon_style = defender->active_style_slot == 2;
        if (weapon_style) {
            const u32 word = weapon_word(defender);
            s32 c = weapon_class_of(word);
            // Without 0x80 a class 0 or 1 weapon blocks as class 3. Word 0x46 therefore attacks as
            // class 1 but defends as class 3, and blocking an attack of class 1 then sounds as
            // 447, not 445.
            if ((c == 0 || c == 1) && !(word & WF_KEEPS_CLASS)) c = 3;
            p.defender_class = c;
        }
        if (defender->fighter_id == 1 && !second_costume(defender) && !weapon_style) p.defender_class = 1;
        // Applies in any style, since it follows the weapon test and replaces its result. The
        // exception is a defender whose previous state was ST_BLOCK_STEP_1.
        if (defender->fighter_id == kFighterRinging && defender->previous_state != ST_BLOCK_STEP_1)
            p.defender_class = 6;
    }
    p.heavy = k == 11;
    const bool bare = p.attacker_class == WEAPON_CLASS_NONE && p.defender_class == WEAPON_CLASS_NONE;
    // Kind 5 between bare fighters leaves out the plain block sound and relies on the attacker's
    // signature, if he has one.
    if (bare) {
        p.plain_block_sound = k != 5;
    } else {
        // The roll of 0 only serves to learn whether the pair has a sound, which does not depend
        // on the roll. random_block_hit draws the real roll when the sound is played.
        p.pair_sound = block_pair_sound(p.attacker_class, p.defender_class, p.heavy, 0);
        p.plain_block_sound = p.pair_sound == 0;
    }
    if (k == 5) p.signature = signature_of(attacker ? attacker->fighter_id : -1, true);
    // Only an unprotected arm bleeds: the attack must cut, the defender must have ended up with no
    // class, and fighter 8 is exempt.
    if (!(f & HITFX_NO_BLADE_BLOOD) && defender && defender->fighter_id != kFighterBoss && p.blade &&
        p.defender_class == WEAPON_CLASS_NONE) {
        const u32 prev = defender->previous_state;
        s32 bone = 24;
        if (prev == ST_BLOCK_STEP_1 || prev == ST_BLOCK_STEP_3) bone = 25;
        if (prev == ST_BLOCK_STEP_2) bone = 20;
        // The bones above are chosen for a mirrored defender, so 24 and 25 swap for one who is
        // not. After ST_BLOCK_STEP_1 an unmirrored defender bleeds at 24 and a mirrored one at 25;
        // bone 20 stays as it is.
        if (!defender_mirrored && (bone == 24 || bone == 25)) bone = bone == 24 ? 25 : 24;
        p.arm_bone = bone;
    }
    shake_of(s, &p.shake_count, &p.shake_amplitude);
    p.sweat = w > 0;
    rumble_of(s, f, &p.rumble_strength, &p.rumble_ticks);
    return p;
}

// Must run in the defender's process, as the mirroring, sparks and rumble are taken from the
// running fighter. arm_bone is set only when a defender exists, which makes the bleeding calls
// below valid without another null test.
void blocked_fx(s32 kind, s32 shake_level, s32 sweat, u32 flags) {
    qxpdata_plyr* defender = plyr_pdata;
    qxpdata_plyr* attacker = defender ? defender->his_pdata : nullptr;
    const block_fx_plan p =
        plan_blocked_fx(defender, attacker, am_i_flipped() != 0, kind, shake_level, sweat, flags);
    if (p.pair_sound) random_block_hit(p.attacker_class, p.defender_class, p.heavy);
    if (p.plain_block_sound) random_hit(6);
    if (p.signature) snd_req(s32(p.signature));
    if (p.arm_bone >= 0) {
        plyr_bleed_large_ext(defender, p.arm_bone, defender);
        start_blood_particles(6, p.arm_bone);
    }
    shake(p.shake_count, p.shake_amplitude);
    if (p.sweat) pelm_function(4);
    rumble(p.rumble_strength, p.rumble_ticks);
}

// Sorts the swing by what moves through the air. Weapon swings give 16 to 18, with heavy tested
// before light, so word 0x0A gives 18 despite its light bit. Unarmed swings depend on the fighter
// and costume: the hard group gives 14, or 15 for kind 7, and the others 7, or 8 for kind 8.
s32 whoosh_category(const qxpdata_plyr* r, s32 kind) {
    if (!r) return 7;
    s32 region = r->attack_region;
    // Region 15 counts as a weapon swing while the weapon style is active, and as an unarmed one
    // otherwise.
    if (region == 15 && r->active_style_slot == 2) region = 0;
    if (region == 0) {
        const u32 word = weapon_word(r);
        if ((word & WF_HEAVY_SWING) || r->fighter_id == kFighterRinging) return 18;
        return (word & WF_LIGHT_SWING) ? 17 : 16;
    }
    const s32 id = r->fighter_id;
    const bool c2 = second_costume(r);
    const bool hard = id == 10 || id == 20 || (!c2 && (id == 2 || id == 4 || id == 13)) ||
                      (c2 && (id == 3 || id == 5 || id == 14));
    if (hard) return kind == 7 ? 15 : 14;
    return kind == 8 ? 8 : 7;
}

void whoosh_fx(s32 kind) {
    random_hit(s32(whoosh_category(plyr_pdata, kind)));
}

void set_attackers_attack_region(s32 region) {
    if (plyr_pdata) plyr_pdata->attack_region = region;
}

namespace {

constexpr f32 kDebrisReachSq = 5.945795f; // 2.4384 squared
constexpr u32 kReactionDebris = 21;

} // namespace

// Runs in the attacker's process and does nothing unless he is in an attacking state, so the
// opponent is not hurt by an obstacle broken some other way. The distance is measured from the
// opponent to the obstacle, not between the fighters.
void process_shattered_obstacle(u32 id) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r || !his_obj || !(r->state & STATE_ATTACKING)) return;
    if (current_bgnd < 0 || current_bgnd >= s32(NUM_BGNDS)) return;
    const bgnd_obstacle* o = bgnd_table[current_bgnd].obstacles;
    // The list ends at a part_id of 0. The first match settles the call, even when the opponent is
    // out of reach.
    for (; o && o->part_id; ++o) {
        if (o->part_id != id) continue;
        const f32 dx = his_obj->pos.x - o->x;
        const f32 dz = his_obj->pos.z - o->z;
        if (dx * dx + dz * dz < kDebrisReachSq) reaction_xfer_him(s32(kReactionDebris), 2, 0.05f);
        return;
    }
}

// ---- Round-end hand-offs.

namespace {

// Both room limits are squared to match the squared distance they are compared with, while
// kDashRoom is a plain length compared with dist_behind_me.
constexpr f32 kRoomSq = 5.945795f;      // 2.4384 squared
constexpr f32 kQuestRoomSq = 2.322576f; // 1.524 squared
constexpr f32 kDashRoom = 2.1336f;

// The transition starts half-way through the cross-fade.
void trans_no_sleep(u32 anim, u32 mode) {
    if (qxpdata_anim* p = plyr_anim_pdata) {
        p->xfade = 0.5f;
        transition_to_anim_script(p, shared_anim(anim), mode, 0.05f);
    }
}

void trans(u32 anim, u32 mode) {
    // The sleep lets one tick pass before the caller goes on to step or hand over the new
    // animation; trans_no_sleep is for callers that must continue in the same tick.
    trans_no_sleep(anim, mode);
    qxproc_sleep(1.0f);
}

void clear_head_tracking() {
    if (plyr_obj) plyr_obj->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
}

void clear_stick_to_floor() {
    if (plyr_obj) plyr_obj->placement_flags &= u8(~QXOBJ_GROUND_PULL);
}

void plain_playback() {
    if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
}

bool is_boss() {
    return plyr_pdata && plyr_pdata->fighter_id == kFighterBoss;
}

} // namespace

// Fighters already far enough apart exit at once. At 1.8 apart the squared distance is 3.24:
// enough in quest mode, whose limit is about 2.32, but not elsewhere, where it is about 5.95. When
// room is needed it is made only if there is space behind, and fighter 8 steps back instead of
// dashing.
f32 give_some_distance() {
    const f32 d2 = xz_distance_between_players();
    if (mode_of_play == MODE_QUEST) {
        if (d2 > kQuestRoomSq) return continue_at(j_exit_blend_stance);
    } else if (d2 > kRoomSq) {
        return continue_at(j_exit);
    }
    if (dist_behind_me() > kDashRoom) {
        if (is_boss()) {
            step_backward();
            return continue_at(j_exit);
        }
        return continue_at(joy_dash_back);
    }
    return continue_at(j_exit);
}

// Skips the distance test of give_some_distance, for a loser whose animation needs the space.
// go_into_major_pain installs it in the opponent's process.
f32 force_some_distance() {
    if (dist_behind_me() > kDashRoom && !is_boss()) return continue_at(joy_dash_back);
    return continue_at(j_exit);
}

f32 go_into_twitch_death() {
    init_ground_move_no_aniproc();
    // Only pose 4 gets the twitching loop; other poses go straight to lying still.
    if (plyr_pdata && plyr_pdata->lying_pose == 4) {
        clear_head_tracking();
        tightrope_restrictions_off();
        set_ani_speed(1.0f);
        trans(201, ANIM_MODE_LOOP);
        ani_to_frame_x(2.0f);
        clear_stick_to_floor();
        plain_playback();
    }
    return continue_at(j_stay_down_dead);
}

f32 go_into_major_pain() {
    back_to_normal();
    clear_head_tracking();
    tightrope_restrictions_off();
    const s32 pose = plyr_pdata ? plyr_pdata->lying_pose : -1;
    if (pose == 4) {
        init_ground_move_no_aniproc();
        // Three times in four the slower loop 200 plays; otherwise the twitch animation 201 is
        // used, started without the tick of sleep.
        if (randu0(100) < 75) {
            set_ani_speed(0.6f);
            trans(200, ANIM_MODE_LOOP);
            ani_to_frame_x(7.0f);
        } else {
            set_ani_speed(1.0f);
            if (plyr_anim_pdata) plyr_anim_pdata->cur.flags |= ANIM_ROOT_ZERO_WEIGHT;
            trans_no_sleep(201, ANIM_MODE_LOOP);
            ani_to_frame_x(2.0f);
        }
        clear_stick_to_floor();
        set_ani_speed(0.6f);
        plain_playback();
    } else if (pose == 1) {
        init_ground_move_no_aniproc();
        // A fighter in the weapon style skips this animation and simply stays down.
        if (plyr_pdata && plyr_pdata->active_style_slot != 2) {
            // The stored process is looked up through qxitem_get, and the opponent is moved away
            // only if the lookup finds it.
            if (qxproc* his = reinterpret_cast<qxproc*>(qxitem_get(&plyr_pdata->his_proc)))
                xfer_player_proc(his, force_some_distance);
            clear_head_tracking();
            tightrope_restrictions_off();
            set_ani_speed(0.6f);
            trans(202, ANIM_MODE_LOOP);
            ani_to_frame_x(2.0f);
            init_air_move();
            set_ani_speed(0.6f);
            plain_playback();
        }
    }
    return continue_at(j_stay_down_dead);
}

// Sleeps until the fighter has life again, so it can be started before the life bar is refilled.
// The lying pose then picks the animation that matches how the body rests, and the shared ending
// plays it out, turns the fighter to his opponent and blends to the stance.
f32 getup_from_ground() {
    while (!do_i_have_life_left())
        qxproc_sleep(1.0f);
    back_to_normal();
    clear_head_tracking();
    tightrope_restrictions_off();
    const s32 pose = plyr_pdata ? plyr_pdata->lying_pose : -1;
    auto start = [] {
        init_ground_move_no_aniproc();
        set_ani_speed(0.6f);
    };
    switch (pose) {
    case 1:
        start();
        // The weapon style is left before getting up from this pose.
        if (plyr_pdata && plyr_pdata->active_style_slot == 2) drone_ai_force_change_style(drone_rec_of(plyr_pdata), 3);
        trans(195, ANIM_MODE_HOLD);
        ani_to_frame_x(2.0f);
        clear_stick_to_floor();
        set_ani_speed(0.6f);
        ani_to_frame_x(30.0f);
        start_getup_fist_smoke();
        ani_to_frame_x(106.0f);
        init_ground_move();
        break;
    case 2:
        start();
        if (randu0(100) < 50) {
            trans(196, ANIM_MODE_HOLD);
            ani_to_frame_x(80.0f);
        } else {
            trans(197, ANIM_MODE_HOLD);
            ani_to_frame_x(100.0f);
        }
        init_ground_move();
        break;
    case 4:
        start();
        trans(199, ANIM_MODE_HOLD);
        ani_to_frame_x(2.0f);
        ani_to_frame_x(88.0f);
        init_ground_move();
        break;
    case 7:
        start();
        trans(198, ANIM_MODE_HOLD);
        break;
    case 0:
        start();
        trans(130, ANIM_MODE_HOLD);
        break;
    case 3: {
        start();
        // Pose 3 looks at the mirror flag of the current animation before the transition starts:
        // mirrored uses 130, the same as pose 0, and unmirrored uses 126.
        const bool mirrored = plyr_anim_pdata && (plyr_anim_pdata->cur.flags & ANIM_MIRRORED);
        trans(mirrored ? 130 : 126, ANIM_MODE_HOLD);
        break;
    }
    case 5:
        start();
        trans(141, ANIM_MODE_HOLD);
        break;
    case 6:
        start();
        trans(142, ANIM_MODE_HOLD);
        break;
    case 8:
        init_ground_move_no_aniproc();
        set_ani_speed(1.0f);
        blend_to_stance(0.1f);
        break;
    default:
        // An unknown pose, or a missing record giving -1, has no get-up animation to finish, so it
        // returns here and skips the shared ending.
        init_ground_move();
        return continue_at(p_blend_to_stance_in_10);
    }
    ani_to_end();
    back_to_normal();
    rotate_towards_him(0.1f);
    // Life is tested again because the animation took time; the fighter does not return to his
    // stance without any.
    while (!do_i_have_life_left())
        qxproc_sleep(1.0f);
    set_ani_speed(1.2f);
    return continue_at(p_blend_to_stance_in_10);
}
