/*
 * Runs the hardware set-up from a zeroed screen size and checks that the drive is initialised and
 * the screen is 640 by 480.
 */
#include "kernel/gcInit.h"

#include <gtest/gtest.h>

#include "platform/dvd/DvdDrive.h"
#include "render/display.h"

TEST(gcInit, HardwareInitStartsTheDiscAndSetsTheScreen) {
    dvd_test_reset();
    screen_width = screen_height = 0;
    EXPECT_EQ(hardware_init(), 1);
    EXPECT_TRUE(dvd::drive_initialised());
    EXPECT_EQ(screen_width, 640);
    EXPECT_EQ(screen_height, 480);
    EXPECT_EQ(select_display_device(), 1);
    dvd_test_reset();
}
