// One 640 x 480 frame of the game's flat layers: 100 screen objects (48 x 48, blended) and
// 2,000 characters of text (100 text objects of 20 characters in font 0) drawn by
// render_screen_objs and render_string_objs over the built-in disc's game art, copied out and
// finished. The time is reported as a fraction of the 16.7 ms frame; bench_gx_frame draws the
// same rectangles straight through GX (its BM_GXFrame is the baseline).
#include "platform/gx/GX.h"
#include "platform/host/HostVideo.h"
#include "render/fonts.h"
#include "render/image.h"
#include "tests/support/GameArt.h"
#include "tests/support/GameHeaps.h"

#include <benchmark/benchmark.h>

namespace {

bool set_up() {
    if (!host::video_open({.headless = true})) return false;
    OSInit();
    jqMemSystemResetForTest();
    if (jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr) != 1 || jqMemHeapInit() != 1)
        return false;
    start_kernel_lists();
    init_art_sections();
    if (!load_game_art()) return false;
    init_2d_obj_lists();
    init_font_system();
    load_font(0);
    for (int q = 0; q < 100; ++q) {
        // The game art's plain 8 x 8 pictures from entry 10 on, scaled to 48 x 48.
        screen_obj* o = load_2d_pfxobj(18, 1, 0x10000 | u32(10 + q % 4), 0);
        if (!o) return false;
        o->x = (q % 10) * 62 + 10;
        o->y = (q / 10) * 46 + 10;
        o->scale_x = o->scale_y = 6.0f;
        pfx_2d_obj_set_alpha(o, 200);
    }
    for (int l = 0; l < 100; ++l) {
        char text[21];
        for (int i = 0; i < 20; ++i)
            text[i] = char('A' + (l * 7 + i * 13) % 26);
        text[20] = 0;
        if (!string_left_xy(2, 0, text, (l % 3) * 210, 24 + (l / 3) * 14)) return false;
    }
    return true;
}

void frame() {
    alignas(32) static u8 xfb[64];
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    GXSetDispCopySrc(0, 0, 640, 480);
    render_screen_objs();
    render_string_objs();
    GXCopyDisp(xfb, GX_TRUE);
    GXDrawDone();
}

void BM_FlatLayers(benchmark::State& state) {
    static const bool ready = set_up();
    if (!ready) {
        state.SkipWithError("no GL context or no game art");
        return;
    }
    GXInit(nullptr, 0);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    frame(); // programs and textures made once
    for (auto _ : state)
        frame();
    state.counters["budget_fraction"] =
        benchmark::Counter(f64(state.iterations()) * 0.0167,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlatLayers)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace
