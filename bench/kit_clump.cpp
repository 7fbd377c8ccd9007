// The 3D kit: one 640 x 480 frame of 64 lit atomics (a 12 x 16 sphere each, two lights) drawn
// through the default pipeline and finished, against plain GL drawing the same spheres lit by the
// same two lights; and reading a clump stream of those 64 atomics.
#include "GLBaseline.h"
#include "support/kit_scene.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXListCache.h"
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwStream.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

namespace {

// Draws one clump through the kit and the same grid of spheres through hand-written GL, compares
// the two, and times reading the clump back from memory. Both scenes are function-local statics
// made on first use, so the benchmarks share one engine and one clump. The baseline's constructor
// calls scene() before it touches GL, because that is where the video is opened. The frame
// benchmark takes its list and draw counters before it makes or draws the baseline, so the
// baseline's work stays out of them.
struct Scene {
    RpWorld* world;
    RpClump* clump;
    RwCamera* camera;
    RwRaster* raster;
    RwFrame* camFrame;

    Scene() {
        if (!host::video_open({.headless = true})) std::abort();
        RwEngineInit(nullptr, 0, 0x200000);
        RwEngineOpen(nullptr);
        RwEngineStart();
        world = RpWorldCreate(nullptr);
        clump = RpClumpCreate();
        RwFrame* root = RwFrameCreate();
        RpClumpSetFrame(clump, root);
        RpGeometry* g =
            benchkit::sphere_geometry(rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
        for (int i = 0; i < 64; ++i)
            benchkit::grid_atomic(clump, root, g, i);
        // The atomics go on using this geometry, so the call only gives up the creator's own
        // reference.
        RpGeometryDestroy(g);
        RpWorldAddClump(world, clump);
        benchkit::add_two_lights(world);
        raster = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
        camera = RwCameraCreate();
        // The distance 25 has to match the 25.0f the baseline gives to camera_mvp, or the two
        // would cover different numbers of pixels.
        camFrame = benchkit::aim_camera(camera, raster, 25);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void kit_frame() {
    Scene& s = scene();
    benchkit::camera_frame(s.camera, [&] { RpClumpRender(s.clump); });
}

// The same spheres from one static vertex and index buffer, lit per vertex by an ambient and a
// directional light, one draw per sphere.
struct Baseline {
    glbase::Target target;
    glbase::SphereMesh sphere;
    GLuint prog = 0;
    GLint u_mvp = -1, u_mv = -1;

    Baseline() {
        scene();
        target.init();
        prog = glbase::compile(R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
uniform mat4 u_mvp;
uniform mat3 u_mv;
uniform vec3 u_ldir;
uniform vec4 u_lcol;
uniform vec4 u_amb;
uniform vec4 u_mat;
out vec4 v_col;
void main() {
    gl_Position = u_mvp * vec4(a_pos, 1.0);
    vec3 n = normalize(u_mv * a_nrm);
    v_col = u_mat * clamp(u_amb + u_lcol * max(dot(n, -u_ldir), 0.0), 0.0, 1.0);
})",
                               glbase::kColourFragment);
        u_mvp = glGetUniformLocation(prog, "u_mvp");
        u_mv = glGetUniformLocation(prog, "u_mv");
        // glUniform calls write to the program in use, so it is bound first. The values stay in
        // the program, which is why frame() uploads just the two matrices.
        glUseProgram(prog);
        // The light travels along +z, away from the camera. A normal of (0, 0, -1) facing the
        // camera gets 0.2 + 1.0, clamped to 1.0; one facing away gets the ambient 0.2 alone.
        glUniform3f(glGetUniformLocation(prog, "u_ldir"), 0, 0, 1);
        glUniform4f(glGetUniformLocation(prog, "u_lcol"), 1, 1, 1, 1);
        glUniform4f(glGetUniformLocation(prog, "u_amb"), 0.2f, 0.2f, 0.2f, 1);
        glUniform4f(glGetUniformLocation(prog, "u_mat"), 1, 1, 1, 1);
        sphere.init();
    }

    // Sets its depth, blend and cull state on each call, since kit frames run in between when the
    // two are timed in turns.
    void frame() {
        glbase::KeepGXState keep;
        target.begin(true);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glUseProgram(prog);
        glBindVertexArray(sphere.vao);
        // The camera 25 units back looking along +z, view window 0.5 x 0.375, far plane 100.
        for (int i = 0; i < 64; ++i) {
            // Centres an 8 x 8 grid on the origin: columns 0 and 7 land at -8.75 and 8.75, and i =
            // 10 (column 2, row 1) at (-3.75, -6.25).
            const std::array<float, 16> mvp =
                glbase::camera_mvp(float(i % 8) * 2.5f - 8.75f, float(i / 8) * 2.5f - 8.75f, 25.0f);
            // The spheres are moved but not turned, so their normals need no rotation.
            const float mv[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            glUniformMatrix4fv(u_mvp, 1, GL_FALSE, mvp.data());
            glUniformMatrix3fv(u_mv, 1, GL_FALSE, mv);
            glDrawElements(GL_TRIANGLES, sphere.count, GL_UNSIGNED_INT, nullptr);
        }
        target.end();
    }
};

Baseline& baseline() {
    static Baseline b;
    return b;
}

void BM_KitFrame64LitAtomics(benchmark::State& state) {
    kit_frame(); // instanced, programs made
    const gx::ListCacheStats before = gx::list_cache_stats();
    // The draw count is a running total, so one untimed frame between two readings gives the draws
    // of a single frame.
    const u64 draws = gx::draw_stats().draws;
    kit_frame();
    state.counters["draws_per_frame"] = double(gx::draw_stats().draws - draws);
    for (auto _ : state)
        kit_frame();
    // Read before the ratio below runs more kit frames. The difference covers the counting frame
    // and the timed loop together, and is a total, not a per-frame figure.
    const gx::ListCacheStats after = gx::list_cache_stats();
    benchkit::report_budget_fraction(state);
    state.counters["list_builds"] = double(after.builds - before.builds);
    Baseline& b = baseline();
    if (const char* path = std::getenv("KIT_FRAME_PPM")) // the frame buffer, to compare by eye
        benchkit::write_frame_ppm(path);
    b.frame();
    b.target.dump("KIT_FRAME_BASELINE_PPM");
    state.counters["x_baseline"] = glbase::ratio_in_turns(kit_frame, [&] { b.frame(); });
}
BENCHMARK(BM_KitFrame64LitAtomics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KitFrame64LitAtomicsGLBaseline(benchmark::State& state) {
    benchkit::run_gl_baseline(state, baseline());
}
BENCHMARK(BM_KitFrame64LitAtomicsGLBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KitClumpStreamRead(benchmark::State& state) {
    Scene& s = scene();
    RwStream* w = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    RpClumpStreamWrite(s.clump, w);
    RwMemory m = {};
    // Closing the write stream hands its memory block to m. The read streams below close with
    // nullptr and leave the block in place for the next iteration, so it is freed once, after the
    // loop.
    RwStreamClose(w, &m);
    for (auto _ : state) {
        RwStream* r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m);
        RpClump* c = RpClumpStreamRead(r);
        RwStreamClose(r, nullptr);
        benchmark::DoNotOptimize(c);
        // Destroying the clump is inside the timed loop, so the reported time is a read plus a
        // destroy.
        RpClumpDestroy(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * m.length);
    RwFree(m.start);
}
BENCHMARK(BM_KitClumpStreamRead)->Unit(benchmark::kMicrosecond);

} // namespace
