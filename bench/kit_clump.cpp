// The 3D kit: one 640 x 480 frame of 64 lit atomics (a 12 x 16 sphere each, two lights) drawn
// through the default pipeline and finished, against plain GL drawing the same spheres lit by the
// same two lights; and reading a clump stream of those 64 atomics.
#include "GLBaseline.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXListCache.h"
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

RpGeometry* sphere() {
    const int rings = 12, segs = 16;
    RpGeometry* g = RpGeometryCreate((rings + 1) * (segs + 1), rings * segs * 2,
                                     rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segs; ++j) {
            const double th = M_PI * i / rings, ph = 2 * M_PI * j / segs;
            const RwV3d p = {RwReal(std::sin(th) * std::cos(ph)), RwReal(std::cos(th)), RwReal(std::sin(th) * std::sin(ph))};
            g->morphTarget[0].verts[i * (segs + 1) + j] = g->morphTarget[0].normals[i * (segs + 1) + j] = p;
        }
    int k = 0;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            const RwUInt16 a = RwUInt16(i * (segs + 1) + j), b = RwUInt16(a + 1), c = RwUInt16(a + segs + 1), d = RwUInt16(c + 1);
            g->triangles[k++] = {{a, b, c}, 0};
            g->triangles[k++] = {{b, d, c}, 0};
        }
    RpMaterial* m = RpMaterialCreate();
    _rpMaterialListAppendMaterial(&g->matList, m);
    RpMaterialDestroy(m);
    const RwSphere s = {{0, 0, 0}, 1};
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
    RpGeometryUnlock(g);
    return g;
}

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
        RpGeometry* g = sphere();
        for (int i = 0; i < 64; ++i) {
            RpAtomic* a = RpAtomicCreate();
            RwFrame* f = RwFrameCreate();
            RwFrameGetMatrix(f)->pos = {RwReal(i % 8) * 2.5f - 8.75f, RwReal(i / 8) * 2.5f - 8.75f, 0};
            RwMatrixUpdate(RwFrameGetMatrix(f));
            RwFrameAddChild(root, f);
            RpAtomicSetFrame(a, f);
            RpAtomicSetGeometry(a, g, 0);
            RpClumpAddAtomic(clump, a);
        }
        RpGeometryDestroy(g);
        RpWorldAddClump(world, clump);
        RpLight* amb = RpLightCreate(rpLIGHTAMBIENT);
        RpLight* dir = RpLightCreate(rpLIGHTDIRECTIONAL);
        RpLightSetFrame(dir, RwFrameCreate());
        RpWorldAddLight(world, amb);
        RpWorldAddLight(world, dir);
        raster = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
        camera = RwCameraCreate();
        camFrame = RwFrameCreate();
        RwFrameGetMatrix(camFrame)->pos = {0, 0, -25};
        RwFrameUpdateObjects(camFrame);
        RwCameraSetFrame(camera, camFrame);
        RwCameraSetRaster(camera, raster);
        RwCameraSetFarClipPlane(camera, 100);
        const RwV2d vw = {0.5f, 0.375f};
        RwCameraSetViewWindow(camera, &vw);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void kit_frame() {
    Scene& s = scene();
    const RwRGBA bg = {0, 0, 0, 255};
    RwCameraClear(s.camera, &bg, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(s.camera);
    RpClumpRender(s.clump);
    RwCameraEndUpdate(s.camera);
    RwCameraShowRaster(s.camera, nullptr, 1);
    GXDrawDone();
}

// The same spheres from one static vertex and index buffer, lit per vertex by an ambient and a
// directional light, one draw per sphere.
struct Baseline {
    glbase::Target target;
    GLuint prog = 0, vao = 0, vbo = 0, ibo = 0;
    GLint u_mvp = -1, u_mv = -1;
    GLsizei count = 0;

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
                               R"(#version 330 core
in vec4 v_col;
out vec4 o_col;
void main() { o_col = v_col; })");
        u_mvp = glGetUniformLocation(prog, "u_mvp");
        u_mv = glGetUniformLocation(prog, "u_mv");
        glUseProgram(prog);
        glUniform3f(glGetUniformLocation(prog, "u_ldir"), 0, 0, 1);
        glUniform4f(glGetUniformLocation(prog, "u_lcol"), 1, 1, 1, 1);
        glUniform4f(glGetUniformLocation(prog, "u_amb"), 0.2f, 0.2f, 0.2f, 1);
        glUniform4f(glGetUniformLocation(prog, "u_mat"), 1, 1, 1, 1);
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

    void frame() {
        glbase::KeepGXState keep;
        target.begin(true);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glUseProgram(prog);
        glBindVertexArray(vao);
        // The camera 25 units back looking along +z, view window 0.5 x 0.375, far plane 100.
        const float n = 0.05f, f = 100.0f;
        for (int i = 0; i < 64; ++i) {
            const float x = float(i % 8) * 2.5f - 8.75f, y = float(i / 8) * 2.5f - 8.75f, z = 25.0f;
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
                                   2.0f * x,
                                   y / 0.375f,
                                   z * (f + n) / (f - n) - 2 * f * n / (f - n),
                                   z};
            const float mv[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            glUniformMatrix4fv(u_mvp, 1, GL_FALSE, mvp);
            glUniformMatrix3fv(u_mv, 1, GL_FALSE, mv);
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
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
    const u64 draws = gx::draw_stats().draws;
    kit_frame();
    state.counters["draws_per_frame"] = double(gx::draw_stats().draws - draws);
    for (auto _ : state)
        kit_frame();
    const gx::ListCacheStats after = gx::list_cache_stats();
    state.counters["budget_fraction"] =
        benchmark::Counter(double(state.iterations()) * 0.016667,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["list_builds"] = double(after.builds - before.builds);
    Baseline& b = baseline();
    if (const char* path = std::getenv("KIT_FRAME_PPM")) { // the frame buffer, to compare by eye
        std::vector<u8> px;
        if (FILE* f = gx_read_efb_rgba(0, 0, 640, 480, &px) ? std::fopen(path, "wb") : nullptr) {
            std::fprintf(f, "P6\n640 480\n255\n");
            for (size_t i = 0; i < px.size(); i += 4)
                std::fwrite(&px[i], 1, 3, f);
            std::fclose(f);
        }
    }
    b.frame();
    b.target.dump("KIT_FRAME_BASELINE_PPM");
    state.counters["x_baseline"] = glbase::ratio_in_turns(kit_frame, [&] { b.frame(); });
}
BENCHMARK(BM_KitFrame64LitAtomics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KitFrame64LitAtomicsGLBaseline(benchmark::State& state) {
    Baseline& b = baseline();
    b.frame();
    for (auto _ : state)
        b.frame();
    state.counters["budget_fraction"] =
        benchmark::Counter(double(state.iterations()) * 0.016667, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KitFrame64LitAtomicsGLBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KitClumpStreamRead(benchmark::State& state) {
    Scene& s = scene();
    RwStream* w = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    RpClumpStreamWrite(s.clump, w);
    RwMemory m = {};
    RwStreamClose(w, &m);
    for (auto _ : state) {
        RwStream* r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m);
        RpClump* c = RpClumpStreamRead(r);
        RwStreamClose(r, nullptr);
        benchmark::DoNotOptimize(c);
        RpClumpDestroy(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * m.length);
    RwFree(m.start);
}
BENCHMARK(BM_KitClumpStreamRead)->Unit(benchmark::kMicrosecond);

} // namespace
