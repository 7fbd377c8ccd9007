// Fighter shadows: where the box goes for a light, and a headless frame of a cube casting onto
// the floor.
#include "render/shadow.h"

#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RwEngine.h"
#include "rig/plyr.h"
#include "rig/plyr_shadow.h"
#include "render/display.h"
#include "render/qx_transl.h"

#include "tests/platform/kit3d/KitTestUtil.h"
#include "tests/support/GameArt.h"
#include "tests/support/GameHeaps.h"

#include <cmath>
#include <set>

namespace {

// Builds a matrix from its three axes alone. Flags and pos stay zero, so a caller that needs a
// position sets pos afterwards, as SetUp does for the camera.
RwMatrix light_of(RwV3d right, RwV3d up, RwV3d at) {
    RwMatrix m = {};
    m.right = right, m.up = up, m.at = at;
    return m;
}

TEST(ShadowBoxPlacement, FollowsTheLight) {
    // s is both the sine and the cosine of 45 degrees, which gives the slanted light axes of unit
    // length. Its ray falls s while it moves s toward +z, so from height 1 it lands 1 further
    // along z, and the depth of 1.7 grows by 1 / s to about 2.404.
    const f32 s = std::sqrt(0.5f);
    struct Case {
        const char* name;
        RwMatrix light;
        RwV3d p;
        f32 x, z, scale_x, scale_z;
    };
    const Case cases[] = {
        {"straight down", light_of({1, 0, 0}, {0, 0, 1}, {0, -1, 0}), {2, 1, 3}, 2, 3, 3.4f, 1.7f},
        // 45 degrees down toward +z: the box lies 1 ahead per unit of height, sqrt 2 as long.
        {"slanted",
         light_of({1, 0, 0}, {0, s, s}, {0, -s, s}),
         {0, 1, 0},
         0,
         1,
         3.4f,
         1.7f * 1.4142136f},
    };
    for (const Case& c : cases) {
        const shadow_box_place b = shadow_box_placement(&c.p, &c.light);
        EXPECT_NEAR(b.x, c.x, 1e-4f) << c.name;
        EXPECT_NEAR(b.z, c.z, 1e-4f) << c.name;
        EXPECT_NEAR(b.scale_x, c.scale_x, 1e-4f) << c.name;
        EXPECT_NEAR(b.scale_z, c.scale_z, 1e-3f) << c.name;
    }
    // The box turns with the light's heading, also for a light straight down.
    const shadow_box_place slanted = shadow_box_placement(&cases[1].p, &cases[1].light);
    // A light straight down has at.x and at.z of 0, so its at vector alone gives no heading. Both
    // lights have right along +x and an up that leans to +z, and both must give the same angle of
    // minus pi.
    const shadow_box_place down = shadow_box_placement(&cases[0].p, &cases[0].light);
    EXPECT_NEAR(slanted.angle_y, -3.1415927f, 1e-4f);
    EXPECT_NEAR(down.angle_y, -3.1415927f, 1e-4f);
}

TEST(ShadowBoxPlacement, AHorizontalLightGivesAFiniteBox) {
    const RwMatrix light = light_of({0, 0, -1}, {0, 1, 0}, {1, 0, 0}); // arena data: at.y = 0
    const RwV3d p = {0, 1, 0};
    // The slanted case moves the box by height times at.x / -at.y, which has no finite value when
    // at.y is 0. The light must therefore be treated as if it fell at some steepest allowed slope,
    // which still pushes the box toward +x.
    const shadow_box_place b = shadow_box_placement(&p, &light);
    for (f32 v : {b.x, b.z, b.angle_y, b.scale_x, b.scale_z})
        EXPECT_TRUE(std::isfinite(v)) << v;
    EXPECT_GT(b.x, 0.0f); // cast away from the light, as for the steepest light allowed
    EXPECT_NEAR(b.scale_x, 3.4f, 1e-4f);
}

// Teardown, update and init return nothing to compare here, so for them the test passes by coming
// back from the calls with null arguments.
TEST(ShadowSetup, WithoutARecordNothingIsMadeOrDrawn) {
    EXPECT_EQ(SetupShadow(nullptr), 0);
    TearDownShadow(nullptr);
    UpdateShadow(nullptr, nullptr, nullptr);
    init_shadow(nullptr, nullptr);
}

// A unit cube standing from y = 0.5 to 1.5, unlit.
RpClump* cube_clump() {
    RpGeometry* g = RpGeometryCreate(8, 12, rpGEOMETRYPOSITIONS);
    RpMorphTarget& t = g->morphTarget[0];
    // The three bits of the index pick the corner: bit 0 chooses x, bit 1 y and bit 2 z. Vertex 5
    // (binary 101) is at 0.5, 0.5, 0.5.
    for (int i = 0; i < 8; ++i)
        t.verts[i] = {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 1.5f : 0.5f, (i & 4) ? 0.5f : -0.5f};
    const RwUInt16 faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    RpMaterial* m = RpMaterialCreate();
    _rpMaterialListAppendMaterial(&g->matList, m);
    // The material list holds its own reference after the append, so this drops just the one from
    // creation and the material lives on with the geometry.
    RpMaterialDestroy(m);
    for (int f = 0; f < 6; ++f) {
        const RwUInt16* q = faces[f];
        // Each face lists its corners in order around the edge, so the diagonal from q[0] to q[2]
        // splits it into two triangles. The trailing 0 is the index of the single material
        // appended above.
        g->triangles[2 * f] = {{q[0], q[1], q[2]}, 0};
        g->triangles[2 * f + 1] = {{q[0], q[2], q[3]}, 0};
    }
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&t, &sphere);
    RpMorphTargetSetBoundingSphere(&t, &sphere);
    // Unlocking ends the edit that began with creation and makes the kit build its meshes from the
    // triangles, so the vertices, triangles and material list have to be complete by now.
    RpGeometryUnlock(g);
    RpClump* clump = kittest::clump_of(g);
    RpGeometryDestroy(g);
    return clump;
}

class ShadowFrameTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kittest::ensure_video());
        ASSERT_TRUE(start_game_heaps());
        start_kernel_lists();
        start_obj_proc(); // empty object and light lists
        ASSERT_TRUE(load_game_art());
        init_transl_system();
        f_render_all_atomics = 1;
        // The main camera 5 above the floor looking straight down.
        target = RwRasterCreate(kSize, kSize, 32, rwRASTERTYPECAMERATEXTURE);
        zbuf = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPEZBUFFER);
        camera = RwCameraCreate();
        RwCameraSetFrame(camera, RwFrameCreate());
        RwCameraSetRaster(camera, target);
        RwCameraSetZRaster(camera, zbuf);
        const RwV2d vw = {0.5f, 0.5f};
        // The window is a half size at distance 1, so on the floor, 5 away, the view reaches 2.5
        // to each side. The 64 pixels then cover 5 units, or 12.8 pixels per unit.
        RwCameraSetViewWindow(camera, &vw);
        RwCameraSetNearClipPlane(camera, 0.5f);
        RwCameraSetFarClipPlane(camera, 20.0f);
        RwMatrix* m = RwFrameGetMatrix(RwCameraGetFrame(camera));
        *m = light_of({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
        m->pos = {0, 5, 0};
        // The matrix was written directly, so the kit has to be told that the frame changed before
        // the camera picks up its new place.
        RwFrameUpdateObjects(RwCameraGetFrame(camera));

        // The light looks the same way as the camera, so the shadow lies centred under the cube,
        // around pixel 32, 32.
        ShadowDirectionMatrix = light_of({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
        ASSERT_EQ(init_shadow_system(), 1);
        caster_clump = cube_clump();
        fighter = get_qxobj_frame(0x1000, nullptr);
        shadow = get_qxobj(0x1001, caster_clump);
        ASSERT_NE(fighter, nullptr);
        ASSERT_NE(shadow, nullptr);
        init_shadow(record(), shadow);
        // The parts are pointers to slots inside the record, not copies. A test that tears the
        // shadow down and makes it again reads the new box and texture through the same parts.
        ASSERT_TRUE(plyr_shadow_parts_of(record(), &parts));
        ASSERT_NE(*parts.shadow_box, nullptr);
        ASSERT_NE(*parts.shadow_texture, nullptr);
    }
    void TearDown() override {
        // The shadow goes first, while the shadow system and the objects it was set up with still
        // exist.
        TearDownShadow(record());
        destroy_shadow_system();
        if (fighter) qxhdr_destroy(&fighter->header);
        if (shadow) qxhdr_destroy(&shadow->header);
        RwFrame* f = RwCameraGetFrame(camera);
        // The camera is detached before its frame is destroyed, so neither is left linked to the
        // other.
        RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(f);
        RwCameraDestroy(camera);
        RwRasterDestroy(target);
        RwRasterDestroy(zbuf);
        f_render_all_atomics = 0;
        unload_game_art();
    }
    qxpdata_plyr* record() { return &fighter_record; }

    // One frame: the shadow pass, then the floor (the cleared frame) under the translucent box.
    std::vector<RwUInt8> frame() {
        // This has to come before the main camera's update begins: the shadow pass draws its own
        // picture, and the box drawn below shows it.
        UpdateShadow(fighter, record(), shadow);
        update_qxobj(*parts.shadow_box);
        const RwRGBA floor = {200, 200, 200, 255};
        RwCameraClear(camera, &floor, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
        render_fgnd_qxobjs();
        render_transl_atomics();
        RwCameraEndUpdate(camera);
        // The flush copies the finished picture into the raster's pixels, so it must stand between
        // the end of the update and the read.
        RwGameCubeCameraTextureFlush(target, TRUE);
        return kittest::read_raster(target);
    }
    static const RwUInt8* at(const std::vector<RwUInt8>& px, int x, int y) {
        // Rows hold kSize pixels of four bytes, so pixel 32, 32 starts at byte 8320. The pointer
        // leads into the vector passed in and is valid no longer than that vector.
        return &px[(y * kSize + x) * 4];
    }

    static constexpr int kSize = 64;
    qxpdata_plyr fighter_record = {};
    plyr_shadow_parts parts = {};
    RwRaster* target = nullptr;
    RwRaster* zbuf = nullptr;
    RwCamera* camera = nullptr;
    RpClump* caster_clump = nullptr;
    qxobj* fighter = nullptr;
    qxobj* shadow = nullptr;
};

TEST_F(ShadowFrameTest, ACubeDarkensTheFloorUnderItAndStrengthZeroLeavesItAlone) {
    ShadowStrength = 1.0f;
    const std::vector<RwUInt8> lit = frame();
    EXPECT_LT(at(lit, 32, 32)[0], 60); // under the cube
    EXPECT_EQ(at(lit, 2, 2)[0], 200);  // 2.3 units away, outside the shadow
    EXPECT_EQ(at(lit, 32, 2)[0], 200);
    // The cube's unit square is about 13 pixels across from 5 above.
    for (int d : {-4, 4}) {
        // 4 pixels are about 0.31 units, inside the half width of 0.5. The 10 pixels used further
        // down are about 0.78 units, outside it.
        EXPECT_LT(at(lit, 32 + d, 32)[0], 60) << d;
        EXPECT_LT(at(lit, 32, 32 + d)[0], 60) << d;
    }
    for (int d : {-10, 10}) {
        EXPECT_EQ(at(lit, 32 + d, 32)[0], 200) << d;
        EXPECT_EQ(at(lit, 32, 32 + d)[0], 200) << d;
    }

    ShadowStrength = 0.0f;
    // This second frame uses the same shadow objects as the dark one, so a picture left over from
    // the first would show up here.
    const std::vector<RwUInt8> none = frame();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(at(none, x, y)[0], 200) << x << "," << y;
    ShadowStrength = 0.0f;
}

// Out-of-range strengths from arena data: above 1 is a full shadow, NaN or below 0 none.
TEST_F(ShadowFrameTest, OutOfRangeStrengthsClampInsteadOfOverflowing) {
    const struct {
        f32 strength;
        bool dark;
    } cases[] = {{2.0f, true}, {1e20f, true}, {-1e20f, false}, {std::nanf(""), false}};
    for (const auto& c : cases) {
        ShadowStrength = c.strength;
        const std::vector<RwUInt8> px = frame();
        if (c.dark)
            EXPECT_LT(at(px, 32, 32)[0], 60) << c.strength;
        else
            EXPECT_EQ(at(px, 32, 32)[0], 200) << c.strength;
    }
    ShadowStrength = 0.0f;
}

TEST_F(ShadowFrameTest, AHiddenWeaponCastsNoShadowAndAHiddenShadowModelDoes) {
    ShadowStrength = 1.0f;
    // The caster moved to a weapon's reflection: drawn only while the weapon shows.
    qxobj* weapon = get_qxobj_frame(0x1F00, nullptr);
    qxitem_set(parts.weapon[0], &weapon->header);
    qxitem_set(parts.weapon_reflection[0], &shadow->header);
    qxobj* kept = shadow;
    shadow = nullptr;
    // With shadow null, the reflection slot is the one place left that names the caster. The
    // vector from frame() lasts until the end of this statement, long enough to read the byte.
    EXPECT_LT(at(frame(), 32, 32)[0], 60);
    weapon->state_flags |= QXOBJ_HIDDEN;
    EXPECT_EQ(at(frame(), 32, 32)[0], 200);
    // The shadow model itself casts even while hidden.
    shadow = kept;
    shadow->state_flags |= QXOBJ_HIDDEN;
    // The weapon is still hidden, so the darkness can come from the shadow model alone. Putting
    // the pointer back also lets TearDown destroy the object.
    EXPECT_LT(at(frame(), 32, 32)[0], 60);
    qxhdr_destroy(&weapon->header);
    ShadowStrength = 0.0f;
}

// Kit blocks taken while the counting functions are installed and not given back yet.
std::set<void*>* g_live = nullptr;
RwMemoryFunctions g_kit_memory;

void* counting_malloc(size_t size, RwUInt32 hint) {
    void* p = g_kit_memory.rwmalloc(size, hint);
    if (p) g_live->insert(p);
    return p;
}
void counting_free(void* p) {
    // Blocks taken before the counters were installed are not in the set, and erasing them changes
    // nothing.
    g_live->erase(p);
    g_kit_memory.rwfree(p);
}
void* counting_realloc(void* p, size_t size, RwUInt32 hint) {
    void* q = g_kit_memory.rwrealloc(p, size, hint);
    // A failed call leaves the old block in use, so the set stays as it was. On success the erase
    // must come first: a block resized in place has q equal to p and would otherwise be dropped
    // from the set.
    if (q) {
        g_live->erase(p);
        g_live->insert(q);
    }
    return q;
}
void* counting_calloc(size_t n, size_t size, RwUInt32 hint) {
    void* p = g_kit_memory.rwcalloc(n, size, hint);
    if (p) g_live->insert(p);
    return p;
}

// The texture placed in the box's material is given back with everything else, every time.
TEST_F(ShadowFrameTest, SetUpAndTearDownGiveBackAllKitMemory) {
    // SetUp took this shadow's blocks before counting began, so the cycles start from a record
    // without a shadow.
    TearDownShadow(record());
    std::set<void*> live;
    RwMemoryFunctions* mem = RwOsGetMemoryInterface();
    // The table is changed in place for the whole kit, so the original functions are copied first.
    // The counters forward to this copy, and it is written back before the local set goes out of
    // scope.
    g_kit_memory = *mem;
    g_live = &live;
    *mem = {counting_malloc, counting_free, counting_realloc, counting_calloc};
    // The result is collected in a flag and checked after the original functions are back, so no
    // assertion runs while the counters are installed.
    bool textured = true;
    for (int cycle = 0; cycle < 2; ++cycle) {
        init_shadow(record(), shadow);
        textured = textured && *parts.shadow_texture && *parts.shadow_box;
        TearDownShadow(record());
    }
    *mem = g_kit_memory;
    g_live = nullptr;
    EXPECT_TRUE(textured);
    EXPECT_TRUE(live.empty()) << live.size() << " kit blocks kept";
}

} // namespace
