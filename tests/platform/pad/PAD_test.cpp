/*
 * Drives the PAD and SI calls from scripts and checks the records, the probe answers and the test
 * counters. A script is loaded from a string or a file, then each PADRead consumes one frame, and
 * SIProbe answers for the frame last read. The state behind these calls outlives a single test, so
 * the fixture resets it before and after. The file-based tests go on to refused files and to a
 * recording that is replayed and compared frame by frame.
 */
#include "platform/pad/PAD.h"
#include "platform/pad/PadHost.h"
#include "platform/pad/SI.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class PadScripted : public ::testing::Test {
protected:
    void SetUp() override { pad_test_reset(); }
    void TearDown() override { pad_test_reset(); }

    // Loads a script and then initialises the pads. A failed ASSERT leaves only this helper, so
    // PADInit is skipped on a bad script while the test itself goes on. A second call within a
    // test replaces the running script.
    void script(const char* text) {
        std::string error;
        ASSERT_TRUE(pad_test_set_script(text, &error)) << error;
        PADInit();
    }
    // One frame; returns the four records.
    struct Frame {
        PADStatus port[PAD_MAX_CONTROLLERS];
    };
    // Each call uses up a script frame. A test that compares several ports of one frame must keep
    // the result and not call this again.
    Frame read() {
        Frame f{};
        PADRead(f.port);
        return f;
    }
};

} // namespace

TEST_F(PadScripted, IdleControllerReadsCentredSticksAndNoButtons) {
    script("0 0 -\n0 1 -\n");
    const Frame f = read();
    for (int p : {0, 1}) {
        const PADStatus& s = f.port[p];
        EXPECT_EQ(s.err, PAD_ERR_NONE);
        EXPECT_EQ(s.buttons, 0);
        EXPECT_EQ(s.stick_x, 0);
        EXPECT_EQ(s.stick_y, 0);
        EXPECT_EQ(s.cstick_x, 0);
        EXPECT_EQ(s.cstick_y, 0);
        EXPECT_EQ(s.trigger_l, 0);
        EXPECT_EQ(s.trigger_r, 0);
        EXPECT_EQ(s.analog_a, 0);
        EXPECT_EQ(s.analog_b, 0);
    }
    EXPECT_EQ(f.port[2].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(f.port[3].err, PAD_ERR_NO_CONTROLLER);
}

TEST_F(PadScripted, ControllersInPortsTwoAndThreeAlone) {
    // Ports 0 and 1 are never mentioned and so stay empty. The nomotor flag shows up only through
    // SIProbe, as a wireless pad, and channels outside 0 to 3 answer like an empty port.
    script("0 2 A 10 -10 0 0\n0 3 START nomotor\n");
    const Frame f = read();
    EXPECT_EQ(f.port[0].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(f.port[1].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(f.port[2].err, PAD_ERR_NONE);
    EXPECT_EQ(f.port[2].buttons, PAD_BUTTON_A);
    EXPECT_EQ(f.port[2].stick_x, 10);
    EXPECT_EQ(f.port[2].stick_y, -10);
    EXPECT_EQ(f.port[3].err, PAD_ERR_NONE);
    EXPECT_EQ(f.port[3].buttons, PAD_BUTTON_START);
    EXPECT_EQ(SIProbe(0), SI_TYPE_NO_RESPONSE);
    EXPECT_EQ(SIProbe(1), SI_TYPE_NO_RESPONSE);
    EXPECT_EQ(SIProbe(2), SI_TYPE_STANDARD_PAD);
    EXPECT_EQ(SIProbe(3), SI_TYPE_WIRELESS_PAD);
    EXPECT_EQ(SIProbe(4), SI_TYPE_NO_RESPONSE);
    EXPECT_EQ(SIProbe(-1), SI_TYPE_NO_RESPONSE);
}

// Frames are PADRead calls; each port keeps a line's state until its next line.
TEST_F(PadScripted, PluggingPullingAndErrorsFrameByFrame) {
    // Frames 1, 4 and 10 have no line and repeat the state before them, so frame 4 still reads -1
    // from the pull at frame 3.
    script("0 0 -\n"
           "2 0 A+UP 0 127 0 0\n"
           "3 0 - err=-1\n"   // pulled out
           "5 0 B\n"          // plugged back, B held
           "6 0 - err=-3\n"   // transfer error
           "7 0 B\n"
           "8 0 - err=-2\n"   // not ready
           "9 0 -\n");
    struct Want {
        s8 err;
        u16 buttons;
        s8 stick_y;
    };
    // One row per PADRead, frames 0 to 10; the index is the frame number.
    const Want want[] = {{0, 0, 0},  {0, 0, 0},  {0, PAD_BUTTON_A | PAD_BUTTON_UP, 127},
                         {-1, 0, 0}, {-1, 0, 0}, {0, PAD_BUTTON_B, 0},
                         {-3, 0, 0}, {0, PAD_BUTTON_B, 0},  {-2, 0, 0},
                         {0, 0, 0},  {0, 0, 0}};
    for (size_t frame = 0; frame < std::size(want); ++frame) {
        SCOPED_TRACE(frame);
        const Frame f = read();
        EXPECT_EQ(f.port[0].err, want[frame].err);
        EXPECT_EQ(f.port[0].buttons, want[frame].buttons);
        EXPECT_EQ(f.port[0].stick_y, want[frame].stick_y);
        // Only error -1 means that nothing is plugged in. With -2 and -3 the controller is still
        // there, so the probe keeps naming a standard pad.
        EXPECT_EQ(SIProbe(0), want[frame].err == -1 ? SI_TYPE_NO_RESPONSE : SI_TYPE_STANDARD_PAD);
    }
}

// Probing doesn't advance the script. The first read delivers frame 0, so the pull scripted for
// frame 1 is seen only after the second read.
TEST_F(PadScripted, ProbeBeforeTheFirstReadSeesFrameZero) {
    script("0 1 -\n1 1 - err=-1\n");
    EXPECT_EQ(SIProbe(1), SI_TYPE_STANDARD_PAD);
    read();
    EXPECT_EQ(SIProbe(1), SI_TYPE_STANDARD_PAD);
    read();
    EXPECT_EQ(SIProbe(1), SI_TYPE_NO_RESPONSE);
}

TEST_F(PadScripted, AScriptStartsAtItsFrameZeroWhenLoaded) {
    script("0 0 A\n");
    read();
    read();
    // Frame numbers count from the load and not from the first read of the test. Had the count
    // gone on, frame 0 of this script would have passed already and the next read would give X in
    // place of B.
    script("0 0 B\n1 0 X\n");
    EXPECT_EQ(read().port[0].buttons, PAD_BUTTON_B);
    EXPECT_EQ(read().port[0].buttons, PAD_BUTTON_X);
    // The read counter isn't restarted by loading a script: two reads before it and two after make
    // 4.
    EXPECT_EQ(pad_test_read_count(), 4u);
}

TEST_F(PadScripted, InitAgainKeepsTheScriptPosition) {
    script("0 0 A\n1 0 B\n");
    read();
    // A second init must not rewind; if it did, the next read would give A again.
    PADInit();
    EXPECT_EQ(read().port[0].buttons, PAD_BUTTON_B);
}

TEST_F(PadScripted, MotorCommandsAreRecordedPerPort) {
    script("0 0 -\n0 1 -\n");
    // A port that has had no command yet reports STOP, which is why the counts are checked as
    // well.
    EXPECT_EQ(pad_test_last_motor_command(0), PAD_MOTOR_STOP);
    PADControlMotor(0, PAD_MOTOR_RUMBLE);
    PADControlMotor(1, PAD_MOTOR_RUMBLE);
    PADControlMotor(1, PAD_MOTOR_STOP);
    // Ports 7 and -1 don't exist. The commands must be dropped and not wrapped or clamped onto a
    // real port, which the counts below confirm.
    PADControlMotor(7, PAD_MOTOR_RUMBLE);
    PADControlMotor(-1, PAD_MOTOR_RUMBLE);
    EXPECT_EQ(pad_test_last_motor_command(0), PAD_MOTOR_RUMBLE);
    EXPECT_EQ(pad_test_motor_command_count(0), 1u);
    EXPECT_EQ(pad_test_last_motor_command(1), PAD_MOTOR_STOP);
    EXPECT_EQ(pad_test_motor_command_count(1), 2u);
    EXPECT_EQ(pad_test_motor_command_count(2), 0u);
    EXPECT_EQ(pad_test_motor_command_count(3), 0u);
}

TEST_F(PadScripted, ResetCountsEachChannelOfTheMaskAndChangesNoReading) {
    script("0 0 A\n0 1 B\n");
    PADReset(PAD_CHAN0_BIT);
    PADReset(PAD_CHAN1_BIT);
    // One call may name several channels, and each bit counts on its own: channel 0 ends at 2 and
    // channel 3 at 1.
    PADReset(PAD_CHAN0_BIT | PAD_CHAN3_BIT);
    EXPECT_EQ(pad_test_reset_count(0), 2u);
    EXPECT_EQ(pad_test_reset_count(1), 1u);
    EXPECT_EQ(pad_test_reset_count(2), 0u);
    EXPECT_EQ(pad_test_reset_count(3), 1u);
    const Frame f = read();
    EXPECT_EQ(f.port[0].err, PAD_ERR_NONE);
    EXPECT_EQ(f.port[0].buttons, PAD_BUTTON_A);
    EXPECT_EQ(f.port[1].buttons, PAD_BUTTON_B);
    EXPECT_EQ(pad_test_read_count(), 1u); // a reset is not a frame
}

TEST_F(PadScripted, SamplingRateIsRecorded) {
    SISetSamplingRate(1);
    EXPECT_EQ(pad_test_sampling_rate(), 1u);
}

// Calls PADInit directly because script() would supply a source; after the fixture's reset the
// four ports must read and probe as empty.
TEST_F(PadScripted, NothingFeedsThePortsWithoutScriptOrLiveSources) {
    PADInit();
    const Frame f = read();
    for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) {
        EXPECT_EQ(f.port[p].err, PAD_ERR_NO_CONTROLLER);
        EXPECT_EQ(SIProbe(p), SI_TYPE_NO_RESPONSE);
    }
}

class PadScriptFile : public PadScripted {
protected:
    // The process id keeps test processes that run at the same time from sharing a file in the
    // temporary directory.
    std::string path(const char* name) {
        return ::testing::TempDir() + "pad_" + std::to_string(getpid()) + "_" + name;
    }
    // The stream is a temporary, so it closes at the end of the statement and the text is on disk
    // before the caller loads it.
    void write(const std::string& p, const char* text) { std::ofstream(p) << text; }
};

TEST_F(PadScriptFile, MalformedFileIsRefusedWithItsLineNumber) {
    script("0 0 A\n");
    const std::string bad = path("bad.pad");
    // The unknown name is on the third line of the file, header included, and the message must
    // give the path and that number.
    write(bad, "# demo\n0 0 A\n10 1 B+JUMP\n");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(pad_host_load_script(bad.c_str()));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(bad + ":3: unknown button 'JUMP'"), std::string::npos) << err;
    // The refused file changed nothing.
    EXPECT_EQ(read().port[0].buttons, PAD_BUTTON_A);
    std::remove(bad.c_str());

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(pad_host_load_script(path("missing.pad").c_str()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot read input script"),
              std::string::npos);
}

TEST_F(PadScriptFile, LoadsAFile) {
    const std::string good = path("good.pad");
    write(good, "0 1 X 0 0 0 0 # hello\n");
    ASSERT_TRUE(pad_host_load_script(good.c_str()));
    EXPECT_EQ(read().port[1].buttons, PAD_BUTTON_X);
    std::remove(good.c_str());
}

// Records a scripted run, then plays the recording and expects the same records and probe answers.
// Sixteen frames reach past the last line at frame 12, so held states are compared too.
TEST_F(PadScriptFile, RecordThenReplayGivesTheSameRecords) {
    script("0 0 -\n"
           "0 2 0x0080 -128 127 -1 1 9 250 nomotor\n"
           "3 0 A+B+START 5 -5 100 -100\n"
           "3 1 -\n"
           "4 1 - err=-3\n"
           "6 0 - err=-1\n"
           "6 1 L 0 0 0 0 255 0\n"
           "9 0 RIGHT\n"
           "9 3 - err=-2\n"
           "12 2 - err=-1\n");
    const std::string rec = path("rec.pad");
    ASSERT_TRUE(pad_host_record_to(rec.c_str()));
    std::vector<Frame> first;
    std::vector<u32> probes;
    for (int i = 0; i < 16; ++i) {
        first.push_back(read());
        // Four answers are stored per frame, so port p of frame i is at i * 4 + p; frame 3, port 1
        // is entry 13.
        for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) probes.push_back(SIProbe(p));
    }
    // Ends the recording before the same file is opened for reading.
    pad_host_shutdown();

    ASSERT_TRUE(pad_host_load_script(rec.c_str()));
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const Frame f = read();
        for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) {
            SCOPED_TRACE(p);
            const PADStatus& a = first[i].port[p];
            const PADStatus& b = f.port[p];
            EXPECT_EQ(a.err, b.err);
            EXPECT_EQ(a.buttons, b.buttons);
            EXPECT_EQ(a.stick_x, b.stick_x);
            EXPECT_EQ(a.stick_y, b.stick_y);
            EXPECT_EQ(a.cstick_x, b.cstick_x);
            EXPECT_EQ(a.cstick_y, b.cstick_y);
            EXPECT_EQ(a.trigger_l, b.trigger_l);
            EXPECT_EQ(a.trigger_r, b.trigger_r);
        }
        // The motor flag is part of the recording, so SIProbe replays too.
        for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) EXPECT_EQ(SIProbe(p), probes[i * 4 + p]);
    }
    // Only changes are written: one line per port change plus the header.
    EXPECT_EQ(probes[2], SI_TYPE_WIRELESS_PAD);
    std::ifstream in(rec);
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    // Each of the ten script lines changes its port, so ten lines are recorded after the header.
    // Frames where nothing changes add none, and neither do ports that are empty from the start.
    EXPECT_EQ(lines, 1 + 10);
    std::remove(rec.c_str());
}

TEST_F(PadScriptFile, RecordingToAnUnwritablePathFails) {
    ::testing::internal::CaptureStderr();
    // The parent directories don't exist, so the file can't be created and the failure has to be
    // reported at once, not at the first frame.
    EXPECT_FALSE(pad_host_record_to("/nonexistent-dir/x/rec.pad"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot write input recording"),
              std::string::npos);
}
