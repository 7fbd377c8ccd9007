// Drawing through GX: a lit clump rendered headless into a camera texture.
#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRenderState.h"

#include "platform/gx/GXFrame.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

using kittest::translation;

// Side of the square camera texture in pixels. The tests sample at offsets from its centre, 32, so
// another size would move the samples relative to the shapes.
constexpr int kSize = 64;

struct Pixel {
    int r, g, b, a;
};

// A sphere of radius 1 with outward normals, every triangle facing outward.
RpGeometry* make_sphere(const RwRGBA& colour) {
    // The grid has 13 × 17 = 221 vertices and 12 × 16 × 2 = 384 triangles. The last column repeats
    // the first one's positions, which closes the seam without wrapping indices.
    const int rings = 12, segs = 16;
    const int nv = (rings + 1) * (segs + 1), nt = rings * segs * 2;
    RpGeometry* g = RpGeometryCreate(nv, nt,
                                     rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT |
                                         rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMorphTarget& t = g->morphTarget[0];
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segs; ++j) {
            // th runs from the +y pole down to the -y pole and ph around the y axis. With radius 1
            // and the centre at the origin, a position is also its own unit normal.
            const double th = M_PI * i / rings, ph = 2 * M_PI * j / segs;
            const RwV3d p = {RwReal(std::sin(th) * std::cos(ph)), RwReal(std::cos(th)),
                             RwReal(std::sin(th) * std::sin(ph))};
            t.verts[i * (segs + 1) + j] = p;
            t.normals[i * (segs + 1) + j] = p;
        }
    int k = 0;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            // The corners of one grid cell: a and b are neighbours on ring i, c and d lie below
            // them on ring i + 1. The largest index is 220, well within 16 bits.
            const RwUInt16 a = RwUInt16(i * (segs + 1) + j), b = RwUInt16(a + 1),
                           c = RwUInt16(a + segs + 1), d = RwUInt16(c + 1);
            const RwUInt16 tris[2][3] = {{a, c, b}, {b, c, d}};
            for (const auto& tr : tris) {
                RpTriangle& out = g->triangles[k++];
                const RwV3d &p0 = t.verts[tr[0]], &p1 = t.verts[tr[1]], &p2 = t.verts[tr[2]];
                const RwV3d e1 = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z},
                            e2 = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
                const RwV3d n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                                 e1.x * e2.y - e1.y * e2.x};
                // The cross product is compared with the sum of the three corners, which points
                // away from the sphere's centre. A negative result means the triangle faces
                // inward, and its last two indices are swapped. Triangles collapsed at the top
                // pole give zero and keep their order.
                const bool outward = n.x * (p0.x + p1.x + p2.x) + n.y * (p0.y + p1.y + p2.y) +
                                         n.z * (p0.z + p1.z + p2.z) >=
                                     0;
                out = {{tr[0], outward ? tr[1] : tr[2], outward ? tr[2] : tr[1]}, 0};
            }
        }
    RpMaterial* m = RpMaterialCreate();
    RpMaterialSetColor(m, &colour);
    _rpMaterialListAppendMaterial(&g->matList, m);
    // This drops only the creator's reference; the geometry's material list holds its own.
    RpMaterialDestroy(m);
    RwSphere s;
    RpMorphTargetCalcBoundingSphere(&t, &s);
    RpMorphTargetSetBoundingSphere(&t, &s);
    // Unlocking builds the meshes from the triangles and the material list, so both must be filled
    // in by now.
    RpGeometryUnlock(g);
    return g;
}

// One unlit triangle facing the camera (its side (v1 - v0) × (v2 - v0) points to -z).
RpGeometry* facing_triangle() {
    RpGeometry* g = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS | rpGEOMETRYMODULATEMATERIALCOLOR);
    // Here v1 - v0 is (1, 2, 0) and v2 - v0 is (2, 0, 0), so the cross product is (0, 0, -4),
    // toward the camera. Swapping two vertices would turn the triangle away.
    g->morphTarget[0].verts[0] = {-1, -1, 0};
    g->morphTarget[0].verts[1] = {0, 1, 0};
    g->morphTarget[0].verts[2] = {1, -1, 0};
    g->triangles[0] = {{0, 1, 2}, 0};
    RpMaterial* m = RpMaterialCreate();
    _rpMaterialListAppendMaterial(&g->matList, m);
    RpMaterialDestroy(m);
    // The farthest corner is √2, about 1.41, from the origin, so a radius of 1.5 encloses the
    // triangle.
    RwSphere s = {{0, 0, 0}, 1.5f};
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
    RpGeometryUnlock(g);
    return g;
}

// Corners in the order expected by the triangles {0, 1, 2} and {1, 3, 2} in small_square, which
// both face -z. Reordering them would turn one or both triangles away from the camera.
const RwV3d kSquareCorners[4] = {
    {-0.2f, -0.2f, 0}, {-0.2f, 0.2f, 0}, {0.2f, -0.2f, 0}, {0.2f, 0.2f, 0}};

// A small unlit square of two triangles, moved to x = xs[k] in morph target k.
RpGeometry* small_square(std::initializer_list<RwReal> xs) {
    RpGeometry* g = RpGeometryCreate(4, 2, rpGEOMETRYPOSITIONS | rpGEOMETRYMODULATEMATERIALCOLOR);
    // A new geometry already has one morph target, so only the remaining ones are added: {1, -1}
    // adds one.
    if (xs.size() > 1) RpGeometryAddMorphTargets(g, RwInt32(xs.size() - 1));
    // One sphere serves all the targets: with x at 1 or -1 the farthest corner is about 1.22 from
    // the origin.
    const RwSphere s = {{0, 0, 0}, 1.5f};
    int k = 0;
    for (RwReal x : xs) {
        for (int i = 0; i < 4; ++i)
            g->morphTarget[k].verts[i] = {kSquareCorners[i].x + x, kSquareCorners[i].y, 0};
        RpMorphTargetSetBoundingSphere(&g->morphTarget[k], &s);
        ++k;
    }
    g->triangles[0] = {{0, 1, 2}, 0};
    g->triangles[1] = {{1, 3, 2}, 0};
    RpMaterial* m = RpMaterialCreate();
    _rpMaterialListAppendMaterial(&g->matList, m);
    RpMaterialDestroy(m);
    RpGeometryUnlock(g);
    return g;
}

// Fixture with a running engine and a scene whose camera draws into a kSize texture. The scene is
// made after the engine and destroyed before it. Tests destroy their own clumps, while the lights
// from AddLight are left to the scene.
class AtomicDrawTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }

    void SetUp() override {
        KitEngine::SetUp();
        scene_.Create(kSize);
    }

    void TearDown() override {
        scene_.DestroyWithLights();
        KitEngine::TearDown();
    }

    // The clump keeps the geometry alive after the local reference is dropped. The caller must
    // destroy the returned clump.
    RpClump* AddSphere(const RwRGBA& colour) {
        RpGeometry* g = make_sphere(colour);
        RpClump* clump = kittest::clump_of(g);
        RpGeometryDestroy(g);
        RpWorldAddClump(scene_.world, clump);
        return clump;
    }

    // Makes a grey light of the given level and adds it to the scene's world. Without shineAlong
    // the frame keeps its initial matrix, which is enough for ambient light because that has no
    // direction.
    RpLight* AddLight(RwInt32 type, RwReal level, const RwV3d* shineAlong = nullptr) {
        RpLight* l = RpLightCreate(type);
        const RwRGBAReal c = {level, level, level, 1};
        RpLightSetColor(l, &c);
        RwFrame* f = RwFrameCreate();
        if (shineAlong) {
            // The frame's at axis is the direction of the light.
            RwMatrix* m = RwFrameGetMatrix(f);
            // The helper axis must not be parallel to the light, or the cross product below would
            // be zero. For {0, -1, 0} the x axis is taken, giving right = {0, 0, -1} and up = {1,
            // 0, 0}. Nothing is normalised, so the axes come out as unit vectors only if
            // shineAlong is one and is perpendicular to the helper.
            const RwV3d up = std::fabs(shineAlong->y) > 0.9f ? RwV3d{1, 0, 0} : RwV3d{0, 1, 0};
            m->at = *shineAlong;
            m->right = {up.y * m->at.z - up.z * m->at.y, up.z * m->at.x - up.x * m->at.z,
                        up.x * m->at.y - up.y * m->at.x};
            m->up = {m->at.y * m->right.z - m->at.z * m->right.y,
                     m->at.z * m->right.x - m->at.x * m->right.z,
                     m->at.x * m->right.y - m->at.y * m->right.x};
            // The axes were written directly, so the matrix has to refresh what it records about
            // itself, and the frame has to be marked as changed before anything uses it.
            RwMatrixUpdate(m);
            RwFrameUpdateObjects(f);
        }
        RpLightSetFrame(l, f);
        RpWorldAddLight(scene_.world, l);
        return l;
    }

    std::vector<RwUInt8> Render(RpClump* clump, const RwRGBA& background) {
        return scene_.Render(clump, background);
    }

    static Pixel At(const std::vector<RwUInt8>& px, int x, int y) {
        // Four bytes per pixel, rows from the top: x = 22, y = 32 starts at byte (32 × 64 + 22) ×
        // 4 = 8280. x and y must lie in 0 to 63.
        const RwUInt8* p = &px[size_t(y * kSize + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    kittest::CameraScene scene_;
};

TEST_F(AtomicDrawTest, AmbientAndDirectionalLightShadeTheSphereAndLeaveTheBackground) {
    RpClump* clump = AddSphere({200, 200, 200, 255});
    AddLight(rpLIGHTAMBIENT, 0.2f);
    const RwV3d towardMinusX = {-1, 0, 0}; // lights the sphere's +x side
    AddLight(rpLIGHTDIRECTIONAL, 0.8f, &towardMinusX);
    const RwRGBA background = {30, 60, 90, 255};
    const std::vector<RwUInt8> px = Render(clump, background);

    // The camera's right axis is +x, and +x appears on the left of the picture.
    const Pixel lit = At(px, kSize / 2 - 10, kSize / 2);
    const Pixel unlit = At(px, kSize / 2 + 10, kSize / 2);
    // Nearer the centre the normal's x is only about 0.19, so the expected red is roughly (0.2 +
    // 0.8 × 0.19) × 200 = 70, between the lit and the unlit sample.
    const Pixel between = At(px, kSize / 2 - 4, kSize / 2);
    EXPECT_GT(lit.r, unlit.r + 60) << lit.r << " vs " << unlit.r;
    // There the normal's x is about 0.47: (0.2 + 0.8 × 0.47) × 200.
    EXPECT_NEAR(lit.r, 115, 10);
    // Only ambient reaches the far side: 0.2 of the material's 200.
    EXPECT_NEAR(unlit.r, 40, 8);
    EXPECT_NEAR(unlit.g, 40, 8);
    // Brightness falls toward the terminator, which faces the camera.
    EXPECT_LT(between.r, lit.r);
    EXPECT_GT(between.r, unlit.r + 10);
    // At the centre the normal points at the camera, at right angles to the light, so the
    // directional part is zero and only the ambient 40 remains.
    EXPECT_NEAR(At(px, kSize / 2, kSize / 2).r, 40, 8);
    // The background is untouched, in every corner.
    for (const auto& c :
         {At(px, 1, 1), At(px, kSize - 2, 1), At(px, 1, kSize - 2), At(px, kSize - 2, kSize - 2)}) {
        EXPECT_NEAR(c.r, 30, 2);
        EXPECT_NEAR(c.g, 60, 2);
        EXPECT_NEAR(c.b, 90, 2);
    }
    RpClumpDestroy(clump);
}

// The light stays in the world while its flags change between renders of one clump, so lighting
// remembered from an earlier draw would fail the second or third check. The lit value is 0.5 × 200
// = 100.
TEST_F(AtomicDrawTest, LightFlagsAreReadWhenEachAtomicIsDrawn) {
    RpClump* clump = AddSphere({200, 200, 200, 255});
    RpLight* ambient = AddLight(rpLIGHTAMBIENT, 0.5f);
    const RwRGBA black = {0, 0, 0, 255};
    EXPECT_NEAR(At(Render(clump, black), kSize / 2, kSize / 2).r, 100, 6);
    // With the atomics bit cleared the light lights nothing: the sphere is black.
    RpLightSetFlags(ambient, rpLIGHTLIGHTWORLD);
    EXPECT_LE(At(Render(clump, black), kSize / 2, kSize / 2).r, 2);
    RpLightSetFlags(ambient, rpLIGHTLIGHTATOMICS);
    EXPECT_NEAR(At(Render(clump, black), kSize / 2, kSize / 2).r, 100, 6);
    RpClumpDestroy(clump);
}

TEST_F(AtomicDrawTest, BackFacesAreCulledAndAMirroringFrameFlipsTheWinding) {
    RpGeometry* g = facing_triangle();
    RpClump* clump = kittest::clump_of(g);
    RpGeometryDestroy(g);
    const RwRGBA black = {0, 0, 0, 255};
    struct Case {
        const char* what;
        RwV3d axis;
        RwReal angle;
        RwV3d scale;
        int want;
    } cases[] = {
        {"facing the camera", {0, 1, 0}, 0, {1, 1, 1}, 255},
        {"turned away", {0, 1, 0}, 180, {1, 1, 1}, 0},
        // Mirrored in x, its outward side still faces the camera though its winding on screen
        // is reversed; turned and mirrored, the outward side faces away.
        {"mirrored", {0, 1, 0}, 0, {-1, 1, 1}, 255},
        {"turned away and mirrored", {0, 1, 0}, 180, {-1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        RwFrame* f = RpClumpGetFrame(clump);
        // The rotation replaces the matrix left by the previous case, so the cases do not add up.
        // The scale is then combined in front of it and mirrors the triangle in its own space
        // before it is turned.
        RwMatrixRotate(RwFrameGetMatrix(f), &c.axis, c.angle, rwCOMBINEREPLACE);
        RwMatrixScale(RwFrameGetMatrix(f), &c.scale, rwCOMBINEPRECONCAT);
        RwFrameUpdateObjects(f);
        // The sample lies a little below the centre, where the triangle is wider than at its tip.
        // The unlit white material gives 255 when drawn, and the black background shows through
        // when culled.
        EXPECT_NEAR(At(Render(clump, black), kSize / 2, kSize / 2 + 4).r, c.want, 2) << c.what;
    }
    // The clump still has the last case's frame, which was culled a moment ago, so only the cull
    // mode can make it appear now.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
    EXPECT_NEAR(At(Render(clump, black), kSize / 2, kSize / 2 + 4).r, 255, 2) << "no culling";
    RpClumpDestroy(clump);
}

TEST_F(AtomicDrawTest, TheInterpolatorDrawsBetweenMorphTargets) {
    // At x = +1 in target 0 and x = -1 in target 1.
    RpGeometry* g = small_square({1, -1});
    RpClump* clump = kittest::clump_of(g);
    RpAtomic* a = kittest::first_atomic(clump);
    RpGeometryDestroy(g);
    const RwRGBA black = {0, 0, 0, 255};
    // +x is on the left of the picture: target 0 left of centre, target 1 right of it.
    const int left = kSize / 2 - 16, right = kSize / 2 + 16, mid = kSize / 2;
    // Halfway between the targets x is 0.5 × 1 + 0.5 × -1 = 0, so the square sits in the middle.
    // In the last case both ends are target 1, so the position of 0.3 must make no difference.
    struct Case {
        RwInt16 start, end;
        RwReal position;
        int litX;
    } cases[] = {{0, 0, 0, left}, {0, 1, 1.0f, right}, {0, 1, 0.5f, mid}, {1, 1, 0.3f, right}};
    for (const Case& c : cases) {
        a->interpolator.startMorphTarget = c.start;
        a->interpolator.endMorphTarget = c.end;
        a->interpolator.position = c.position;
        // The fields are written directly, without the setter functions, so the flag has to be
        // raised by hand to have the vertices built again. Without it an earlier case's square
        // could be drawn.
        a->interpolator.flags |= rpINTERPOLATORDIRTYINSTANCE;
        const std::vector<RwUInt8> px = Render(clump, black);
        // All three columns are checked in each case, so a square left at its old place fails as
        // well as one missing from the new place.
        for (int x : {left, mid, right})
            EXPECT_EQ(At(px, x, kSize / 2).r, x == c.litX ? 255 : 0)
                << c.start << "->" << c.end << " at " << c.position << ", pixel " << x;
    }
    RpClumpDestroy(clump);
}

TEST_F(AtomicDrawTest, VerticesRewrittenUnderALockAreDrawnWhereTheyNowAre) {
    // The test keeps its own reference to the geometry, because it rewrites the vertices between
    // renders.
    RpGeometry* g = small_square({1});
    RpClump* clump = kittest::clump_of(g);
    const RwRGBA black = {0, 0, 0, 255};
    const int left = kSize / 2 - 16, right = kSize / 2 + 16; // +x is on the left of the picture
    for (int pass = 0; pass < 3; ++pass) {
        // The square starts at x = 1, moves to -1 in the second pass and returns in the third, so
        // a copy kept from either place is noticed.
        const bool moved = pass == 1;
        if (pass > 0) {
            // The lock names what will change, and the matching unlock ends the edit; the new
            // positions must be written between the two.
            RpGeometryLock(g, rpGEOMETRYLOCKVERTICES);
            for (int i = 0; i < 4; ++i)
                g->morphTarget[0].verts[i].x = kSquareCorners[i].x + (moved ? -1.0f : 1.0f);
            RpGeometryUnlock(g);
        }
        const std::vector<RwUInt8> px = Render(clump, black);
        EXPECT_EQ(At(px, left, kSize / 2).r, moved ? 0 : 255) << "pass " << pass;
        EXPECT_EQ(At(px, right, kSize / 2).r, moved ? 255 : 0) << "pass " << pass;
    }
    RpGeometryDestroy(g);
    RpClumpDestroy(clump);
}

TEST_F(AtomicDrawTest, ShowRasterPresentsTheMainFrame) {
    RwRaster* frame = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
    RwCamera* cam = RwCameraCreate();
    RwCameraSetRaster(cam, frame);
    const RwRGBA colour = {250, 120, 5, 255};
    RwCameraClear(cam, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    // Nothing is drawn between begin and end, so the frame holds only the clear colour and the
    // values read back can be compared exactly.
    RwCameraBeginUpdate(cam);
    RwCameraEndUpdate(cam);
    RwCameraShowRaster(cam, nullptr, 1);
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(gx_read_frame_rgb(&rgb, &w, &h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // Three bytes per pixel: the centre starts at (240 × 640 + 320) × 3 = 461760.
    const size_t at = (size_t(240) * 640 + 320) * 3;
    EXPECT_EQ(rgb[at], 250);
    EXPECT_EQ(rgb[at + 1], 120);
    EXPECT_EQ(rgb[at + 2], 5);
    // The camera does not own its raster, so the raster is destroyed separately, after the camera
    // that refers to it.
    RwCameraDestroy(cam);
    RwRasterDestroy(frame);
}

// The render callback is a plain function pointer with no user argument, so it reports what it saw
// through these globals.
RpAtomic* g_seenAtomic = nullptr;
RwUInt32 g_seenLists = 0;
RwUInt32 g_seenChan0 = 0;

void counting_callback(RpAtomic* atomic, RxGameCubeInstanceData* instance) {
    g_seenAtomic = atomic;
    g_seenLists = instance->numMeshes;
    g_seenChan0 = instance->lighting.chan0LightMask;
    // Passing the call on to the default callback keeps the sphere drawn, which the brightness
    // check at the end of the test relies on.
    _rxGCDefaultRenderCallback(atomic, instance);
}

TEST_F(AtomicDrawTest, ASwappedRenderCallbackReceivesTheInstanceData) {
    RpClump* clump = AddSphere({255, 255, 255, 255});
    const RwV3d down = {0, -1, 0};
    AddLight(rpLIGHTDIRECTIONAL, 1.0f, &down);
    RxPipeline* pipe = RxPipelineCreate();
    RxLockedPipe* locked = RxPipelineLock(pipe);
    ASSERT_NE(RxLockedPipeAddFragment(locked, nullptr, RxNodeDefinitionGetGameCubeAtomicAllInOne(),
                                      nullptr),
              nullptr);
    RxLockedPipeUnlock(locked);
    // The node is looked up in the unlocked pipeline, because the callback has to be set on the
    // node that will run.
    RxPipelineNode* node = RxPipelineFindNodeByName(
        pipe, RxNodeDefinitionGetGameCubeAtomicAllInOne()->name, nullptr, nullptr);
    ASSERT_NE(node, nullptr);
    RxGameCubeAllInOneSetRenderCallBack(node, counting_callback);
    RpAtomic* atomic = kittest::first_atomic(clump);
    RpAtomicSetPipeline(atomic, pipe);
    // Cleared just before the render, so a match proves that the callback ran for this atomic.
    g_seenAtomic = nullptr;
    const RwRGBA black = {0, 0, 0, 255};
    const std::vector<RwUInt8> px = Render(clump, black);
    EXPECT_EQ(g_seenAtomic, atomic);
    // The sphere uses one material and so has one mesh. The scene's single directional light gives
    // a mask with just the lowest bit set.
    EXPECT_EQ(g_seenLists, 1u);
    EXPECT_EQ(g_seenChan0, 1u);
    // Lit from above: the top of the sphere is bright, the bottom dark.
    EXPECT_GT(At(px, kSize / 2, kSize / 2 - 12).r, At(px, kSize / 2, kSize / 2 + 12).r + 100);
    // The atomic points to the pipeline, so the clump goes first.
    RpClumpDestroy(clump);
    RxPipelineDestroy(pipe);
}

} // namespace

TEST_F(AtomicDrawTest, OpaqueAtomicsAreNotBlendedTranslucentOnesAre) {
    RpGeometry* g = facing_triangle();
    RpClump* clump = kittest::clump_of(g);
    // The pointer stays valid after the geometry is released below, because the clump still holds
    // the geometry and with it the material.
    RpMaterial* mat = g->matList.materials[0];
    RpGeometryDestroy(g);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
    const RwRGBA green = {0, 100, 0, 255};
    // Render states travel as a void pointer that holds the value itself, so the integers are
    // widened to pointer size before the cast.
    auto set_blend = [](RwInt32 src, RwInt32 dst) {
        RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(intptr_t(src)));
        RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(intptr_t(dst)));
    };
    // A red 100 triangle lies over a green 100 background. Added together they give 100 and 100;
    // an opaque draw without blending leaves no green. With alpha 128 the weights are about 0.502
    // and 0.498, so both channels come out near 50.
    struct Case {
        const char* what;
        RwUInt8 alpha;
        RwInt32 src, dst;
        bool vertexAlpha;
        int r, g;
    } cases[] = {
        {"opaque, additive modes, vertex alpha off", 255, rwBLENDONE, rwBLENDONE, false, 100, 0},
        {"opaque, default modes", 255, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, false, 100, 0},
        {"opaque, additive modes, vertex alpha on", 255, rwBLENDONE, rwBLENDONE, true, 100, 100},
        {"translucent material", 128, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, false, 50, 50},
    };
    for (const Case& c : cases) {
        const RwRGBA col = {100, 0, 0, c.alpha};
        RpMaterialSetColor(mat, &col);
        set_blend(c.src, c.dst);
        RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE,
                         reinterpret_cast<void*>(intptr_t(c.vertexAlpha)));
        const Pixel p = At(Render(clump, green), kSize / 2, kSize / 2 + 4);
        EXPECT_NEAR(p.r, c.r, 2) << c.what;
        EXPECT_NEAR(p.g, c.g, 2) << c.what;
    }
    // Vertex alpha and the blend factors are put back to the values named as default in the table.
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, nullptr);
    set_blend(rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
    RpClumpDestroy(clump);
}
