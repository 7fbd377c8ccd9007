/*
 * Supplies a loop counter and a range-checked lookup of camera programs.
 */
#include "frontend/lirvask_least.h"

#include "stage/cam.h"

s32 lvk_loop_count = 0;

qxproc_code lvk_level_camera_program(s32 level) {
    static const qxproc_code programs[LVK_NUM_LEVELS] = {
        p_lirvask_game_camera_proc, p_lirvask_game_camera_proc, p_lirvask_game_camera_proc,
        p_lvk_cam_rotate_slow,      p_lvk_cam_rotate_slow,      p_lvk_cam_rotate_med,
        p_lvk_cam_rotate_med,       p_lvk_cam_rotate_fast,
    };
    // Levels count from 1, so level 4 reads entry 3, the first slow rotation.
    return level >= 1 && level <= LVK_NUM_LEVELS ? programs[level - 1] : nullptr;
}
