#pragma once
// The 3D kit side the frame benchmarks share: the 12 x 16 sphere, the camera some units back
// along -z with a 0.5 x 0.375 view window, one finished frame through it, the frame buffer as a
// picture, and the frame's share of the 16.7 ms budget.
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace benchkit {

constexpr int kSphereRings = 12, kSphereSegments = 16;

// A unit sphere of one material; with rpGEOMETRYTEXTURED2 in `flags`, two sets of coordinates
// (the second at twice the rate).
inline RpGeometry* sphere_geometry(RwUInt32 flags, const RwRGBA* colour = nullptr,
                                   RwTexture* texture = nullptr) {
    const int rings = kSphereRings, segs = kSphereSegments;
    RpGeometry* g = RpGeometryCreate((rings + 1) * (segs + 1), rings * segs * 2, flags);
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segs; ++j) {
            const double th = M_PI * i / rings, ph = 2 * M_PI * j / segs;
            const RwV3d p = {RwReal(std::sin(th) * std::cos(ph)), RwReal(std::cos(th)),
                             RwReal(std::sin(th) * std::sin(ph))};
            const int v = i * (segs + 1) + j;
            g->morphTarget[0].verts[v] = g->morphTarget[0].normals[v] = p;
            if (flags & rpGEOMETRYTEXTURED2) {
                g->texCoords[0][v] = {RwReal(j) / segs, RwReal(i) / rings};
                g->texCoords[1][v] = {RwReal(j) / segs * 2, RwReal(i) / rings * 2};
            }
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
    if (colour) RpMaterialSetColor(m, colour);
    if (texture) RpMaterialSetTexture(m, texture);
    _rpMaterialListAppendMaterial(&g->matList, m);
    RpMaterialDestroy(m);
    const RwSphere s = {{0, 0, 0}, 1};
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
    RpGeometryUnlock(g);
    return g;
}

// An atomic of `g` on a frame of its own below `root`, at place `i` of an 8 x 8 grid (2.5 apart,
// centred on the origin), in `clump`.
inline RpAtomic* grid_atomic(RpClump* clump, RwFrame* root, RpGeometry* g, int i) {
    RpAtomic* a = RpAtomicCreate();
    RwFrame* f = RwFrameCreate();
    RwFrameGetMatrix(f)->pos = {RwReal(i % 8) * 2.5f - 8.75f, RwReal(i / 8) * 2.5f - 8.75f, 0};
    RwMatrixUpdate(RwFrameGetMatrix(f));
    RwFrameAddChild(root, f);
    RpAtomicSetFrame(a, f);
    RpAtomicSetGeometry(a, g, 0);
    RpClumpAddAtomic(clump, a);
    return a;
}

// An ambient light (of `ambient`, when given) and a directional one on a frame of its own, in
// `world`; returns the directional one.
inline RpLight* add_two_lights(RpWorld* world, const RwRGBAReal* ambient = nullptr) {
    RpLight* amb = RpLightCreate(rpLIGHTAMBIENT);
    if (ambient) RpLightSetColor(amb, ambient);
    RpLight* dir = RpLightCreate(rpLIGHTDIRECTIONAL);
    RpLightSetFrame(dir, RwFrameCreate());
    RpWorldAddLight(world, amb);
    RpWorldAddLight(world, dir);
    return dir;
}

// The camera `back` units behind the origin looking along +z, far plane 100; returns its frame.
inline RwFrame* aim_camera(RwCamera* camera, RwRaster* raster, RwReal back) {
    RwFrame* f = RwFrameCreate();
    RwFrameGetMatrix(f)->pos = {0, 0, -back};
    RwFrameUpdateObjects(f);
    RwCameraSetFrame(camera, f);
    RwCameraSetRaster(camera, raster);
    RwCameraSetFarClipPlane(camera, 100);
    const RwV2d vw = {0.5f, 0.375f};
    RwCameraSetViewWindow(camera, &vw);
    return f;
}

// One frame: cleared to black, `draw` inside the camera's update, shown and finished.
template <typename Draw> void camera_frame(RwCamera* camera, Draw&& draw) {
    const RwRGBA bg = {0, 0, 0, 255};
    RwCameraClear(camera, &bg, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(camera);
    draw();
    RwCameraEndUpdate(camera);
    RwCameraShowRaster(camera, nullptr, 1);
    GXDrawDone();
}

// The frame buffer as a PPM, to compare by eye.
inline void write_frame_ppm(const char* path) {
    std::vector<u8> px;
    if (FILE* f = gx_read_efb_rgba(0, 0, 640, 480, &px) ? std::fopen(path, "wb") : nullptr) {
        std::fprintf(f, "P6\n640 480\n255\n");
        for (size_t i = 0; i < px.size(); i += 4)
            std::fwrite(&px[i], 1, 3, f);
        std::fclose(f);
    }
}

// Counter budget_fraction: the frame's share of a 60 Hz frame.
inline void report_budget_fraction(benchmark::State& state) {
    state.counters["budget_fraction"] =
        benchmark::Counter(double(state.iterations()) * 0.016667,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The plain-GL side of a frame benchmark on its own.
template <typename Baseline> void run_gl_baseline(benchmark::State& state, Baseline& b) {
    b.frame();
    for (auto _ : state)
        b.frame();
    report_budget_fraction(state);
}

} // namespace benchkit
