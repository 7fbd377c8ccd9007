/*
 * The five pages and the gallery itself differ only in the title given to run_least_screen; they
 * share game state 19 and keep no data.
 */
#include "frontend/medralt_least.h"

#include "frontend/screen_least.h"

namespace {
constexpr s32 GAME_STATE_GALLERY = 19;
}

f32 p_gallery_character_items() {
    run_least_screen("GALLERY: UNLOCKED", GAME_STATE_GALLERY);
}
f32 p_gallery_endings_items() {
    run_least_screen("GALLERY: ENDINGS", GAME_STATE_GALLERY);
}
// Titles follow the row labels of medralt_menu, not the function names.
f32 p_gallery_background_items() {
    run_least_screen("GALLERY: DEVELOPMENT", GAME_STATE_GALLERY);
}
f32 p_gallery_development_items() {
    run_least_screen("GALLERY: PRIZES", GAME_STATE_GALLERY);
}
f32 p_gallery_extra_items() {
    run_least_screen("GALLERY: PRODUCTS", GAME_STATE_GALLERY);
}
f32 p_medralt_gallery() {
    run_least_screen("THE GALLERY", GAME_STATE_GALLERY);
}
