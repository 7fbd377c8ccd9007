/*
 * Hands the vault to the shared minimal screen for now.
 */
#include "persist/zentharo_least.h"

#include "frontend/screen_least.h"

f32 p_redeem_zentharo() {
    run_least_screen("THE KELDROSS", 13);
}
