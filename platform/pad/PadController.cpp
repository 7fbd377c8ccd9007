/*
 * Holds SDL game controllers in slots whose index is the port number and turns their state into
 * port readings. controllers_open starts SDL's subsystem; after that controllers_poll has to be
 * called regularly, because it refreshes SDL's state, frees and fills slots and renews long
 * rumbles. controller_read and controller_motor work on the slots as they stand and treat an empty
 * one as no controller.
 */
#include "platform/pad/PadController.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace pad {
namespace {

// A null gc marks a free port. id is SDL's instance ID, which stays with a device while it is
// connected. motor_on is the last state asked for, and motor_since the time of the last rumble
// request.
struct Slot {
    SDL_GameController* gc = nullptr;
    SDL_JoystickID id = -1;
    bool motor_on = false;
    Uint32 motor_since = 0;
};

bool g_open = false;
Slot g_slots[PAD_MAX_CONTROLLERS];

// SDL limits one rumble request to about a minute; a motor left on is renewed before that.
constexpr Uint32 kRumbleMs = 60000;
// Half the request length, so a poll may come up to 30 seconds late before the motor drops out.
constexpr Uint32 kRumbleRenewMs = 30000;

void start_rumble(Slot& s) {
    SDL_GameControllerRumble(s.gc, 0xFFFF, 0xFFFF, kRumbleMs);
    s.motor_since = SDL_GetTicks();
}

bool held(SDL_GameController* gc, SDL_GameControllerButton b) {
    return SDL_GameControllerGetButton(gc, b) != 0;
}

// Integer division truncates toward zero, so raw values within 257 of the centre read 0. flip is
// for the y axes, where SDL counts down as positive; the range is symmetric, so the negated value
// still fits.
s8 stick(Sint16 v, bool flip) {
    int r = v / 258; // -32768..32767 -> -127..127
    if (flip) r = -r;
    return s8(r);
}

// Scales 0..32767 to 0..255, rounding down: 16384 gives 127.
u8 trigger(Sint16 v) { return v <= 0 ? 0 : u8(int(v) * 255 / 32767); }

// Fills free slots only and never moves a held one, which is how a controller keeps its port.
void take_new_controllers() {
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (!SDL_IsGameController(i)) continue;
        // The device index i shifts as devices come and go, so known controllers are recognised by
        // instance ID.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool known = false;
        for (const Slot& s : g_slots) known = known || (s.gc && s.id == id);
        if (known) continue;
        Slot* free_slot = nullptr;
        for (Slot& s : g_slots) {
            if (!s.gc) {
                free_slot = &s;
                break;
            }
        }
        // All ports are held; further controllers wait for a poll that finds a free one.
        if (!free_slot) return;
        SDL_GameController* gc = SDL_GameControllerOpen(i);
        // The slot stays free for the next device, and a later poll tries this one again.
        if (!gc) continue;
        *free_slot = Slot{gc, id, false, 0};
    }
}

} // namespace

// Repeated calls succeed at once. After a failure g_open stays false, so a later call tries again.
bool controllers_open() {
    if (g_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "warning: no game controllers: %s\n", SDL_GetError());
        return false;
    }
    g_open = true;
    take_new_controllers();
    return true;
}

void controllers_close() {
    if (!g_open) return;
    for (Slot& s : g_slots) {
        if (s.gc) {
            // Stopped before closing, as the handle is gone afterwards.
            if (s.motor_on) SDL_GameControllerRumble(s.gc, 0, 0, 0);
            SDL_GameControllerClose(s.gc);
        }
        s = Slot{};
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_open = false;
}

bool controllers_are_open() { return g_open; }

void controllers_poll() {
    if (!g_open) return;
    SDL_GameControllerUpdate();
    // Pulled controllers go first, so a port freed here can be given to a new one in the same
    // poll.
    for (Slot& s : g_slots) {
        if (s.gc && !SDL_GameControllerGetAttached(s.gc)) {
            SDL_GameControllerClose(s.gc);
            s = Slot{};
        }
    }
    take_new_controllers();
    const Uint32 now = SDL_GetTicks();
    for (Slot& s : g_slots) {
        // Unsigned subtraction gives the right interval even when the tick counter wraps round.
        if (s.gc && s.motor_on && now - s.motor_since >= kRumbleRenewMs) start_rumble(s);
    }
}

bool controller_present(int port) {
    return port >= 0 && port < PAD_MAX_CONTROLLERS && g_slots[port].gc != nullptr;
}

bool controller_read(int port, PortState* out) {
    if (!controller_present(port)) return false;
    SDL_GameController* gc = g_slots[port].gc;
    PortState p;
    PADStatus& st = p.status;
    u16 b = 0;
    const bool left = held(gc, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const bool right = held(gc, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    const bool up = held(gc, SDL_CONTROLLER_BUTTON_DPAD_UP);
    const bool down = held(gc, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    if (left != right) b |= left ? PAD_BUTTON_LEFT : PAD_BUTTON_RIGHT;
    if (up != down) b |= up ? PAD_BUTTON_UP : PAD_BUTTON_DOWN;
    if (held(gc, SDL_CONTROLLER_BUTTON_A)) b |= PAD_BUTTON_A;
    if (held(gc, SDL_CONTROLLER_BUTTON_B)) b |= PAD_BUTTON_B;
    if (held(gc, SDL_CONTROLLER_BUTTON_X)) b |= PAD_BUTTON_X;
    if (held(gc, SDL_CONTROLLER_BUTTON_Y)) b |= PAD_BUTTON_Y;
    if (held(gc, SDL_CONTROLLER_BUTTON_START)) b |= PAD_BUTTON_START;
    if (held(gc, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)) b |= PAD_TRIGGER_Z;
    if (held(gc, SDL_CONTROLLER_BUTTON_LEFTSHOULDER)) b |= PAD_TRIGGER_L;
    if (held(gc, SDL_CONTROLLER_BUTTON_BACK)) b |= PAD_BUTTON_L2;
    st.stick_x = stick(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX), false);
    st.stick_y = stick(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY), true);
    st.cstick_x = stick(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTX), false);
    st.cstick_y = stick(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTY), true);
    st.trigger_l = trigger(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    st.trigger_r = trigger(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // 192 of 255 is reached at a raw value of 24672. The shoulder button sets the same L bit but
    // leaves trigger_l alone.
    if (st.trigger_l >= 192) b |= PAD_TRIGGER_L;
    if (st.trigger_r >= 192) b |= PAD_TRIGGER_R;
    st.buttons = b;
    st.err = PAD_ERR_NONE;
    p.no_motor = !SDL_GameControllerHasRumble(gc);
    *out = p;
    return true;
}

void controller_motor(int port, bool on) {
    if (!controller_present(port)) return;
    Slot& s = g_slots[port];
    // Repeating a command sends nothing to the device; keeping a long rumble going is left to
    // controllers_poll.
    if (on == s.motor_on) return;
    s.motor_on = on;
    if (on) {
        start_rumble(s);
    } else {
        SDL_GameControllerRumble(s.gc, 0, 0, 0);
    }
}

} // namespace pad
