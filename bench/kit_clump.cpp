// The 3D kit: one 640 x 480 frame of 64 lit atomics (a 12 x 16 sphere each, two lights) drawn
// through the default pipeline and finished; and reading a clump stream of those 64 atomics.
#include "platform/gx/GX.h"
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

void BM_KitFrame64LitAtomics(benchmark::State& state) {
    Scene& s = scene();
    const RwRGBA bg = {0, 0, 0, 255};
    for (auto _ : state) {
        RwCameraClear(s.camera, &bg, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(s.camera);
        RpClumpRender(s.clump);
        RwCameraEndUpdate(s.camera);
        RwCameraShowRaster(s.camera, nullptr, 1);
        GXDrawDone();
    }
    state.counters["budget_fraction"] =
        benchmark::Counter(double(state.iterations()) * 0.016667, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KitFrame64LitAtomics)->Unit(benchmark::kMillisecond);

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
