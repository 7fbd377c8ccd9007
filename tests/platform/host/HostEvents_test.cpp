/*
 * Feeds made-up SDL events and real signals to the host event layer and checks the quit flag and
 * the key states it keeps. SDL events wait in the queue and take effect at host::events_pump(),
 * while a signal sets the flag at once. The quit flag outlasts a pump and stays set until it is
 * cleared, so the fixture clears it before and after each test.
 */
#include "platform/host/HostEvents.h"
#include "platform/host/HostVideo.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class HostEvents : public testing::Test {
protected:
    void SetUp() override {
        host::events_init();
        ASSERT_TRUE(host::video_open({.headless = true}));
        // Handles what opening the window may have queued, then drops any quit request, so the
        // test starts from a known state.
        host::events_pump();
        host::clear_quit_request();
    }
    void TearDown() override {
        host::clear_quit_request();
        host::video_close();
    }
    // Fills in the scancode but no key symbol, since host::key_down() is asked by scancode.
    static void push_key(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void push_window(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

TEST_F(HostEvents, QuitSignalsOnlySetTheFlag) {
    for (int sig : {SIGINT, SIGTERM}) {
        EXPECT_FALSE(host::quit_requested());
        // raise() returns after the handler has run, so the flag can be checked without a pump.
        ASSERT_EQ(std::raise(sig), 0);
        EXPECT_TRUE(host::quit_requested()) << "signal " << sig;
        host::events_pump(); // survives pumping; stays requested
        EXPECT_TRUE(host::quit_requested());
        host::clear_quit_request();
    }
}

TEST_F(HostEvents, ClosingTheWindowRequestsQuit) {
    push_window(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(host::quit_requested()) << "only after the pump";
    host::events_pump();
    EXPECT_TRUE(host::quit_requested());
    // Cleared so that the second request, a plain SDL_QUIT, has to set the flag by itself.
    host::clear_quit_request();

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    host::events_pump();
    EXPECT_TRUE(host::quit_requested());
}

TEST_F(HostEvents, KeyStateFollowsKeyEventsAndFocus) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    host::events_pump();
    EXPECT_TRUE(host::key_down(SDL_SCANCODE_A));
    EXPECT_TRUE(host::key_down(SDL_SCANCODE_RETURN));
    EXPECT_FALSE(host::key_down(SDL_SCANCODE_B));

    push_key(SDL_KEYUP, SDL_SCANCODE_A);
    host::events_pump();
    EXPECT_FALSE(host::key_down(SDL_SCANCODE_A));
    EXPECT_TRUE(host::key_down(SDL_SCANCODE_RETURN));

    push_window(SDL_WINDOWEVENT_FOCUS_LOST); // no key stays stuck when the release goes elsewhere
    host::events_pump();
    EXPECT_FALSE(host::key_down(SDL_SCANCODE_RETURN));

    // The first values outside the scancode range on either side read as not pressed.
    EXPECT_FALSE(host::key_down(-1));
    EXPECT_FALSE(host::key_down(SDL_NUM_SCANCODES));
    EXPECT_FALSE(host::quit_requested());
}

} // namespace
