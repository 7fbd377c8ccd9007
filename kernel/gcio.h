#pragma once
// Installing the development host's file functions into the 3D kit around host file output.
#include "platform/kit3d/RwOsFile.h"

// Saves the kit's file interface and replaces all eleven entries with the usb_ functions;
// returns the interface.
RwFileFunctions* set_usb_fs();
// Puts back the entries saved by set_usb_fs (the game's refusing functions, once the display
// has disabled the kit's own file system).
void restore_std_fs();
