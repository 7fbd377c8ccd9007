/*
 * Writes a temporary file through the usb_ functions, reads it back, and checks the results
 * against what standard streams give. A second test swaps the same functions into the kit's file
 * table and then puts the saved table back.
 */
#include "kernel/gcio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/io.h"

namespace {

// The process id keeps test runs side by side from sharing a file.
std::string temp_name(const char* what) {
    return testing::TempDir() + "gcio_" + what + "_" + std::to_string(getpid());
}

TEST(gcio, HostFileFunctionsOverStandardStreams) {
    const std::string name = temp_name("stream");
    std::remove(name.c_str());
    EXPECT_EQ(usb_fexist(name.c_str()), 0);
    EXPECT_EQ(usb_fclose(nullptr), -1);

    void* f = usb_fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const char bytes[] = "line one\nline two\n";
    EXPECT_EQ(usb_fwrite(bytes, 1, sizeof bytes - 1, f), sizeof bytes - 1);
    EXPECT_GE(usb_fputs("end", f), 0);
    // The terminating zero is not written: 18 bytes of lines plus 3 of "end" put the position at
    // 21.
    EXPECT_EQ(usb_ftell(f), long(sizeof bytes - 1 + 3));
    EXPECT_EQ(usb_fflush(f), 0);
    EXPECT_EQ(usb_fclose(f), 0);
    EXPECT_EQ(usb_fexist(name.c_str()), 1);

    f = usb_fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(usb_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "line one\n");
    EXPECT_EQ(usb_fseek(f, -3, SEEK_END), 0);
    char tail[8] = {};
    // Eight bytes asked for, three left: the short read sets the end-of-file mark, and the zeroed
    // buffer ends the string.
    EXPECT_EQ(usb_fread(tail, 1, sizeof tail, f), 3u);
    EXPECT_STREQ(tail, "end");
    EXPECT_NE(usb_feof(f), 0);
    EXPECT_EQ(usb_fclose(f), 0);
    std::remove(name.c_str());
}

TEST(gcio, InstallsAndRestoresTheKitsFileInterface) {
    RwFileFunctions* kit = RwOsGetFileInterface();
    // A copy, because set_usb_fs changes the table in place.
    const RwFileFunctions before = *kit;
    RwFileFunctions* fs = set_usb_fs();
    EXPECT_EQ(fs, kit);
    EXPECT_EQ(fs->fexist, usb_fexist);
    EXPECT_EQ(fs->fopen, usb_fopen);
    EXPECT_EQ(fs->fclose, usb_fclose);
    EXPECT_EQ(fs->fread, usb_fread);
    EXPECT_EQ(fs->fwrite, usb_fwrite);
    EXPECT_EQ(fs->fgets, usb_fgets);
    EXPECT_EQ(fs->fputs, usb_fputs);
    EXPECT_EQ(fs->feof, usb_feof);
    EXPECT_EQ(fs->fseek, usb_fseek);
    EXPECT_EQ(fs->fflush, usb_fflush);
    EXPECT_EQ(fs->ftell, usb_ftell);
    set_usb_fs();  // twice: the first saved interface is kept
    restore_std_fs();
    EXPECT_EQ(std::memcmp(kit, &before, sizeof before), 0);
    restore_std_fs();  // nothing saved: no change
    EXPECT_EQ(std::memcmp(kit, &before, sizeof before), 0);
}

} // namespace
