/*
 * Supplies the fixture that asset tests derive from. SetUp builds from the bottom up, heaps before
 * disc and file system, then loader and section tables, and records the free heap totals last.
 * TearDown unloads sections first, compares the totals with that record and only then takes the
 * lower layers down. A test can look up catalogue entries through the helpers or write its own
 * disc folder.
 */
#pragma once
// A fresh heap system, file library, virtual files and section table per test, on the built-in
// disc or on a disc folder the test writes.
#include "tests/support/GameHeaps.h"
#include "tests/support/Fuzz.h"
#include "tests/support/GameKit.h"
#include "../platform/dvd/TempDisc.h"
#include "assets/async.h"
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "assets/tazkPools.h"
#include "assets/tazkQueue.h"
#include "assets/vfile.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "platform/os/OSArena.h"
#include "platform/os/OSSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(start_game_heaps());
        ASSERT_TRUE(start_game_kit(&fuzz::kCountingKitMemory));
        dvd::read_queue_clear();
        dvd::disc_clear_faults();
        dvd_test_set_drive_status(0);
        dvd::disc_set_root(GAME_BUILD_DIR "/disc");
        ASSERT_EQ(tazkFileSystemInit(), 0);
        async_loader_initialized = 0;
        async_init();
        vfile_init();
        set_language(OS_LANG_ENGLISH);
        init_art_sections();
        init_file_loading_table();
        reset_ani_data_space();
        // Taken after all the set-up, so that blocks the set-up itself allocated do not count as
        // left over by the test.
        heaps_at_start_ = heap_free_totals();
    }
    void TearDown() override {
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot) unload_section(slot);
        unload_current_ssf();
        dvd::read_queue_clear();
        // What the test loaded went with the unloads: the heaps are as the start left them.
        EXPECT_EQ(heap_free_totals(), heaps_at_start_) << "game heap blocks outlived the test";
        tazkSetTickErrorCallback(nullptr);
        tazkInitializePools(0);
        tazkQueueSetCurrent(nullptr);
        async_loader_initialized = 0;
        temp_disc.reset();
        dvd::disc_set_root("");
        set_language(OS_LANG_ENGLISH);
        stop_game_kit();
        jqMemSystemResetForTest();
    }

    static void set_language(u8 console_language) {
        OSSettingsSetLanguage(console_language);
        initialize_language_settings();
    }
    // Like rec, reports an absent entry with its name but still returns null, since a fatal
    // assertion needs a void function; the test must cope with the null.
    static const ssf_dir_entry* dir(const char* container) {
        const ssf_dir_entry* d = qx_catalogue_find_directory(container);
        EXPECT_NE(d, nullptr) << container;
        return d;
    }
    static const qx_file_info* rec(const char* name) {
        const qx_file_info* r = qx_catalogue_find(name);
        EXPECT_NE(r, nullptr) << name;
        return r;
    }

    // A disc folder of the test's own, used instead of the built-in disc.
    std::filesystem::path own_disc() {
        // A second call replaces the first folder's object, so paths from the earlier call should
        // no longer be used.
        temp_disc = std::make_unique<TempDisc>();
        std::filesystem::create_directories(temp_disc->root() / "artgc");
        return temp_disc->root();
    }
    // Replaces an existing file whole. The parent folder must exist, as ofstream creates none.
    static void write_file(const std::filesystem::path& p, const std::vector<u8>& bytes) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::unique_ptr<TempDisc> temp_disc;
    std::vector<u32> heaps_at_start_;
};
