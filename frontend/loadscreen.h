#pragma once
// The mini-games' loading screen: one of the game's loading pictures (two halves) drawn at
// random, and a meter that grows with the files opened. The caller sets f_load_finished when its
// files are in; the screen ends itself 6 ticks later.
#include "assets/qx_fileinfo.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

// {section file, left picture, right picture}
struct loadscreen_pic_row {
    const qx_file_info* file;
    u32 left_artid;
    u32 right_artid;
};

inline constexpr s32 HGV_LOADING_PICS = 4;
inline constexpr s32 LVK_LOADING_PICS = 6;
extern const loadscreen_pic_row hgv_loading_pic_tbl[HGV_LOADING_PICS];
extern const loadscreen_pic_row lvk_loading_pic_tbl[LVK_LOADING_PICS];

extern const loadscreen_pic_row* loadscreen_entry; // the row drawn
extern f32 loadscreen_num_files;                    // the files the caller expects to open
extern qxitem load_progress_item;                    // the meter

inline constexpr f32 LOAD_METER_FULL = 183.0f;

// The meter's width: half of 183 once finished, else half of 183 x files / expected (longer than
// finished while the count exceeds the expectation).
f32 load_meter_width(s32 finished, u32 files_loaded, f32 expected);

// Clears the flags and the load statistics, opens the container, draws a row, loads its
// pictures into slot 15 and starts p_load_screen_a_b.
void display_load_meter_a_b(const loadscreen_pic_row* table, s32 rows,
                            const ssf_dir_entry* container, f32 expected_files);
f32 p_load_screen_a_b();
