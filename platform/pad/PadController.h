#pragma once
// SDL game controllers (SDL's built-in controller database) as controller ports. Controllers
// take the lowest free port in the order they are plugged in and keep it until pulled out.
//
//   SDL button / axis          reads as
//   A, B, X, Y                 A, B, X, Y
//   Start                      START
//   D-pad                      LEFT RIGHT DOWN UP (opposite directions held together cancel)
//   right shoulder             Z
//   left shoulder              L (digital)
//   left / right trigger       analogue trigger L / R; past 3/4 of its travel also L / R
//   left stick / right stick   main stick / C stick (full deflection 127)
#include "platform/pad/PadPort.h"

namespace pad {

// Starts SDL's controller subsystem and takes the controllers already plugged in.
bool controllers_open();
void controllers_close();
bool controllers_are_open();
// Hot-plug: updates SDL's controller state, frees the ports of pulled controllers and gives
// new ones a port. Polls SDL itself, so it needs no host event loop.
void controllers_poll();
// Fills *out and returns true when a controller holds the port.
bool controller_read(int port, PortState* out);
bool controller_present(int port);
void controller_motor(int port, bool on);

} // namespace pad
