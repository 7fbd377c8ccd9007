// One tick of the vault on the built-in disc, drawing off, while the cursor moves every tick:
// the three label systems recompute all 315 glyphs, the block follows the cursor and the 45
// coffins are shown or hidden, and every process of the screen runs (the top process, the
// camera, the light, the label systems). The baseline is a still tick of the same screen in the
// same run, where the labels only hand their glyphs on. The goal: under 2 times the baseline.
#include "frontend/menu.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/plyrprofile.h"
#include "persist/zentharo_vault.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSSettings.h"
#include "platform/pad/PadHost.h"
#include "stage/cam.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Screen {
    Screen() {
        if (!host::video_open({.headless = true})) std::abort();
        dvd::disc_set_root(host::executable_dir() + "/../disc");
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        // A passes the intro.
        if (!pad_test_set_script("0 0 -\n0 1 -\n20 0 A\n21 0 -\n") || game_startup() != 1) std::abort();
        p1_profile_status = 1;
        menu_pad = 0;
        gamelogic_jump(0, p_redeem_zentharo);
        for (s32 i = 0; i < 900 && !keldross.name_shown; ++i) main_loop_pass();
        if (!keldross.name_shown) std::abort();
        for (s32 i = 0; i < 30; ++i) main_loop_pass();
    }
    // Back and forth along the columns, a row further at each end, as the pad would move it.
    void Move() {
        const s32 next = keldross.column + direction;
        if (next < 0 || next >= KELDROSS_COLUMNS) {
            direction = -direction;
            rows = keldross.row + rows_direction < 0 || keldross.row + rows_direction >= KELDROSS_ROWS
                       ? -rows_direction
                       : rows_direction;
            rows_direction = rows;
            keldross.row += rows;
        } else {
            keldross.column = next;
        }
        const RwV3d to = keldross_camera_position(keldross.row, keldross.column);
        set_camera_destination(&to);
        keldross.camera_moved = 1;
    }
    static void Tick() {
        ++exec_tick_ctr;
        ++game_tick_ctr;
        qxproc_dispatch();
    }
    s32 direction = 1, rows = 1, rows_direction = 1;
};

Screen& screen() {
    static Screen s;
    return s;
}

void BM_VaultTickMoving(benchmark::State& state) {
    Screen& s = screen();
    for (auto _ : state) {
        s.Move();
        s.Tick();
    }
}
BENCHMARK(BM_VaultTickMoving);

void BM_VaultTickStill(benchmark::State& state) {
    Screen& s = screen();
    for (auto _ : state) s.Tick();
}
BENCHMARK(BM_VaultTickStill);

} // namespace
