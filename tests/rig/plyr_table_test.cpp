// The fighter table: its cross-references checked row by row, values of the rows with
// exceptions, and the lookups.
#include "assets/qx_catalogue.h"
#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "assets/section_format.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_hooks.h"
#include "rig/plyr_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

// Sweeps the fighter table row by row, then spot-checks single values and calls the functions that
// look rows up. The sweep proves that pointers in a row lead to known records, by address, and
// that numbers stay inside their ranges; fighters that break a pattern are written into the
// expected value by id. The later tests pin exact values, so a row that is valid but wrong still
// fails. The tests share no mutable state and can run in any order. The records declared here lend
// their addresses to the lookup test.
extern const qx_file_info sec_uzgrath, sec_vezhrak, sec_alt_vezhrak, sec_ap_vezhrak,
    sec_ap_alt_vezhrak, sec_sh_wedrix;

namespace {

// Searches by address, so a copy of a catalogue record with equal contents is not found. The kind
// is read after a match, which means that a null pointer or a stray one that matches no entry
// gives false without being dereferenced.
bool in_catalogue(const qx_file_info* f, u32 kind) {
    for (u32 i = 0; i < qx_catalogue_num_files; ++i)
        if (qx_catalogue_files[i] == f) return f->kind == kind;
    return false;
}

// Lets failure messages and string comparisons take a null record: building a std::string from a
// null pointer is undefined, so null becomes "(none)".
std::string name_of(const qx_file_info* f) {
    return f ? f->name : "(none)";
}

TEST(PlyrTable, EveryRowNamesWhatExists) {
    // The three sets hold the addresses of the known tables. A count of 1 further down means that
    // the row points at one of these arrays, not at one with the same contents. A new list, ground
    // table or shadow map has to be added here before a row may use it.
    const std::set<const s32*> lists = {human_bones,
                                        human_no_eyes_bones,
                                        human_face10_bones,
                                        human_no_mouth_lips_bones,
                                        human_no_mouth_lips_jaw_bones,
                                        alt_vezhrak_bones,
                                        volkrashette_bones,
                                        blind_bones,
                                        keshult_bones,
                                        pelskor_bones,
                                        alt_pelskor_bones,
                                        vrego_bones,
                                        uzgrath_bones};
    const std::set<const ground_row*> grounds = {
        default_ground_colls,     hexmor_ground_colls,          blind_ground_colls,
        irbeth_ground_colls,      gozram_ground_colls,          uzgrath_ground_colls,
        tavoshnembu_ground_colls, alt_tavoshnembu_ground_colls, chick_heels_ground_colls};
    const std::set<const bone_map*> maps = {&default_shadow_bones_map, &seluvra_shadow_bones_map,
                                            &zogmar_shadow_bones_map};
    // The set compares text, not addresses: two rows with equal names in different string literals
    // still count as a duplicate, and insert then reports false.
    std::set<std::string> names;
    // Valid ids run from 0 to 23. The lookup test below relies on the same size when it treats 24
    // as the first id outside.
    for (s32 id = 0; id < 24; ++id) {
        SCOPED_TRACE(id);
        const plyr_table_row& r = plyr_table[id];
        // This has to stop the test, because the next line turns the name into a std::string,
        // which must not be given null.
        ASSERT_NE(r.display_name, nullptr);
        EXPECT_TRUE(names.insert(r.display_name).second) << r.display_name;
        for (u32 s : r.styles)
            EXPECT_LT(s, 64u);
        // Zero stands for no weapon; other ids must be one of the 43 that start at WEAPON_ID_BASE.
        for (u32 w : {r.weapon1, r.weapon2})
            EXPECT_TRUE(w == 0 || (w >= WEAPON_ID_BASE && w < WEAPON_ID_BASE + 43)) << w;
        // Weapons fill from the first slot: a row may have weapon 1 alone, but not weapon 2 alone.
        EXPECT_TRUE(r.weapon2 == 0 || r.weapon1 != 0);
        EXPECT_TRUE(in_catalogue(r.shared_section, QX_KIND_SECTION)) << name_of(r.shared_section);
        EXPECT_TRUE(in_catalogue(r.script, QX_KIND_SCRIPT)) << name_of(r.script);
        EXPECT_TRUE(in_catalogue(r.move_list, QX_KIND_SCRIPT)) << name_of(r.move_list);
        // Comparing two truth values checks both directions: row 8 must have no animations, and a
        // row other than 8 must have them. The hook checks below use the same form.
        EXPECT_EQ(r.minigame_anims == nullptr, id == 8);
        if (r.minigame_anims) {
            EXPECT_TRUE(in_catalogue(r.minigame_anims, QX_KIND_ANIM_SECTION));
        }
        EXPECT_EQ(r.finishing_routine == nullptr, id == 8);
        EXPECT_GT(r.finishing_distance, 1.0f);
        EXPECT_LT(r.finishing_distance, 3.0f);
        EXPECT_EQ(r.name_plate_artid >> 16, 1u);
        // The upper bound works because OVERRIDE_NONE is the highest kind accepted, and it also
        // marks an unused slot.
        for (const attack_override& o : r.overrides)
            EXPECT_LE(o.kind, OVERRIDE_NONE);
        for (s32 c = 0; c < 2; ++c) {
            SCOPED_TRACE(c);
            const plyr_costume& k = r.costume[c];
            EXPECT_TRUE(in_catalogue(k.model_section, QX_KIND_SECTION)) << name_of(k.model_section);
            EXPECT_TRUE(in_catalogue(k.anim_section, QX_KIND_ANIM_SECTION))
                << name_of(k.anim_section);
            EXPECT_TRUE(in_catalogue(r.variant[c].model_section, QX_KIND_SECTION))
                << name_of(r.variant[c].model_section);
            EXPECT_EQ(lists.count(k.bone_list), 1u);
            EXPECT_EQ(grounds.count(k.ground_table), 1u);
            EXPECT_EQ(maps.count(k.shadow_bone_map), 1u);
            // An art id has two halves: for 0x807E0001 the upper 16 bits are 0x807E and the lower
            // 16 bits are 1. The upper half is held to a closed range and the lower half must stay
            // below 8.
            for (u32 art : {k.model_artid, k.reflection_artid, k.blood_artid,
                            r.variant[c].model_artid, r.variant[c].reflection_artid}) {
                EXPECT_GE(art >> 16, 0x807Eu);
                EXPECT_LE(art >> 16, 0x80EDu);
                EXPECT_LT(art & 0xFFFF, 8u);
            }
            // The reflection directly follows its model, as 0x809C0003 follows 0x809C0002 in row
            // 6. This is asked of the costumes, not of the variants.
            EXPECT_EQ(k.reflection_artid, k.model_artid + 1);
            EXPECT_GE(k.reflection_offset, 0.0f);
            EXPECT_LT(k.reflection_offset, 0.1f);
            // The hook depends on the fighter alone here, so both costumes of a listed id must
            // have one.
            EXPECT_EQ(k.destroy_hook != nullptr,
                      id == 1 || id == 7 || id == 9 || id == 11 || id == 14 || id == 19);
            // Row 23 has no start hook for either costume, while rows 12 and 13 lack it just for
            // the second.
            EXPECT_EQ(k.start_hook == nullptr, id == 23 || (c == 1 && (id == 12 || id == 13)));
        }
        // The model sections of the two costumes and variants are four records but where the
        // row shares them.
        const std::set<const qx_file_info*> models = {
            r.costume[0].model_section, r.costume[1].model_section, r.variant[0].model_section,
            r.variant[1].model_section};
        // The set drops repeated addresses, so its size is the number of different sections. Rows
        // 8 and 22 use one section for all four models; row 23 comes to two, its costumes sharing
        // one.
        EXPECT_EQ(models.size(), id == 8 || id == 22 ? 1u : id == 23 ? 2u : 4u);
    }
}

TEST(PlyrTable, GroundTablesAndShadowMaps) {
    // The row count leaves out the terminator, and the last value is the one expected at index 3
    // of the row for bone 9.
    const struct {
        const ground_row* table;
        s32 rows;
        f32 chest;
    } cases[] = {{default_ground_colls, 7, 0.14f},     {hexmor_ground_colls, 7, 0.16f},
                 {blind_ground_colls, 6, 0.12f},       {irbeth_ground_colls, 6, 0.12f},
                 {gozram_ground_colls, 7, 0.16f},      {uzgrath_ground_colls, 5, 0.16f},
                 {tavoshnembu_ground_colls, 7, 0.17f}, {alt_tavoshnembu_ground_colls, 7, 0.17f},
                 {chick_heels_ground_colls, 8, 0.12f}};
    for (const auto& c : cases) {
        s32 n = 0;
        // Starting from 0 makes a table without a row for bone 9 fail, since no expected value is
        // 0.
        f32 chest = 0;
        // A negative bone ends a table. Nothing else bounds this walk, so a table must keep its
        // terminator.
        for (const ground_row* row = c.table; row->bone >= 0; ++row, ++n) {
            EXPECT_LT(row->bone, 48);
            EXPECT_EQ(row->v[0], 0.0f);
            EXPECT_GE(row->v[3], 0.005f);
            EXPECT_LE(row->v[3], 0.17f);
            if (row->bone == 9) chest = row->v[3];
        }
        EXPECT_EQ(n, c.rows);
        // The value is copied from the table without arithmetic, so exact comparison of floats is
        // right here.
        EXPECT_EQ(chest, c.chest);
    }
    EXPECT_EQ(gozram_ground_colls[3].v[3], 0.005f);
    EXPECT_EQ(chick_heels_ground_colls[2].bone, 7);

    EXPECT_EQ(default_shadow_bones_map.count, 24);
    EXPECT_EQ(seluvra_shadow_bones_map.count, 33);
    EXPECT_EQ(zogmar_shadow_bones_map.count, 36);
    // The checks sit at the ends of the runs in the map. From pair 10 to pair 23 the source is 2
    // ahead of the destination (12 to 10, 25 to 23); from pair 24 to pair 35 it is 34 ahead (58 to
    // 24, 69 to 35).
    const bone_pair* p = zogmar_shadow_bones_map.pairs;
    EXPECT_EQ(p[9].src, 9);
    EXPECT_EQ(p[10].src, 12);
    EXPECT_EQ(p[10].dst, 10);
    EXPECT_EQ(p[23].src, 25);
    EXPECT_EQ(p[23].dst, 23);
    EXPECT_EQ(p[24].src, 58);
    EXPECT_EQ(p[24].dst, 24);
    EXPECT_EQ(p[35].src, 69);
    EXPECT_EQ(p[35].dst, 35);
    EXPECT_EQ(plyr_table[15].costume[0].shadow_bone_map, &seluvra_shadow_bones_map);
    EXPECT_EQ(plyr_table[16].costume[1].shadow_bone_map, &zogmar_shadow_bones_map);
    EXPECT_EQ(plyr_table[0].costume[0].shadow_bone_map, &default_shadow_bones_map);
}

// The rows whose values depart from the pattern, as the table gives them.
TEST(PlyrTable, RowsWithExceptions) {
    const plyr_table_row* t = plyr_table;
    EXPECT_STREQ(t[0].display_name, "VEZHRAK");
    EXPECT_EQ(t[0].weapon1, 0x1F0Cu);
    EXPECT_EQ(t[0].costume[1].bone_list, alt_vezhrak_bones);
    EXPECT_EQ(t[0].costume[0].model_artid, 0x807E0001u);
    // Both costumes take blood art from 0x8082, but costume 0 has index 1 and costume 1 has index
    // 0, so the index cannot be derived from the costume number.
    EXPECT_EQ(t[0].costume[0].blood_artid, 0x80820001u);
    EXPECT_EQ(t[0].costume[1].blood_artid, 0x80820000u);
    EXPECT_EQ(t[2].costume[0].blood_artid, 0x808C0000u);
    EXPECT_EQ(t[2].costume[1].ground_table, hexmor_ground_colls);
    // The temporary string lives until the comparison has finished, so its c_str() is still valid
    // there.
    EXPECT_STREQ(name_of(t[3].costume[0].model_section).c_str(), "alt_zehnupavro.sec");
    EXPECT_EQ(t[3].costume[0].model_artid, 0x808E0001u);
    EXPECT_EQ(t[3].costume[0].start_hook, start_alt_zehnupavro);
    EXPECT_EQ(t[6].costume[0].model_artid, 0x809C0002u);
    EXPECT_EQ(t[6].costume[0].reflection_artid, 0x809C0003u);
    EXPECT_EQ(t[6].variant[0].model_artid, 0x809D0002u);
    EXPECT_EQ(t[6].costume[1].model_artid, 0x809E0001u);
    EXPECT_EQ(t[7].costume[0].reflection_offset, 0.0f);
    EXPECT_STREQ(name_of(t[7].move_list).c_str(), "votsik_moves.cmo");
    EXPECT_EQ(t[8].ending_bank, PLYR_NO_SOUND);
    EXPECT_EQ(t[8].ending_number, PLYR_NO_SOUND);
    EXPECT_EQ(t[8].overrides[0].kind, OVERRIDE_OWN_SCRIPT);
    // Zero is a real value for an override; the kind, not the value, tells whether the slot is in
    // use.
    EXPECT_EQ(t[8].overrides[0].value, 0u);
    EXPECT_EQ(t[8].overrides[1].kind, OVERRIDE_NONE);
    EXPECT_EQ(t[8].costume[0].face_texture, nullptr);
    EXPECT_EQ(t[8].variant[1].model_artid, 0x80A60000u);
    EXPECT_EQ(t[8].move_list, t[0].move_list);
    EXPECT_EQ(t[10].costume[1].blood_artid, 0x80B10003u);
    EXPECT_STREQ(name_of(t[11].costume[0].anim_section).c_str(), "shekrash_anims.sec");
    EXPECT_STREQ(name_of(t[11].move_list).c_str(), "zirvela_moves.cmo");
    EXPECT_EQ(t[12].weapon1, 0x1F00u);
    EXPECT_EQ(t[12].weapon2, 0x1F01u);
    EXPECT_EQ(t[14].overrides[4].kind, OVERRIDE_OWN_SCRIPT);
    EXPECT_EQ(t[14].overrides[4].value, 1u);
    EXPECT_EQ(t[15].costume[0].model_artid, 0x80C20001u);
    EXPECT_STREQ(name_of(t[15].costume[0].anim_section).c_str(), "alt_seluvra_anims.sec");
    EXPECT_STREQ(name_of(t[17].move_list).c_str(), "f_vamp_moves.cmo");
    EXPECT_EQ(t[17].costume[0].ground_table, chick_heels_ground_colls);
    EXPECT_EQ(t[19].costume[1].bone_list, human_no_mouth_lips_jaw_bones);
    EXPECT_EQ(t[19].costume[0].destroy_hook, destroy_pfx_volkrash);
    EXPECT_STREQ(name_of(t[20].script).c_str(), "fatman.cmo");
    EXPECT_EQ(t[20].costume[1].ground_table, alt_tavoshnembu_ground_colls);
    EXPECT_STREQ(t[20].display_name, "TA' VOSH NEMBU");
    // Row 22 keeps its models in one section, so the low half of the id has to tell them apart.
    EXPECT_EQ(t[22].costume[1].model_artid, 0x80E90005u);
    EXPECT_EQ(t[22].finishing_routine, vrego_galdreth_runtime);
    EXPECT_EQ(t[22].minigame_anims, t[23].minigame_anims);
    EXPECT_STREQ(t[23].costume[0].face_texture, "wedrix_face");
    EXPECT_EQ(t[23].costume[1].face_texture, nullptr);
    EXPECT_EQ(t[23].costume[1].model_section, t[23].costume[0].model_section);
    EXPECT_EQ(t[23].variant[1].model_artid, 0x80EC0001u);
    EXPECT_EQ(t[23].character_bank, 0x54u);
    EXPECT_EQ(t[23].finishing[3], 0.1f);
}

TEST(PlyrTable, LookupsChooseTheSetAndRefuseIdsOutsideTheTable) {
    // The variant comes before the costume in these calls. Row 8 must give the same section for
    // all four combinations, and just the upper half of the art id is compared because the index
    // may differ.
    for (s32 v : {0, 1})
        for (s32 c : {0, 1}) {
            EXPECT_EQ(get_player_section_file(8, v, c), &sec_uzgrath) << v << c;
            EXPECT_EQ(get_player_artid(8, v, c) >> 16, 0x80A6u);
        }
    EXPECT_EQ(get_player_section_file(0, 0, 0), &sec_vezhrak);
    EXPECT_EQ(get_player_section_file(0, 0, 1), &sec_alt_vezhrak);
    EXPECT_EQ(get_player_section_file(0, 1, 0), &sec_ap_vezhrak);
    EXPECT_EQ(get_player_section_file(0, 1, 1), &sec_ap_alt_vezhrak);
    EXPECT_EQ(get_player_artid(0, 1, 1), 0x80810001u);
    EXPECT_EQ(get_player_shared_section_file(23), &sec_sh_wedrix);
    EXPECT_EQ(get_player_ground_table(20, 0), tavoshnembu_ground_colls);
    EXPECT_EQ(get_player_ground_table(20, 1), alt_tavoshnembu_ground_colls);
    // The first id past the end, a negative one and a far one. Lookups that return a pointer
    // answer null, and the art id lookup answers 0.
    for (s32 bad : {24, -1, 1000}) {
        EXPECT_EQ(plyr_table_row_of(bad), nullptr);
        EXPECT_EQ(get_player_section_file(bad, 0, 0), nullptr);
        EXPECT_EQ(get_player_artid(bad, 1, 1), 0u);
        EXPECT_EQ(get_player_shared_section_file(bad), nullptr);
        EXPECT_EQ(get_player_ground_table(bad, 0), nullptr);
    }
}

TEST(PlyrTable, SharedArtSlotsAndMiniGameAnimationsOfARecord) {
    qxpdata_plyr r{};
    // Players 0 and 1 have slots of their own, 3 and 9. Any other number, here 2 and -1, falls
    // back to slot 18, as does a null record.
    const struct {
        s32 player;
        s32 slot;
    } records[] = {{0, 3}, {1, 9}, {2, 18}, {-1, 18}};
    for (const auto& c : records) {
        r.player_number = c.player;
        EXPECT_EQ(get_shared_art_section_for_plyr_pdata(&r), c.slot) << c.player;
    }
    EXPECT_EQ(get_shared_art_section_for_plyr_pdata(nullptr), 18);
    qxproc p{};
    // The same three slots, chosen by process id this time: 0x1001 and 0x1002 stand for the two
    // players and another id gets 18.
    const struct {
        u32 pid;
        s32 slot;
    } procs[] = {{0x1001, 3}, {0x1002, 9}, {0x100A, 18}};
    for (const auto& c : procs) {
        p.pid = c.pid;
        EXPECT_EQ(get_shared_art_section_for_player(&p), c.slot) << c.pid;
    }
    // Nothing to load for "none" or for the boss: the table is left as it was.
    void* entries[4] = {&r, &r, &r, &r};
    // The entries start out pointing at the record, a value that a load would replace, so an
    // unchanged first entry shows that nothing was stored there.
    anim_table table = {entries, 4};
    for (s32 id : {PLYR_NO_FIGHTER, 8}) {
        r.fighter_id = id;
        load_hagvorn_animations(&r, &table);
        EXPECT_EQ(entries[0], &r);
    }
}

} // namespace
