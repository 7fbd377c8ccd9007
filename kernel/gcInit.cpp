/*
 * Starts the disc library and fixes the screen size; the display hooks do nothing.
 */
#include "kernel/gcInit.h"

#include "platform/dvd/DVD.h"
#include "render/display.h"

s32 hardware_init() {
    DVDInit();
    screen_width = 640;
    screen_height = 480;
    return 1;
}

s32 select_display_device() { return 1; }
void init_debug_message_handler() {}
void TurnOffGXVerify() {}
