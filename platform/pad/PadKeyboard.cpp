/*
 * Translates an SDL key-state array into readings for ports 0 and 1, each with its own key layout.
 * keyboard_read works on whatever array it is given, and keyboard_read_live passes it SDL's own.
 * Nothing is remembered between calls.
 */
#include "platform/pad/PadKeyboard.h"

#include <SDL2/SDL.h>

namespace pad {
namespace {

// The keys of one player. start and start_alt both give START; a layout with a single start key
// names it twice.
struct KeyMap {
    SDL_Scancode pad_up, pad_left, pad_down, pad_right;
    SDL_Scancode stick_up, stick_left, stick_down, stick_right;
    SDL_Scancode a, b, x, y, z, l, r, start, start_alt, l2;
};

// Indexed by port. The entries are positional, so a field added to KeyMap needs its key at the
// same place in both rows.
constexpr KeyMap kMaps[2] = {
    {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_T,
     SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K,
     SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_Q, SDL_SCANCODE_E,
     SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE, SDL_SCANCODE_R},
    {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT,
     SDL_SCANCODE_HOME, SDL_SCANCODE_DELETE, SDL_SCANCODE_END, SDL_SCANCODE_PAGEDOWN,
     SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5,
     SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_9, SDL_SCANCODE_RETURN,
     SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_KP_8},
};

// -1, 0 or +1 along an axis; both keys together give 0.
int axis(const u8* keys, int nkeys, SDL_Scancode neg, SDL_Scancode pos) {
    // A scancode beyond the array counts as not pressed.
    auto down = [&](SDL_Scancode k) { return int(k) < nkeys && keys[k] != 0; };
    return int(down(pos)) - int(down(neg));
}

} // namespace

bool keyboard_read(int port, const u8* keys, int nkeys, PortState* out) {
    // On false *out is left untouched.
    if (port < 0 || port > 1 || !keys) return false;
    const KeyMap& m = kMaps[port];
    auto down = [&](SDL_Scancode k) { return int(k) < nkeys && keys[k] != 0; };
    PortState p;
    PADStatus& st = p.status;
    const int px = axis(keys, nkeys, m.pad_left, m.pad_right);
    const int py = axis(keys, nkeys, m.pad_down, m.pad_up);
    u16 b = 0;
    if (px < 0) b |= PAD_BUTTON_LEFT;
    if (px > 0) b |= PAD_BUTTON_RIGHT;
    if (py < 0) b |= PAD_BUTTON_DOWN;
    if (py > 0) b |= PAD_BUTTON_UP;
    if (down(m.a)) b |= PAD_BUTTON_A;
    if (down(m.b)) b |= PAD_BUTTON_B;
    if (down(m.x)) b |= PAD_BUTTON_X;
    if (down(m.y)) b |= PAD_BUTTON_Y;
    if (down(m.z)) b |= PAD_TRIGGER_Z;
    if (down(m.l)) b |= PAD_TRIGGER_L;
    if (down(m.r)) b |= PAD_TRIGGER_R;
    if (down(m.start) || down(m.start_alt)) b |= PAD_BUTTON_START;
    if (down(m.l2)) b |= PAD_BUTTON_L2;
    st.buttons = b;
    // Keys know no half travel, so the stick reads -127, 0 or 127.
    st.stick_x = s8(127 * axis(keys, nkeys, m.stick_left, m.stick_right));
    st.stick_y = s8(127 * axis(keys, nkeys, m.stick_down, m.stick_up));
    // A held L or R key also reads as a fully pulled analogue trigger.
    st.trigger_l = (b & PAD_TRIGGER_L) ? 255 : 0;
    st.trigger_r = (b & PAD_TRIGGER_R) ? 255 : 0;
    st.err = PAD_ERR_NONE;
    p.no_motor = true;
    *out = p;
    return true;
}

bool keyboard_available() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Without SDL's video subsystem the port reads as having no keyboard.
bool keyboard_read_live(int port, PortState* out) {
    if (!keyboard_available()) return false;
    int n = 0;
    // SDL owns this array, so it is not freed here; n receives its length.
    const Uint8* keys = SDL_GetKeyboardState(&n);
    return keyboard_read(port, keys, n, out);
}

} // namespace pad
