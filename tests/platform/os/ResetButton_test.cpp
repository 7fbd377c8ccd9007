/*
 * Checks that one scripted press reads as TRUE for a single query, and that a held test state
 * overrides it until released.
 */
#include "platform/os/ResetButton.h"

#include <gtest/gtest.h>

#include "platform/os/OSReset.h"

TEST(ResetButton, ScriptedPressIsReadOnceThenReleased) {
    // Clears whatever an earlier test left held or pending, so the first query below starts from
    // FALSE.
    OSResetButtonTestRelease();
    OSResetButtonSetKey(-1);
    EXPECT_EQ(OSGetResetButtonState(), FALSE);
    OSResetButtonPressOnce();
    EXPECT_EQ(OSGetResetButtonState(), TRUE);
    EXPECT_EQ(OSGetResetButtonState(), FALSE);

    OSResetButtonTestHold(TRUE);
    EXPECT_EQ(OSGetResetButtonState(), TRUE);
    EXPECT_EQ(OSGetResetButtonState(), TRUE);
    OSResetButtonTestHold(FALSE);
    OSResetButtonPressOnce();
    EXPECT_EQ(OSGetResetButtonState(), FALSE) << "a held test state wins";
    OSResetButtonTestRelease();
    EXPECT_EQ(OSGetResetButtonState(), FALSE) << "releasing the test state drops pending presses";
}
