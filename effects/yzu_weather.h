#pragma once
// The weather: hail, rain and snow falling in a box kept in front of the camera, splashes on the
// floor and on the fighters, hail bouncing; and the quest map's falls drawn in the camera's own
// frame. Every weather effect is a hand-driven yzu effect that lives until the screen changes.
#include "effects/yzu.h"

inline constexpr u32 PID_WEATHER_FALL = 0x6015;
inline constexpr u32 PID_WEATHER_FLOOR = 0x6016; // floor splashes and hail on the floor
inline constexpr u32 PID_WEATHER_PLYR = 0x6017;  // splashes and hail on the fighters
inline constexpr u32 PID_WEATHER_SNOW = 0x6018;

enum yzu_weather_row : s32 {
    YZU_HAIL_FALL = 48,
    YZU_HAIL_BOUNCE = 49,
    YZU_HAIL_PLYR_BOUNCE = 50,
    YZU_RAIN = 51,
    YZU_RAIN_FILL = 52,
    YZU_RAIN_SPLASH = 53,
    YZU_RAIN_PLYR_SPLASH = 54,
    YZU_SNOW = 57,
    YZU_SNOW_FILL = 58,
    YZU_SNOW_MELT = 59,
    YZU_JOURNEY_RAIN = 60,
    YZU_JOURNEY_RAIN_SPLASH = 61, // built, never started
    YZU_JOURNEY_SNOW = 62,
    YZU_JOURNEY_SNOW_MELT = 63,
    YZU_JOURNEY_HAIL = 64,
    YZU_JOURNEY_HAIL_BOUNCE = 65,
};

// The weather's user words.
inline constexpr s32 WEATHER_LIFE = 2;    // life in ticks, or the flip-book's cells
inline constexpr s32 WEATHER_CELLS = 3;   // cells, or whole ticks per cell
inline constexpr s32 WEATHER_GRAVITY = 6; // float
inline constexpr s32 WEATHER_FLOOR = 7;   // float: the floor height, or the bounce damping
inline constexpr s32 WEATHER_SPREAD = 8;  // float: the splashes' horizontal spread
inline constexpr s32 WEATHER_ALPHA = 9;   // float

// The points on a fighter where rain and hail splash: a bone and an offset from it.
struct weather_splash_point {
    s32 bone;
    RwV3d offset;
};
inline constexpr s32 WEATHER_SPLASH_POINTS = 14;
extern const weather_splash_point qxpfx_plyr_bone_id_splash_table[WEATHER_SPLASH_POINTS];
// The next row of the table for the fighter splashes and for the hail off the fighters.
extern s32 weather_psplash_row;
extern s32 weather_hail_plyr_row;

// Arena 2's hail, arena 6's snow, arenas 11 and 23's rain (the falls' and splashes' alphas).
void start_qxpfx_hail();
void start_qxpfx_snow();
void start_qxpfx_rain(f32 rain_alpha, f32 splash_alpha);
// One fall, or one splash effect (floor or fighters by the row); an alpha below 0 takes the
// row's. Other kinds start nothing.
void start_qxpfx_weather(s32 kind, f32 alpha);
void start_qxpfx_weather_splash_anim(s32 kind, f32 alpha);

// The quest map's weathers.
void start_journey_rain();
void start_journey_snow();
void start_journey_hail();

// Each returns 1.0 every tick; the rain and hail falls -1.0 when the particle layout is not the
// one they walk.
f32 p_qxpfx_weather_fall();
f32 p_qxpfx_weather_fall_anim();
f32 p_qxpfx_weather_snow_fall();
f32 p_qxpfx_weather_splash_anim();
f32 p_qxpfx_weather_psplash_anim();
f32 p_qxpfx_hail_grnd_bounce();
f32 p_qxpfx_hail_plyr_bounce();
// The quest map's: 600 steps in advance, then the steady routine from the same dispatch on.
f32 p_qxpfx_weather_camera_relative_fall_pre();
f32 p_qxpfx_weather_camera_relative_snow_fall_pre();
f32 p_qxpfx_weather_camera_relative_animated_fall_pre();
f32 p_qxpfx_weather_camera_relative_fall();
f32 p_qxpfx_weather_camera_relative_snow_fall();
f32 p_qxpfx_weather_camera_relative_animated_fall();

// The builders, given the new effect's instance.
void qxpfx_spawnupdate_weather_hail(pfx_instance* inst);
void qxpfx_spawnupdate_weather_hailsplash(pfx_instance* inst);
void qxpfx_spawnupdate_weather_hailsplashplyr(pfx_instance* inst);
void qxpfx_spawnupdate_weather_rain(pfx_instance* inst);
void qxpfx_spawnupdate_weather_rainfill(pfx_instance* inst);
void qxpfx_spawnupdate_weather_rainsplash(pfx_instance* inst);
void qxpfx_spawnupdate_weather_rainsplashplyr(pfx_instance* inst);
void qxpfx_spawnupdate_weather_snow(pfx_instance* inst);
void qxpfx_spawnupdate_weather_snowfill(pfx_instance* inst);
void qxpfx_spawnupdate_weather_snowmelt(pfx_instance* inst);
void qxpfx_init_weather_journey_rain(pfx_instance* inst);
void qxpfx_init_weather_journey_map_rainsplash(pfx_instance* inst);
void qxpfx_init_weather_journey_snow(pfx_instance* inst);
void qxpfx_init_weather_snow_melt_journey_map(pfx_instance* inst);
void qxpfx_init_weather_hail_journey_map(pfx_instance* inst);
void qxpfx_init_weather_hail_splash_journey_map(pfx_instance* inst);
