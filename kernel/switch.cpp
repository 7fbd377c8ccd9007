/*
 * Turns the raw state of four pad ports into words of held and newly pressed buttons for two
 * players, and starts one short process for each new press. scan_switches fills the words;
 * unstack_switches then reads the change words, so a scan has to come first. Each process picks
 * its handler from a jump table by game_state, while other code can poll the same words through
 * the check functions. A pulled pad frees its player and may bring up a paused screen that waits
 * for Start. Rumble processes and a log of recent presses that fades from the screen share the
 * same process machinery.
 */
#include "kernel/switch.h"

#include "fight/game.h"
#include "fight/fight_banners.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "frontend/attract.h"
#include "frontend/controller.h"
#include "frontend/ending.h"
#include "frontend/hagvornek.h"
#include "frontend/journey_mode.h"
#include "frontend/lirvaskek.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "kernel/main.h"
#include "kernel/gcutils.h"
#include "platform/dvd/DVD.h"
#include "persist/mcardmsg.h"
#include "platform/pad/PAD.h"
#include "platform/pad/SI.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/movieplayer.h"
#include "sound/sound.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// ==== controller driver and switch scanning ====

u32 pad1_current, pad2_current, pad3_current, pad4_current;
// The button word of the scan before. scan_switches copies current here before it rebuilds
// current; eat_switch_edge and p_do_controller_removed also write it, so that a button still held
// is not taken for a new press.
u32 pad1_prev, pad2_prev, pad3_prev, pad4_prev;
// Bits set in current but not in prev, so a press shows here for one scan. With prev 0x00800 and
// current 0x00840, change is 0x00840 & 0x00040 = 0x00040; a released button leaves no bit.
u32 pad1_change, pad2_change, pad3_change, pad4_change;
// One byte per axis, from the top: left x, left y, C-stick x, C-stick y. scan_switches stores raw
// bytes, and get_stick_pos replaces them with dead-zoned ones.
u32 pad1_sticks, pad2_sticks, pad3_sticks, pad4_sticks;
// Four pointers per slot, in the order of the enum kCurrent, kPrev, kSticks, kChange; slot_word
// depends on that order. Slots 0 and 1 are the two players, not the ports.
u32* const ctrl_pad_ptrs[16] = {&pad1_current, &pad1_prev, &pad1_sticks, &pad1_change,
                                &pad2_current, &pad2_prev, &pad2_sticks, &pad2_change,
                                &pad3_current, &pad3_prev, &pad3_sticks, &pad3_change,
                                &pad4_current, &pad4_prev, &pad4_sticks, &pad4_change};

// Half widths of the dead zones around 127. At 48 the bytes 80 to 174 read as 127, while 79 and
// 175 pass unchanged.
u8 pad1_lt_x_adj = 48, pad1_rt_x_adj = 48, pad1_lt_y_adj = 48, pad1_rt_y_adj = 48;
u8 pad2_lt_x_adj = 48, pad2_rt_x_adj = 48, pad2_lt_y_adj = 48, pad2_rt_y_adj = 48;

// Switch 0 comes from the PC's own button (the console pad has none for it).
const s32 gc_controller_offset_tbl[NUM_SWITCHES] = {
    PAD_BUTTON_L2,
    PAD_TRIGGER_R,
    PAD_TRIGGER_L,
    PAD_TRIGGER_Z,
    PAD_BUTTON_Y,
    PAD_BUTTON_X,
    PAD_BUTTON_A,
    PAD_BUTTON_B,
    -1,
    -1,
    -1,
    PAD_BUTTON_START,
    PAD_BUTTON_UP,
    PAD_BUTTON_RIGHT,
    PAD_BUTTON_DOWN,
    PAD_BUTTON_LEFT,
    -1,
};

const u32 pad_channels[5] = {PAD_CHAN0_BIT, PAD_CHAN1_BIT, PAD_CHAN2_BIT, PAD_CHAN3_BIT,
                             0xFFFFFFFFu};

// The port each player holds, -1 for none. scan_switches reads buttons only for ports named here.
s32 p1_controller_num = -1, p2_controller_num = -1;
// The port a player's pad was pulled from while that player was in play, else -1. While either one
// is set, assign_controller gives out no port but the one waited for.
s32 p1_removed_from = -1, p2_removed_from = -1;
// These belong to ports 0 and 1, not to players: probe_rumble fills them by port, and
// is_rumble_available first turns the player into a port.
u32 pad1_rumble_available = 0, pad2_rumble_available = 0;
u32 p1_rumble_on = 0, p2_rumble_on = 0;
s32 pad_reset_count = 0;
// Nonzero makes unstack_switches and the check functions ignore that player's pad. Switches taken
// from journey_data.sim_switches are still read by the check functions.
u32 pad_disabled[2] = {0, 0};
// A weak reference to the box shared by both players' removal screens. If the box is destroyed
// elsewhere, qxitem_get gives 0 and the waiting process makes a new one.
qxitem cnt_rem_fadebox_item = {};
u32 need_to_unmute = 0;

namespace {

constexpr s32 kResetEvery = 60;

// There is no range check: slot must be 0 to 3 and which one of the enum values below.
u32* slot_word(s32 slot, s32 which) {
    return ctrl_pad_ptrs[slot * 4 + which];
}
enum { kCurrent = 0, kPrev = 1, kSticks = 2, kChange = 3 };

// Prev goes to 0 along with current, so a button that is still down at the next scan counts as a
// new press.
void clear_slot(s32 slot) {
    for (s32 w = 0; w < 4; ++w)
        *slot_word(slot, w) = 0;
}

// The slot of the player holding the port, -1 when neither does.
s32 slot_of_port(s32 port) {
    if (port == p1_controller_num) return 0;
    if (port == p2_controller_num) return 1;
    return -1;
}

// A reading that leaves the byte's range is clamped rather than wrapped into the other end.
u32 stick_byte(s32 v) {
    // A y reading of 127 gives 126 - 127 = -1, which becomes 0 here. Cast without the clamp it
    // would be 0xFFFFFFFF, and the shifts in pack_sticks would spill it into the bytes of the
    // other axes.
    return u32(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The y axes are subtracted, so pushing up gives smaller bytes. A pad at rest packs to 0x7F7E7F7E,
// with y one below 127; the dead zone of get_stick_pos later lifts 126 to 127.
u32 pack_sticks(const PADStatus& st) {
    return stick_byte(st.stick_x + 127) << 24 | stick_byte(126 - st.stick_y) << 16 |
           stick_byte(st.cstick_x + 127) << 8 | stick_byte(126 - st.cstick_y);
}

// Ports 2 and 3 have no flag and are ignored. A type that is neither of the two named leaves the
// flag as it was.
void probe_rumble(s32 port) {
    const u32 type = SIProbe(port);
    u32* avail = port == 0 ? &pad1_rumble_available : port == 1 ? &pad2_rumble_available : nullptr;
    if (!avail) return;
    if (type == SI_TYPE_STANDARD_PAD)
        *avail = 1;
    else if (type == SI_TYPE_WIRELESS_PAD)
        *avail = 0;
}

// Undoes any remapping by copying mask and proc from the defaults. The names are not copied; the
// player tables are initialised with the same ones.
void reset_switch_table(pad_table* table) {
    for (s32 n = 0; n < NUM_SWITCHES; ++n) {
        table[n].mask = default_pad_table[n].mask;
        table[n].proc = default_pad_table[n].proc;
    }
}

// A port given to a player: only that player's motor and switch table start afresh, so the
// other player's button mapping survives a plug-in.
void take_controller(s32 player, s32 port) {
    // Clearing removed_from ends the wait for this player's pad, which otherwise keeps
    // assign_controller from giving free ports to either player.
    if (player == 0) {
        p1_controller_num = port;
        p1_removed_from = -1;
    } else {
        p2_controller_num = port;
        p2_removed_from = -1;
    }
    probe_rumble(port);
    reset_switch_table(player == 0 ? pad1_array : pad2_array);
}

// Game states in which a pulled pad brings up the paused screen. In the others unassign_controller
// may still note the port in removed_from, and controller_removed_check can raise the screen once
// the state allows it.
bool removed_screen_state(s32 state) {
    switch (state) {
    case 2:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 13:
    case 15:
    case 16:
    case 18:
    case 19:
        return true;
    default:
        return false;
    }
}

// Returns false when no object could be made, so the caller can leave its texts alone. The caller
// also checks that no box exists yet, since both players' screens share one.
bool make_removed_box() {
    screen_obj* box = load_2d_pfxobj(18, OID_CNT_REMOVED_BOX, 0x10086, 0);
    if (!box) return false;
    qxitem_set(&cnt_rem_fadebox_item, &box->header);
    move_screen_obj_to_msg_list(box);
    box->x = box->y = -50;
    box->flags |= SCREEN_OBJ_FADE_BOX;
    box->scale_x = 50.0f;
    box->scale_y = 40.0f;
    pfx_2d_obj_set_alpha(box, 165);
    return true;
}

// The text with its first "%d" replaced by value; other characters are copied as they are.
void format_one_int(char* out, size_t size, const char* text, s32 value) {
    // The text is never used as a printf format, so other percent signs do no harm: "a%db%d" with
    // 12 gives "a12b%d". Output that does not fit is cut, with one byte kept for the final 0; size
    // must be at least 1, because that 0 is written in any case.
    size_t o = 0;
    bool done = false;
    for (const char* c = text; *c && o + 1 < size; ++c) {
        if (!done && c[0] == '%' && c[1] == 'd') {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", int(value));
            for (const char* d = digits; *d && o + 1 < size; ++d)
                out[o++] = *d;
            done = true;
            // Steps over the "d"; the loop's own increment then moves on to the character after
            // it.
            ++c;
        } else {
            out[o++] = *c;
        }
    }
    out[o] = 0;
}

void show_removed_text(u32 oid, s32 font, const char* text, s32 x, s32 y) {
    move_string_obj_to_msg_list(string_center_xy(oid, font, text, x, y));
}

// x0 is the left edge of the player's half, and a quarter of the screen further on is its middle:
// at a width of 640 that is 160 for the first player and 320 + 160 = 480 for the second. String 36
// is centred on the whole screen instead. Ports count from 0, so the number shown is port + 1.
void show_removed_texts(u32 oid, s32 port, s32 x0, s32 quarter) {
    const s32 x = x0 + quarter;
    show_removed_text(oid, 1, get_string(36), screen_width / 2, 340);
    show_removed_text(oid, 0, get_string(37), x, 290);
    show_removed_text(oid, 0, get_string(38), x, 270);
    show_removed_text(oid, 0, get_string(39), x, 250);
    char socket[64];
    format_one_int(socket, sizeof socket, get_string(40), port + 1);
    show_removed_text(oid, 0, socket, x, 230);
    show_removed_text(oid, 0, get_string(41), x, 210);
    show_removed_text(oid, 0, get_string(42), x, 190);
}

// Works both flags out afresh from the mode and the player states instead of saving old values, so
// it can follow any number of writes. Mode 2 disables a player in state 4, mode 6 one in state 0,
// and other modes disable neither.
void restore_pad_disabled() {
    const u32* states[2] = {&p1_state, &p2_state};
    for (s32 i = 0; i < 2; ++i) {
        if (mode_of_play == 2)
            pad_disabled[i] = *states[i] == 4;
        else if (mode_of_play == 6)
            pad_disabled[i] = *states[i] == 0;
        else
            pad_disabled[i] = 0;
    }
}

} // namespace

// The result is 1 in every case. The probe has an effect for ports 0 and 1 only, which are the
// ones with a rumble flag.
s32 init_controller() {
    PADInit();
    for (s32 port = 0; port < 4; ++port)
        probe_rumble(port);
    SISetSamplingRate(1);
    reset_switch_table(pad1_array);
    reset_switch_table(pad2_array);
    return 1;
}

// Reads each port and rebuilds the words of the player holding it. A port that answers but belongs
// to nobody is offered to assign_controller, and its buttons are first read at the next scan.
// Sticks are stored raw here, so a dead-zoned word from get_stick_pos lasts only until the port's
// next good reading.
void scan_switches() {
    handle_reset_switch();
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
    for (s32 port = 0; port < PAD_MAX_CONTROLLERS; ++port) {
        const PADStatus& st = status[port];
        const s32 slot = slot_of_port(port);
        if (st.err == PAD_ERR_NONE) {
            if (slot < 0) {
                assign_controller(port);
                continue;
            }
            u32& current = *slot_word(slot, kCurrent);
            u32& prev = *slot_word(slot, kPrev);
            // Must come before current is zeroed; otherwise prev would be 0 and each held button
            // would be a new press at every scan.
            prev = current;
            *slot_word(slot, kSticks) = 0;
            current = 0;
            // The bits always come from default_pad_table, so the words describe physical buttons.
            // Remapping happens later, when a row of the player's own table is matched against
            // them by its mask.
            for (s32 n = 0; n < NUM_SWITCHES; ++n) {
                // Entries of -1 have no button. The test for a positive value matters because -1
                // has all its bits set and would match whichever button is down.
                const s32 button = gc_controller_offset_tbl[n];
                if (button > 0 && (st.buttons & button)) current |= default_pad_table[n].mask;
            }
            *slot_word(slot, kChange) = current & (current ^ prev);
            *slot_word(slot, kSticks) = pack_sticks(st);
        } else if (st.err == PAD_ERR_NO_CONTROLLER) {
            // While this player's removal screen is running, a pad that came back and is pulled
            // again does not start a second process for the same player.
            if (port == p1_controller_num && !find_qxproc_pid(PID_CNT_REMOVED_P1))
                unassign_controller(port);
            if (port == p2_controller_num && !find_qxproc_pid(PID_CNT_REMOVED_P2))
                unassign_controller(port);
        } else if (st.err == PAD_ERR_TRANSFER) {
            // A failed transfer keeps current and prev, so held buttons stay held without a new
            // edge, and clears change so that the last press is not dispatched again.
            if (slot >= 0) *slot_word(slot, kChange) = 0;
        }
    }
    // On every 60th scan PADReset is called for channels 0 and 1, the ports assign_controller can
    // give to a player who is not waiting for another one.
    if (++pad_reset_count == kResetEvery) {
        pad_reset_count = 0;
        PADReset(pad_channels[0]);
        PADReset(pad_channels[1]);
    }
}

s32 get_num_controllers() {
    return (p1_controller_num != -1) + (p2_controller_num != -1);
}

// Returns 1 only when a player takes the port in this call. A player waiting for this very port
// comes first; while anyone waits, other ports are refused, and after that port 0 can go only to
// the first player and port 1 only to the second. For example, with the first player waiting on
// port 0, a new pad in port 1 gets 0 even if the second player has none.
s32 assign_controller(s32 port) {
    if (port == p1_controller_num) {
        p1_removed_from = -1;
        return 0;
    }
    if (port == p2_controller_num) {
        p2_removed_from = -1;
        return 0;
    }
    if (p1_removed_from == port) {
        take_controller(0, port);
        return 1;
    }
    if (p2_removed_from == port) {
        take_controller(1, port);
        return 1;
    }
    if (p1_removed_from != -1 || p2_removed_from != -1) return 0;
    if (port == 0 && p1_controller_num == -1) {
        take_controller(0, 0);
        return 1;
    }
    if (port == 1 && p2_controller_num == -1) {
        take_controller(1, 1);
        return 1;
    }
    return 0;
}

// Works in three stages. The player always loses the port; removed_from is set only if the
// player's state is neither 0 nor 4 and the game state is not quiet; the paused screen starts only
// if removed_screen_state allows it and no movie is playing. A port held by no player changes
// nothing.
void unassign_controller(s32 port) {
    if (port < 0) return;
    const bool quiet_state = game_state == 0 || game_state == 1 || game_state == 11;
    u32 pid;
    // Only the leaving player's words are cleared: clearing the other player's prev word would
    // make every button that player holds a new press at the next scan.
    if (port == p1_controller_num) {
        clear_slot(0);
        p1_controller_num = -1;
        if (p1_state == 0 || p1_state == 4 || quiet_state) return;
        // Noted before the screen test below, so that a removal during a movie is remembered and
        // controller_removed_check can act on it later.
        p1_removed_from = port;
        pid = PID_CNT_REMOVED_P1;
    } else if (port == p2_controller_num) {
        clear_slot(1);
        p2_controller_num = -1;
        if (p2_state == 0 || p2_state == 4 || quiet_state) return;
        p2_removed_from = port;
        pid = PID_CNT_REMOVED_P2;
    } else {
        return;
    }
    if (!removed_screen_state(game_state) || is_movie_playing()) return;

    // A rumble process destroyed in its sleep never reaches its own call to turn_rumble_off, so
    // the motors have to be stopped here by hand.
    if (qxproc* rumble = find_qxproc_pid(PID_RUMBLE)) qxhdr_destroy(&rumble->header);
    for (s32 p = 0; p < 4; ++p)
        turn_rumble_off(p);
    qxhdr* data = nullptr;
    qxproc* proc = create_qxproc_generic_bigstack(pid, 3, p_do_controller_removed,
                                                  sizeof(qxpdata_cnt_removed), &data);
    // Nothing below may run without the process, since that process is what ends the pause and
    // turns menu selection back on.
    if (!proc) return;
    qxpdata_cnt_removed* d = reinterpret_cast<qxpdata_cnt_removed*>(data);
    d->port = port;
    d->pid = s32(pid);
    // The process has to keep running after pause_procs is set, as it is the one that waits for
    // Start and lifts the pause.
    proc->flags |= QXPROC_RUNS_PAUSED;
    menu_selection_off();
    need_to_unmute = 0;
    if (!sounds_muted) {
        mute_all_game_sounds();
        need_to_unmute = 1;
    }
    pause_procs = 1;
}

// Repeats a removal under the present game state. The port is first put back in controller_num
// because unassign_controller finds the player by it; that call then frees the port again and may
// now start the screen.
void controller_removed_check() {
    if (p1_removed_from != -1) {
        p1_controller_num = p1_removed_from;
        unassign_controller(p1_controller_num);
    }
    if (p2_removed_from != -1) {
        p2_controller_num = p2_removed_from;
        unassign_controller(p2_controller_num);
    }
}

// Puts up the box and texts, then looks for the player's Start once per tick. The player's words
// were cleared on removal and stay 0 until a pad takes the player's place again, so in the pad
// case Start can only come from a reconnected pad. Both players can have such a process at once:
// each has its own text id, and they share the box.
f32 p_do_controller_removed() {
    load_font(0);
    load_font(1);
    const qxpdata_cnt_removed* d = reinterpret_cast<const qxpdata_cnt_removed*>(apdata);
    const s32 port = d->port;
    const s32 pid = d->pid;
    if (port < 0 || port > 3 || (pid != s32(PID_CNT_REMOVED_P1) && pid != s32(PID_CNT_REMOVED_P2)))
        return -1.0f;
    const s32 p = pid == s32(PID_CNT_REMOVED_P1) ? 0 : 1;
    const u32 oid = p == 0 ? OID_CNT_REMOVED_TEXT_P1 : OID_CNT_REMOVED_TEXT_P2;
    const u32 other = p == 0 ? PID_CNT_REMOVED_P2 : PID_CNT_REMOVED_P1;
    const s32 x0 = p == 0 ? 0 : screen_width / 2;
    const s32 quarter = screen_width / 4;
    // The table, change word and state are kept as pointers because they are altered by other code
    // while this process sleeps.
    pad_table* const table = p == 0 ? pad1_array : pad2_array;
    u32* const change = p == 0 ? &pad1_change : &pad2_change;
    const u32* const state = p == 0 ? &p1_state : &p2_state;

    if (!qxitem_get(&cnt_rem_fadebox_item)) make_removed_box();
    show_removed_texts(oid, port, x0, quarter);
    for (;;) {
        // Read again on each pass, since take_controller resets the player's table when the pad
        // comes back and the Start mask may differ from the one before.
        const u32 start = table[SW_START].mask;
        bool pressed;
        // A player in state 4 gets switches from journey_data, so the pad's change word is not
        // consulted.
        if (*state == 4)
            pressed = (journey_data.sim_switches[p] & start) != 0;
        else if (pad_disabled[p])
            pressed = false;
        else
            pressed = (*change & start) != 0;
        if (pressed) break;
        // Texts are shown again only with a new box, and replace this player's old ones: a box
        // that cannot be made must not pile up texts every tick.
        if (!qxitem_get(&cnt_rem_fadebox_item) && make_removed_box()) {
            del_msg_by_id(oid);
            show_removed_texts(oid, port, x0, quarter);
        }
        // Both pads are disabled just for the sleep, so other code sees no presses while the
        // screen is up. restore_pad_disabled follows at once on waking; without it the test at the
        // top of the loop would never see Start.
        pad_disabled[0] = pad_disabled[1] = 1;
        // Set anew on every tick: the pause is lifted for as long as display_off is nonzero and
        // comes back afterwards.
        pause_procs = display_off == 0 ? 1 : 0;
        qxproc_sleep(1.0f);
        restore_pad_disabled();
    }

    menu_selection_on();
    if (need_to_unmute) unmute_all_game_sounds();
    // An active memory card message keeps the game paused. If the other player's screen is still
    // up, its next tick sets the pause again.
    if (!mcard_msg_active) pause_procs = 0;
    del_msg_by_id(oid);
    // The Start press that closed the screen counts as held, so it opens no pause menu; the
    // other player's words are left alone.
    clear_slot(p);
    *slot_word(p, kPrev) = *slot_word(p, kCurrent) = table[SW_START].mask;
    // The box goes with the last of the two screens; while the other player's process exists, it
    // is left for that one.
    if (!find_qxproc_pid(other)) {
        del_msg_by_id(OID_CNT_REMOVED_BOX);
        qxitem_clear(&cnt_rem_fadebox_item);
    }
    return -1.0f;
}

// The strength is ignored, as the motor is only switched to run or stop.
void turn_rumble_on(s32 port, s32) {
    PADControlMotor(port, PAD_MOTOR_RUMBLE);
}

void turn_rumble_off(s32 port) {
    PADControlMotor(port, PAD_MOTOR_STOP);
}

// Expects a player number, not a port. A player without a port, or on port 2 or 3, gets 0, and so
// does everyone while DVDCheckDisk gives 0.
s32 is_rumble_available(s32 player) {
    if (!DVDCheckDisk()) return 0;
    if (player != 0 && player != 1) return 0;
    const s32 port = player == 0 ? p1_controller_num : p2_controller_num;
    if (port == 0) return s32(pad1_rumble_available);
    if (port == 1) return s32(pad2_rumble_available);
    return 0;
}

// Returns the rumble process, or null if the player's setting is off, the player is not in state 3
// outside game state 16, rumble is not available or no process could be made.
qxproc* ck_rumble_controller(s32 player, s32 strength, s32 ticks) {
    const bool p0 = player == 0;
    const u32 on = p0 ? p1_rumble_on : p2_rumble_on;
    const u32 state = p0 ? p1_state : p2_state;
    if (!on || !(state == 3 || game_state == 16)) return nullptr;
    const s32 port = p0 ? p1_controller_num : p2_controller_num;
    if (is_rumble_available(port) != 1) return nullptr;
    qxhdr* data = nullptr;
    qxproc* proc = create_qxproc_generic_tinystack(PID_RUMBLE, 27, p_rumble_controller,
                                                   sizeof(qxpdata_rumble), &data);
    if (!proc) return nullptr;
    qxpdata_rumble* d = reinterpret_cast<qxpdata_rumble*>(data);
    // The port is fixed at the start, so the stop call reaches the motor that was started even if
    // the player has lost the port by then.
    d->port = port;
    d->strength = strength;
    d->ticks = ticks;
    return proc;
}

f32 p_rumble_controller() {
    const qxpdata_rumble* d = reinterpret_cast<const qxpdata_rumble*>(apdata);
    // Copied to a local so that nothing needs to be read from the process data after the sleep.
    const s32 port = d->port;
    turn_rumble_on(port, d->strength);
    qxproc_sleep(f32(d->ticks));
    turn_rumble_off(port);
    return -1.0f;
}

void turn_all_rumble_motors_off() {
    if (qxproc* rumble = find_qxproc_pid(PID_RUMBLE)) qxhdr_destroy(&rumble->header);
    for (s32 p = 0; p < 4; ++p)
        turn_rumble_off(p);
}

// ==== switch dispatch by game state ====

#define DEFAULT_PAD_ROWS                                                                           \
    {                                                                                              \
        {0x00001, pad_l2_proc, "PAD_L2"}, {0x00002, pad_r2_proc, "PAD_R2"},                        \
            {0x00004, pad_l1_proc, "PAD_L1"}, {0x00008, pad_r1_proc, "PAD_R1"},                    \
            {0x00010, pad_rup_proc, "PAD_RUP"}, {0x00020, pad_rrt_proc, "PAD_RRT"},                \
            {0x00040, pad_rdn_proc, "PAD_RDN"}, {0x00080, pad_rlt_proc, "PAD_RLT"},                \
            {0x00100, pad_select_proc, "PAD_SELECT"},                                              \
            {0x00200, pad_lt_stick_btn_proc, "PAD_LAS_BTN"},                                       \
            {0x00400, pad_rt_stick_btn_proc, "PAD_RAS_BTN"},                                       \
            {0x00800, pad_start_proc, "PAD_START"}, {0x01000, pad_lup_proc, "PAD_LUP"},            \
            {0x02000, pad_lrt_proc, "PAD_LRT"}, {0x04000, pad_ldn_proc, "PAD_LDN"},                \
            {0x08000, pad_llt_proc, "PAD_LLT"}, {0x10000, pad_escape_proc, "KEY_ESCAPE"},          \
    }

// Row n has the mask 1 << n, so row 11, Start, is 0x00800. scan_switches builds the button words
// from these masks and reset_switch_table restores from them, so they must stay fixed while the
// player tables vary.
const pad_table default_pad_table[NUM_SWITCHES] = DEFAULT_PAD_ROWS;
// The first player's mapping: a row's mask says which physical button triggers it, and its proc
// what the press starts.
pad_table pad1_array[NUM_SWITCHES] = DEFAULT_PAD_ROWS;
pad_table pad2_array[NUM_SWITCHES] = DEFAULT_PAD_ROWS;

#undef DEFAULT_PAD_ROWS

// Nonzero stops unstack_switches from starting processes. Scanning goes on, and the check
// functions still answer.
u32 disable_controllers = 0;
// The data of the switch process now running, holding its player number; null once that process
// has slept.
qxhdr* switch_pdata = nullptr;

// Rows are game states 0 to 20; the states without handlers poll instead.
#define S suicide
// clang-format off
//                                      0  1                   2                         3  4  5                             6  7                     8                 9  10 11                       12 13 14                  15 16                         17 18 19 20
const pad_jump_tbl pad_l2_jump_tbl =   {S, S,                  p_pselect_handicap,       S, S, S,                            S, S,                    S,                S, S, S,                       S, S, S,                  S, p_cnt_setup_l2_button,     S, S, S, S};
const pad_jump_tbl pad_r2_jump_tbl =   {S, S,                  p_pselect_bet_button,     S, S, p_block,                      S, hagvorn_buildup_done, lirvask_button_6, S, S, S,                       S, S, S,                  S, p_cnt_setup_r2_button,     S, S, S, S};
const pad_jump_tbl pad_l1_jump_tbl =   {S, S,                  p_psel_l1_button,         S, S, switch_proc_advance_moveset,  S, S,                    lirvask_button_5, S, S, p_modeselect_l1_button,  S, S, S,                  S, p_cnt_setup_l1_button,     S, S, S, S};
const pad_jump_tbl pad_r1_jump_tbl =   {S, S,                  p_psel_r1_button,         S, S, switch_proc_attack_5,         S, S,                    S,                S, S, S,                       S, S, S,                  S, p_cnt_setup_r1_button,     S, S, S, S};
const pad_jump_tbl pad_rup_jump_tbl =  {S, S,                  p_psel_rup_button,        S, S, switch_proc_attack_2,         S, hagvorn_increase,     lirvask_button_4, S, S, S,                       S, S, S,                  S, p_cnt_setup_rup_button,    S, S, S, S};
const pad_jump_tbl pad_rrt_jump_tbl =  {S, S,                  p_psel_rrt_button,        S, S, switch_proc_attack_4,         S, hagvorn_increase,     lirvask_button_3, S, S, S,                       S, S, S,                  S, p_cnt_setup_rrt_button,    S, S, S, S};
const pad_jump_tbl pad_rdn_jump_tbl =  {S, p_atm_rdn_button,   p_psel_rdn_button,        S, S, switch_proc_attack_3,         S, hagvorn_increase,     lirvask_button_2, S, S, S,                       S, S, p_ending_early_out, S, p_cnt_setup_rdn_button,    S, S, S, S};
const pad_jump_tbl pad_rlt_jump_tbl =  {S, S,                  p_psel_rlt_button,        S, S, switch_proc_attack_1,         S, hagvorn_increase,     lirvask_button_1, S, S, S,                       S, S, S,                  S, p_cnt_setup_rlt_button,    S, S, S, S};
const pad_jump_tbl pad_select_jump_tbl={S, S,                  p_pselect_select_button,  S, S, S,                            S, S,                    S,                S, S, S,                       S, S, S,                  S, p_cnt_setup_select_button, S, S, S, S};
const pad_jump_tbl pad_lt_stick_btn_tbl={S, S,                 S,                        S, S, S,                            S, S,                    S,                S, S, S,                       S, S, S,                  S, p_cnt_setup_las_button,    S, S, S, S};
const pad_jump_tbl pad_rt_stick_btn_tbl={S, S,                 S,                        S, S, S,                            S, S,                    S,                S, S, S,                       S, S, S,                  S, S,                         S, S, S, S};
const pad_jump_tbl pad_start_jump_tbl ={S, p_atm_start_button, p_pselect_start,          S, S, p_join_in,                    S, S,                    S,                S, S, S,                       S, S, p_ending_early_out, S, p_cnt_setup_start_button,  S, S, S, S};
const pad_jump_tbl pad_lup_jump_tbl =  {S, S,                  p_psel_lup_button,        S, S, switch_proc_up,               S, S,                    S,                S, S, S,                       S, S, S,                  S, p_cnt_setup_lup_button,    S, S, S, S};
const pad_jump_tbl pad_lrt_jump_tbl =  {S, S,                  p_psel_lrt_button,        S, S, switch_proc_right,            S, S,                    S,                S, S, S,                       S, S, S,                  S, p_cnt_setup_lrt_button,    S, S, S, S};
const pad_jump_tbl pad_ldn_jump_tbl =  {S, S,                  p_psel_ldn_button,        S, S, switch_proc_down,             S, S,                    S,                S, S, S,                       S, S, S,                  S, p_cnt_setup_ldn_button,    S, S, S, S};
const pad_jump_tbl pad_llt_jump_tbl =  {S, S,                  p_psel_llt_button,        S, S, switch_proc_left,             S, S,                    S,                S, S, S,                       S, S, S,                  S, p_cnt_setup_llt_button,    S, S, S, S};
const pad_jump_tbl pad_escape_jump_tbl={S, S,                  p_pselect_choose,         S, S, S,                            S, S,                    S,                S, S, S,                       S, S, S,                  S, S,                         S, S, S, S};
// clang-format on
#undef S

namespace {

// Continues the press process in the current state's handler; states above 16 dispatch nothing.
f32 jump_by_state(const pad_jump_tbl& table) {
    // game_state is read when the process runs, not when the press was found, so a state change in
    // between selects the new state's handler.
    if (game_state >= 0 && game_state <= 16) jump_sleep(table[game_state], 0.0f);
    return -1.0f;
}

// Guards the indexes into the two-entry player arrays and the NUM_SWITCHES rows before a query
// uses them.
bool valid_query(s32 player, s32 sw) {
    return (player == 0 || player == 1) && sw >= 0 && sw < NUM_SWITCHES;
}

const pad_table* player_table(s32 player) {
    return player == 0 ? pad1_array : pad2_array;
}

// In state 4 the check functions take the player's switches from journey_data.sim_switches in
// place of the pad.
bool quest_driven(s32 player) {
    return (player == 0 ? p1_state : p2_state) == 4;
}

} // namespace

// Starts one process per row whose mask meets a new press: with the default tables a change of
// 0x00800 matches row 11 and starts pad_start_proc. The change words are not cleared, so a second
// call without a scan between them would start the same processes again.
void unstack_switches() {
    if (disable_controllers) return;
    for (s32 n = 0; n < NUM_SWITCHES; ++n) {
        for (s32 player = 0; player < 2; ++player) {
            const pad_table& row = player_table(player)[n];
            const u32 change = player == 0 ? pad1_change : pad2_change;
            if (!(change & row.mask) || pad_disabled[player]) continue;
            // Logged before the process is made, so the press is in the log even if creation
            // fails.
            log_switch(player, n, exec_tick_ctr, row.name, n);
            qxhdr* data = nullptr;
            qxproc* proc = create_qxproc_generic_tinystack(PID_SWITCH, 5, row.proc,
                                                           sizeof(qxpdata_switch), &data);
            if (!proc) continue;
            // The two hooks publish the process data in switch_pdata around each run, which is how
            // a handler can tell which player pressed.
            proc->prewake = pre_switchp;
            proc->postsleep = post_switchp;
            reinterpret_cast<qxpdata_switch*>(data)->player = u32(player);
        }
    }
}

// The pad_*_proc functions differ only in the jump table they pass on. They are started through
// the proc field of a table row, not by direct calls.
f32 pad_l2_proc() {
    return jump_by_state(pad_l2_jump_tbl);
}
f32 pad_r2_proc() {
    return jump_by_state(pad_r2_jump_tbl);
}
f32 pad_l1_proc() {
    return jump_by_state(pad_l1_jump_tbl);
}
f32 pad_r1_proc() {
    return jump_by_state(pad_r1_jump_tbl);
}
f32 pad_rup_proc() {
    return jump_by_state(pad_rup_jump_tbl);
}
f32 pad_rrt_proc() {
    return jump_by_state(pad_rrt_jump_tbl);
}
f32 pad_rdn_proc() {
    return jump_by_state(pad_rdn_jump_tbl);
}
f32 pad_rlt_proc() {
    return jump_by_state(pad_rlt_jump_tbl);
}
f32 pad_select_proc() {
    return jump_by_state(pad_select_jump_tbl);
}
f32 pad_lt_stick_btn_proc() {
    return jump_by_state(pad_lt_stick_btn_tbl);
}
f32 pad_rt_stick_btn_proc() {
    return jump_by_state(pad_rt_stick_btn_tbl);
}
f32 pad_start_proc() {
    return jump_by_state(pad_start_jump_tbl);
}
f32 pad_lup_proc() {
    return jump_by_state(pad_lup_jump_tbl);
}
f32 pad_lrt_proc() {
    return jump_by_state(pad_lrt_jump_tbl);
}
f32 pad_ldn_proc() {
    return jump_by_state(pad_ldn_jump_tbl);
}
f32 pad_llt_proc() {
    return jump_by_state(pad_llt_jump_tbl);
}
f32 pad_escape_proc() {
    return jump_by_state(pad_escape_jump_tbl);
}

// Fills the table entries with no action: returning -1.0f ends the press process.
f32 suicide() {
    return -1.0f;
}

// Tells whether a switch is held. The journey_data switches come before the pad_disabled test, so
// they work while pads are disabled. For a pad all bits of the mask must be down, whereas one
// matching bit is enough in the simulated word.
s32 check_switch(s32 player, s32 sw) {
    if (!valid_query(player, sw)) return 0;
    const u32 mask = player_table(player)[sw].mask;
    if (quest_driven(player)) return (journey_data.sim_switches[player] & mask) != 0;
    if (pad_disabled[player]) return 0;
    // In game state 5 a player with no life left reads as holding nothing; check_switch_edge has
    // no such rule.
    if (game_state == 5 && (player == 0 ? p1_life : p2_life) == 0.0f) return 0;
    // Without this an empty mask would read as held, because (current & 0) == 0 is true.
    if (mask == 0) return 0;
    return ((player == 0 ? pad1_current : pad2_current) & mask) == mask;
}

// True from the scan that finds the press until the next good scan or eat_switch_edge. Simulated
// switches have no edge of their own, so for them this answers just as check_switch does.
s32 check_switch_edge(s32 player, s32 sw) {
    if (!valid_query(player, sw)) return 0;
    const u32 mask = player_table(player)[sw].mask;
    if (quest_driven(player)) return (journey_data.sim_switches[player] & mask) != 0;
    if (pad_disabled[player]) return 0;
    return ((player == 0 ? pad1_change : pad2_change) & mask) != 0;
}

void eat_switch_edge(s32 player, s32 sw) {
    if (!valid_query(player, sw)) return;
    // The bits are set in current as well as prev because the next scan copies current into prev:
    // a button still held then finds its bit in prev and makes no new edge. For mask 0x00040,
    // change loses that bit until the button has been released and pressed again. Simulated
    // switches are not touched.
    const u32 mask = player_table(player)[sw].mask;
    *slot_word(player, kCurrent) |= mask;
    *slot_word(player, kPrev) |= mask;
    *slot_word(player, kChange) &= ~mask;
}

// Applies the dead zones and writes the result back into the player's word, so a repeated call
// gives the same value. Bytes outside the zone are not rescaled: with a width of 48, x = 160
// becomes 127 but 180 stays 180. Players other than 0 and 1 get 0, which is not the centre
// position.
u32 get_stick_pos(s32 player) {
    if (player != 0 && player != 1) return 0;
    u32& word = player == 0 ? pad1_sticks : pad2_sticks;
    const s32 lx = player == 0 ? pad1_lt_x_adj : pad2_lt_x_adj;
    const s32 rx = player == 0 ? pad1_rt_x_adj : pad2_rt_x_adj;
    const s32 ly = player == 0 ? pad1_lt_y_adj : pad2_lt_y_adj;
    const s32 ry = player == 0 ? pad1_rt_y_adj : pad2_rt_y_adj;
    // Both comparisons are strict, so a width of 0 turns the zone off on that side.
    auto dead = [](s32 b, s32 left, s32 right) {
        return (b > 127 && b < 127 + right) || (b > 127 - left && b < 127) ? 127 : b;
    };
    u32 out = 0;
    for (s32 shift = 24; shift >= 0; shift -= 8) {
        const s32 b = s32((word >> shift) & 0xFF);
        // The bytes at shifts 24 and 8 are x axes and those at 16 and 0 are y axes, matching
        // pack_sticks.
        const bool is_x = shift == 24 || shift == 8;
        out |= u32(is_x ? dead(b, lx, rx) : dead(b, ly, ry)) << shift;
    }
    word = out;
    return out;
}

void turn_controllers_on() {
    disable_controllers = 0;
}

void turn_controllers_off() {
    disable_controllers = 1;
}

void flush_controller_switch_buffers() {
    for (s32 slot = 0; slot < 4; ++slot)
        clear_slot(slot);
}

// Runs as the prewake hook, while apdata belongs to the switch process about to run. post_switchp
// clears the pointer afterwards, so code outside a switch process finds null instead of an old
// press.
void pre_switchp(qxproc*) {
    switch_pdata = apdata;
}

void post_switchp(qxproc*) {
    switch_pdata = nullptr;
}

void debug_print_message(const char*) {}

namespace {
// Receives the text of debug_error_message; while it is null, those messages are dropped.
void (*g_debug_error_hook)(const char* text) = nullptr;
} // namespace

void debug_error_message(const char* text) {
    if (g_debug_error_hook) g_debug_error_hook(text);
}

void debug_error_set_test_hook(void (*hook)(const char* text)) {
    g_debug_error_hook = hook;
}

// Text beyond 255 characters is cut. The buffer is static, so each call overwrites the text of the
// one before.
void vdebug_print_message(const char* format, ...) {
    static char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    debug_print_message(buffer);
}

// ==== switch logs ====

switch_log p1_switch_log, p1_pad_switch_log, p2_switch_log, p2_pad_switch_log;
// Each names the newest entry of its ring. Starting at -1 makes the first press land in entry 0;
// clear_switch_logs leaves them alone, so after a clear the rings carry on from where they were.
s32 p1_log_index = -1, p1_pad_log_index = -1, p2_log_index = -1, p2_pad_log_index = -1;
// Rings of the latest switch numbers, -1 meaning empty. A size above five needs more initialisers,
// since the rest would start as 0, which is a valid switch number.
s32 practice_p1_list[PRACTICE_LIST_SIZE] = {-1, -1, -1, -1, -1};
s32 practice_p2_list[PRACTICE_LIST_SIZE] = {-1, -1, -1, -1, -1};
s32 practice_p1_index = 0, practice_p2_index = 0;
u32 sw_log_on = 0;

// Indexed by switch number; show_sw_log draws these with font 9 and treats a single space as
// having no icon.
const char* const practice_font_offset_tbl[NUM_SWITCHES] = {
    " ", "R", "l", "r", "Y", "X", "A", "B", " ", " ", " ", " ", "(", "/", "{", ":", " "};

namespace {

// Empties all logs of both players. The -1 entries matter to show_sw_log, which stops at the first
// one.
void clear_switch_logs() {
    for (switch_log* log : {&p1_switch_log, &p1_pad_switch_log, &p2_switch_log, &p2_pad_switch_log})
        for (switch_log_entry& e : *log)
            e = {-1, 0xFFFFFFFFu, ""};
    for (s32 i = 0; i < PRACTICE_LIST_SIZE; ++i)
        practice_p1_list[i] = practice_p2_list[i] = -1;
    practice_p1_index = practice_p2_index = 0;
}

// Steps first and writes second, so index always names the newest entry; after SWITCH_LOG_SIZE - 1
// it wraps to 0 and overwrites the oldest.
void log_into(switch_log& log, s32& index, s32 sw, u32 tick, const char* name) {
    index = index + 1 >= SWITCH_LOG_SIZE ? 0 : index + 1;
    log[index] = {sw, tick, name};
}

// The same ring step as log_into. As the index is cleared to 0 and not -1, the first press after a
// clear goes to entry 1, which suits a reader that walks back from index.
void practice_into(s32* list, s32& index, s32 sw) {
    index = index + 1 >= PRACTICE_LIST_SIZE ? 0 : index + 1;
    list[index] = sw;
}

} // namespace

// Directions, judged by kind and not by sw, go to the pad log and other switches to the main one;
// the practice list takes both. Any player other than 0 is logged as the second.
void log_switch(s32 player, s32 sw, u32 tick, const char* name, s32 kind) {
    const bool direction = kind >= SW_LUP && kind < SW_LLT + 1;
    if (player == 0) {
        if (direction)
            log_into(p1_pad_switch_log, p1_pad_log_index, sw, tick, name);
        else
            log_into(p1_switch_log, p1_log_index, sw, tick, name);
        practice_into(practice_p1_list, practice_p1_index, sw);
    } else {
        if (direction)
            log_into(p2_pad_switch_log, p2_pad_log_index, sw, tick, name);
        else
            log_into(p2_switch_log, p2_log_index, sw, tick, name);
        practice_into(practice_p2_list, practice_p2_index, sw);
    }
    if (sw_log_on) show_sw_log();
}

void init_switch_log() {
    clear_switch_logs();
}

// Clears the logs so that the display begins with presses made from now on.
void turn_switch_log_on() {
    sw_log_on = 1;
    clear_switch_logs();
}

void turn_switch_log_off() {
    sw_log_on = 0;
}

// Deletes the old icons and draws both practice lists again, newest press first, at y 75, 105, 135
// and so on.
void show_sw_log() {
    del_string_obj_by_id(OID_SWITCH_LOG);
    struct Column {
        const s32* list;
        s32 index;
        s32 x;
    };
    const Column columns[2] = {{practice_p1_list, practice_p1_index, 50},
                               {practice_p2_list, practice_p2_index, 565}};
    for (const Column& col : columns) {
        // A running fade is replaced, because it would go on dimming the new icons and then clear
        // the logs under them. The second column replaces the fade just made for the first, so one
        // is left at the end.
        if (qxproc* fade = find_qxproc_pid(PID_SWITCH_LOG_FADEOFF)) {
            pfx_2d_font_set_alpha_by_id(OID_SWITCH_LOG, 255);
            qxhdr_destroy(&fade->header);
        }
        proc_create(p_switch_log_fadeoff, PID_SWITCH_LOG_FADEOFF);
        s32 slot = col.index;
        s32 y = 75;
        for (s32 i = 0; i < PRACTICE_LIST_SIZE; ++i) {
            const s32 sw = col.list[slot];
            // Going back in time, an empty entry means that all older ones are empty too.
            if (sw < 0 || sw >= NUM_SWITCHES) break;
            const char* icon = practice_font_offset_tbl[sw];
            // A switch without an icon draws nothing but still takes up its row, as y advances
            // either way.
            if (std::strcmp(icon, " ") != 0) string_left_xy(OID_SWITCH_LOG, 9, icon, col.x, y);
            // Walks the ring backwards: from index 1 it goes to 0 and then to PRACTICE_LIST_SIZE -
            // 1.
            slot = slot == 0 ? PRACTICE_LIST_SIZE - 1 : slot - 1;
            y += 30;
        }
    }
}

// Holds the icons for 180 ticks, then lowers alpha by 8 per tick from 247 to 15, which takes 30
// steps, and ends at 0. The logs are cleared last, so the next press starts an empty display
// instead of bringing back faded icons. show_sw_log destroys this process if a press comes
// earlier.
f32 p_switch_log_fadeoff() {
    qxproc_sleep(180.0f);
    for (s32 alpha = 247; alpha > 8; alpha -= 8) {
        pfx_2d_font_set_alpha_by_id(OID_SWITCH_LOG, u8(alpha));
        qxproc_sleep(1.0f);
    }
    pfx_2d_font_set_alpha_by_id(OID_SWITCH_LOG, 0);
    clear_switch_logs();
    return -1.0f;
}
