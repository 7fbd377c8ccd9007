/*
 * Starts and stops the sound kit on a host audio platform, checking that its table memory passes
 * through installed hooks in balanced pairs, that unusable start values are refused, and that a
 * stopped kit gives silence. The kit has no handle, so its state outlives a call: each test shuts
 * audio down, starts the platform, and pairs a successful sndInit with sndQuit.
 */
#include "platform/soundkit/SoundKit.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "KitFixture.h"

namespace {

int g_allocs = 0;
int g_frees = 0;
void* count_alloc(u32 bytes) {
    ++g_allocs;
    return std::malloc(bytes);
}
void count_free(void* p) {
    ++g_frees;
    std::free(p);
}

TEST(SoundKit, TablesComeFromTheHooksAndGoBack) {
    audio::host_shutdown();
    kittest::start_platform();
    const SND_HOOKS hooks{count_alloc, count_free};
    sndSetHooks(&hooks);
    ASSERT_EQ(sndInit(65, 0, 65, 1, 1, 0), 0);
    EXPECT_GT(g_allocs, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sndInit(65, 0, 65, 1, 1, 0), -1) << "started twice";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("already started"), std::string::npos);
    sndQuit();
    // The refused second start is counted too, so anything it allocated must have been freed.
    EXPECT_EQ(g_allocs, g_frees);
    sndSetHooks(nullptr);
    audio::host_shutdown();
}

TEST(SoundKit, NothingPlayableIsRefused) {
    audio::host_shutdown();
    kittest::start_platform();
    testing::internal::CaptureStderr();
    EXPECT_EQ(sndInit(65, 0, 0, 1, 1, 0), -1);
    EXPECT_EQ(sndInit(10, 0, 65, 1, 1, 0), -1);
    EXPECT_EQ(sndInit(65, 0, 65, 0, 1, 0), -1);
    // This is 16 short of 2^32, so adding 16 or more in 32 bits would wrap to a small size.
    EXPECT_EQ(sndInit(65, 0, 65, 1, 1, 0xFFFFFFF0u), -1) << "more sample memory than there is";
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(sndInit(65, 0, 65, 1, 1, 0), 0) << "the failures gave everything back";
    sndQuit();
    audio::host_shutdown();
}

// The library keeps the kit's handler and may call it after the kit stops (a reset): silence.
TEST(SoundKit, TheHandlerPlaysSilenceOnceTheKitHasStopped) {
    audio::host_shutdown();
    kittest::start_platform();
    ASSERT_EQ(sndInit(65, 0, 65, 1, 1, 0), 0);
    // Registering returns the previous handler, so passing null reads out the kit's own, which is
    // then put straight back.
    const AIDCallback handler = AIRegisterDMACallback(nullptr);
    ASSERT_NE(handler, nullptr);
    AIRegisterDMACallback(handler);
    // Part of a block played: the interface is in the middle of the kit's output when it quits.
    audio::capture_pull(100);
    sndQuit();
    // Filled with ones, so a pull that wrote nothing would fail as well.
    std::vector<s16> out(2000, 1);
    audio::capture_pull(1000, out.data());
    for (s16 s : out)
        ASSERT_EQ(s, 0);
    EXPECT_EQ(sndFXStartEx(1, 127, 63, 0), SND_ID_ERROR);
    EXPECT_FALSE(sndPopGroup());
    audio::host_shutdown();
}

} // namespace
