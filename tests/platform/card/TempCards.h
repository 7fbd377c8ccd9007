/*
 * Gives each test its own empty root and two ways to a card: through the CARD calls, or through
 * the host files behind them. A test calls insert_and_mount for a slot first and make_file
 * afterwards, since a file can be created only on a mounted card.
 */
#pragma once
// A cards folder in a temporary directory, with the library reset around each test.
#include "platform/card/CARD.h"
#include "platform/card/CardHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

class TempCards : public testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "cardsXXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable buffer.
        root_ = mkdtemp(templ.data());
        card::test_reset();
        card::set_root(root_.string());
        CARDInit();
    }
    void TearDown() override {
        card::test_reset();
        card::set_root("");
        // The error_code form keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::filesystem::path slot_dir(s32 chan) const {
        return root_ / (chan == 0 ? "card-a" : "card-b");
    }
    std::filesystem::path file_path(s32 chan, const std::string& name) const {
        return slot_dir(chan) / ("VRSS-PC-" + name + ".file");
    }

    // A formatted card in the slot, mounted.
    void insert_and_mount(s32 chan, u32 mbits = 4) {
        // A failed ASSERT leaves only this helper; the calling test runs on, marked as failed.
        ASSERT_TRUE(card::format_folder(slot_dir(chan).string(), mbits));
        ASSERT_EQ(CARDMount(chan, work_, nullptr), CARD_RESULT_READY);
        ASSERT_EQ(CARDCheck(chan), CARD_RESULT_READY);
    }

    // A mounted card holding one open file of `blocks` sectors filled with `fill`.
    CARDFileInfo make_file(s32 chan, const char* name, u32 blocks = 1, u8 fill = 0x5A) {
        CARDFileInfo info;
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(CARDCreate(chan, name, blocks * 8192, &info), CARD_RESULT_READY);
        const std::vector<u8> data(blocks * 8192, fill);
        EXPECT_EQ(CARDWrite(&info, data.data(), s32(data.size()), 0), CARD_RESULT_READY);
        return info;
    }

    static std::string read_host(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write_host(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::filesystem::path root_;
    alignas(32) static inline u8 work_[CARD_WORKAREA_SIZE];
};
