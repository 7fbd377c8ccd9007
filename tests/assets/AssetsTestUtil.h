#pragma once
// A fresh heap system, file layer and section table per test, on the built-in disc or on a disc
// folder the test writes.
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "assets/section_io.h"
#include "kernel/jqMemHeap.h"
#include "platform/os/OSSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        jqMemSystemResetForTest();
        testing::internal::CaptureStderr();
        ASSERT_EQ(jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr), 1);
        ASSERT_EQ(jqMemHeapInit(), 1);
        testing::internal::GetCapturedStderr();
        section_io_reset_for_test();
        section_io_set_disc_root(GAME_BUILD_DIR "/disc");
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        init_art_sections();
        init_file_loading_table();
        reset_ani_data_space();
    }
    void TearDown() override {
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot) unload_section(slot);
        unload_current_ssf();
        section_io_reset_for_test();
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        jqMemSystemResetForTest();
    }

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
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  (std::string("assets_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p / "artgc");
        section_io_set_disc_root(p.c_str());
        return p;
    }
    static void write_file(const std::filesystem::path& p, const std::vector<u8>& bytes) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};
