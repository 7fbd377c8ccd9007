/*
 * Drives the simulated disc drive through its states and checks that the status reads back as set.
 * The disc counts as absent with no disc, an open cover or a fatal error, and as present for a
 * wrong disc.
 */
#include "platform/dvd/DVD.h"

#include <gtest/gtest.h>

#include "platform/dvd/DvdDrive.h"

TEST(DVD, DriveStatusAndDiscPresence) {
    dvd_test_reset();
    DVDInit();
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_EQ(DVDCheckDisk(), TRUE);
    struct Case {
        s32 status;
        BOOL disc;
    };
    for (const Case c : {Case{DVD_STATE_NO_DISK, FALSE}, Case{DVD_STATE_COVER_OPEN, FALSE},
                         Case{DVD_STATE_FATAL_ERROR, FALSE}, Case{DVD_STATE_WRONG_DISK, TRUE},
                         Case{DVD_STATE_RETRY, TRUE}, Case{DVD_STATE_BUSY, TRUE}}) {
        dvd_test_set_drive_status(c.status);
        EXPECT_EQ(DVDGetDriveStatus(), c.status);
        EXPECT_EQ(DVDCheckDisk(), c.disc) << c.status;
    }
    dvd_test_reset();
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
}
