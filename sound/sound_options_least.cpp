/*
 * Runs the plain least screen under the sound-options title.
 */
#include "sound/sound_options_least.h"

#include "frontend/screen_least.h"

f32 p_sound_options_entry_point() {
    run_least_screen("SOUND OPTIONS", 18);
}
