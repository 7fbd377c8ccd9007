/*
 * Checks settings the host stores for later reads, and the text that reports and panics write to
 * standard error.
 */
#include "platform/os/OSSettings.h"

#include <gtest/gtest.h>

#include "platform/os/OSReport.h"

TEST(OSSettings, HostSetsWhatTheGameReads) {
  EXPECT_EQ(OSGetLanguage(), OS_LANG_ENGLISH);
  EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_STEREO);
  EXPECT_EQ(OSGetEuRgb60Mode(), 0u);
  OSSettingsSetLanguage(OS_LANG_DUTCH);
  OSSettingsSetSoundMode(OS_SOUND_MODE_MONO);
  OSSettingsSetSoundMode(7);  // not a mode: ignored
  // Any nonzero value is meant to read back as 1, so 5 does not come back as 5.
  OSSetEuRgb60Mode(5);
  EXPECT_EQ(OSGetLanguage(), 5);
  EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_MONO);
  EXPECT_EQ(OSGetEuRgb60Mode(), 1u);
  // The settings outlive the test, so put the defaults back.
  OSSettingsSetLanguage(OS_LANG_ENGLISH);
  OSSettingsSetSoundMode(OS_SOUND_MODE_STEREO);
  OSSetEuRgb60Mode(0);
}

TEST(OSReport, WritesToStandardError) {
  testing::internal::CaptureStderr();
  OSReport("HID0 value = %d\n", 512);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "HID0 value = 512\n");
}

TEST(OSReportDeathTest, PanicReportsAndStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(OSPanic("movie.c", 12, "fbWidth error !\n"), "fbWidth error !");
}
