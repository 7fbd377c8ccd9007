// The frame render: one 640 x 480 frame of 64 game objects (a 12 x 16 sphere each), 32 of them
// translucent and so drawn through the sort tree, lit by an ambient and a directional light from
// the light lists; against plain GL drawing the same spheres with the same lights, the
// translucent ones sorted back to front on the CPU each frame.
#include "GLBaseline.h"
#include "fight/game.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/os/OSArena.h"
#include "render/display.h"
#include "render/light.h"
#include "render/qx_plugins.h"
#include "render/qx_transl.h"
#include "stage/cam.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kObjects = 64;

RwV3d place(int i) {
    return {RwReal(i % 8) * 2.5f - 8.75f, RwReal(i / 8) * 2.5f - 8.75f, RwReal(i % 5) * 1.5f};
}
bool translucent(int i) {
    return (i + i / 8) % 2 == 1; // a checkerboard: 32 of 64
}

RpGeometry* sphere(RwRGBA colour) {
    const int rings = 12, segs = 16;
    RpGeometry* g = RpGeometryCreate((rings + 1) * (segs + 1), rings * segs * 2,
                                     rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT |
                                         rpGEOMETRYMODULATEMATERIALCOLOR);
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segs; ++j) {
            const double th = M_PI * i / rings, ph = 2 * M_PI * j / segs;
            const RwV3d p = {RwReal(std::sin(th) * std::cos(ph)), RwReal(std::cos(th)),
                             RwReal(std::sin(th) * std::sin(ph))};
            g->morphTarget[0].verts[i * (segs + 1) + j] = p;
            g->morphTarget[0].normals[i * (segs + 1) + j] = p;
        }
    int k = 0;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            const RwUInt16 a = RwUInt16(i * (segs + 1) + j), b = RwUInt16(a + 1),
                           c = RwUInt16(a + segs + 1), d = RwUInt16(c + 1);
            g->triangles[k++] = {{a, b, c}, 0};
            g->triangles[k++] = {{b, d, c}, 0};
        }
    RpMaterial* m = RpMaterialCreate();
    RpMaterialSetColor(m, &colour);
    _rpMaterialListAppendMaterial(&g->matList, m);
    RpMaterialDestroy(m);
    const RwSphere s = {{0, 0, 0}, 1};
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
    RpGeometryUnlock(g);
    return g;
}

struct Scene {
    RwFrame* camFrame;

    Scene() {
        if (!host::video_open({.headless = true})) std::abort();
        OSInit();
        if (jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr) != 1 || jqMemHeapInit() != 1)
            std::abort();
        renew_global_instance_ctr();
        init_free_qxptrs();
        init_qxproc();
        RwEngineInit(setup_memory_functions(), 0, 0x200000);
        RpClumpQxobjPluginAttach();
        RpAtomicQxsobjPluginAttach();
        RpMaterialQxmaterialPluginAttach();
        RwEngineOpen(nullptr);
        RwEngineStart();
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
        RpGeometryDestroy(opaque);
        RpGeometryDestroy(glass);
        static const light_def ambient = {LIGHT_AMBIENT, nullptr, 0x10, {0.2f, 0.2f, 0.2f, 1}};
        static const light_def sun = {LIGHT_DIRECTIONAL, nullptr, 0, {1, 1, 1, 1}};
        load_light(&ambient, &ambient_light_list, nullptr);
        load_light(&sun, &plyr_light_list, nullptr);
        p_obj(); // places the light's carrier

        Camera = RwCameraCreate();
        camFrame = RwFrameCreate();
        RwFrameGetMatrix(camFrame)->pos = {0, 0, -25};
        RwFrameUpdateObjects(camFrame);
        RwCameraSetFrame(Camera, camFrame);
        RwCameraSetRaster(Camera, RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(Camera, RwRasterCreate(640, 480, 0, rwRASTERTYPEZBUFFER));
        RwCameraSetFarClipPlane(Camera, 100);
        const RwV2d vw = {0.5f, 0.375f};
        RwCameraSetViewWindow(Camera, &vw);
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

void game_frame() {
    scene();
    Render();
    GXDrawDone();
}

struct Baseline {
    glbase::Target target;
    GLuint prog = 0, vao = 0, vbo = 0, ibo = 0;
    GLint u_mvp = -1, u_mat = -1;
    GLsizei count = 0;

    Baseline() {
        scene();
        target.init();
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
                               R"(#version 330 core
in vec4 v_col;
out vec4 o_col;
void main() { o_col = v_col; })");
        u_mvp = glGetUniformLocation(prog, "u_mvp");
        u_mat = glGetUniformLocation(prog, "u_mat");
        const int rings = 12, segs = 16;
        std::vector<float> verts;
        for (int i = 0; i <= rings; ++i)
            for (int j = 0; j <= segs; ++j) {
                const double th = M_PI * i / rings, ph = 2 * M_PI * j / segs;
                const float p[3] = {float(std::sin(th) * std::cos(ph)), float(std::cos(th)),
                                    float(std::sin(th) * std::sin(ph))};
                verts.insert(verts.end(), {p[0], p[1], p[2], p[0], p[1], p[2]});
            }
        std::vector<unsigned> idx;
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segs; ++j) {
                const unsigned a = unsigned(i * (segs + 1) + j), b = a + 1, c = a + segs + 1,
                               d = c + 1;
                idx.insert(idx.end(), {a, b, c, b, d, c});
            }
        count = GLsizei(idx.size());
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * 4), verts.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        glBindVertexArray(0);
    }

    void draw(int i) {
        const float n = 0.05f, f = 100.0f;
        const RwV3d p = place(i);
        const float z = p.z + 25.0f;
        const float mvp[16] = {2.0f,
                               0,
                               0,
                               0,
                               0,
                               1 / 0.375f,
                               0,
                               0,
                               0,
                               0,
                               (f + n) / (f - n),
                               1,
                               2.0f * p.x,
                               p.y / 0.375f,
                               z * (f + n) / (f - n) - 2 * f * n / (f - n),
                               z};
        glUniformMatrix4fv(u_mvp, 1, GL_FALSE, mvp);
        if (translucent(i))
            glUniform4f(u_mat, 120 / 255.0f, 160 / 255.0f, 1.0f, 128 / 255.0f);
        else
            glUniform4f(u_mat, 200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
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
        glBindVertexArray(vao);
        glDisable(GL_BLEND);
        std::array<int, kObjects> order;
        int n = 0;
        for (int i = 0; i < kObjects; ++i)
            if (translucent(i))
                order[size_t(n++)] = i;
            else
                draw(i);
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
    state.counters["budget_fraction"] =
        benchmark::Counter(double(state.iterations()) * 0.016667,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (const char* path = std::getenv("FRAME_RENDER_PPM")) { // the frame buffer, to compare by eye
        game_frame();
        std::vector<u8> px;
        if (FILE* f = gx_read_efb_rgba(0, 0, 640, 480, &px) ? std::fopen(path, "wb") : nullptr) {
            std::fprintf(f, "P6\n640 480\n255\n");
            for (size_t i = 0; i < px.size(); i += 4)
                std::fwrite(&px[i], 1, 3, f);
            std::fclose(f);
        }
    }
    Baseline& b = baseline();
    b.frame();
    b.target.dump("FRAME_RENDER_BASELINE_PPM");
    state.counters["x_baseline"] = glbase::ratio_in_turns(game_frame, [&] { b.frame(); });
}
BENCHMARK(BM_FrameRender64Objects32Translucent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameRender64Objects32TranslucentGLBaseline(benchmark::State& state) {
    Baseline& b = baseline();
    b.frame();
    for (auto _ : state)
        b.frame();
    state.counters["budget_fraction"] =
        benchmark::Counter(double(state.iterations()) * 0.016667,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameRender64Objects32TranslucentGLBaseline)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
