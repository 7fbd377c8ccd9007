/*
 * Builds the constant table of fighters and answers lookups in it. rig/plyr_table.def is expanded
 * several times under different macros, giving separate column tables for rig, sound, art and
 * files that are tied together by fighter id. make_row joins the four rows of an id into one
 * plyr_table_row and adds the shadow map, quest files and blood type. The lookup functions go
 * through plyr_table_row_of, which does the range check, and then choose by costume and variant.
 */
#include "rig/plyr_table.h"

#include "assets/qx_fileinfo.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_hooks.h"

// The ground tables.
// clang-format off
#define GROUND_TABLE(name) const ground_row name[] = {
#define GROUND_ROW(bone, radius) {bone, {0.0f, 0.0f, 0.0f, radius}},
// Bone -1 ends a ground table, as the rows carry no count.
#define GROUND_END(name) {-1, {0.0f, 0.0f, 0.0f, 0.0f}}};
// clang-format on
#include "rig/ground_colls.def"
#undef GROUND_TABLE
#undef GROUND_ROW
#undef GROUND_END

namespace {

// Fighter bones 0..9 drive copy bones 0..9 and 12..25 copy bones 10..23; two fighters' copies
// have more bones, driven by fighter bones 58 on.
struct shadow_pairs {
    // Room for 10 + 14 + 12 pairs, the three runs the constructor writes.
    bone_pair v[36] = {};
    constexpr shadow_pairs() {
        s32 n = 0;
        for (s32 b = 0; b <= 9; ++b)
            v[n++] = {b, b};
        // Fighter bones 10 and 11 have no copy, so from here the copy's numbers lag by 2: 12
        // drives 10 and 25 drives 23.
        for (s32 b = 12; b <= 25; ++b)
            v[n++] = {b, b - 2};
        // Continues the copy's numbering without a gap: 58 drives 24 and 69 drives 35.
        for (s32 b = 58; b <= 69; ++b)
            v[n++] = {b, b - 34};
    }
};
constexpr shadow_pairs kShadowPairs;

} // namespace

// The three maps share one pair array and differ only in how much of it they use. 24 stops after
// fighter bone 25, 33 goes on to bone 66 driving copy bone 32, and 36 takes the whole array. The
// order of the runs in shadow_pairs must therefore stay as it is.
const bone_map default_shadow_bones_map = {24, kShadowPairs.v};
const bone_map seluvra_shadow_bones_map = {33, kShadowPairs.v};
const bone_map zogmar_shadow_bones_map = {36, kShadowPairs.v};

// The catalogue's records the rows name, and the mark of a row without one.
extern const qx_file_info no_file_record;
// Rows are compared with this record by address, not by content. The extern declaration before it
// matters: a const object at namespace scope would otherwise be local to this file.
const qx_file_info no_file_record = {nullptr, nullptr, 0};

// The quest fighters' trial containers by fighter id; the boss and the two unlocked last have none.
extern const ssf_dir_entry ssf_dir_journey_vezhrak[];
extern const ssf_dir_entry ssf_dir_journey_hexmor[];
extern const ssf_dir_entry ssf_dir_journey_ulvent[];
extern const ssf_dir_entry ssf_dir_journey_fatman[];
extern const ssf_dir_entry ssf_dir_journey_zehnupavro[];
extern const ssf_dir_entry ssf_dir_journey_volkrash[];
extern const ssf_dir_entry ssf_dir_journey_yrvankazdel[];
extern const ssf_dir_entry ssf_dir_journey_weskagholan[];
extern const ssf_dir_entry ssf_dir_journey_blind[];
extern const ssf_dir_entry ssf_dir_journey_pelskor[];
extern const ssf_dir_entry ssf_dir_journey_vostik[];
extern const ssf_dir_entry ssf_dir_journey_irbeth[];
extern const ssf_dir_entry ssf_dir_journey_okthar[];
extern const ssf_dir_entry ssf_dir_journey_zirvela[];
extern const ssf_dir_entry ssf_dir_journey_duskelvehra[];
extern const ssf_dir_entry ssf_dir_journey_gozram[];
extern const ssf_dir_entry ssf_dir_journey_seluvra[];
extern const ssf_dir_entry ssf_dir_journey_zogmar[];
extern const ssf_dir_entry ssf_dir_journey_vespryn[];
extern const ssf_dir_entry ssf_dir_journey_keshult[];
extern const ssf_dir_entry ssf_dir_journey_vrego[];
// Indexed directly by fighter id, so the order here must follow the ids and not the declarations
// above. Entry 14, for example, is ulvent, though its container is declared third. A null
// container means the fighter has no quest trials.
const journey_file_table kQuestFiles[NUM_FIGHTERS] = {
    {ssf_dir_journey_vezhrak, "journey_vezhrak"},
    {ssf_dir_journey_hexmor, "journey_hexmor"},
    {ssf_dir_journey_yrvankazdel, "journey_yrvankazdel"},
    {ssf_dir_journey_zehnupavro, "journey_zehnupavro"},
    {ssf_dir_journey_weskagholan, "journey_weskagholan"},
    {ssf_dir_journey_blind, "journey_blind"},
    {ssf_dir_journey_pelskor, "journey_pelskor"},
    {ssf_dir_journey_vostik, "journey_vostik"},
    {nullptr, nullptr},
    {ssf_dir_journey_irbeth, "journey_irbeth"},
    {ssf_dir_journey_okthar, "journey_okthar"},
    {ssf_dir_journey_zirvela, "journey_zirvela"},
    {ssf_dir_journey_duskelvehra, "journey_duskelvehra"},
    {ssf_dir_journey_gozram, "journey_gozram"},
    {ssf_dir_journey_ulvent, "journey_ulvent"},
    {ssf_dir_journey_seluvra, "journey_seluvra"},
    {ssf_dir_journey_zogmar, "journey_zogmar"},
    {ssf_dir_journey_vespryn, "journey_vespryn"},
    {ssf_dir_journey_keshult, "journey_keshult"},
    {ssf_dir_journey_volkrash, "journey_volkrash"},
    {ssf_dir_journey_fatman, "journey_fatman"},
    {ssf_dir_journey_vrego, "journey_vrego"},
    {nullptr, nullptr},
    {nullptr, nullptr},
};

// First expansion of the file rows: it only declares the records, so that kFiles can take their
// addresses further down. A record named by several rows is declared again each time, which the
// language allows.
#define PLYR_FILES(id, m1, m2, v1, v2, sh, a1, a2, mg, cmo, mv, fin)                               \
    extern const qx_file_info m1, m2, v1, v2, sh, a1, a2, mg, cmo, mv;
#include "rig/plyr_table.def"
#undef PLYR_FILES

namespace {

// Shorthand for the cells of the .def file, undefined again after the last expansion. W(20) gives
// 0x1F14.
#define W(n) (WEAPON_ID_BASE + (n))
// An override is a braced pair. Hiding its comma in a macro keeps it from being taken as an
// argument separator when the row macro is called.
#define NO_OVR                                                                                     \
    { OVERRIDE_NONE, 0 }
#define OVR(kind, value)                                                                           \
    { kind, value }
#define NO_SOUND PLYR_NO_SOUND

struct rig_columns {
    s32 id;
    const char* name;
    u32 styles[3];
    u32 weapons[2];
    f32 finishing_distance;
    f32 reflection_offset[2];
    const s32* bones[2];
    const ground_row* ground[2];
    plyr_start_hook start[2];
    void (*destroy)(qxpdata_plyr*);
};
// The initialiser fills rig_columns by position, so the macro's groups and the struct's fields
// must keep the same order. The same holds for the other three column tables.
const rig_columns kRig[] = {
#define PLYR_RIG(id, name, s1, s2, s3, w1, w2, dist, r1, r2, b1, b2, g1, g2, h1, h2, d)            \
    {id, name, {s1, s2, s3}, {w1, w2}, dist, {r1, r2}, {b1, b2}, {g1, g2}, {h1, h2}, d},
#include "rig/plyr_table.def"
#undef PLYR_RIG
};

struct sound_columns {
    s32 id;
    u32 character_bank, voice_bank, announcer, win, ending_bank, ending_number, name_plate;
    f32 finishing[4];
    attack_override overrides[5];
};
const sound_columns kSound[] = {
#define PLYR_SOUND(id, cb, vb, an, wi, eb, en, np, f0, f1, f2, f3, o0, o1, o2, o3, o4)             \
    {id, cb, vb, an, wi, eb, en, np, {f0, f1, f2, f3}, {o0, o1, o2, o3, o4}},
#include "rig/plyr_table.def"
#undef PLYR_SOUND
};

struct art_columns {
    s32 id;
    u32 sections[4]; // costume 1, costume 2, variant 1, variant 2
    u32 blood_section;
    u32 blood_entry[2];
    u32 entries[8]; // model and reflection entry of each of the four sets
    const char* face[4];
};
const art_columns kArt[] = {
#define PLYR_ART(id, s1, s2, s3, s4, bs, be1, be2, m1, r1, m2, r2, m3, r3, m4, r4, f1, f2, f3, f4) \
    {id, {s1, s2, s3, s4}, bs, {be1, be2}, {m1, r1, m2, r2, m3, r3, m4, r4}, {f1, f2, f3, f4}},
#include "rig/plyr_table.def"
#undef PLYR_ART
};

struct file_columns {
    s32 id;
    // make_row picks files by index: 0 to 3 are the models, 4 shared, 5 and 6 the animations, 7
    // the mini-game, 8 the script and 9 the moves.
    const qx_file_info* files[10]; // models x4, shared, animations x2, mini-game, script, moves
    plyr_finishing_routine finishing;
};
const file_columns kFiles[] = {
#define PLYR_FILES(id, m1, m2, v1, v2, sh, a1, a2, mg, cmo, mv, fin)                               \
    {id, {&m1, &m2, &v1, &v2, &sh, &a1, &a2, &mg, &cmo, &mv}, fin},
#include "rig/plyr_table.def"
#undef PLYR_FILES
};

#undef W
#undef NO_OVR
#undef OVR
#undef NO_SOUND

// Turns the mark for "no file" into null, so users of the finished table need only a null test.
const qx_file_info* file(const qx_file_info* f) {
    return f == &no_file_record ? nullptr : f;
}

// Matches on the id column, so the order of the .def rows does not matter; if an id appeared
// twice, the first row would win.
template <typename T, std::size_t N> const T* find(const T (&rows)[N], s32 id) {
    for (const T& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

// Joins the four column rows of one id. The id also indexes kQuestFiles without a check, so it
// must lie in 0..23.
plyr_table_row make_row(s32 id) {
    plyr_table_row row{};
    const rig_columns* rig = find(kRig, id);
    const sound_columns* snd = find(kSound, id);
    const art_columns* art = find(kArt, id);
    const file_columns* fil = find(kFiles, id);
    // A block missing its row leaves the row empty; the table's self-check finds it.
    if (!rig || !snd || !art || !fil) return row;
    const bone_map* shadow = id == 15   ? &seluvra_shadow_bones_map
                             : id == 16 ? &zogmar_shadow_bones_map
                                        : &default_shadow_bones_map;
    // c is 0 for costume 1 and 1 for costume 2. The variants follow the costumes in the column
    // arrays: for c = 1 the costume takes file 1, section 1 and entries 2 and 3, and the variant
    // takes file 3, section 3 and entries 6 and 7.
    for (s32 c = 0; c < 2; ++c) {
        plyr_costume& k = row.costume[c];
        k.model_section = file(fil->files[c]);
        // An art id is the section in the high 16 bits and the entry in the low 16, so section
        // 0x80E9 with entry 2 gives 0x80E90002. An entry must fit in 16 bits or it would change
        // the section.
        k.model_artid = art->sections[c] << 16 | art->entries[2 * c];
        k.reflection_artid = art->sections[c] << 16 | art->entries[2 * c + 1];
        k.blood_artid = art->blood_section << 16 | art->blood_entry[c];
        k.face_texture = art->face[c];
        k.anim_section = file(fil->files[5 + c]);
        k.bone_list = rig->bones[c];
        k.shadow_bone_map = shadow;
        k.ground_table = rig->ground[c];
        k.reflection_offset = rig->reflection_offset[c];
        k.start_hook = rig->start[c];
        // Both costumes get the same destroy hook, while their start hooks differ by column.
        k.destroy_hook = rig->destroy;
        plyr_variant& v = row.variant[c];
        v.model_section = file(fil->files[2 + c]);
        v.model_artid = art->sections[2 + c] << 16 | art->entries[4 + 2 * c];
        v.reflection_artid = art->sections[2 + c] << 16 | art->entries[5 + 2 * c];
        v.face_texture = art->face[2 + c];
    }
    row.shared_section = file(fil->files[4]);
    row.character_bank = snd->character_bank;
    row.voice_bank = snd->voice_bank;
    row.announcer_sound = snd->announcer;
    row.win_sound = snd->win;
    row.ending_bank = snd->ending_bank;
    row.ending_number = snd->ending_number;
    row.display_name = rig->name;
    row.name_plate_artid = snd->name_plate;
    for (s32 s = 0; s < 3; ++s)
        row.styles[s] = rig->styles[s];
    row.weapon1 = rig->weapons[0];
    row.weapon2 = rig->weapons[1];
    row.minigame_anims = file(fil->files[7]);
    row.script = file(fil->files[8]);
    row.finishing_routine = fil->finishing;
    row.finishing_distance = rig->finishing_distance;
    row.quest_files = kQuestFiles[id].container ? &kQuestFiles[id] : nullptr;
    row.move_list = file(fil->files[9]);
    for (s32 o = 0; o < 5; ++o)
        row.overrides[o] = snd->overrides[o];
    for (s32 f = 0; f < 4; ++f)
        row.finishing[f] = snd->finishing[f];
    row.blood_type = blood_type_of_fighter(id);
    return row;
}

} // namespace

// Filled by calls while the program's statics are initialised. The column tables are defined
// earlier in this file and so are ready by then; a static initialiser in another file has no such
// order and must not rely on these rows.
const plyr_table_row plyr_table[NUM_FIGHTERS] = {
    make_row(0),  make_row(1),  make_row(2),  make_row(3),  make_row(4),  make_row(5),
    make_row(6),  make_row(7),  make_row(8),  make_row(9),  make_row(10), make_row(11),
    make_row(12), make_row(13), make_row(14), make_row(15), make_row(16), make_row(17),
    make_row(18), make_row(19), make_row(20), make_row(21), make_row(22), make_row(23)};

const plyr_table_row* plyr_table_row_of(s32 id) {
    if (id < 0 || id >= s32(NUM_FIGHTERS)) return nullptr;
    return &plyr_table[id];
}

const qx_file_info* get_player_section_file(s32 id, s32 variant, s32 costume2) {
    const plyr_table_row* row = plyr_table_row_of(id);
    if (!row) return nullptr;
    // Any non-zero value selects costume 2, so a masked flag bit can be passed as it is. The
    // variant argument is tested the same way.
    const s32 c = costume2 ? 1 : 0;
    return variant ? row->variant[c].model_section : row->costume[c].model_section;
}

// Makes the same choice as get_player_section_file, so equal arguments give an art id and a
// section file from the same costume set.
u32 get_player_artid(s32 id, s32 variant, s32 costume2) {
    const plyr_table_row* row = plyr_table_row_of(id);
    if (!row) return 0;
    const s32 c = costume2 ? 1 : 0;
    return variant ? row->variant[c].model_artid : row->costume[c].model_artid;
}

const qx_file_info* get_player_shared_section_file(s32 id) {
    const plyr_table_row* row = plyr_table_row_of(id);
    return row ? row->shared_section : nullptr;
}

const ground_row* get_player_ground_table(s32 id, s32 costume2) {
    const plyr_table_row* row = plyr_table_row_of(id);
    return row ? row->costume[costume2 ? 1 : 0].ground_table : nullptr;
}
