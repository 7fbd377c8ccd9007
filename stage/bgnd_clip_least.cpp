/*
 * Looks up an arena's near and far clip distances in a constant table indexed directly by arena
 * id, so rows must stay in id order and the function's bound must change together with the table's
 * 25 rows.
 */
#include "stage/bgnd_clip_least.h"

namespace {
struct clip_row {
    f32 near_clip, far_clip;
};
constexpr clip_row kClip[25] = {
    {0.25f, 324.0f},  {0.25f, 700.0f},  {0.25f, 1000.0f}, {0.2f, 2100.0f},  {0.2f, 3755.0f},
    {0.25f, 500.0f},  {0.25f, 350.0f},  {0.25f, 800.0f},  {25.0f, 970.0f},  {0.2f, 122.0f},
    {0.25f, 1400.0f}, {0.25f, 1600.0f}, {0.25f, 1500.0f}, {0.2f, 235.0f},   {0.25f, 570.0f},
    {0.25f, 150.0f},  {0.2f, 60.0f},    {0.2f, 180.0f},   {24.4f, 2919.0f}, {0.2f, 170.0f},
    {0.2f, 600.0f},   {0.1f, 35.0f},    {0.2f, 50.0f},    {0.2f, 1515.0f},  {0.2f, 100.0f},
};
} // namespace

s32 bgnd_clip_planes(s32 id, f32* near_clip, f32* far_clip) {
    if (id < 0 || id >= 25) return 0;
    *near_clip = kClip[id].near_clip;
    *far_clip = kClip[id].far_clip;
    return 1;
}
