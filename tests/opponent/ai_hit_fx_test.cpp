// The hit feedback's decisions (what a hit or a block plays, bleeds, shakes and rumbles) for
// attacker and victim records, and the block sounds of weapon classes.
#include "opponent/ai_hit_fx.h"

#include "fight/move_primitives.h"
#include "rig/plyr.h"

#include <gtest/gtest.h>

namespace {

// Value-initialises the record, so fields not named here start at zero. Style slot 0, no previous
// state and no select flags are the defaults, and a test that needs others sets them on the
// returned copy.
qxpdata_plyr fighter(s32 id, s32 region, u32 attack_type = 0) {
    qxpdata_plyr r{};
    r.fighter_id = id;
    r.attack_region = region;
    r.attack_type = attack_type;
    return r;
}

// The class must not depend on bit 0x80: 0xC5 and 0x45 differ only there and both give class 0.
// The table entries are looked up by index, so reordering the table breaks these lines.
TEST(HitFx, WeaponClasses) {
    EXPECT_EQ(weapon_class_of(weaponIdentifierFlags[0]), 1);  // 0xC6: cuts, class 1
    EXPECT_EQ(weapon_class_of(weaponIdentifierFlags[4]), 0);  // 0xC5
    EXPECT_EQ(weapon_class_of(weaponIdentifierFlags[1]), 2);  // 0x09
    EXPECT_EQ(weapon_class_of(weaponIdentifierFlags[9]), 3);  // 0x21
    EXPECT_EQ(weapon_class_of(weaponIdentifierFlags[15]), 0); // 0x45
    EXPECT_EQ(weapon_class_of(weaponIdentifierFlags[8]), WEAPON_CLASS_NONE);
    EXPECT_EQ(weaponIdentifierFlags[18], 0x0Au);
}

// Blood by the hit: a blade bleeds even when the move asked for none (unless 0x10), limbs and
// blunt weapons never bleed the body, levels 1 to 9 bleed the face.
TEST(HitFx, BloodByTheHit) {
    // In face_spray and smear, 0 is a real value and -1 means none: the level 3 face hit expects
    // spray 0, and the level 12 blade expects smear bone 0. For the bleed amounts and the particle
    // mask, 0 means nothing.
    struct blood_case {
        const char* name;
        qxpdata_plyr attacker;
        s32 impact, blood;
        u32 flags;
        s32 face_spray, face_bleed, body_bleed;
        u32 particles;
        s32 smear;
    };
    // Rows are positional, so a field added in the middle of the struct shifts the values after
    // it. A blade asked for no blood gives the same body bleed 3 and mask 6 as level 12, but no
    // smear. The two smear rows are also the ones with a non-zero attack_type.
    const blood_case cases[] = {
        {"blade to the body, no blood asked", fighter(0, 0), 2, 0, 0, -1, 0, 3, 6, -1},
        {"blade to the face, no blood asked", fighter(0, 0), 0, 0, 0, 1, 2, 0, 0, -1},
        {"blade, no blood asked, 0x10", fighter(0, 0), 2, 0, HITFX_NO_BLADE_BLOOD, -1, 0, 0, 0, -1},
        {"blade 10", fighter(0, 0), 2, 10, 0, -1, 0, 2, 27, -1},
        {"blade 12, smear at the weapon's bone", fighter(0, 0, 1), 2, 12, 0, -1, 0, 3, 6, 0},
        {"blade 16, smear at the chest", fighter(0, 0, 2), 2, 16, 0, -1, 0, 2, 6, 9},
        {"limb 12", fighter(0, 3), 2, 12, 0, -1, 0, 0, 0, -1},
        {"blunt weapon 14", fighter(1, 0), 2, 14, 0, -1, 0, 0, 0, -1},
        {"limb to the face 3", fighter(2, 3), 0, 3, 0, 0, 3, 0, 0, -1},
        {"limb to the face 7", fighter(2, 3), 1, 7, 0, 2, 1, 0, 0, -1},
        {"limb to the body 3", fighter(2, 3), 2, 3, 0, -1, 0, 0, 0, -1},
    };
    for (const blood_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Voice, shake level and the sweat argument stay 0, so the results come from the attacker,
        // the impact, the blood level and the flags.
        const hit_fx_plan p = plan_got_hit_fx(&c.attacker, c.impact, 0, 0, c.blood, 0, c.flags, 0.0f);
        EXPECT_EQ(p.face_spray, c.face_spray);
        EXPECT_EQ(p.face_bleed, c.face_bleed);
        EXPECT_EQ(p.body_bleed, c.body_bleed);
        EXPECT_EQ(p.particles[0].mask, c.particles);
        EXPECT_EQ(p.smear_bone, c.smear);
    }
}

// Voice and hit sound categories, the ringing weapon, the signature sound, mouth blood.
TEST(HitFx, VoiceAndHitSound) {
    // A category of -1 means no sound of that kind, while sound uses 0 for none. The blood level
    // is an input here because it also bears on the mouth blood.
    struct sound_case {
        const char* name;
        qxpdata_plyr attacker;
        s32 impact, voice, blood;
        u32 flags;
        s32 voice_category, hit_category;
        u32 sound;
        bool mouth;
    };
    // At the face, voice 2 gives hit category 4 and voice 12 gives 12, while the voice category
    // stays 4. The ringing weapon replaces the hit sound, with category -1 and sound 280, but
    // signature 310 comes on top of hit category 2. Blood 1 gives mouth blood at impact 2, not at
    // impact 5.
    const sound_case cases[] = {
        {"face, voice 2", fighter(2, 3), 0, 2, 0, 0, 4, 4, 0, false},
        {"face, voice 12", fighter(2, 3), 0, 12, 0, 0, 4, 12, 0, false},
        {"body, voice 5, mouth blood", fighter(2, 3), 2, 5, 1, 0, 7, 1, 0, true},
        {"body, voice 6", fighter(2, 3), 2, 6, 0, 0, 7, 13, 0, false},
        {"ground", fighter(2, 3), 4, 9, 0, 0, 10, 9, 0, false},
        {"a sword's hit", fighter(0, 0), 1, 0, 0, 0, 2, 13, 0, false},
        {"fighter 18's weapon rings", fighter(18, 2), 2, 0, 0, 0, 2, -1, 280, false},
        {"no voice, no hit sound", fighter(2, 3), 2, 3, 0, 0x03, -1, -1, 0, false},
        {"signature of fighter 2", fighter(2, 3), 5, 0, 1, 0, 2, 2, 310, false},
        {"no signature of fighter 5", fighter(5, 3), 5, 0, 1, 0, 2, 2, 0, false},
    };
    for (const sound_case& c : cases) {
        SCOPED_TRACE(c.name);
        const hit_fx_plan p = plan_got_hit_fx(&c.attacker, c.impact, c.voice, 0, c.blood, 0, c.flags, 0.0f);
        EXPECT_EQ(p.voice_category, c.voice_category);
        EXPECT_EQ(p.hit_category, c.hit_category);
        EXPECT_EQ(p.sound, c.sound);
        EXPECT_EQ(p.mouth_blood, c.mouth);
    }
}

// Shake levels 0 and 7 shake and rumble nothing unless a flag forces the rumble; 0x08 wins.
TEST(HitFx, ShakeAndRumble) {
    struct shake_case {
        s32 level;
        u32 flags;
        s32 count;
        f32 amplitude;
        s32 strength, ticks;
    };
    // The flags change the rumble, not the shake. Level 1 alone rumbles at 8 for 30 ticks; with
    // 0x0C, both flags set, it rumbles at 10 for 45, yet still shakes twice at 0.02.
    const shake_case cases[] = {
        {0, 0, 0, 0.0f, 0, 0},       {7, 0, 0, 0.0f, 0, 0},       {1, 0, 2, 0.02f, 8, 30},
        {2, 0, 3, 0.03f, 10, 45},    {5, 0, 1, 0.01f, 4, 15},     {6, 0, 2, 0.01f, 4, 15},
        {0, 0x04, 0, 0.0f, 5, 15},   {7, 0x08, 0, 0.0f, 10, 45},  {1, 0x0C, 2, 0.02f, 10, 45},
    };
    const qxpdata_plyr attacker = fighter(2, 3);
    for (const shake_case& c : cases) {
        // The rows have no names, so level and flags are packed into one number: level 7 with 0x08
        // reports 708, level 1 with 0x0C reports 112.
        SCOPED_TRACE(c.level * 100 + s32(c.flags));
        const hit_fx_plan p = plan_got_hit_fx(&attacker, 2, 0, c.level, 0, 1, c.flags, 0.03f);
        EXPECT_EQ(p.shake_count, c.count);
        EXPECT_FLOAT_EQ(p.shake_amplitude, c.amplitude);
        EXPECT_EQ(p.rumble_strength, c.strength);
        EXPECT_EQ(p.rumble_ticks, c.ticks);
        // Sweat and face damage follow their own arguments, so they are expected even at level 0,
        // where nothing shakes.
        EXPECT_TRUE(p.sweat);
        EXPECT_FLOAT_EQ(p.face_damage, 0.03f);
    }
}

// Block feedback: the bare-handed block of a blade bleeds the arm (which arm by the guard step
// and the mirroring); a weapon block throws sparks; two bare hands play the plain block sound,
// except the signature kind.
TEST(HitFx, BlockFeedback) {
    // An arm of -1 means no arm bleeds; a pair or signature sound of 0 means none is played.
    struct block_case {
        const char* name;
        qxpdata_plyr attacker;
        s32 defender_id, defender_slot;
        u32 defender_previous;
        bool mirrored;
        s32 kind;
        u32 flags;
        bool plain;
        u32 pair, signature;
        s32 arm;
    };
    // For ST_BLOCK the arm bone is 24 when mirrored and 25 when not; on the second step a mirrored
    // defender gets 25. The bleeding arm does not silence the plain sound. Slot 2 arms the
    // defender, which replaces both with a pair sound: 445 for kind 10, 446 for kind 11.
    const block_case cases[] = {
        {"bare hands", fighter(2, 3), 5, 0, ST_BLOCK, false, 10, 0, true, 0, 0, -1},
        {"bare hands, signature kind", fighter(2, 3), 5, 0, ST_BLOCK, false, 5, 0, false, 0, 311, -1},
        {"a blade on a bare arm", fighter(0, 0), 5, 0, ST_BLOCK, true, 10, 0, true, 0, 0, 24},
        {"a blade on a bare arm, not mirrored", fighter(0, 0), 5, 0, ST_BLOCK, false, 10, 0, true, 0, 0, 25},
        {"a blade on the guard's second step", fighter(0, 0), 5, 0, ST_BLOCK_STEP_1, true, 10, 0, true, 0, 0, 25},
        {"a blade on the third step", fighter(0, 0), 5, 0, ST_BLOCK_STEP_2, false, 10, 0, true, 0, 0, 20},
        {"a blade, no blood", fighter(0, 0), 5, 0, ST_BLOCK, true, 10, HITFX_NO_BLADE_BLOOD, true, 0, 0, -1},
        {"a blade on the boss's arm", fighter(0, 0), 8, 0, ST_BLOCK, true, 10, 0, true, 0, 0, -1},
        {"a blade on a sword", fighter(0, 0), 5, 2, ST_BLOCK, true, 10, 0, false, 445, 0, -1},
        {"a heavy blade on a sword", fighter(0, 0), 5, 2, ST_BLOCK, true, 11, 0, false, 446, 0, -1},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.name);
        qxpdata_plyr defender = fighter(c.defender_id, 15);
        defender.active_style_slot = c.defender_slot;
        // The guard step is taken from previous_state, so it has to be set before the plan is
        // made.
        defender.previous_state = c.defender_previous;
        // The defender comes first and the attacker second. Both are pointers to the same record
        // type, so swapping them would still compile.
        const block_fx_plan p = plan_blocked_fx(&defender, &c.attacker, c.mirrored, c.kind, 0, 0, c.flags);
        EXPECT_EQ(p.plain_block_sound, c.plain);
        EXPECT_EQ(p.pair_sound, c.pair);
        EXPECT_EQ(p.signature, c.signature);
        EXPECT_EQ(p.arm_bone, c.arm);
    }
}

// The roll is an argument, so each row has a fixed answer without touching the random generator. A
// result of 0 means the pair has no sound, as for classes 4 and 4.
TEST(HitFx, BlockSoundsOfClassPairs) {
    struct pair_case {
        s32 a, d;
        bool heavy;
        u32 roll, sound;
    };
    const pair_case cases[] = {
        {0, 0, false, 0, 445}, {1, 2, true, 10, 446}, {7, 1, true, 80, 451}, {2, 2, true, 0, 445},
        {7, 5, false, 0, 225}, {5, 6, false, 0, 280}, {3, 0, false, 0, 447}, {0, 3, true, 90, 451},
        {3, 3, false, 0, 449}, {3, 3, true, 0, 450},  {5, 5, false, 0, 0},   {8, 0, false, 0, 0},
        {4, 4, false, 0, 0},
    };
    for (const pair_case& c : cases) {
        // The heavy flag is not part of this number: both rows for classes 3 and 3 report 33 and
        // are told apart by the expected sound, 449 or 450.
        SCOPED_TRACE(c.a * 10 + c.d);
        EXPECT_EQ(block_pair_sound(c.a, c.d, c.heavy, c.roll), c.sound);
    }
}

TEST(HitFx, SwingSounds) {
    struct swing_case {
        s32 id, region, slot, kind;
        u8 select;
        s32 category;
    };
    // With slot 2 and region 0 the category varies by fighter: 16 for fighter 4, 17 for fighter
    // 10, 18 for fighters 2 and 18. For fighter 2's limb swing of kind 0, the second costume turns
    // 14 into 7, the category fighter 0 has.
    const swing_case cases[] = {
        {4, 0, 2, 0, 0, 16},  {2, 0, 2, 0, 0, 18},  {10, 0, 2, 0, 0, 17}, {18, 0, 2, 0, 0, 18},
        {0, 15, 2, 0, 0, 17}, {0, 15, 0, 8, 0, 8},  {0, 3, 0, 0, 0, 7},   {10, 3, 0, 7, 0, 15},
        {2, 3, 0, 0, 0, 14},  {2, 3, 0, 0, PLYR_SEL_COSTUME2, 7},         {3, 3, 0, 7, PLYR_SEL_COSTUME2, 15},
    };
    for (const swing_case& c : cases) {
        // Fighter 2 with region 3 reports 203 for both costumes; the expected category, 14 or 7,
        // shows which row failed.
        SCOPED_TRACE(c.id * 100 + c.region);
        qxpdata_plyr r = fighter(c.id, c.region);
        r.active_style_slot = c.slot;
        r.select_flags = c.select;
        EXPECT_EQ(whoosh_category(&r, c.kind), c.category);
    }
}

} // namespace
