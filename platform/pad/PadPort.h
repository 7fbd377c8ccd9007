#pragma once
// What one source says about one port: the status record and whether a motor is fitted.
#include "platform/pad/PAD.h"
#include "platform/pad/SI.h"

namespace pad {

struct PortState {
    PADStatus status{};
    bool no_motor = false; // the device answers SIProbe as a wireless pad
};

inline PortState empty_port() {
    PortState p;
    p.status.err = PAD_ERR_NO_CONTROLLER;
    return p;
}

inline bool same_status(const PADStatus& a, const PADStatus& b) {
    return a.buttons == b.buttons && a.stick_x == b.stick_x && a.stick_y == b.stick_y &&
           a.cstick_x == b.cstick_x && a.cstick_y == b.cstick_y && a.trigger_l == b.trigger_l &&
           a.trigger_r == b.trigger_r && a.analog_a == b.analog_a && a.analog_b == b.analog_b &&
           a.err == b.err;
}

inline bool same_port(const PortState& a, const PortState& b) {
    return same_status(a.status, b.status) && a.no_motor == b.no_motor;
}

// A port in error carries nothing else; an empty port has no device, hence no motor flag.
inline void normalise_port(PortState* p) {
    if (p->status.err != PAD_ERR_NONE) {
        const s8 err = p->status.err;
        p->status = PADStatus{};
        p->status.err = err;
        if (err == PAD_ERR_NO_CONTROLLER) p->no_motor = false;
    }
}

inline u32 probe_type(const PortState& p) {
    if (p.status.err == PAD_ERR_NO_CONTROLLER) return SI_TYPE_NO_RESPONSE;
    return p.no_motor ? SI_TYPE_WIRELESS_PAD : SI_TYPE_STANDARD_PAD;
}

} // namespace pad
