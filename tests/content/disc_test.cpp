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
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kArtgc = fs::path(GAME_BUILD_DIR) / "disc" / "artgc";

std::vector<u8> read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(Disc, FolderHoldsExactlyTheCataloguesContainers) {
    std::set<std::string> on_disc, listed;
    for (const fs::directory_entry& e : fs::directory_iterator(kArtgc))
        on_disc.insert(e.path().filename().string());
    for (u32 i = 0; i < qx_catalogue_num_directories; ++i)
        listed.insert(qx_catalogue_directories[i][0].info->name);
    EXPECT_EQ(listed.size(), 125u);
    EXPECT_EQ(on_disc, listed);
}

TEST(Disc, CatalogueFollowsTheManifestInOrder) {
    const auto& manifest = content::disc_manifest();
    ASSERT_EQ(manifest.size(), qx_catalogue_num_directories);
    EXPECT_EQ(manifest.front().name, "vezhrak.ssf");
    EXPECT_EQ(manifest.back().name, "movie_script.ssf");
    for (u32 c = 0; c < manifest.size(); ++c) {
        const ssf_dir_entry* dir = qx_catalogue_directories[c];
        EXPECT_EQ(dir[0].info->name, manifest[c].name);
        EXPECT_EQ(dir[0].info->kind, QX_KIND_CONTAINER);
        EXPECT_EQ(dir[0].info->home, dir);
        u32 row = 1;
        for (const content::manifest_member& m : manifest[c].members) {
            ASSERT_NE(dir[row].info, nullptr) << manifest[c].name;
            EXPECT_EQ(dir[row].info->name, m.name);
            EXPECT_EQ(dir[row].info->kind, m.kind);
            ++row;
        }
        EXPECT_EQ(dir[row].info, nullptr) << manifest[c].name;
    }
}

TEST(Disc, ContainersAreLaidOutOnBlockBoundaries) {
    for (u32 c = 0; c < qx_catalogue_num_directories; ++c) {
        const ssf_dir_entry* dir = qx_catalogue_directories[c];
        const std::string name = dir[0].info->name;
        const std::vector<u8> file = read_file(kArtgc / name);
        const u32 first = name == "journey_map_scripts.ssf" ? 4096 : name == "keldross_art.ssf" ? 8192 : 2048;
        ASSERT_NE(dir[1].info, nullptr) << name;
        EXPECT_EQ(dir[1].offset, first) << name;
        u32 end = 0;
        u32 rows = 0;
        for (const ssf_dir_entry* row = dir + 1; row->info; ++row, ++rows) {
            EXPECT_EQ(row->offset % SSF_BLOCK_SIZE, 0u) << row->info->name;
            EXPECT_GE(row->offset, end) << row->info->name;
            EXPECT_LT(row->offset - end, end ? SSF_BLOCK_SIZE : first + 1) << row->info->name;
            end = row->offset + row->size;
        }
        EXPECT_EQ(file.size() % SSF_BLOCK_SIZE, 0u) << name;
        EXPECT_GE(file.size(), end) << name;
        EXPECT_LT(file.size() - end, SSF_BLOCK_SIZE) << name;
        if (name == "journey_map_scripts.ssf") {
            EXPECT_EQ(rows, 230u);
        }
        if (name == "keldross_art.ssf") {
            EXPECT_EQ(rows, 553u);
        }
    }
}

// Every section member on the disc is what the writer made and what the game's reader takes.
TEST(Disc, EverySectionOnTheDiscProcesses) {
    ASSERT_TRUE(start_game_heaps());
    u32 sections = 0;
    for (u32 c = 0; c < qx_catalogue_num_directories; ++c) {
        const ssf_dir_entry* dir = qx_catalogue_directories[c];
        const std::vector<u8> file = read_file(kArtgc / dir[0].info->name);
        for (const ssf_dir_entry* row = dir + 1; row->info; ++row) {
            const std::string member = row->info->name;
            if (member.size() < 4 || member.substr(member.size() - 4) != ".sec") continue;
            section_table_entry ste{};
            ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, row->size, jqMEM_ALIGN_128));
            ASSERT_NE(ste.buffer, nullptr);
            ste.size = row->size;
            std::copy_n(file.begin() + row->offset, row->size, ste.buffer);
            ASSERT_EQ(process_section_buffer(&ste, ste.buffer, row->size), 1) << member;
            for (u32 i = 0; i < ste.count; ++i) {
                if (sec_is_texture_type(ste.directory[i].type)) {
                    ASSERT_NE(ste.directory[i].texture, nullptr) << member << " row " << i;
                }
            }
            unload_section_at_tbl_entry(&ste);
            ++sections;
        }
    }
    EXPECT_GT(sections, 500u);
    jqMemSystemResetForTest();
}

TEST(Disc, ManifestRefusesOneNameWithTwoContents) {
    std::vector<content::manifest_container> m(2);
    m[0].name = "a.ssf";
    m[1].name = "b.ssf";
    m[0].first_offset = m[1].first_offset = SSF_FIRST_MEMBER_OFFSET;
    content::manifest_member style{"style_x.sec", QX_KIND_SECTION, {}};
    style.recipe.section_id = 0x5000;
    m[0].members.push_back(style);
    style.recipe.section_id = 0x5001;
    m[1].members.push_back(style);
    content::built_disc disc;
    std::string error;
    EXPECT_FALSE(content::build_disc(m, &disc, &error));
    EXPECT_NE(error.find("style_x.sec"), std::string::npos);

    m[1].members[0].recipe.section_id = 0x5000;
    content::built_disc same;
    EXPECT_TRUE(content::build_disc(m, &same, &error));
    EXPECT_EQ(same.records.size(), 3u); // two containers and the shared member
}

} // namespace
