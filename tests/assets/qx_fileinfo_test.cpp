/*
 * Checks how files are found and read through the container that load_ssf last made current. A
 * test usually picks a container with dir(), looks up records by name with rec(), and then works
 * through the directory entry that qx_file_open returns, which serves as the handle for length,
 * read and close. The current container, the language, the load statistics and the stopwatch are
 * global, so the order of the load, language and open calls inside a test decides its result.
 * Where known contents are needed, a test writes small containers of its own.
 */
#include "assets/qx_fileinfo.h"
#include "kernel/main.h"
#include "platform/kit3d/RwOsFile.h"

#include "AssetsTestUtil.h"
#include "platform/kit3d/rwcore.h"

#include <cstring>

namespace {

using QxFileInfo = AssetsTest;

// Walks the current container by position until the lookup gives null, so it needs no count but
// relies on null for the first position past the end. A load_ssf has to come first.
std::vector<std::string> current_member_names() {
    std::vector<std::string> names;
    for (u32 i = 0; const qx_file_info* r = get_qx_file_info_from_current_ssf(i); ++i)
        names.push_back(r->name);
    return names;
}

TEST_F(QxFileInfo, FighterContainerListsItsFifteenMembersAndFiveAnimationSections) {
    load_ssf(dir("vezhrak.ssf"));
    const std::vector<std::string> expected = {
        "vezhrak.sec",          "ap_vezhrak.sec",     "sh_vezhrak.sec",       "vezhrak.cmo",
        "style_hapkido.sec",    "hapkido.cmo",        "style_pi_gua.sec",     "pigua.cmo",
        "style_ninjasword.sec", "ninsword.cmo",       "vezhrak_anims.sec",    "hapkido_anims.sec",
        "pi_gua_anims.sec",     "ninsword_anims.sec", "hgv_vezhrak_anims.sec"};
    EXPECT_EQ(current_member_names(), expected);
    // The animation sections are positions 10 to 14 of the list above, so the first of them is the
    // entry at position 10.
    EXPECT_EQ(get_num_anim_secs(), 5u);
    ASSERT_NE(get_ptr_to_first_anim_sec(), nullptr);
    EXPECT_STREQ(get_ptr_to_first_anim_sec()->info->name, "vezhrak_anims.sec");
    // Positions count from 0: fifteen members end at 14, and 15 is the first that must give null.
    EXPECT_EQ(get_qx_file_info_from_current_ssf(15), nullptr);
}

// A language variant lies a fixed number of rows after its base record. In this container French
// is 3 rows on, and stepping by hand must agree with what the open call picks from the current
// language.
TEST_F(QxFileInfo, LanguageVariantIsFoundByPosition) {
    load_ssf(dir("journey_map_scripts.ssf"));
    const qx_file_info* base = rec("journey_001.cmo");
    EXPECT_EQ(get_ssf_dir_index(base), 0);
    ASSERT_NE(offset_qx_file_info(base, 3), nullptr);
    EXPECT_STREQ(offset_qx_file_info(base, 3)->name, "fre_journey_001.cmo");

    set_language(OS_LANG_FRENCH);
    const ssf_dir_entry* row = qx_file_open_language(base, "rb", QX_KIND_SCRIPT);
    ASSERT_NE(row, nullptr);
    // Both pointers lie in the same directory array, so their difference is the distance in rows.
    EXPECT_EQ(row - get_ssf_dir_entry(base), 3);
    EXPECT_STREQ(row->info->name, "fre_journey_001.cmo");

    // The last variant of the container has nothing after it.
    load_ssf(dir("gameart.ssf"));
    EXPECT_STREQ(offset_qx_file_info(rec("gameart.sec"), 4)->name, "gameart_ita.sec");
    EXPECT_EQ(offset_qx_file_info(rec("language_menu.sec"), 1), nullptr);
}

TEST_F(QxFileInfo, FileNotListedOpensNothing) {
    load_ssf(dir("gameart.ssf"));
    // This record belongs to another container. Its index here must be -1, because 0 is already
    // the valid index of the first member.
    const qx_file_info* elsewhere = rec("journey_001.cmo");
    EXPECT_EQ(get_ssf_dir_index(rec("gameart.sec")), 0);
    EXPECT_EQ(get_ssf_dir_index(elsewhere), -1);
    // Adding the step to the missing index would give -1 + 1 = 0, the row of gameart.sec, so the
    // lookup has to stop before it adds.
    EXPECT_EQ(offset_qx_file_info(elsewhere, 1), nullptr);
    set_language(OS_LANG_SPANISH);
    EXPECT_EQ(qx_file_open_language(elsewhere, "rb", QX_KIND_SCRIPT), nullptr);
    EXPECT_EQ(qx_file_open(elsewhere, "rb", QX_KIND_SCRIPT), nullptr);
    EXPECT_EQ(qx_file_open(nullptr, "rb", QX_KIND_SCRIPT), nullptr);
}

// The same record stored in two containers, with copies the test tells apart.
TEST_F(QxFileInfo, MemberInTwoContainersReadsTheCurrentContainersCopy) {
    const auto disc = own_disc();
    static const qx_file_info ssf_a = {"a.ssf", nullptr, QX_KIND_CONTAINER};
    static const qx_file_info ssf_b = {"b.ssf", nullptr, QX_KIND_CONTAINER};
    static const qx_file_info only_a = {"only_a.sec", nullptr, QX_KIND_SECTION};
    static const qx_file_info shared = {"shared.sec", nullptr, QX_KIND_SECTION};
    // The first row stands for the container itself, the next ones give a member's offset and
    // length, and the empty row ends the list. The shared record is at 4096 in one container and
    // at 2048 in the other, so an offset taken from the wrong directory reads the wrong bytes.
    static const ssf_dir_entry a[] = {{&ssf_a, 0, 0}, {&only_a, 2048, 8}, {&shared, 4096, 8}, {}};
    static const ssf_dir_entry b[] = {{&ssf_b, 0, 0}, {&shared, 2048, 8}, {}};
    std::vector<u8> fa(6144, 0), fb(4096, 0);
    std::memcpy(&fa[2048], "only-a..", 8);
    std::memcpy(&fa[4096], "copy-a..", 8);
    std::memcpy(&fb[2048], "copy-b..", 8);
    write_file(disc / "artgc" / "a.ssf", fa);
    write_file(disc / "artgc" / "b.ssf", fb);

    // Eight bytes of content and one that stays zero, which the string comparisons below need as
    // their end.
    char got[9] = {};
    load_ssf(a);
    const ssf_dir_entry* h = qx_file_open(&shared, "rb", QX_KIND_SECTION);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(qx_file_length(h), 8u);
    // Sets the stopwatch running with marker values. A read that times itself leaves it stopped
    // and with a start other than the marker.
    msec_timers[QX_FILE_READ_MSEC_TIMER] = {1, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
    EXPECT_EQ(qx_file_read(got, 1, 8, h), 8u);
    EXPECT_STREQ(got, "copy-a..");
    EXPECT_EQ(msec_timers[QX_FILE_READ_MSEC_TIMER].running, 0u);
    EXPECT_NE(msec_timers[QX_FILE_READ_MSEC_TIMER].start, 0xDEADBEEFu) << "timed on its stopwatch";
    qx_file_close(h);

    load_ssf(b);
    EXPECT_EQ(qx_file_open(&only_a, "rb", QX_KIND_SECTION), nullptr);
    h = qx_file_open(&shared, "rb", QX_KIND_SECTION);
    ASSERT_NE(h, nullptr);
    // The result counts items, not bytes: two items of four bytes give 2, though all eight bytes
    // arrive.
    EXPECT_EQ(qx_file_read(got, 4, 2, h), 2u);
    EXPECT_STREQ(got, "copy-b..");
}

TEST_F(QxFileInfo, StyleSectionInSeveralFightersContainersOpensInEach) {
    const qx_file_info* style = rec("style_hapkido.sec");
    load_ssf(dir("vezhrak.ssf"));
    const ssf_dir_entry* in_vezhrak = qx_file_open(style, "rb", QX_KIND_SECTION);
    load_ssf(dir("torch.ssf"));
    const ssf_dir_entry* in_torch = qx_file_open(style, "rb", QX_KIND_SECTION);
    ASSERT_NE(in_vezhrak, nullptr);
    ASSERT_NE(in_torch, nullptr);
    EXPECT_NE(in_vezhrak, in_torch);
    // The record names a single home container, yet the copy in the other one opened above, so
    // home does not decide which copy is used.
    EXPECT_EQ(style->home, dir("vezhrak.ssf"));
    std::vector<u8> data(qx_file_length(in_torch));
    EXPECT_EQ(qx_file_read(data.data(), 1, static_cast<u32>(data.size()), in_torch), data.size());
    EXPECT_EQ(std::memcmp(data.data(), "SEC ", 4), 0);
}

// The number of counted files stops at 36. One more file is still read in full and still added to
// the byte total, but gets no row in the table.
TEST_F(QxFileInfo, ThirtySeventhFileIsReadButNotCounted) {
    load_ssf(dir("keldross_art.ssf"));
    u32 bytes = 0;
    for (u32 i = 1; i <= 37; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "keldross_prize_%03u.sec", i);
        const ssf_dir_entry* h = qx_file_open(rec(name), "rb", QX_KIND_SECTION);
        ASSERT_NE(h, nullptr);
        std::vector<u8> data(qx_file_length(h));
        ASSERT_EQ(qx_file_read(data.data(), 1, static_cast<u32>(data.size()), h), data.size());
        bytes += static_cast<u32>(data.size());
        // The vault's picture p = 5 + i has the section identifier p + 1002.
        const u32 section_id = u32(data[12]) << 24 | data[13] << 16 | data[14] << 8 | data[15];
        qx_file_close(h);
        // Picture 1 gives 1002 + 5 + 1 = 1008 and picture 37 gives 1044, so a read of the wrong
        // member shows up as a wrong number.
        EXPECT_EQ(section_id, 1002u + 5u + i) << name;
        EXPECT_EQ(num_files_loaded, i < 36 ? i : 36u);
    }
    EXPECT_EQ(size_files_loaded, bytes);
    u32 rows = 0;
    for (const file_loading_row& r : file_loading_table) {
        EXPECT_EQ(r.kind, QX_KIND_SECTION);
        rows += r.bytes;
    }
    // The total includes the last file and the rows do not, so the sum over the rows stays below
    // it.
    EXPECT_LT(rows, bytes);
    init_file_loading_table();
    EXPECT_EQ(num_files_loaded, 0u);
    EXPECT_EQ(size_files_loaded, 0u);
    EXPECT_EQ(file_loading_table[35].bytes, 0u);
}

TEST_F(QxFileInfo, ReloadingTheCurrentContainerReopensIt) {
    load_ssf(dir("gameart.ssf"));
    // Kept for comparing addresses only; the next load replaces this file.
    vfile* first = current_ssf.file;
    load_ssf(dir("gameart.ssf"));
    EXPECT_NE(current_ssf.file, nullptr);
    EXPECT_NE(current_ssf.file, first);
    char magic[4];
    const ssf_dir_entry* h = qx_file_open(rec("gameart.sec"), "rb", QX_KIND_SECTION);
    EXPECT_EQ(qx_file_read(magic, 4, 1, h), 1u);
    EXPECT_EQ(std::memcmp(magic, "SEC ", 4), 0);
}

// The file library asks for names in lower case; the disc's names keep theirs.
TEST_F(QxFileInfo, ContainerWithCapitalsInItsNameOpens) {
    load_ssf(dir("LostTomb.ssf"));
    const qx_file_info* first = get_qx_file_info_from_current_ssf(0);
    ASSERT_NE(first, nullptr);
    const ssf_dir_entry* h = qx_file_open(first, "rb", first->kind);
    ASSERT_NE(h, nullptr);
    std::vector<u8> data(qx_file_length(h));
    EXPECT_EQ(qx_file_read(data.data(), 1, static_cast<u32>(data.size()), h), data.size());
}

// Without the container on the disc, the load and the open still give usable pointers. Its absence
// shows only when data is asked for, as a read of 0 bytes.
TEST_F(QxFileInfo, ReadOfAMissingContainerFails) {
    own_disc();
    load_ssf(dir("gameart.ssf"));
    ASSERT_NE(current_ssf.file, nullptr);
    const ssf_dir_entry* h = qx_file_open(rec("gameart.sec"), "rb", QX_KIND_SECTION);
    ASSERT_NE(h, nullptr);
    char data[16];
    EXPECT_EQ(qx_file_read(data, 1, sizeof data, h), 0u);
}

// After the switch the kit's own file functions refuse even to open a container. They are called
// with null streams here, so they must answer without touching the stream; fputs, fseek, ftell and
// fclose answer 0 rather than an error value.
TEST_F(QxFileInfo, KitFileAccessIsSwitchedOff) {
    disable_default_filesystem();
    RwFileFunctions* fs = RwOsGetFileInterface();
    char buffer[8] = "x";
    EXPECT_EQ(fs->fexist("artgc/gameart.ssf"), 0);
    EXPECT_EQ(fs->fopen("artgc/gameart.ssf", "rb"), nullptr);
    EXPECT_EQ(fs->fread(buffer, 1, sizeof buffer, nullptr), 0u);
    EXPECT_EQ(fs->fwrite(buffer, 1, sizeof buffer, nullptr), 0u);
    EXPECT_EQ(fs->fgets(buffer, sizeof buffer, nullptr), nullptr);
    EXPECT_EQ(fs->fputs(buffer, nullptr), 0);
    EXPECT_EQ(fs->fseek(nullptr, 0, 0), 0);
    EXPECT_EQ(fs->ftell(nullptr), 0);
    EXPECT_EQ(fs->fclose(nullptr), 0);
}

TEST_F(QxFileInfo, SharedAndHandAnimationsFillTheSharedTable) {
    // Clears what an earlier load may have left, so that a filled entry can only come from the
    // load below.
    for (void*& e : shared_ani)
        e = nullptr;
    load_shared_and_hand_anims();
    for (u32 i = 0; i < SHARED_ANI_ENTRIES; ++i) {
        ASSERT_NE(shared_ani[i], nullptr) << i;
        const u8* record = static_cast<const u8*>(shared_ani[i]);
        const u32 index = u32(record[0]) << 24 | record[1] << 16 | record[2] << 8 | record[3];
        // A record begins with its own index as a big-endian word. The hand animations share the
        // table but count from 0 again, so entry SHARED_ANI_HAND_FIRST holds index 0.
        EXPECT_EQ(index, i < SHARED_ANI_HAND_FIRST ? i : i - SHARED_ANI_HAND_FIRST) << i;
        // Records lie between the start of the arena and its first free byte, which the load moves
        // forward.
        EXPECT_GE(record, _ani_data_space);
        EXPECT_LT(record, ani_data_space);
    }
    // Compares remainders instead of asking for 0: the first records of both groups must have the
    // same alignment, whatever comes before them in their sections.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(shared_ani[SHARED_ANI_HAND_FIRST]) % 64,
              reinterpret_cast<uintptr_t>(shared_ani[0]) % 64);
}

} // namespace
