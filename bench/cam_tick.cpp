// One tick of the fight camera as the scheduler runs it (the dispatch with the pre-wake hook that
// computes the frustum values, adj_cam_pos reframing with both fighters walking, and the camera
// object's update), against a plain call of adj_cam_pos in the same scene.
#include "fight/constrain.h"
#include "kernel/main.h"
#include "render/display.h"
#include "rig/plyr.h"
#include "stage/cam.h"
#include "support/heaps.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Scene {
    Scene() {
        if (!benchkit::start_heaps()) std::abort();
        benchkit::start_object_tables();
        benchkit::start_object_kit();
        screen_width = 640;
        screen_height = 480;
        if (!init_camera()) std::abort();
        p1_obj = get_qxobj_frame(0x1001, nullptr);
        p2_obj = get_qxobj_frame(0x1002, nullptr);
        if (!p1_obj || !p2_obj) std::abort();
        p1_pdata = &records[0];
        p2_pdata = &records[1];
        game_state = 5;
    }
    // The fighters a little further apart each tick, so that every tick reframes.
    void Step() {
        t = t > 3.0f ? 1.0f : t + 0.001f;
        p1_obj->pos = {-t, 0.0f, 0.3f};
        p2_obj->pos = {t, 0.0f, -0.3f};
        p_constrain_players();
    }
    qxpdata_plyr records[2] = {};
    f32 t = 1.0f;
};

Scene& scene() {
    static Scene* s = new Scene;
    return *s;
}

void BM_CameraTick(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.Step();
        qxproc_dispatch();
        update_qxobj(camera_obj);
    }
}
BENCHMARK(BM_CameraTick);

void BM_AdjCamPosPlain(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.Step();
        adj_cam_pos();
    }
}
BENCHMARK(BM_AdjCamPosPlain);

} // namespace
