/*
 * Turns one row of a constant arena table into the running arena. load_background picks the row,
 * publishes it in globals, reads its section, then loads the model and sets up collisions, clip
 * planes, shadows and lights; the row's own start routine comes near the end, so it finds all of
 * that in place. Light definitions may name a routine, which works on the current light through
 * light_obj and light_pdata: some hand a pointer to a global, others keep turning or recolouring
 * the light. Those routines return -1.0f when they have nothing left to do.
 */
#include "stage/bgnd.h"

#include "assets/qx_fileinfo.h"
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "effects/zyp_breakables.h"
#include "effects/zyp_ice.h"
#include "fight/constrain.h"
#include "fight/game.h"
#include "frontend/fight_screens.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "opponent/ai_hit_fx.h"
#include "platform/kit3d/RwImage.h"
#include "render/shadow.h"
#include "rig/cloth.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"

// The arena sections of the catalogue.
extern const qx_file_info sec_acidbath, sec_canvastraining, sec_cruins, sec_dragonfly,
    sec_drum_arena, sec_fortress, sec_icepalace, sec_holmvarpalace, sec_losttomb, sec_portal,
    sec_sb_center, sec_yrvanentrance, sec_yrvan_palace, sec_lavashrine, sec_temple, sec_hagvorn,
    sec_lirvask, sec_journey, sec_deruredoru, sec_hall_of_legends, sec_studio, sec_ship,
    sec_uzgrathlair;

// load_background does not write this index; the row it loaded is published in bgnd_table_global
// instead.
s32 current_bgnd = NO_BGND;
// Points into the constant bgnd_table, so it is never freed. A load_background call with an index
// outside the table leaves it on the previous row.
const bgnd_data* bgnd_table_global = nullptr;
// Null when the arena's model could not be loaded, so it needs a test before use.
qxobj* bgnd_obj = nullptr;
u32 bgnd_flags = 0;
// Replaced by the row's radius on each load. The starting value is the one that rows such as
// LADDER and COFFIN TOMB carry too.
f32 arena_radius = 10.7f;
qxobj* bgnd_sky_obj = nullptr;
f32 bgnd_sky_clip_distance = 700.0f;
// Set by p_save_ambient_light_ptr, which serves the ladder and journey map lights as well as the
// entrance. It is null from the start of a load until that routine has run.
qxobj* yrvanent_bgnd_amb_light = nullptr;
// Filled together with portal_direct_light_ptr: the item names the object that carries the light,
// the raw pointer names the light itself.
qxitem portal_direct_light_obj_item = {};
qxitem portal_char_direct_light_obj_item = {};
RpLight* portal_direct_light_ptr = nullptr;
RpLight* portal_char_direct_light_ptr = nullptr;
// The two sb_sync routines read their bearing from this object. They look it up through qxitem_get
// on each run, so a null result is an expected case.
qxitem seabeast_outer_bgnd_obj = {};

// Values are row numbers of bgnd_table, so moving a row there means changing them here. The order
// starts with row 9, LOST TOMB, and closes with -1, which is no row. Rows 8 and 16 to 22 are left
// out: the ladder, the unnamed rows, the coffin tomb and the studio.
const s32 bgnd_cycle_tbl[NUM_BGND_CYCLE] = {9, 10, 11, 0, 15, 12, 2, 23, 7, 4, 3, 1, 24, 14, 13, 6, 5, -1};

namespace {

constexpr f32 kPi = kQxPi;
constexpr f32 kQuarterPi = 0.785398f;
constexpr f32 kHalfPi = 1.5708f;
constexpr f32 kHighSun = 1.41372f; // 0.45 pi

// The three builders use designated initialisers, which must follow the order in which light_def
// declares its members. Members not named keep their defaults, so an ambient light gets no angles,
// radius or position from here.
constexpr light_def ambient(u32 word, f32 r, f32 g, f32 b, f32 a, qxproc_code routine = nullptr) {
    return {.type = LIGHT_AMBIENT, .routine = routine, .object_mask = word, .colour = {r, g, b, a}};
}
// The angles are in radians. With a tracking routine, x and y are not final directions but offsets
// that the routine reads once and then adds to the camera's angles.
constexpr light_def directional(u32 word, f32 r, f32 g, f32 b, f32 a, f32 x, f32 y, f32 z,
                                qxproc_code routine = nullptr) {
    return {.type = LIGHT_DIRECTIONAL, .routine = routine, .object_mask = word,
            .colour = {r, g, b, a}, .angles = {x, y, z}};
}
// Takes no routine, so a light built here gets no process of its own from its definition. It is
// the one builder that fills radius and position.
constexpr light_def point(u32 word, f32 r, f32 g, f32 b, f32 a, f32 radius, f32 x, f32 y, f32 z) {
    return {.type = LIGHT_POINT, .routine = nullptr, .object_mask = word, .colour = {r, g, b, a},
            .radius = radius, .position = {x, y, z}};
}

// These definitions are constant templates: the routines below change the loaded light and its
// object, never the entry here. A definition may therefore stand in more than one list.
const light_def acidbath_ambient_light1 = ambient(3, 0.1f, 0.1f, 0.1f, 0);
const light_def acidbath_char_light1 = directional(1, 1, 1, 1, 1, 0.7f, 2.89f, 0, p_track_cam_ang_y_light);
const light_def acidbath_char_light2 = directional(1, 0.5f, 0.8f, 0.5f, 1, 5.4f, 4.71f, 0, p_track_cam_ang_y_light);
const light_def canvass_bgnd_ambient_light = ambient(1, 0.3f, 0.3f, 0.3f, 0.3f);
const light_def canvass_bgnd_dir_light1 = directional(1, 1, 0.7f, 0.64f, 1, 0.96f, 5.76f, 0);
const light_def canvass_bgnd_dir_light2 = directional(1, 0.66f, 0.66f, 0.66f, 1, 0.35f, 2.62f, 0);
const light_def canvass_char_ambient_light = ambient(4, 0.2f, 0.2f, 0.2f, 0.2f);
const light_def canvass_char_dir_light1 = directional(4, 1, 0.92f, 0.7f, 1, 0.55f, 5.76f, 0);
const light_def canvass_char_dir_light2 = directional(4, 0.3f, 0.3f, 0.3f, 1, 0.03f, 2.62f, 0);
const light_def default_ambient_light = ambient(2, 0.12f, 0.12f, 0.12f, 1);
const light_def default_direct_light1 = directional(1, 0.75f, 0.75f, 0.75f, 1, 0.9f, 2.87f, 0, p_track_cam_ang_y_light);
// 4.71 less half a turn is about 1.57, which keeps this light a quarter turn from the camera's
// bearing, while the first default light stays within about 0.27 of it.
const light_def default_direct_light2 = directional(1, 0.3f, 0.3f, 0.3f, 1, 0.5f, 4.71f, 0, p_track_cam_ang_y_light);
const light_def drumarena_bgnd_ambient_light = ambient(3, 0.22f, 0.26f, 0.32f, 1);
const light_def drumarena_bgnd_directional_light = directional(3, 0.9f, 0.6f, 0.4f, 1, 0.21f, 0.63f, 0);
const light_def drumarena_char_ambient_light = ambient(1, 0.36f, 0.39f, 0.45f, 1);
const light_def drumarena_char_directional_light1 = directional(1, 1, 0.83f, 0.77f, 1, 0.7f, 1.57f, 0);
const light_def fortress_plyr_ambient_light = ambient(4, 0.29f, 0.26f, 0.42f, 1);
const light_def fortress_plyr_dir_light1 = directional(4, 1, 1, 1, 1, 0.19f, 4.44f, 0);
const light_def fortress_plyr_dir_light2 = directional(4, 0.5f, 0.51f, 0.63f, 1, 0.4f, 1.66f, 0);
const light_def icepalace_char_directional_light1 = directional(4, 1, 1, 1, 1, 1, 1, 0);
const light_def icepalace_char_directional_light2 = directional(4, 0.33f, 0.33f, 0.5f, 1, 0.7f, 4.71f, 0);
const light_def icepalace_char_ambient_light = ambient(4, 0.3f, 0.3f, 0.5f, 1);
const light_def holmnvar_bgnd_ambient_light = ambient(1, 0.23f, 0.21f, 0.19f, 1);
// Same angles as the first player light below, but this one follows the camera in x and y while
// that one stays fixed.
const light_def holmnvar_bgnd_dir_light1 = directional(1, 0.35f, 0.33f, 0.33f, 1, 0.81f, 1.57f, 0, p_track_cam_ang_xy_light);
const light_def holmnvar_plyr_dir_light1 = directional(4, 0.65f, 0.57f, 0.57f, 1, 0.81f, 1.57f, 0);
// Zero offsets make this light take exactly the camera's x and y angles.
const light_def holmnvar_plyr_dir_light2 = directional(4, 0.83f, 0.7f, 0.65f, 1, 0, 0, 0, p_track_cam_ang_xy_light);
const light_def ladder_bgnd_dir_light1 = directional(1, 1, 0.76f, 0.92f, 1, 1.25f, 2.17f, 0);
const light_def ladder_bgnd_dir_light2 = directional(1, 0.42f, 0.48f, 0.69f, 1, 5.24f, 0.18f, 0);
// Black, so it adds nothing as loaded. Its use is the routine, which publishes the light's object
// in yrvanent_bgnd_amb_light. Both the ladder and the journey map list it.
const light_def ladder_ambient_light = ambient(1, 0, 0, 0, 1, p_save_ambient_light_ptr);
const light_def lost_tomb_ambient_light = ambient(2, 0.13f, 0.15f, 0.17f, 1);
const light_def lost_tomb_char_dir_light1 = directional(1, 0.8f, 0.85f, 0.92f, 1, 0.9f, 3.23f, 0);
const light_def lost_tomb_char_dir_light2 = directional(1, 0.54f, 0.54f, 0.5f, 1, 0.3f, 0, 0);
// Colour and angles match portal_char_direct_light; the two differ in mask and in the routine, so
// that each light ends up in its own pair of globals.
const light_def portal_direct_light = directional(1, 0.41f, 0.57f, 0.74f, 1, 0.26f, 0, 0, p_portal_direct_light_send_pointer);
const light_def portal_direct_light2 = directional(1, 1, 1, 1, 1, 0.52f, 3.1416f, 0);
const light_def portal_char_direct_light = directional(4, 0.41f, 0.57f, 0.74f, 1, 0.26f, 0, 0, p_portal_char_direct_light_send_pointer);
const light_def portal_char_direct_light2 = directional(4, 1, 1, 1, 1, 0.52f, 3.1416f, 0);
const light_def seabeast_bgnd_ambient_light = ambient(2, 0.25f, 0.25f, 0.25f, 0.25f);
// The bearing of 5.05 lasts only until sb_sync_lt_to_bgnd first finds the outer object and
// replaces it. The x angle of 0.63 is kept.
const light_def seabeast_bgnd_light1 = directional(1, 1, 0.9f, 0.9f, 1, 0.63f, 5.05f, 0, sb_sync_lt_to_bgnd);
const light_def seabeast_char_ambient_light = ambient(2, 0.25f, 0.25f, 0.25f, 0.25f);
const light_def seabeast_char_light1 = directional(1, 1, 0.9f, 0.9f, 1, 0.63f, 5.05f, 0, sb_sync_lt_to_char);
// Follows the camera, unlike the first character light, which follows the outer object. 3.3 less
// half a turn keeps it about 0.16 radians from the camera's bearing.
const light_def seabeast_char_light2 = directional(1, 0.4f, 0.5f, 0.6f, 1, 0.4f, 3.3f, 0, p_track_cam_ang_y_light);
const light_def yrvanentrance_bgnd_dir_light1 = directional(1, 0.1f, 0.2f, 0.3f, 1, 0.25f, 5.43f, 0);
const light_def yrvanentrance_bgnd_ambient_light = ambient(1, 0.15f, 0.15f, 0.31f, 1, p_save_ambient_light_ptr);
const light_def yrvanentrance_plyr_ambient_light = ambient(1, 0.2f, 0.2f, 0.32f, 1);
const light_def yrvanentrance_plyr_dir_light1 = directional(4, 0.91f, 0.94f, 1, 1, 0.26f, 5.15f, 0);
const light_def yrvanentrance_plyr_dir_light2 = directional(4, 0.73f, 0.81f, 0.73f, 1, 0.85f, 0, 0, p_track_cam_ang_xy_light);
const light_def yrvan_palace_bgnd_direct_light1 = directional(1, 0, 1, 0.2f, 1, 0.5f, 6.22f, 0);
const light_def yrvan_palace_bgnd_direct_light2 = directional(1, 0, 0.4f, 0.8f, 1, 0.5f, 3.14f, 0);
// Green starts at 1, the upper limit of p_yrvanpalace_osc_light, which is why that routine begins
// by lowering it. Red and blue stay as given here.
const light_def yrvan_palace_plyr_direct_light1 = directional(1, 0.5f, 1, 0.8f, 1, 0.5f, 6.22f, 0, p_yrvanpalace_osc_light);
const light_def yrvan_palace_plyr_direct_light2 = directional(1, 0.45f, 0.41f, 0.67f, 1, 0.5f, 3.32f, 0);
const light_def yrvan_palace_plyr_ambient_light = ambient(3, 0.2f, 0.4f, 0.3f, 1);
const light_def lavashrine_char_ambient = ambient(1, 0.49f, 0.35f, 0.32f, 1);
const light_def lavashrine_char_light1 = directional(1, 1, 0.81f, 0.59f, 1, 0.55f, 1.5708f, 0);
// A point light has no angles: it sits at (0, 2.5, 2) with a radius of 12, slightly more than the
// arena radius of 10 in its row.
const light_def templeruins_point_light = point(2, 0.18f, 0.18f, 0.27f, 1, 12, 0, 2.5f, 2);
const light_def templeruins_directional_light = directional(1, 0.51f, 0.51f, 0.17f, 1, 0.25f, 1.47f, 0);
const light_def hagvorn_bgnd_light1 = directional(1, 0.18f, 0.13f, 0.18f, 1, 1.37f, 0, 0);
const light_def hagvorn_char_light1 = directional(1, 0.8f, 0.8f, 0.8f, 1, 1.2f, 4.48f, 0, p_track_cam_ang_y_light);
const light_def hagvorn_char_light2 = directional(1, 0.25f, 0.31f, 0.37f, 1, 0.12f, 1.84f, 0, p_track_cam_ang_y_light);
const light_def lirvask_bgnd_light1 = ambient(1, 0.14f, 0.11f, 0.08f, 1);
const light_def lirvask_char_direct_light1 = directional(1, 0.92f, 0.9f, 0.8f, 1, 1.1f, 5.4f, 0);
const light_def lirvask_char_direct_light2 = directional(1, 0.58f, 0.55f, 0.52f, 1, 5.2f, 0.7f, 0);
const light_def lirvask_char_ambient_light = ambient(1, 0.23f, 0.23f, 0.23f, 1);
const light_def journey_map_light_1 = directional(1, 0.5f, 0.38f, 0.36f, 1, 0.7f, 1.36f, 0);
const light_def journey_map_light_2 = directional(1, 0.12f, 0.14f, 0.31f, 1, 0.7f, 4.71f, 0);
const light_def coffin_ambient_light = ambient(1, 0.05f, 0.05f, 0.05f, 1);
const light_def journey_direct_light = directional(1, 0.45f, 0.45f, 0.45f, 1, 1.5708f, 0, 0);
const light_def studio_dir_light1 = directional(1, 1, 1, 1, 1, 0.4f, 4.48f, 0);
const light_def studio_dir_light2 = directional(1, 0.5f, 0.5f, 0.5f, 1, 0.4f, 5, 0);
const light_def studio_plyr_ambient_light = ambient(1, 0.5f, 0.5f, 0.5f, 1);
const light_def hol_bgnd_ambient_light = ambient(1, 0.1f, 0.07f, 0.04f, 1);
const light_def hol_bgnd_direct_light = directional(1, 0.2f, 0.2f, 0.2f, 1, 2.08f, 0.75f, 0);
const light_def ship_ambient_light = ambient(4, 0.3f, 0.3f, 0.4f, 1);
const light_def ship_dir_light1 = directional(4, 1, 1, 0.78f, 1, 1.59f, 4.31f, 0);
const light_def ship_dir_light2 = directional(4, 0.33f, 0.33f, 0.5f, 1, 0.35f, 3.58f, 0);
const light_def uzgrath_lair_ambient_light = ambient(2, 0.04f, 0.04f, 0.04f, 1);
// Placed over the origin at height 3. Its radius of 10 is less than the arena radius of 12.5 in
// the same row.
const light_def uzgrath_lair_point_light = point(3, 1, 1, 1, 1, 10, 0, 3, 0);
const light_def uzgrath_lair_direct_light1 = directional(1, 0.66f, 0.61f, 0.56f, 1, 1.1f, 0, 0);
const light_def uzgrath_lair_direct_light2 = directional(1, 0.33f, 0.28f, 0.23f, 1, 0.2f, 3, 0);
const light_def uzgrath_lair_char_ambient_light = ambient(1, 0.17f, 0.14f, 0.11f, 1);

} // namespace

// Each list ends with nullptr, because load_lights is given only a pointer and no count. A new
// light must go before that entry.
const light_def* const acidbath_bgnd_lights[] = {&acidbath_ambient_light1, nullptr};
const light_def* const acidbath_char_lights[] = {&acidbath_char_light1, &acidbath_char_light2, nullptr};
const light_def* const canvass_bgnd_lights[] = {&canvass_bgnd_ambient_light, &canvass_bgnd_dir_light1,
                                                &canvass_bgnd_dir_light2, nullptr};
const light_def* const canvass_plyr_lights[] = {&canvass_char_ambient_light, &canvass_char_dir_light1,
                                                &canvass_char_dir_light2, nullptr};
// An empty list is not the same as a null pointer in the row. With this one load_background still
// takes the branch that gives the arena model the mask 0x1 | 0x8; with a null pointer the mask
// becomes 0. The dragonfly list works the same way.
const light_def* const cruins_bgnd_lights[] = {nullptr};
// Serves as the character lights of three rows, HOUSE OF MAUDREL, DRAGONFLY and TURVENA RUINS, so
// a change here shows in all of them.
const light_def* const default_lights[] = {&default_ambient_light, &default_direct_light1,
                                           &default_direct_light2, nullptr};
const light_def* const dragonfly_lights[] = {nullptr};
const light_def* const drumarena_bgnd_lights[] = {&drumarena_bgnd_ambient_light,
                                                  &drumarena_bgnd_directional_light, nullptr};
const light_def* const drumarena_char_lights[] = {&drumarena_char_ambient_light,
                                                  &drumarena_char_directional_light1, nullptr};
const light_def* const fortress_char_lights[] = {&fortress_plyr_ambient_light, &fortress_plyr_dir_light1,
                                                 &fortress_plyr_dir_light2, nullptr};
const light_def* const icepalace_char_lights[] = {&icepalace_char_directional_light1,
                                                  &icepalace_char_directional_light2,
                                                  &icepalace_char_ambient_light, nullptr};
const light_def* const holmnvar_bgnd_lights[] = {&holmnvar_bgnd_ambient_light, &holmnvar_bgnd_dir_light1,
                                                 nullptr};
const light_def* const holmnvar_char_lights[] = {&holmnvar_plyr_dir_light1, &holmnvar_plyr_dir_light2,
                                                 nullptr};
const light_def* const ladder_bgnd_lights[] = {&ladder_bgnd_dir_light1, &ladder_bgnd_dir_light2,
                                               &ladder_ambient_light, nullptr};
const light_def* const lost_tomb_char_lights[] = {&lost_tomb_ambient_light, &lost_tomb_char_dir_light1,
                                                  &lost_tomb_char_dir_light2, nullptr};
const light_def* const portal_bgnd_lights[] = {&portal_direct_light, &portal_direct_light2, nullptr};
const light_def* const portal_char_lights[] = {&portal_char_direct_light, &portal_char_direct_light2,
                                               nullptr};
const light_def* const seabeast_bgnd_lights[] = {&seabeast_bgnd_ambient_light, &seabeast_bgnd_light1,
                                                 nullptr};
const light_def* const seabeast_char_lights[] = {&seabeast_char_ambient_light, &seabeast_char_light1,
                                                 &seabeast_char_light2, nullptr};
const light_def* const yrvanentrance_bgnd_lights[] = {&yrvanentrance_bgnd_dir_light1,
                                                      &yrvanentrance_bgnd_ambient_light, nullptr};
const light_def* const yrvanentrance_plyr_lights[] = {&yrvanentrance_plyr_ambient_light,
                                                      &yrvanentrance_plyr_dir_light1,
                                                      &yrvanentrance_plyr_dir_light2, nullptr};
const light_def* const yrvan_palace_bgnd_lights[] = {&yrvan_palace_bgnd_direct_light1,
                                                     &yrvan_palace_bgnd_direct_light2, nullptr};
const light_def* const yrvan_palace_plyr_lights[] = {&yrvan_palace_plyr_direct_light1,
                                                     &yrvan_palace_plyr_direct_light2,
                                                     &yrvan_palace_plyr_ambient_light, nullptr};
const light_def* const lava_char_lights[] = {&lavashrine_char_ambient, &lavashrine_char_light1, nullptr};
const light_def* const templeruins_lights[] = {&templeruins_point_light, &templeruins_directional_light,
                                               nullptr};
const light_def* const hagvorn_bgnd_lights[] = {&hagvorn_bgnd_light1, nullptr};
const light_def* const hagvorn_char_lights[] = {&hagvorn_char_light1, &hagvorn_char_light2, nullptr};
const light_def* const lirvask_bgnd_lights[] = {&lirvask_bgnd_light1, nullptr};
const light_def* const lirvask_char_lights[] = {&lirvask_char_direct_light1, &lirvask_char_direct_light2,
                                                &lirvask_char_ambient_light, nullptr};
// Shares ladder_ambient_light with the ladder list, so loading the journey map also sets
// yrvanent_bgnd_amb_light.
const light_def* const journey_map_lights[] = {&journey_map_light_1, &journey_map_light_2,
                                               &ladder_ambient_light, nullptr};
const light_def* const coffin_lights[] = {&coffin_ambient_light, nullptr};
const light_def* const journey_trial_lights[] = {&journey_direct_light, nullptr};
// Used by the studio row and also by the generic journey row, whose arena lights come from
// journey_trial_lights.
const light_def* const studio_char_lights[] = {&studio_dir_light1, &studio_dir_light2,
                                               &studio_plyr_ambient_light, nullptr};
const light_def* const hol_bgnd_lights[] = {&hol_bgnd_ambient_light, &hol_bgnd_direct_light, nullptr};
const light_def* const ship_char_lights[] = {&ship_ambient_light, &ship_dir_light1, &ship_dir_light2,
                                             nullptr};
const light_def* const uzgrath_lair_lights[] = {&uzgrath_lair_ambient_light, &uzgrath_lair_point_light,
                                                nullptr};
const light_def* const uzgrath_lair_char_lights[] = {&uzgrath_lair_direct_light1,
                                                     &uzgrath_lair_direct_light2,
                                                     &uzgrath_lair_char_ambient_light, nullptr};

// The all-zero entry ends the table, since the arena row holds a pointer and no count. The table
// and its collision routine are named side by side in one bgnd_table row and must be changed as a
// pair. Unlike the light lists, the obstacle tables are writable.
bgnd_obstacle ice_spire_data[] = {
    {0x15, 1, 3.42f, -6.4f, 0.63f, 2.42f},  {0x16, 1, 7.07f, 0.34f, 0.63f, 2.42f},
    {0x17, 1, 2.02f, -1.4f, 0.63f, 2.42f},  {0x18, 1, 3.27f, 7.02f, 0.63f, 2.42f},
    {0x19, 1, -5.24f, 6.11f, 0.63f, 2.42f}, {0x1A, 1, -6.45f, -1.54f, 0.63f, 2.42f},
    {0, 0, 0, 0, 0, 0}};
bgnd_obstacle lost_tomb_obstacle_data[] = {
    {0x32, 1, -6, -6, 0.63f, 2.42f}, {0x3C, 1, 6, -6, 0.63f, 2.42f},
    {0x46, 1, -6, 6, 0.63f, 2.42f},  {0x50, 1, 6, 6, 0.63f, 2.42f},
    {0, 0, 0, 0, 0, 0}};
bgnd_obstacle uzgrath_lair_obstacle_data[] = {
    {0x25, 1, 4, -4, 1.0f, 3.76f},  {0x26, 1, -4, -4, 1.0f, 3.76f},
    {0x27, 1, -4, 4, 1.0f, 3.76f},  {0x28, 1, 4, 4, 1.0f, 3.76f},
    {0, 0, 0, 0, 0, 0}};

// Returns 1 when the hit broke the spire and 0 when it still stands. A hit without break_flag has
// no effect at all here, unlike one on a lost tomb statue.
s32 ice_spire_collision(u32 part_id, const RwV3d* offset, s32 break_flag) {
    if (!break_flag) return 0;
    break_ice_palace_spire(part_id, offset);
    process_shattered_obstacle(part_id);
    return 1;
}

// The same contract as for the spires, 1 for broken and 0 for standing, but a hit too weak to
// break still makes the statue wobble and then reports 0.
s32 lost_tomb_statue_collision(u32 part_id, const RwV3d* offset, s32 break_flag) {
    if (!break_flag) {
        wobble_lost_tomb_statue(part_id, offset);
        return 0;
    }
    break_lost_tomb_statue(part_id, offset);
    // Reached only for a broken statue. After a mere wobble the part must not be handled as
    // shattered.
    process_shattered_obstacle(part_id);
    return 1;
}

// Follows the spire routine step for step; only the breaking effect differs. Both kinds of
// follow-up work, the effect and the shattered-obstacle handling, get the same part_id.
s32 uzgrath_lair_break_column(u32 part_id, const RwV3d* offset, s32 break_flag) {
    if (!break_flag) return 0;
    break_uzgrath_lair_column(part_id, offset);
    process_shattered_obstacle(part_id);
    return 1;
}

// Names are Latin-1: \xC1 A acute, \xC4 A umlaut, \xC9 E acute, \xC8 E grave, \xD1 N tilde,
// \xDA U acute.
const bgnd_data bgnd_table[NUM_BGNDS] = {
    {{"ACID BATH", "BA\xD1O \xC1" "CIDO", "S\xC4UREBAD", "BAIN D'ACIDE", "BAGNO ACIDO"},
     &sec_acidbath, 0xFB0000, 0.25f, 324, 4, 44, 85, start_acidbath, acidbath_bgnd_lights,
     acidbath_char_lights, 0x9, 0.7f, {kQuarterPi, kHalfPi, 0}, 12, 0, 0, nullptr, nullptr,
     {128, 128, 128, 128}},
    {{"YELTHA ACADEMY", "ACADEMIA YELTHA", "YELTHA-AKADEMIE", "ACAD\xC9MIE YELTHA", "ACCADEMIA YELTHA"},
     &sec_canvastraining, 0x10D0000, 0.25f, 700, 9, 45, 85, start_canvass_training,
     canvass_bgnd_lights, canvass_plyr_lights, 0x1, 0.7f, {kQuarterPi, 5.76f, 0}, 13.9f, 0, 0,
     nullptr, nullptr, {200, 200, 200, 128}},
    {{"HOUSE OF MAUDREL", "CASA DE MAUDREL", "HAUS DES MAUDREL", "MAISON DE MAUDREL", "CASA DI MAUDREL"},
     &sec_cruins, 0xFC0001, 0.25f, 1000, 13, 61, 85, start_cruins, cruins_bgnd_lights,
     default_lights, 0x1, 0.7f, {kQuarterPi, 0, 0}, 11, 0xFC0000, 0.98f, nullptr, nullptr,
     {128, 128, 128, 128}},
    {{"DRAGONFLY", "DRAGONFLY", "DRACHENFLUG", "DRAGONFLY", "LIBELLULA"},
     &sec_dragonfly, 0xFD0002, 0.2f, 2100, 6, 56, 85, start_dragonfly, dragonfly_lights,
     default_lights, 0x1, 0.7f, {kQuarterPi, kHalfPi, 0}, 14.7f, 0, 0, nullptr, nullptr,
     {128, 128, 128, 128}},
    {{"DRUM ARENA", "ARENA TAMBOR", "TROMMELARENA", "AR\xC8NE AUX TAMBOURS", "ARENA DEI TAMBURI"},
     &sec_drum_arena, 0xFE0001, 0.2f, 3755, 6, 45, 85, start_drumarena, drumarena_bgnd_lights,
     drumarena_char_lights, 0x1, 0.8f, {kQuarterPi, kQuarterPi, 0}, 12.3f, 0xFE0000, 0, nullptr,
     nullptr, {128, 128, 128, 128}},
    {{"DUSKEL VEHRA'S FORTRESS", "FORTALEZA DE DUSKEL VEHRA", "DUSKEL VEHRAS FESTUNG",
      "FORTERESSE DE DUSKEL VEHRA", "FORTEZZA DI DUSKEL VEHRA"},
     &sec_fortress, 0xFF0000, 0.25f, 500, 15, 45, 85, start_fortress, nullptr,
     fortress_char_lights, 0x1, 0.7f, {kQuarterPi, 4.96f, 0}, 12.75f, 0, 0, nullptr, nullptr,
     {128, 128, 128, 128}},
    // The German column of rows 6 and 7 is the product's text as it stands.
    {{"TEMBRASI TEMPLE", "TEMPLO DE TEMBRASI", "DESPIRU-TEMPEL", "TEMPLE DU TEMBRASI", "TEMPIO TEMBRASI"},
     &sec_icepalace, 0x1000001, 0.25f, 350, 14, 49, 85, start_icepalace, nullptr,
     icepalace_char_lights, 0x9, 0.7f, {kQuarterPi, kHalfPi, 0}, 10.6f, 0x1000000, 0,
     ice_spire_data, ice_spire_collision, {255, 255, 255, 128}},
    {{"HOLMVAR PALACE", "PALACIO HOLMVAR", "TEMBRASI-TEMPEL", "PALAIS HOLMVAR", "PALAZZO HOLMVAR"},
     &sec_holmvarpalace, 0x1010000, 0.25f, 800, 10, 45, 85, start_holmvar_palace,
     holmnvar_bgnd_lights, holmnvar_char_lights, 0x9, 0.5f, {kQuarterPi, kHalfPi, 0}, 11.31f, 0,
     0, nullptr, nullptr, {128, 128, 128, 128}},
    {{"LADDER", "ESCALERA", "LEITER", "\xC9" "CHELLE", "SCALA"},
     nullptr, 0x10009, 25, 970, 0, -1, -1, start_ladder, ladder_bgnd_lights, nullptr, 0, 0,
     {0, 0, 0}, 10.7f, 0, 0, nullptr, nullptr, {0, 0, 0, 0}},
    {{"LOST TOMB", "TUMBA PERDIDA", "VERLORENES GRABMAL", "TOMBEAU PERDU", "TOMBA PERDUTA"},
     &sec_losttomb, 0x1260001, 0.2f, 122, 5, 51, 85, start_lost_tomb, nullptr,
     lost_tomb_char_lights, 0x9, 0.7f, {kQuarterPi, kPi, 0}, 14, 0x1260000, 0,
     lost_tomb_obstacle_data, lost_tomb_statue_collision, {142, 135, 130, 255}},
    {{"PORTAL", "PORTAL", "PORTAL", "PORTAIL", "PORTALE"},
     &sec_portal, 0x1030001, 0.25f, 1400, 4, 43, 86, start_portal, portal_bgnd_lights,
     portal_char_lights, 0x9, 0.5f, {kQuarterPi, kPi, 0}, 12.5f, 0, 0, nullptr, nullptr,
     {128, 128, 128, 128}},
    {{"DESPIRU TEMPLE", "TEMPLO DESPIRU", "DESPIRU-TEMPEL", "TEMPLE DE DESPIRU", "TEMPIO DI DESPIRU"},
     &sec_sb_center, 0x1040002, 0.25f, 1600, 11, 55, 85, start_seabeast, seabeast_bgnd_lights,
     seabeast_char_lights, 0x1, 0.7f, {kQuarterPi, -kQuarterPi, 0}, 10, 0x1040000, 0, nullptr,
     nullptr, {128, 128, 128, 128}},
    {{"PALACE GROUNDS", "TERRENOS DEL PALACIO", "PALASTGEL\xC4NDE", "TERRES DU PALAIS",
      "GIARDINI DEL PALAZZO"},
     &sec_yrvanentrance, 0x1050001, 0.25f, 1500, 6, 52, 85, start_yrvanentrance,
     yrvanentrance_bgnd_lights, yrvanentrance_plyr_lights, 0x1, 0.6f, {kQuarterPi, 5.15f, 0}, 14,
     0x1050000, 0, nullptr, nullptr, {128, 128, 128, 128}},
    {{"YRVAN KAZDEL'S PALACE", "PALACIO DE YRVAN KAZDEL", "YRVAN KAZDELS PALAST",
      "PALAIS DE YRVAN KAZDEL", "PALAZZO DI YRVAN KAZDEL"},
     &sec_yrvan_palace, 0x1060000, 0.2f, 235, 12, 53, 85, start_yrvanpalace,
     yrvan_palace_bgnd_lights, yrvan_palace_plyr_lights, 0x9, 0.7f, {kQuarterPi, 6.22f, 0}, 9.7f,
     0, 0, nullptr, nullptr, {128, 128, 128, 128}},
    {{"LAVA SHRINE", "SANTUARIO DE LAVA", "LAVASCHREIN", "TOMBEAU DE LAVE", "SANTUARIO DELLA LAVA"},
     &sec_lavashrine, 0x1020002, 0.25f, 570, 16, 50, 85, start_lavashrine, nullptr,
     lava_char_lights, 0x1, 0.7f, {0.7f, kHalfPi, 0}, 10.7f, 0x1020001, 0, nullptr, nullptr,
     {255, 110, 22, 100}},
    {{"TURVENA RUINS", "RUINAS DE TURVENA", "TURVENA-RUINEN", "RUINES DE TURVENA", "ROVINE DI TURVENA"},
     &sec_temple, 0x1070001, 0.25f, 150, 11, 45, 85, start_templeruins, templeruins_lights,
     default_lights, 0x1, 0.5f, {kQuarterPi, kHalfPi, 0}, 10, 0x1070000, 0, nullptr, nullptr,
     {128, 128, 128, 128}},
    {{nullptr, nullptr, nullptr, nullptr, nullptr},
     &sec_hagvorn, 0x1080002, 0.2f, 60, -1, 46, -1, start_hagvorn, hagvorn_bgnd_lights,
     hagvorn_char_lights, 0x1, 0.7f, {kHighSun, kPi, 0}, 10.7f, 0, 0, nullptr, nullptr,
     {0, 0, 0, 0}},
    {{nullptr, nullptr, nullptr, nullptr, nullptr},
     &sec_lirvask, 0x10E0000, 0.2f, 180, -1, 47, -1, start_lirvask, lirvask_bgnd_lights,
     lirvask_char_lights, 0x1, 0.7f, {kHighSun, kPi, 0}, 10.7f, 0, 0, nullptr, nullptr,
     {0, 0, 0, 0}},
    {{nullptr, nullptr, nullptr, nullptr, nullptr},
     &sec_journey, 0x2BD0001, 24.4f, 2919, 8, 57, 85, start_journey_map, journey_map_lights,
     nullptr, 0x1, 0.7f, {kHighSun, kPi, 0}, 10.7f, 0, 0, nullptr, nullptr, {0, 0, 0, 0}},
    {{"COFFIN TOMB", "TUMBA DEL ATA\xDA" "D", "SARG-GRABMAL", "TOMBEAU DU CERCUEIL", "TOMBA SARCOFAGO"},
     &sec_deruredoru, 0x1270000, 0.2f, 170, 7, 48, 85, nullptr, coffin_lights, nullptr, 0, 0,
     {0, 0, 0}, 10.7f, 0, 0, nullptr, nullptr, {0, 0, 0, 0}},
    {{nullptr, nullptr, nullptr, nullptr, nullptr},
     &sec_journey, 0x2BD0003, 0.2f, 600, 8, 57, 85, start_journey_generic, journey_trial_lights,
     studio_char_lights, 0x1, 0.5f, {kQuarterPi, kHalfPi, 0}, 10.7f, 0, 0, nullptr, nullptr,
     {128, 128, 128, 128}},
    {{nullptr, nullptr, nullptr, nullptr, nullptr},
     &sec_hall_of_legends, 0x1280000, 0.1f, 35, 4, 45, 85, start_hol, hol_bgnd_lights, nullptr, 0,
     0, {0, 0, 0}, 10.7f, 0, 0, nullptr, nullptr, {0, 0, 0, 0}},
    {{"STUDIO", "ESTUDIO", "STUDIO", "STUDIO", "STUDIO"},
     &sec_studio, 0x1290000, 0.2f, 50, 4, 45, 85, nullptr, nullptr, studio_char_lights, 0x9, 0.7f,
     {kHighSun, kPi, 0}, 16.4f, 0, 0, nullptr, nullptr, {128, 128, 128, 128}},
    {{"ZHALSHIP", "ZHALNAVE", "UNTERSCHIFF", "VAISSEAU ZHAL", "NAVE OSCURA"},
     &sec_ship, 0x12A0003, 0.2f, 1515, 12, 54, 85, start_ship, nullptr, ship_char_lights, 0x9,
     0.7f, {kHighSun, kPi, 0}, 11.5f, 0x12A0000, 0, nullptr, nullptr, {128, 128, 128, 128}},
    {{"UZGRATH'S LAIR", "GUARIDA DE UZGRATH", "UZGRATHS UNTERSCHLUPF", "REPAIRE DE UZGRATH",
      "COVO DI UZGRATH"},
     &sec_uzgrathlair, 0x12B0000, 0.2f, 100, 19, 51, 85, start_uzgrath_lair, uzgrath_lair_lights,
     uzgrath_lair_char_lights, 0x1, 0.7f, {kHalfPi, 0, 0}, 12.5f, 0, 0,
     uzgrath_lair_obstacle_data, uzgrath_lair_break_column, {128, 128, 128, 255}},
};

namespace {

// The current-language variant of a section; the section itself when the catalogue lists no
// variant of it.
const qx_file_info* language_variant(const qx_file_info* record) {
    // A null result means no variant is listed, and the caller then gets its own record back, so a
    // non-null record never turns into null.
    const qx_file_info* variant = offset_qx_file_info(record, static_cast<s32>(get_language()));
    return variant ? variant : record;
}

constexpr u32 kQuestMode = 2;
constexpr u32 kVaultMode = 3;

// The mode of play decides the slot, the file and whether a section already there is kept. Quest
// mode keeps a matching section, vault mode has a slot of its own and takes language variants of
// every section, and other modes load the plain section into the arena slot.
void read_bgnd_section(const bgnd_data* row) {
    const qx_file_info* section = row->section;
    // The LADDER row has no section; its model is still requested by load_background.
    if (!section) return;
    // Done before the mode is looked at, and with the home of the plain section even where a
    // language variant is loaded afterwards.
    load_ssf(section->home);
    if (mode_of_play == kQuestMode) {
        // The test is by address, so it holds for both rows that point at sec_journey. Other
        // sections are used without a language variant in this mode.
        const qx_file_info* file = section == &sec_journey ? language_variant(section) : section;
        // Going from the journey map to the generic journey row asks for the same file, so the
        // return here saves an unload and a second read.
        if (is_section_loading_or_loaded(BGND_SECTION_SLOT, file)) return;
        unload_section(BGND_SECTION_SLOT);
        load_section(BGND_SECTION_SLOT, file);
    } else if (mode_of_play == kVaultMode) {
        const qx_file_info* file = language_variant(section);
        // Only a different file is unloaded first. load_section is called either way, even when
        // the wanted file is already loading or loaded.
        if (!is_section_loading_or_loaded(VAULT_SECTION_SLOT, file)) unload_section(VAULT_SECTION_SLOT);
        load_section(VAULT_SECTION_SLOT, file);
    } else {
        load_section(BGND_SECTION_SLOT, section);
    }
}

// Looks the camera up afresh on each call and may return null. The tracking routines call it once
// per tick rather than keep a pointer across a sleep.
qxobj* camera_object() {
    return reinterpret_cast<qxobj*>(qxitem_get(&camera_item));
}

} // namespace

// Returns 1 on every path, including the one that loads nothing, so the result does not tell
// whether an arena is there; bgnd_obj tells whether its model was loaded.
s32 load_background(s32 n) {
    // Comes before the range check, so in this game even an index outside the table loads the
    // strength test arena.
    if (hagvorn_game) n = STRENGTH_TEST_BGND;
    // Cleared before the lights are loaded, because a routine of the new lights may set it.
    // Clearing it ahead of the range check also drops the old pointer when no row is loaded.
    yrvanent_bgnd_amb_light = nullptr;
    if (n < 0 || n >= NUM_BGNDS) return 1; // no row to load
    const bgnd_data* row = &bgnd_table[n];
    bgnd_table_global = row;
    // An arena that plays animations without loading a section of its own finds none rather
    // than whatever the arena before it left.
    for (void*& a : bgnd_animations) a = nullptr;
    // A gamma of 1.0 means no correction. It is set before the section is read, so it already
    // holds for the images that come with it.
    RwImageSetGamma(1.0f);
    read_bgnd_section(row);
    // Follows the section read, as the model may come from that section. A null result is
    // tolerated: the steps that touch the model are skipped and the rest of the arena is still set
    // up.
    bgnd_obj = load_model(row->model, OID_BGND);
    if (bgnd_obj) insert_fgnd_qxobj(bgnd_obj);
    initialize_bgnd_collisions(row);
    // Without a camera the clip planes are not applied; bgnd_clip_planes can supply them later
    // from the same row.
    if (Camera) {
        RwCameraSetNearClipPlane(Camera, row->near_clip);
        RwCameraSetFarClipPlane(Camera, row->far_clip);
    }
    bgnd_flags = row->flags;
    // Rows without this flag leave the shadow camera aimed as it was. The strength is set
    // regardless, and the rows with flags of 0 carry a strength of 0.
    if (row->flags & BGND_SHADOWS) UpdateShadowCameraLightSource(&row->shadow_angles);
    ShadowStrength = row->shadow_strength;
    // The model's mask depends on the list pointer, not on how many lights it holds. Nothing is
    // loaded into bgnd_light_list when the pointer is null.
    if (row->bgnd_lights) {
        load_lights(row->bgnd_lights, &bgnd_light_list);
        if (bgnd_obj) bgnd_obj->light_mask = 0x1 | 0x8;
    } else if (bgnd_obj) {
        bgnd_obj->light_mask = 0;
    }
    // Independent of the arena lights: the fortress row has only character lights, the ladder row
    // only arena lights.
    if (row->char_lights) load_lights(row->char_lights, &plyr_light_list);
    init_ambient_light_list();
    arena_radius = row->radius;
    // Last of the steps that use the row, so the start routine can change what was set above,
    // arena_radius and bgnd_flags included, without being overwritten here. It is null for the
    // coffin tomb and the studio.
    if (row->start) row->start(row);
    start_wind();
    return 1;
}

// Reads the table and not the loaded arena, so any row can be asked about at any time: id 8 gives
// 25 and 970. For an id outside the table it returns 0 and leaves both outputs untouched.
s32 bgnd_clip_planes(s32 id, f32* near_clip, f32* far_clip) {
    if (id < 0 || id >= NUM_BGNDS) return 0;
    *near_clip = bgnd_table[id].near_clip;
    *far_clip = bgnd_table[id].far_clip;
    return 1;
}

// Never returns null. The arena is the one the ladder reports, not current_bgnd, and the result
// points to constant text that the caller must not free.
const char* get_bgnd_name() {
    const s32 n = ladder_get_current_bgnd();
    if (n < 0 || n >= NUM_BGNDS) return "";
    const u32 language = get_language();
    const char* const* names = bgnd_table[n].names;
    // A language number of 5 or more falls back to the first column, the English name, instead of
    // reading past the five names.
    const char* name = language < 5 ? names[language] : names[0];
    // Rows such as the strength test arena have null names, which become an empty string here.
    return name ? name : "";
}

// Runs once for its light and does not loop, since only the object's address is wanted.
f32 p_save_ambient_light_ptr() {
    yrvanent_bgnd_amb_light = light_obj;
    return -1.0f;
}

// Stores the light and its carrier in one go, so the two globals describe the same light. Without
// light_pdata both keep their earlier values.
f32 p_portal_direct_light_send_pointer() {
    if (light_pdata) {
        portal_direct_light_ptr = light_pdata->light;
        portal_direct_light_obj_item = light_pdata->obj;
    }
    return -1.0f;
}

// The counterpart for the characters' light, with its own pair of globals so that the two portal
// lights can be reached separately.
f32 p_portal_char_direct_light_send_pointer() {
    if (light_pdata) {
        portal_char_direct_light_ptr = light_pdata->light;
        portal_char_direct_light_obj_item = light_pdata->obj;
    }
    return -1.0f;
}

// Keeps the light at a fixed bearing from the camera, turned by half a turn. With an offset of
// 2.87 and a camera angle of 1.0 the light gets 1.0 - 3.14 + 2.87, about 0.73. The x angle stays
// as defined.
f32 p_track_cam_ang_y_light() {
    if (!light_obj) return -1.0f;
    // Read once, before the loop, because the loop overwrites the same field. Reading it again
    // each tick would add the camera's angle over and over.
    const f32 offset = light_obj->ang.y;
    // Tested again after each sleep, since the light's object may be gone by then.
    while (light_obj) {
        // Without a camera object there is no bearing to keep: the tick is skipped.
        if (qxobj* cam = camera_object()) {
            light_obj->ang.y = cam->ang.y - kPi + offset;
            update_qxobj(light_obj);
        }
        qxproc_sleep(1.0f);
    }
    return -1.0f;
}

// Follows the camera in tilt as well as bearing, and without the half turn of the y-only routine:
// an offset of 1.57 with a camera angle of 1.0 gives 2.57. Definitions therefore cannot be moved
// between the two routines without changing their y angle.
f32 p_track_cam_ang_xy_light() {
    if (!light_obj) return -1.0f;
    const f32 offset_x = light_obj->ang.x;
    const f32 offset_y = light_obj->ang.y;
    // A tick without a camera leaves the light at its last angles but still sleeps, so following
    // resumes when a camera is back.
    while (light_obj) {
        if (qxobj* cam = camera_object()) {
            light_obj->ang.x = cam->ang.x + offset_x;
            light_obj->ang.y = cam->ang.y + offset_y;
            update_qxobj(light_obj);
        }
        qxproc_sleep(1.0f);
    }
    return -1.0f;
}

// Moves green down and up between 0.5 and 1.0. At 0.005 a step each direction takes about 100
// steps, so a full swing is about 200 sleeps of 1.0f. The direction is a local variable that lives
// across the sleeps, so this must stay a loop and not become one step per call.
f32 p_yrvanpalace_osc_light() {
    bool down = true;
    // The light dies with its carrier: it is only touched while the carrier lives.
    while (light_obj && light_pdata && light_pdata->light) {
        // A copy is edited and handed back through RpLightSetColor, so red, blue and alpha pass
        // through unchanged.
        RwRGBAReal colour = *RpLightGetColor(light_pdata->light);
        if (down) {
            colour.green -= 0.005f;
            // Clamping before the turn keeps rounding errors from building up: each swing starts
            // from exactly 0.5 or 1.0.
            if (colour.green < 0.5f) {
                colour.green = 0.5f;
                down = false;
            }
        } else {
            colour.green += 0.005f;
            if (colour.green > 1.0f) {
                colour.green = 1.0f;
                down = true;
            }
        }
        RpLightSetColor(light_pdata->light, &colour);
        update_qxobj(light_obj);
        qxproc_sleep(1.0f);
    }
    return -1.0f;
}

// Holds the light an eighth of a turn behind the outer object: an outer angle of 1.0 gives about
// 0.21. It needs no state between steps, so it does one step and returns 1.0f where the tracking
// routines sleep. If the outer object is missing it finishes for good with -1.0f.
f32 sb_sync_lt_to_bgnd() {
    qxobj* outer = reinterpret_cast<qxobj*>(qxitem_get(&seabeast_outer_bgnd_obj));
    if (!outer || !light_obj) return -1.0f;
    light_obj->ang.y = outer->ang.y - kQuarterPi;
    update_qxobj(light_obj);
    return 1.0f;
}

// Uses the same angle as the arena light, but a missing outer object does not finish it: the light
// keeps its last bearing and the routine still returns 1.0f. Only the loss of the light itself
// gives -1.0f.
f32 sb_sync_lt_to_char() {
    if (!light_obj) return -1.0f;
    if (qxobj* outer = reinterpret_cast<qxobj*>(qxitem_get(&seabeast_outer_bgnd_obj))) {
        light_obj->ang.y = outer->ang.y - kQuarterPi;
        update_qxobj(light_obj);
    }
    // Runs on every step, so shadows follow this light and the angles that load_background took
    // from the row are replaced. The row's y of minus a quarter pi is what the formula above gives
    // for an outer angle of 0.
    UpdateShadowCameraLightSource(&light_obj->ang);
    return 1.0f;
}
