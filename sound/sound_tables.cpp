/*
 * Lays out the data that sound playback looks up: the bank and entry behind a sound number, the
 * volume of a subgroup, and what an arena plays. The sound table is expanded from runs of rows,
 * and the voice and footstep tables add a row number to one base per column. The call lists use
 * two kinds of number: voice and footstep lists hold rows of those tables, while hit lists hold
 * finished sound numbers. Position carries the meaning, so reordering rows or columns changes
 * which sound is picked.
 */
#include "sound/sound_tables.h"

#include "sound/qx_sound_runs.h"
#include "sound/tunes.h"

namespace {

// Numbers that no run covers keep the zeroed row: bank 0, entry 0, volume 0. Where two runs
// overlap, the later one wins.
constexpr std::array<qx_sound_row, NUM_SOUND_NUMBERS> build_sound_table() {
    std::array<qx_sound_row, NUM_SOUND_NUMBERS> t{};
    for (const qx_sound_run& r : qx_sound_runs) {
        // A row's entry counts from the bank's first row, not from the run's, so several runs of
        // one bank share one numbering. With a first row of 528, sound 530 becomes entry 2.
        const u32 bank_first = qx_sound_bank_first_row(r.bank);
        for (u32 n = r.first; n < r.first + r.count && n < NUM_SOUND_NUMBERS; ++n)
            t[n] = {r.bank, n - bank_first, r.track, 1, r.volume, r.subgroup, 1};
    }
    return t;
}

// Columns follow the voice sets, not rising numbers. The bases lie 60 apart for 59 voices, so
// voice 58 of the set at 468 is 526 and stays below the next base, 528.
constexpr u16 voice_bases[NUM_VOICE_SETS] = {588, 528, 468, 648, 708, 768,
                                             828, 888, 948, 1008, 1068};
// Spaced by the seven footstep kinds; the last kind on the last floor is 1403 + 6 = 1409, the
// highest sound number.
constexpr u16 floor_bases[NUM_FLOORS] = {1389, 1396, 1403};

// Rows is given by the caller and Cols comes from the base array. Voice 12 of set 1 is 528 + 12 =
// 540.
template <u32 Rows, u32 Cols>
constexpr std::array<std::array<u16, Cols>, Rows> base_plus_row(const u16 (&bases)[Cols]) {
    std::array<std::array<u16, Cols>, Rows> t{};
    for (u32 r = 0; r < Rows; ++r)
        for (u32 c = 0; c < Cols; ++c)
            t[r][c] = static_cast<u16>(bases[c] + r);
    return t;
}

// The voice lists together name each voice from 0 to 58 once. An added value must stay below
// NUM_PLYR_VOICES to be a row of qx_plyr_sound_table.
const u16 vct_attack_yell_quick[] = {0, 1, 2, 3, 4};
const u16 vct_attack_yell_long[] = {5, 6, 7, 8};
const u16 vct_hit_face_small[] = {12, 13, 14, 15};
const u16 vct_hit_face_medium[] = {16, 17, 18, 19, 31, 32, 33, 34, 35, 36};
const u16 vct_hit_face_hard[] = {20, 21, 22};
const u16 vct_hit_gut_small[] = {23, 24, 25};
const u16 vct_hit_gut_medium[] = {26, 27, 28};
const u16 vct_hit_gut_hard[] = {29, 30};
const u16 vct_tripped[] = {56, 57};
const u16 vct_land_on_front_med[] = {37, 38, 41, 42};
const u16 vct_land_on_front_hard[] = {39, 40, 43, 44};
const u16 vct_jump_grunt[] = {45, 46};
const u16 vct_land_from_jump[] = {47, 48};
const u16 vct_special_yell[] = {9, 10, 11};
const u16 vct_im_throwing[] = {52, 53};
const u16 vct_your_thrown[] = {54, 55};
const u16 vct_death_scream[] = {58};
const u16 vct_grab[] = {49, 50, 51};

// These are sound numbers already, with no set or floor to add.
const u16 hct_hit_body[] = {376, 377, 378, 379};
const u16 hct_hit_big_body[] = {404, 405};
const u16 hct_hit_face[] = {380, 381, 382, 383};
const u16 hct_hit_face_hi[] = {384, 385, 386, 387};
const u16 hct_hit_big_face[] = {395, 396};
const u16 hct_crunch[] = {391, 392, 393, 394};
const u16 hct_block[] = {397, 398, 399};
const u16 hct_whoosh_hi[] = {406, 407, 408, 409};
const u16 hct_whoosh_lo[] = {410, 411, 412};
const u16 hct_fall_stone[] = {426, 427};
const u16 hct_hit_highend[] = {388, 389, 390};
const u16 hct_blood_splish[] = {436, 437, 438, 439, 440};
const u16 hct_hit_face_wet[] = {400, 401, 402, 403};
const u16 hct_stab_big[] = {428, 429};
const u16 hct_whoosh_cloth_long[] = {430};
const u16 hct_whoosh_cloth_short[] = {431};
const u16 hct_weapon_whoosh_small[] = {413, 414, 415, 416, 417, 418};
const u16 hct_weapon_whoosh_big[] = {419, 420, 421};
const u16 hct_weapon_metal_whoosh[] = {432, 433, 434, 435};

// Rows of qx_foot_sound_table: kind 4 on floor 2 is 1403 + 4 = 1407.
const u16 fct_jog[] = {0, 1, 2, 3};
const u16 fct_stop[] = {4, 5};
const u16 fct_land[] = {6};

// Takes the array by reference so that its length is deduced, and the count follows when a list
// grows or shrinks.
template <size_t N>
constexpr sound_call_row call(const u16 (&list)[N]) {
    return {list, static_cast<u32>(N)};
}

} // namespace

const std::array<qx_sound_row, NUM_SOUND_NUMBERS> qx_sound_table = build_sound_table();

// In the order of volume_subgroup. Subgroups 0 and 1 share user group 0, and 2 and 6 share group
// 1, each with its own scale.
const subgroup_volume_row subgroup_volume[NUM_VOLUME_SUBGROUPS] = {
    {0.65f, 0}, {1.0f, 0}, {0.75f, 1}, {1.0f, 2}, {0.8f, 3}, {0.75f, 4}, {0.7f, 1},
};


// Indexed by bank: bank 86 gives 1 and bank 90 gives 2. A 0 alone does not tell the first of a set
// from an ordinary bank.
const u8 sbank_overlay_num[NUM_SOUND_BANKS] = {
    // banks 0..84
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // the floors 85..87
    0, 1, 2,
    // the voice sets 88..98
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
};

const std::array<std::array<u16, NUM_VOICE_SETS>, NUM_PLYR_VOICES> qx_plyr_sound_table =
    base_plus_row<NUM_PLYR_VOICES>(voice_bases);
const std::array<std::array<u16, NUM_FLOORS>, NUM_FOOT_KINDS> qx_foot_sound_table =
    base_plus_row<NUM_FOOT_KINDS>(floor_bases);

// The category is the position: category 3 picks among the ten medium face hits.
const sound_call_row voice_call_table[NUM_VOICE_CALLS] = {
    call(vct_attack_yell_quick), call(vct_attack_yell_long), call(vct_hit_face_small),
    call(vct_hit_face_medium),   call(vct_hit_face_hard),    call(vct_hit_gut_small),
    call(vct_hit_gut_medium),    call(vct_hit_gut_hard),     call(vct_tripped),
    call(vct_land_on_front_med), call(vct_land_on_front_hard), call(vct_jump_grunt),
    call(vct_land_from_jump),    call(vct_special_yell),     call(vct_im_throwing),
    call(vct_your_thrown),       call(vct_death_scream),     call(vct_grab),
};

const sound_call_row hit_call_table[NUM_HIT_CALLS] = {
    call(hct_hit_body),          call(hct_hit_big_body),        call(hct_hit_face),
    call(hct_hit_face_hi),       call(hct_hit_big_face),        call(hct_crunch),
    call(hct_block),             call(hct_whoosh_hi),           call(hct_whoosh_lo),
    call(hct_fall_stone),        call(hct_hit_highend),         call(hct_blood_splish),
    call(hct_hit_face_wet),      call(hct_stab_big),            call(hct_whoosh_cloth_long),
    call(hct_whoosh_cloth_short), call(hct_weapon_whoosh_small), call(hct_weapon_whoosh_big),
    call(hct_weapon_metal_whoosh),
};

const sound_call_row foot_call_table[NUM_FOOT_CALLS] = {
    call(fct_jog), call(fct_stop), call(fct_land),
};

// Indexed by current_bgnd. A music of -1 makes start_tunes leave the music to the set-up routine,
// if there is one, as in row 4, where drumarena_sstart adds it from round 2. A finish or end of -1
// still stops the running music and starts nothing.
bgnd_sound_setup_row bgnd_sound_setup_table[NUM_SOUND_ARENAS] = {
    {1157, -1, nullptr, 1158, 1159},
    {1199, -1, nullptr, 1200, 1201},
    {1215, -1, nullptr, 1216, 1217},
    {1161, 1375, nullptr, 1162, 1163},
    {-1, 1261, drumarena_sstart, 1162, 1163},
    {1223, -1, nullptr, 1224, 1225},
    {1219, -1, nullptr, 1220, 1221},
    {1203, -1, nullptr, 1204, 1205},
    {1157, -1, nullptr, 1158, 1159},
    {1165, -1, nullptr, 1166, 1167},
    {1157, 1270, nullptr, 1158, 1159},
    {1207, -1, nullptr, 1208, 1209},
    {1161, -1, nullptr, 1162, 1163},
    {1211, -1, nullptr, 1212, 1213},
    {1227, -1, nullptr, 1228, 1229},
    {1207, 1261, nullptr, 1208, 1209},
    {1157, -1, nullptr, 1158, 1159},
    {-1, -1, nullptr, -1, -1},
    {-1, -1, journey_sstart, -1, -1},
    {1169, -1, nullptr, -1, -1},
    {-1, -1, journey_gen_sstart, -1, -1},
    {1157, -1, nullptr, 1158, 1159},
    {-1, -1, nullptr, -1, -1},
    {1211, -1, nullptr, 1212, 1213},
    {1234, -1, nullptr, 1236, 1235},
};
