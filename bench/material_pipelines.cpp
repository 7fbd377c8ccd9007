// The game's material pipelines: one 640 x 480 frame of 64 textured, lit spheres drawn through
// the texture-transform callback (dual pass, both matrices scrolled every frame) and through the
// specular-skin callback, against the same frame through the kit's default callback. Counters:
// the frame's share of the 16.7 ms budget, its ratio to the default frame (timed in turns), and
// the GX program cache over the timed frames: programs compiled (0 when none is compiled twice)
// and the hit rate.
#include "GLBaseline.h"
#include "support/kit_scene.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXShaderCache.h"
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/kit3d/RwTexture.h"
#include "render/RpMatTexTransform.h"
#include "render/alphapass.h"
#include "render/qx_plugins.h"
#include "render/highlight_skin.h"
#include "render/uvscrollgcn.h"
#include "stage/cam.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds three clumps of 64 spheres that differ only in how their materials are set up, and times
// a frame of each with the same camera, lights and base texture. The scene is made once, on first
// use, and its constructor does the setup in a fixed order: engine and plugins, clumps, lights and
// camera, then the per-material settings. Each benchmark passes its frame function to run(), which
// warms up, resets the program cache counters, times the loop, and only afterwards draws the extra
// frames for the ratio and the picture.
RwTexture* checker(RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a) {
    RwRaster* raster = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwImage* im = RwImageCreate(8, 8, 32);
    RwImageAllocatePixels(im);
    for (int i = 0; i < 64; ++i) {
        // Neighbouring texels alternate between full and half colour, with the same alpha. Texel 1
        // (x 1, y 0) has an odd sum and keeps 200; texel 9 (x 1, y 1) has an even one and gets
        // 100.
        const bool odd = ((i % 8) + (i / 8)) & 1;
        // Indexing by i * 4 relies on rows of exactly 8 * 4 = 32 bytes, with no padding between
        // them.
        RwUInt8* p = im->cpPixels + i * 4;
        p[0] = odd ? r : r / 2, p[1] = odd ? g : g / 2, p[2] = odd ? b : b / 2, p[3] = a;
    }
    RwRasterSetFromImage(raster, im);
    RwImageDestroy(im);
    RwTexture* t = RwTextureCreate(raster);
    RwTextureSetFilterMode(t, rwFILTERLINEAR);
    RwTextureSetAddressing(t, rwTEXTUREADDRESSWRAP);
    return t;
}

// Asks for two sets of texture coordinates and for the material colour to modulate the result. The
// three clumps use the same flags, so the frames compare like with like.
RpGeometry* sphere(RwTexture* texture) {
    return benchkit::sphere_geometry(rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT |
                                         rpGEOMETRYTEXTURED2 | rpGEOMETRYMODULATEMATERIALCOLOR,
                                     nullptr, texture);
}

RpClump* spheres(RwTexture* texture) {
    RpClump* clump = RpClumpCreate();
    RwFrame* root = RwFrameCreate();
    RpClumpSetFrame(clump, root);
    for (int i = 0; i < 64; ++i) {
        RpGeometry* g = sphere(texture); // a geometry (and material) each, as models have
        benchkit::grid_atomic(clump, root, g, i);
        RpGeometryDestroy(g);
    }
    return clump;
}

// Takes the first material only, so the geometry must have at least one.
RpMaterial* material_of(RpAtomic* a) {
    return RpAtomicGetGeometry(a)->matList.materials[0];
}

struct Scene {
    RpWorld* world;
    RpClump* plain;
    RpClump* scrolled;
    RpClump* shiny;
    RwCamera* camera;
    RwRaster* raster;
    RwFrame* camFrame;
    std::vector<RpMaterial*> scrollMaterials;
    RwMatrix m1, m2;

    Scene() {
        if (!host::video_open({.headless = true})) std::abort();
        RpMatGCAlphaPassInstallDeviceHooks();
        RwEngineInit(nullptr, 0, 0x400000);
        // Plugins extend the engine's objects, so they are attached after RwEngineInit and before
        // RwEngineOpen. The chain stops at the first one that fails.
        if (!RpWorldPluginAttach() || !RpSkinPluginAttach() || !specskin_plugin_attach() ||
            !RpMatFXPluginAttach() || !RpMatTexTransformAttach() ||
            !RpMaterialQxmaterialPluginAttach())
            std::abort();
        RwEngineOpen(nullptr);
        RwEngineStart();
        world = RpWorldCreate(nullptr);
        RwTexture* own = checker(200, 160, 90, 255);
        // Alpha 160 makes the second pass see-through: with the source-alpha blend set below, the
        // texture's own alpha weighs it at about 0.63 and leaves 0.37 of the first pass.
        RwTexture* second = checker(60, 120, 240, 160);
        // Separate clumps with their own materials keep the dual-pass and shininess settings out
        // of the plain one, which has to stay the reference.
        plain = spheres(own);
        scrolled = spheres(own);
        shiny = spheres(own);
        for (RpClump* c : {plain, scrolled, shiny})
            RpWorldAddClump(world, c);
        const RwRGBAReal dim = {0.2f, 0.2f, 0.2f, 1};
        RpLight* dir = benchkit::add_two_lights(world, &dim);
        raster = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
        camera = RwCameraCreate();
        camFrame = benchkit::aim_camera(camera, raster, 25);

        // The callback below is a lambda without captures, as a plain function pointer needs, so
        // it reaches the texture through the scene passed as its data.
        second_ = second;
        RpClumpForAllAtomics(
            scrolled,
            [](RpAtomic* a, void* data) -> RpAtomic* {
                auto* s = static_cast<Scene*>(data);
                RpAtomicSetTexTransformType(a, rpTEXTRANSFORMDUALPASS);
                RpMaterial* m = material_of(a);
                RpMatTexTransformSetDualTexture(m, s->second_);
                RpMatTexTransformSetDualBlendModes(m, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
                // Kept so that scroll_frame can update the 64 materials without walking the clump.
                // The pointers are good only while the scrolled clump lives.
                s->scrollMaterials.push_back(m);
                return a;
            },
            this);
        Camera = camera;
        // The highlight is given the same directional light that lights the spheres.
        specular_light = dir;
        RpClumpForAllAtomics(
            shiny,
            [](RpAtomic* a, void*) -> RpAtomic* {
                QXMATERIALDATA(material_of(a))->shininess = 25.0f;
                return a;
            },
            nullptr);
        specskin_initialize_clump(shiny);
        // Both matrices start from identity because scroll_frame adds to them and never resets
        // them.
        RwMatrixSetIdentity(&m1);
        RwMatrixSetIdentity(&m2);
    }

    RwTexture* second_ = nullptr;
};

Scene& scene() {
    static Scene s;
    return s;
}

void frame(RpClump* clump) {
    benchkit::camera_frame(scene().camera, [&] { RpClumpRender(clump); });
}

void default_frame() {
    frame(scene().plain);
}

// Moves the two matrices in different directions, 0.01 along u and -0.02 along v, then gives them
// to each material before drawing. The steps carry over from call to call, and the 128 setter
// calls are part of the timed frame.
void scroll_frame() {
    Scene& s = scene();
    add_offset_to_uv_matrix(&s.m1, 0.01f, 0.0f);
    add_offset_to_uv_matrix(&s.m2, 0.0f, -0.02f);
    for (RpMaterial* m : s.scrollMaterials) {
        RpMatTexTransformSetMatrix(m, &s.m1);
        RpMatTexTransformSetDualPassMatrix(m, &s.m2);
    }
    frame(s.scrolled);
}

void specular_frame() {
    frame(scene().shiny);
}

template <void (*Frame)()>
void run(benchmark::State& state, bool against_default, const char* picture) {
    Frame();
    Frame(); // instanced, programs made
    // Forgets the lookups and compiles of the two warm-up frames, so a miss counted later is a
    // program made during the timed loop.
    gx_shader_cache_reset_stats();
    for (auto _ : state)
        Frame();
    // Taken before the ratio and picture frames, whose lookups would otherwise be mixed in.
    const GXShaderCacheStats st = gx_shader_cache_stats();
    benchkit::report_budget_fraction(state);
    state.counters["programs_compiled"] = double(st.misses);
    // With no lookups at all the rate is given as 1.0 instead of dividing by zero; 297 hits and 3
    // misses give 0.99.
    state.counters["cache_hit_rate"] =
        st.hits + st.misses ? double(st.hits) / double(st.hits + st.misses) : 1.0;
    state.counters["programs_held"] = double(st.programs);
    // The default benchmark passes false, as its ratio to itself would say nothing.
    if (against_default) state.counters["x_default"] = glbase::ratio_in_turns(Frame, default_frame);
    // MATERIAL_FRAME_PPM=prefix writes each benchmark's last frame, to look at.
    if (const char* prefix = std::getenv("MATERIAL_FRAME_PPM")) {
        // Drawn again because the timing in turns also draws default frames, and the picture has
        // to show this benchmark's own. The prefix "out/" with "specular" writes
        // "out/specular.ppm".
        Frame();
        benchkit::write_frame_ppm((std::string(prefix) + picture + ".ppm").c_str());
    }
}

void BM_DefaultCallback64Atomics(benchmark::State& state) {
    run<default_frame>(state, false, "default");
}
BENCHMARK(BM_DefaultCallback64Atomics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TexTransformDualPass64Atomics(benchmark::State& state) {
    run<scroll_frame>(state, true, "textransform");
}
BENCHMARK(BM_TexTransformDualPass64Atomics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpecularSkin64Atomics(benchmark::State& state) {
    run<specular_frame>(state, true, "specular");
}
BENCHMARK(BM_SpecularSkin64Atomics)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
