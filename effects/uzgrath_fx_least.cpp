/*
 * Keeps only the latest eye colour request, each call replacing the one before, and counts those
 * requests and the breath starts.
 */
#include "effects/uzgrath_fx_least.h"

uzgrath_eye_target least_uzgrath_eye = {};
u32 least_uzgrath_breaths = 0;

void change_uzgrath_eye_color(RwRGBA colour, f32 blend_ticks, s32 fade_mode) {
    least_uzgrath_eye.colour = colour;
    least_uzgrath_eye.blend_ticks = blend_ticks;
    least_uzgrath_eye.fade_mode = fade_mode;
    ++least_uzgrath_eye.changes;
}

void start_uzgrath_breath() {
    ++least_uzgrath_breaths;
}
