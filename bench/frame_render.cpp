// The frame render: one 640 x 480 frame of 64 game objects (a 12 x 16 sphere each), 32 of them
// translucent and so drawn through the sort tree, lit by an ambient and a directional light from
// the light lists; against plain GL drawing the same spheres with the same lights, the
// translucent ones sorted back to front on the CPU each frame.
#include "GLBaseline.h"
#include "support/heaps.h"
#include "support/kit_scene.h"
#include "fight/game.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"
#include "render/display.h"
#include "render/light.h"
#include "render/qx_plugins.h"
#include "render/qx_transl.h"
#include "stage/cam.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Builds one scene on first use and times two renderers over it. Both take their positions from
// place() and the opaque or translucent choice from translucent(), so a change to either moves the
// two sides together; colours, lights and the camera distance are written out once per side and
// must be kept equal by hand. The game side runs Render() over the objects that Scene registers,
// while the GL side issues its own draws in Baseline::frame(). Scene has to come first because its
// constructor opens the video, so Baseline's constructor calls scene() before any GL work.
constexpr int kObjects = 64;

// Eight columns by eight rows, 2.5 apart and centred on the origin, with five depths repeating
// along the index. Object 13 gets x = 5 * 2.5 - 8.75 = 3.75, y = 1 * 2.5 - 8.75 = -6.25 and z = 3
// * 1.5 = 4.5.
RwV3d place(int i) {
    return {RwReal(i % 8) * 2.5f - 8.75f, RwReal(i / 8) * 2.5f - 8.75f, RwReal(i % 5) * 1.5f};
}
bool translucent(int i) {
    return (i + i / 8) % 2 == 1; // a checkerboard: 32 of 64
}

RpGeometry* sphere(RwRGBA colour) {
    return benchkit::sphere_geometry(rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT |
                                         rpGEOMETRYMODULATEMATERIALCOLOR,
                                     &colour);
}

struct Scene {
    RwFrame* camFrame;

    Scene() {
        if (!host::video_open({.headless = true})) std::abort();
        if (!benchkit::start_heaps()) std::abort();
        benchkit::start_object_tables();
        benchkit::start_object_kit();
        start_obj_proc();
        init_transl_system();
        World = RpWorldCreate(nullptr);
        RpGeometry* opaque = sphere({200, 200, 200, 255});
        RpGeometry* glass = sphere({120, 160, 255, 128});
        for (int i = 0; i < kObjects; ++i) {
            RpClump* c = RpClumpCreate();
            RwFrame* root = RwFrameCreate();
            RpClumpSetFrame(c, root);
            RwFrame* f = RwFrameCreate();
            RwFrameAddChild(root, f);
            RpAtomic* a = RpAtomicCreate();
            RpAtomicSetFrame(a, f);
            RpAtomicSetGeometry(a, translucent(i) ? glass : opaque, 0);
            RpClumpAddAtomic(c, a);
            QXSOBJDATA(a)->word = translucent(i) ? QX_ATOMIC_TRANSLUCENT | 1 : 1;
            // The position is written straight into the matrix, so RwFrameUpdateObjects has to
            // follow for the root and the atomic's child frame to pick it up.
            RwFrameGetMatrix(root)->pos = place(i);
            RwFrameUpdateObjects(root);
            RpWorldAddClump(World, c);
            qxobj* o = get_qxobj(0x1001, c);
            if (!o) std::abort();
            QXOBJDATA(c)->obj = o;
            o->light_mask = 0x10 | 0x4;
            o->motion_flags = 0;
            insert_fgnd_qxobj(o);
        }
        // Gives up only the creator's reference: the atomics hold their own, so each geometry
        // lives on, shared by 32 objects.
        RpGeometryDestroy(opaque);
        RpGeometryDestroy(glass);
        // Static, so that the addresses given to load_light stay valid after the constructor
        // returns.
        static const light_def ambient = {LIGHT_AMBIENT, nullptr, 0x10, {0.2f, 0.2f, 0.2f, 1}};
        static const light_def sun = {LIGHT_DIRECTIONAL, nullptr, 0, {1, 1, 1, 1}};
        load_light(&ambient, &ambient_light_list, nullptr);
        load_light(&sun, &plyr_light_list, nullptr);
        p_obj(); // places the light's carrier

        Camera = RwCameraCreate();
        camFrame =
            benchkit::aim_camera(Camera, RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA), 25);
        RwCameraSetZRaster(Camera, RwRasterCreate(640, 480, 0, rwRASTERTYPEZBUFFER));
        RpWorldAddCamera(World, Camera);
        camera_obj = get_qxobj_frame(0x7000, camFrame);
        qxitem_set(&camera_item, &camera_obj->header);
        set_background_color(0, 0, 0, 255);
        display_off = 0;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// GXDrawDone waits for the drawing to finish, so the time covers the whole frame and not just the
// queueing of its commands.
void game_frame() {
    scene();
    Render();
    GXDrawDone();
}

struct Baseline {
    glbase::Target target;
    glbase::SphereMesh sphere;
    GLuint prog = 0;
    GLint u_mvp = -1, u_mat = -1;

    Baseline() {
        scene();
        target.init();
        // Repeats the scene's 0.2 ambient and white directional light: a normal facing the camera
        // gets 0.2 + 1, clamped to 1, and one at right angles to the light gets 0.2. The normals
        // need no matrix because the spheres are only moved, not turned.
        prog = glbase::compile(R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
uniform mat4 u_mvp;
uniform vec4 u_mat;
out vec4 v_col;
void main() {
    gl_Position = u_mvp * vec4(a_pos, 1.0);
    vec3 n = normalize(a_nrm);
    vec4 lit = clamp(vec4(0.2, 0.2, 0.2, 1.0) + vec4(1.0) * max(dot(n, vec3(0, 0, -1)), 0.0),
                     0.0, 1.0);
    v_col = vec4(u_mat.rgb * lit.rgb, u_mat.a);
})",
                               glbase::kColourFragment);
        u_mvp = glGetUniformLocation(prog, "u_mvp");
        u_mat = glGetUniformLocation(prog, "u_mat");
        sphere.init();
    }

    // Relies on the program and vertex array that frame() has bound. The two colours are those of
    // glass and opaque in Scene, scaled to 0..1.
    void draw(int i) {
        const RwV3d p = place(i);
        // The camera looks from 25 in front of the z = 0 plane, so the spheres' centres lie at
        // depths 25 to 31.
        const std::array<float, 16> mvp = glbase::camera_mvp(p.x, p.y, p.z + 25.0f);
        glUniformMatrix4fv(u_mvp, 1, GL_FALSE, mvp.data());
        if (translucent(i))
            glUniform4f(u_mat, 120 / 255.0f, 160 / 255.0f, 1.0f, 128 / 255.0f);
        else
            glUniform4f(u_mat, 200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f);
        glDrawElements(GL_TRIANGLES, sphere.count, GL_UNSIGNED_INT, nullptr);
    }

    void frame() {
        glbase::KeepGXState keep;
        target.begin(true);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glUseProgram(prog);
        glBindVertexArray(sphere.vao);
        glDisable(GL_BLEND);
        std::array<int, kObjects> order;
        int n = 0;
        // Opaque spheres are drawn as they are met and translucent ones only noted: these must
        // blend over finished opaque pixels, so they wait for the second loop.
        for (int i = 0; i < kObjects; ++i)
            if (translucent(i))
                order[size_t(n++)] = i;
            else
                draw(i);
        // Only the first n entries have been filled, so the sort stops there. A larger z is
        // farther away and goes first; spheres of equal depth may come out in any order.
        std::sort(order.begin(), order.begin() + n,
                  [](int a, int b) { return place(a).z > place(b).z; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (int k = 0; k < n; ++k)
            draw(order[size_t(k)]);
        target.end();
    }
};

Baseline& baseline() {
    static Baseline b;
    return b;
}

void BM_FrameRender64Objects32Translucent(benchmark::State& state) {
    game_frame(); // instanced, programs made
    game_frame();
    for (auto _ : state)
        game_frame();
    benchkit::report_budget_fraction(state);
    // Comes after the timed loop, so the extra frame and the file writing stay out of the result.
    if (const char* path = std::getenv("FRAME_RENDER_PPM")) { // the frame buffer, to compare by eye
        game_frame();
        benchkit::write_frame_ppm(path);
    }
    Baseline& b = baseline();
    b.frame();
    b.target.dump("FRAME_RENDER_BASELINE_PPM");
    state.counters["x_baseline"] = glbase::ratio_in_turns(game_frame, [&] { b.frame(); });
}
BENCHMARK(BM_FrameRender64Objects32Translucent)->Unit(benchmark::kMillisecond)->UseRealTime();

// Can be run alone through a benchmark filter, since baseline() builds the scene on its first use.
void BM_FrameRender64Objects32TranslucentGLBaseline(benchmark::State& state) {
    benchkit::run_gl_baseline(state, baseline());
}
BENCHMARK(BM_FrameRender64Objects32TranslucentGLBaseline)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
