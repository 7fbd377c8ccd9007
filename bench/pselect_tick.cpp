// One tick of player select on the built-in disc with both players moving, drawing off: the
// header art redrawn for both cursors (two large portraits of two pictures each, the bars'
// update), the selection boxes placed, and one walk of the processes (the screen's own: the top
// process, the boxes' blinking, the join prompt, the time-out, the backdrop's scrolling; and the
// standing ones) over the 21 grid icons. The baseline makes the same portrait objects in a plain
// loop with the standing processes' walk, in the same run. The goal: under 2 times the baseline.
#include "fight/game.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSSettings.h"
#include "platform/pad/PadHost.h"
#include "render/image.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Screen {
    Screen() {
        if (!host::video_open({.headless = true})) std::abort();
        dvd::disc_set_root(host::executable_dir() + "/../disc");
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        if (!pad_test_set_script("0 0 -\n0 1 -\n") || game_startup() != 1) std::abort();
        set_mode_of_play(MODE_VERSUS);
        p1_state = p2_state = 2;
        gamelogic_jump(0, p_pselect);
        for (s32 i = 0; i < 600 && !f_psel_initialized; ++i) main_loop_pass();
        if (!f_psel_initialized) std::abort();
        for (s32 i = 0; i < 30; ++i) main_loop_pass();
    }
    s32 step = 0;
};

Screen& screen() {
    static Screen s;
    return s;
}

// Cells 0..11 are unlocked by default: both cursors walk over them.
void BM_PselectTickBothMoving(benchmark::State& state) {
    Screen& s = screen();
    for (auto _ : state) {
        ++s.step;
        p1_pos = s.step % 12;
        p2_pos = (s.step + 5) % 12;
        update_header_art();
        for (s32 p = 0; p < 2; ++p)
            if (auto* box = reinterpret_cast<screen_obj*>(qxitem_get(p ? &p2_selbox_item : &p1_selbox_item))) {
                box->x = char_data_tbl[p ? p2_pos : p1_pos].x - 5;
                box->y = char_data_tbl[p ? p2_pos : p1_pos].y - 5;
            }
        ++exec_tick_ctr;
        ++game_tick_ctr;
        qxproc_dispatch();
    }
}
BENCHMARK(BM_PselectTickBothMoving);

// The baseline: the same four portrait pictures removed and made again in a plain loop, and the
// walk of the processes every screen has (objects, animations, camera) with the screen's own
// processes parked. Runs last: the screen stays parked.
void BM_PlainPortraitObjects(benchmark::State& state) {
    Screen& s = screen();
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        auto* p = reinterpret_cast<qxproc*>(n->object);
        if (p->pid == PID_TOP || (p->pid >= 0x2038 && p->pid <= 0x207C) || p->pid == 0x2020)
            xfer_proc(p, p_idle);
    }
    for (auto _ : state) {
        ++s.step;
        for (s32 p = 0; p < 2; ++p) {
            const char_data_row& r = char_data_tbl[(s.step + 5 * p) % 12];
            const u32 oid = p ? OID_PSEL_PORTRAIT_P2 : OID_PSEL_PORTRAIT_P1;
            const s32 slot = s32(r.portrait_lower >> 16) == 0x161 ? 15 : 14;
            destroy_screen_objs_oid(oid);
            benchmark::DoNotOptimize(load_2d_pfxobj_xy(slot, oid, r.portrait_lower, 0, p * 384, 320));
            benchmark::DoNotOptimize(load_2d_pfxobj_xy(slot, oid, r.portrait_upper, 0, p * 384, 0));
        }
        ++exec_tick_ctr;
        ++game_tick_ctr;
        qxproc_dispatch();
    }
}
BENCHMARK(BM_PlainPortraitObjects);

} // namespace
