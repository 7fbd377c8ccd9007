// The built-in disc made by the build, against the catalogue compiled into the program and the
// manifest both came from.
#include "tests/support/GameHeaps.h"
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "content/disc_builder.h"
#include "content/manifest.h"
#include "kernel/jqMemHeap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The folder written by the build; GAME_BUILD_DIR is a macro supplied when the test is compiled,
// so the disc must have been built in that same tree.
const fs::path kArtgc = fs::path(GAME_BUILD_DIR) / "disc" / "artgc";

// Reads the file in binary, so bytes arrive untranslated. A file that cannot be opened gives an
// empty vector, not an error; callers notice through their size checks.
std::vector<u8> read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(Disc, FolderHoldsExactlyTheCataloguesContainers) {
    // Sets make the comparison independent of the order in which the file system lists the folder,
    // and a stray file fails just as a missing one does.
    std::set<std::string> on_disc, listed;
    for (const fs::directory_entry& e : fs::directory_iterator(kArtgc))
        on_disc.insert(e.path().filename().string());
    // Row 0 of a directory describes the container itself; its members start at row 1.
    for (u32 i = 0; i < qx_catalogue_num_directories; ++i)
        listed.insert(qx_catalogue_directories[i][0].info->name);
    // Since a set drops duplicates, 125 also shows that no two containers share a name.
    EXPECT_EQ(listed.size(), 125u);
    EXPECT_EQ(on_disc, listed);
}

TEST(Disc, CatalogueFollowsTheManifestInOrder) {
    const auto& manifest = content::disc_manifest();
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(manifest.size(), qx_catalogue_num_directories);
    EXPECT_EQ(manifest.front().name, "vezhrak.ssf");
    EXPECT_EQ(manifest.back().name, "movie_script.ssf");
    for (u32 c = 0; c < manifest.size(); ++c) {
        const ssf_dir_entry* dir = qx_catalogue_directories[c];
        EXPECT_EQ(dir[0].info->name, manifest[c].name);
        EXPECT_EQ(dir[0].info->kind, QX_KIND_CONTAINER);
        // The container's record points back at its own directory, which is how code holding just
        // the record reaches the members.
        EXPECT_EQ(dir[0].info->home, dir);
        u32 row = 1;
        for (const content::manifest_member& m : manifest[c].members) {
            // A null info ends a directory. If the catalogue has fewer rows than the manifest,
            // this stops before the end row is dereferenced.
            ASSERT_NE(dir[row].info, nullptr) << manifest[c].name;
            EXPECT_EQ(dir[row].info->name, m.name);
            EXPECT_EQ(dir[row].info->kind, m.kind);
            ++row;
        }
        // The end row must come straight after the last member, so extra catalogue rows fail too.
        EXPECT_EQ(dir[row].info, nullptr) << manifest[c].name;
    }
}

// The containers as the game names and orders them, typed from its list (not from the manifest).
const char* const kGameContainers[125] = {"vezhrak.ssf",
                                          "alt_vezhrak.ssf",
                                          "hexmor.ssf",
                                          "alt_hexmor.ssf",
                                          "yrvankazdel.ssf",
                                          "alt_yrvankazdel.ssf",
                                          "zehnupavro.ssf",
                                          "alt_zehnupavro.ssf",
                                          "weskagholan.ssf",
                                          "alt_weskagholan.ssf",
                                          "blind.ssf",
                                          "alt_blind.ssf",
                                          "pelskor.ssf",
                                          "alt_pelskor.ssf",
                                          "vostik.ssf",
                                          "alt_vostik.ssf",
                                          "uzgrath.ssf",
                                          "irbeth.ssf",
                                          "alt_irbeth.ssf",
                                          "okthor.ssf",
                                          "alt_okthor.ssf",
                                          "duskelvehra.ssf",
                                          "alt_duskelvehra.ssf",
                                          "gozram.ssf",
                                          "alt_gozram.ssf",
                                          "ulvent.ssf",
                                          "alt_ulvent.ssf",
                                          "seluvra.ssf",
                                          "alt_seluvra.ssf",
                                          "keshult.ssf",
                                          "alt_keshult.ssf",
                                          "volkrashette.ssf",
                                          "alt_volkrashette.ssf",
                                          "drunkenfighter.ssf",
                                          "alt_drunkenfighter.ssf",
                                          "vamp_f.ssf",
                                          "alt_vamp_f.ssf",
                                          "volkrash.ssf",
                                          "alt_volkrash.ssf",
                                          "zogmar.ssf",
                                          "alt_zogmar.ssf",
                                          "vrego.ssf",
                                          "alt_vrego.ssf",
                                          "torch.ssf",
                                          "wedrix.ssf",
                                          "acidbath.ssf",
                                          "cruins.ssf",
                                          "dragonfly.ssf",
                                          "drum_arena.ssf",
                                          "fortress.ssf",
                                          "icepalace.ssf",
                                          "holmvarpalace.ssf",
                                          "lavashrine.ssf",
                                          "portal.ssf",
                                          "sb_center.ssf",
                                          "yrvanentrance.ssf",
                                          "yrvan_palace.ssf",
                                          "temple.ssf",
                                          "hagvorn.ssf",
                                          "canvastraining.ssf",
                                          "lirvask.ssf",
                                          "ladder_minis.ssf",
                                          "LostTomb.ssf",
                                          "DerureDoru.ssf",
                                          "studio.ssf",
                                          "Ship.ssf",
                                          "uzgrathlair.ssf",
                                          "gameart.ssf",
                                          "loading_images.ssf",
                                          "misc_anims_list.ssf",
                                          "continue_art.ssf",
                                          "attract.ssf",
                                          "kata_art.ssf",
                                          "pselart.ssf",
                                          "modeselart.ssf",
                                          "nameentryart.ssf",
                                          "dukralaward.ssf",
                                          "jny_loading.ssf",
                                          "journey_map_scripts.ssf",
                                          "journey_trials.ssf",
                                          "journey_vezhrak.ssf",
                                          "journey_hexmor.ssf",
                                          "journey_ulvent.ssf",
                                          "journey_fatman.ssf",
                                          "journey_zehnupavro.ssf",
                                          "journey_volkrash.ssf",
                                          "journey_yrvankazdel.ssf",
                                          "journey_weskagholan.ssf",
                                          "journey_blind.ssf",
                                          "journey_pelskor.ssf",
                                          "journey_vostik.ssf",
                                          "journey_irbeth.ssf",
                                          "journey_okthar.ssf",
                                          "journey_zirvela.ssf",
                                          "journey_duskelvehra.ssf",
                                          "journey_gozram.ssf",
                                          "journey_seluvra.ssf",
                                          "journey_zogmar.ssf",
                                          "journey_vespryn.ssf",
                                          "journey_keshult.ssf",
                                          "journey_vrego.ssf",
                                          "Journey.ssf",
                                          "JourneyMapAnims.ssf",
                                          "JourneyTrialAnims.ssf",
                                          "JourneyIntro.ssf",
                                          "JourneyForest.ssf",
                                          "JourneyRavine.ssf",
                                          "JourneyHighlands.ssf",
                                          "JourneyIceWorld.ssf",
                                          "JourneyGrasslands.ssf",
                                          "JourneyDeadlands.ssf",
                                          "JourneyRockworld.ssf",
                                          "JourneyLavaworld.ssf",
                                          "JourneyCanyon.ssf",
                                          "JourneyDesert.ssf",
                                          "JourneyWaterlands.ssf",
                                          "eagleclaw_kata.ssf",
                                          "doublebroadsword_kata.ssf",
                                          "ironfist_kata.ssf",
                                          "taichi_kata.ssf",
                                          "movelist_data.ssf",
                                          "galleryart.ssf",
                                          "keldross_art.ssf",
                                          "endings.ssf",
                                          "movie_script.ssf"};

// Compares with a list kept apart from the manifest. A container renamed or moved in the manifest
// would change the catalogue along with it and still pass the test above, but not this one.
TEST(Disc, CatalogueListsTheGamesContainersInOrder) {
    // Guards the loop, which indexes both arrays up to 124.
    ASSERT_EQ(qx_catalogue_num_directories, 125u);
    for (u32 c = 0; c < 125; ++c)
        EXPECT_STREQ(qx_catalogue_directories[c][0].info->name, kGameContainers[c]) << "row " << c;
}

// The name of `base`'s variant in language l (1 Spanish ... 4 Italian) under each naming rule.
bool is_variant(const std::string& base, const std::string& name, int l) {
    // Index 0 is empty so that l can be used directly. For "logo.sec" and l = 2 the accepted names
    // are "ger_logo.sec", "logo_ger.sec" and "logo_gr.sec".
    static const char* const prefix[5] = {"", "spa_", "ger_", "fre_", "ita_"};
    static const char* const suffix[5] = {"", "_spa", "_ger", "_fre", "_ita"};
    static const char* const short_suffix[5] = {"", "_sp", "_gr", "_fr", "_it"};
    // Splits at the last dot and keeps the dot in ext. The name must contain one: without it,
    // rfind gives npos and the second substr throws.
    const std::size_t dot = base.rfind('.');
    const std::string stem = base.substr(0, dot), ext = base.substr(dot);
    return name == prefix[l] + base || name == stem + suffix[l] + ext ||
           name == stem + short_suffix[l] + ext;
}

TEST(Disc, CatalogueHoldsTheGamesFigures) {
    std::map<std::string, u32> by_kind; // "<kind> <extension>"
    for (u32 i = 0; i < qx_catalogue_num_files; ++i) {
        const std::string name = qx_catalogue_files[i]->name;
        // The key joins kind and extension, for example "1 .sec", so a file with the right
        // extension but the wrong kind lands in another bucket.
        ++by_kind[std::to_string(qx_catalogue_files[i]->kind) + " " + name.substr(name.rfind('.'))];
    }
    // The six figures add up to the 2852 files expected below.
    const std::map<std::string, u32> expected = {{"1 .sec", 976},  {"1 .bin", 5},
                                                 {"1 .tpl", 1},    {"2 .sec", 141},
                                                 {"3 .cmo", 1604}, {"4 .ssf", 125}};
    EXPECT_EQ(qx_catalogue_num_files, 2852u);
    EXPECT_EQ(by_kind, expected);

    u32 rows = 0;
    std::set<const qx_file_info*> groups;
    for (u32 c = 0; c < qx_catalogue_num_directories; ++c) {
        const ssf_dir_entry* dir = qx_catalogue_directories[c];
        u32 n = 0;
        // Looks one row ahead to skip the container's own row, leaving n as the number of members,
        // in rows 1 to n.
        while (dir[n + 1].info)
            ++n;
        rows += n;
        // A group is five neighbouring rows, the base and its four languages. Writing r + 4 <= n
        // avoids n - 4, which would wrap round in unsigned arithmetic for containers with fewer
        // than four members.
        for (u32 r = 1; r + 4 <= n; ++r) {
            const std::string base = dir[r].info->name;
            bool group = true;
            // The languages must follow in the fixed order Spanish, German, French, Italian; the
            // first row that does not fit ends the attempt.
            for (int l = 1; l <= 4 && group; ++l)
                group = is_variant(base, dir[r + l].info->name, l);
            // Collecting the record's address counts a group once even if several containers list
            // it.
            if (group) groups.insert(dir[r].info);
        }
    }
    // Rows outnumber files: without the 125 containers there are 2727 records for 3020 rows, so at
    // least 293 rows repeat a file listed elsewhere.
    EXPECT_EQ(rows, 3020u);
    // The game's 323 and player select's icons, which the screen loads in the player's language.
    EXPECT_EQ(groups.size(), 324u);
}

TEST(Disc, ContainersAreLaidOutOnBlockBoundaries) {
    for (u32 c = 0; c < qx_catalogue_num_directories; ++c) {
        const ssf_dir_entry* dir = qx_catalogue_directories[c];
        const std::string name = dir[0].info->name;
        const std::vector<u8> file = read_file(kArtgc / name);
        // Two containers place their first member later than the rest. The offsets are spelled out
        // instead of being worked out from the catalogue, so a shift shows up here.
        const u32 first = name == "journey_map_scripts.ssf" ? 4096
                          : name == "keldross_art.ssf"      ? 8192
                                                            : 2048;
        ASSERT_NE(dir[1].info, nullptr) << name;
        EXPECT_EQ(dir[1].offset, first) << name;
        // Holds the end of the previous member. Zero means that no row has been seen yet, which
        // the gap check below relies on.
        u32 end = 0;
        u32 rows = 0;
        for (const ssf_dir_entry* row = dir + 1; row->info; ++row, ++rows) {
            EXPECT_EQ(row->offset % SSF_BLOCK_SIZE, 0u) << row->info->name;
            EXPECT_GE(row->offset, end) << row->info->name;
            // The gap may only be padding, shorter than a block. For the first row end is 0, so
            // the gap is the offset itself and may reach first. With blocks of 2048, a member
            // ending at 5000 is followed by one at 6144. An overlap would wrap round to a huge
            // unsigned gap and fail here as well.
            EXPECT_LT(row->offset - end, end ? SSF_BLOCK_SIZE : first + 1) << row->info->name;
            end = row->offset + row->size;
        }
        // The file is padded to a whole block after its last member, and by less than one block. A
        // container missing from the folder reads as empty and fails the size comparison with end.
        EXPECT_EQ(file.size() % SSF_BLOCK_SIZE, 0u) << name;
        EXPECT_GE(file.size(), end) << name;
        EXPECT_LT(file.size() - end, SSF_BLOCK_SIZE) << name;
        if (name == "journey_map_scripts.ssf") {
            EXPECT_EQ(rows, 230u);
        }
        if (name == "keldross_art.ssf") {
            // The vault data, the icon and the prizes that kept their places (content/manifest.cpp;
            // the ladder's miniatures took 16, the quest's load pictures 10, the mini-games' loading
            // pictures 10, the gallery's thumbnails 2).
            EXPECT_EQ(rows, 480u);
        }
    }
}

// Every section member on the disc is what the writer made and what the game's reader takes.
TEST(Disc, EverySectionOnTheDiscProcesses) {
    // Section buffers are allocated from section_heap below, so the heaps have to exist first.
    ASSERT_TRUE(start_game_heaps());
    u32 sections = 0;
    for (u32 c = 0; c < qx_catalogue_num_directories; ++c) {
        const ssf_dir_entry* dir = qx_catalogue_directories[c];
        const std::vector<u8> file = read_file(kArtgc / dir[0].info->name);
        for (const ssf_dir_entry* row = dir + 1; row->info; ++row) {
            const std::string member = row->info->name;
            // The length is tested first, because size() - 4 would wrap round for a shorter name.
            // Members with other extensions are not sections and are passed over.
            if (member.size() < 4 || member.substr(member.size() - 4) != ".sec") continue;
            section_table_entry ste{};
            ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, row->size, jqMEM_ALIGN_128));
            ASSERT_NE(ste.buffer, nullptr);
            ste.size = row->size;
            // Works on a copy, so processing cannot alter the bytes from which later rows are
            // taken. It relies on the file reaching offset + size, which the layout test above
            // checks.
            std::copy_n(file.begin() + row->offset, row->size, ste.buffer);
            // Stops at the first refusal, since the directory walked below is filled in by this
            // call.
            ASSERT_EQ(process_section_buffer(&ste, ste.buffer, row->size), 1) << member;
            for (u32 i = 0; i < ste.count; ++i) {
                // A texture row counts as loaded only once its texture pointer is set; rows of
                // other types are not looked at.
                if (sec_is_texture_type(ste.directory[i].type)) {
                    ASSERT_NE(ste.directory[i].texture, nullptr) << member << " row " << i;
                }
            }
            unload_section_at_tbl_entry(&ste);
            ++sections;
        }
    }
    // A loose floor that catches a loop which skipped nearly everything. The catalogue test counts
    // 976 + 141 = 1117 .sec files.
    EXPECT_GT(sections, 500u);
    jqMemSystemResetForTest();
}

TEST(Disc, ManifestRefusesOneNameWithTwoContents) {
    // The smallest manifest that can show the conflict: two containers, each listing one member
    // under the same name.
    std::vector<content::manifest_container> m(2);
    m[0].name = "a.ssf";
    m[1].name = "b.ssf";
    m[0].first_offset = m[1].first_offset = SSF_FIRST_MEMBER_OFFSET;
    content::manifest_member style{"style_x.sec", QX_KIND_SECTION, {}};
    style.recipe.section_id = 0x5000;
    // push_back stores a copy, so changing style on the next line leaves the first container's
    // member at 0x5000 and gives the second one 0x5001.
    m[0].members.push_back(style);
    style.recipe.section_id = 0x5001;
    m[1].members.push_back(style);
    content::built_disc disc;
    std::string error;
    EXPECT_FALSE(content::build_disc(m, &disc, &error));
    // The message has to name the member in conflict, otherwise the culprit would be hard to find
    // among thousands of rows.
    EXPECT_NE(error.find("style_x.sec"), std::string::npos);

    // With both recipes equal, the repeated name is no longer a conflict. The build writes to a
    // fresh built_disc, so nothing from the refused attempt can affect the record count.
    m[1].members[0].recipe.section_id = 0x5000;
    content::built_disc same;
    EXPECT_TRUE(content::build_disc(m, &same, &error));
    EXPECT_EQ(same.records.size(), 3u); // two containers and the shared member
}

} // namespace
