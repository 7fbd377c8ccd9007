/*
 * Hands the controller set-up entry to the plain-screen routine with its title.
 */
#include "frontend/controller_least.h"

#include "frontend/screen_least.h"

f32 p_controller_setup() {
    run_least_screen("CONTROLLER SETUP", 16);
}
