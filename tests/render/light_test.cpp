// Scene lights made from light records: carriers, list membership, switching by light masks,
// light processes and the last directional light of a list.
#include "render/light.h"

#include "kernel/qx_math.h"
#include "tests/kernel/QxObjFixture.h"

#include <cmath>

namespace {

// The callback returns the light it was given because a null would end the walk early.
int lights_in_world() {
    int n = 0;
    RpWorldForAllLights(
        World,
        [](RpLight* l, void* count) {
            ++*static_cast<int*>(count);
            return l;
        },
        &n);
    return n;
}

// Goes through the wrapper object that ties the light to its carrier, and gives null when the
// carrier holds none.
RpLight* carried_light(qxobj* carrier) {
    qxx_rplight* w = find_qxx_rplight_in_obj(carrier);
    return w ? w->light : nullptr;
}

// Gives each test a fresh world and a running object process, which carries the carriers' motion
// into their frames on each tick. The light lists and spot items are globals, so both ends of the
// fixture clear them.
class SceneLights : public qxtest::QxObjTest {
  protected:
    void SetUp() override {
        qxtest::QxObjTest::SetUp();
        start_obj_proc();
        World = RpWorldCreate(nullptr);
        qxitem_clear(&spot_light_item);
        qxitem_clear(&soft_spot_light_item);
    }
    void TearDown() override {
        // Processes end first, as they may still refer to lights and carriers. The lights then
        // leave the world before it is destroyed, and the kernel fixture is taken down last.
        destroy_all_qxprocs();
        for (light_qxlist& l : light_qxlists)
            *l.list = nullptr;
        destroy_qxptrs(master_clean_up_list);
        master_clean_up_list = nullptr;
        RpWorldForAllLights(World, destroy_light, World);
        RpWorldDestroy(World);
        World = nullptr;
        qxtest::QxObjTest::TearDown();
    }
};

TEST_F(SceneLights, EachTypeMakesItsLightAndCarrier) {
    const RwRGBAReal red = {1.0f, 0.2f, 0.1f, 1.0f};
    struct Case {
        light_def record;
        RpLightType kit_type;
        u32 oid; // 0: no carrier
        u8 motion;
    };
    // The record's fields are type, routine, object mask, colour, radius, position, angles and
    // cone angle. Those left out are zero.
    const Case cases[] = {
        {{LIGHT_AMBIENT, nullptr, 0x3, red}, rpLIGHTAMBIENT, 0, 0},
        {{LIGHT_POINT, nullptr, 0x4, red, 5.0f, {1, 2, 3}},
         rpLIGHTPOINT,
         OID_POINT_LIGHT,
         QXOBJ_POS_ALWAYS},
        {{LIGHT_DIRECTIONAL, nullptr, 0x4, red, 0, {}, {0.5f, 1.0f, 0}},
         rpLIGHTDIRECTIONAL,
         OID_DIRECTIONAL_LIGHT,
         QXOBJ_POS_ALWAYS | QXOBJ_ANG_ALWAYS},
        {{LIGHT_SPOT, nullptr, 0x8, red, 7.0f, {1, 2, 3}, {0, 1.0f, 0}, 0.4f},
         rpLIGHTSPOT,
         OID_SPOT_LIGHT,
         0},
        {{LIGHT_SOFT_SPOT, nullptr, 0x8, red, 7.0f, {1, 2, 3}, {0, 1.0f, 0}, 0.4f},
         rpLIGHTSPOTSOFT,
         OID_SOFT_SPOT_LIGHT,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.type);
        // Emptying the list head on each turn leaves the new light as its only entry, which the
        // loop below depends on.
        special_light_list = nullptr;
        // Counts are compared with this number rather than zero, because the ambient light of the
        // first case has no carrier to destroy and stays in the world.
        const int before = lights_in_world();
        qxobj* carrier = load_light(&c.record, &special_light_list, nullptr);
        ASSERT_EQ(lights_in_world(), before + 1);
        RpLight* light = nullptr;
        for (qxptr* n = first_qxptr(&special_light_list); n; n = next_qxptr(n))
            light = reinterpret_cast<qxx_rplight*>(n->object)->light;
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(RpLightGetType(light), c.kit_type);
        EXPECT_EQ(RpLightGetFlags(light) & 0x3u, 0u); // off until an object of the list is drawn
        EXPECT_FLOAT_EQ(RpLightGetColor(light)->green, 0.2f);
        // With no routine to run, an ambient light needs no carrier. Its list entry goes on the
        // clean-up list instead, as nothing else would end it.
        if (!c.oid) {
            EXPECT_EQ(carrier, nullptr);
            EXPECT_EQ(light, dbg_rp_light);
            EXPECT_NE(find_in_qxlist(first_qxhdr(&special_light_list), &master_clean_up_list),
                      nullptr); // dies at the next screen change
            continue;
        }
        ASSERT_NE(carrier, nullptr);
        EXPECT_EQ(carrier->oid, c.oid);
        EXPECT_EQ(carried_light(carrier), light); // dies with its carrier
        EXPECT_EQ(RpLightGetFrame(light), carrier->frame);
        EXPECT_EQ(carrier->light_mask, c.record.object_mask);
        EXPECT_EQ(carrier->motion_flags & (QXOBJ_POS_ALWAYS | QXOBJ_ANG_ALWAYS), c.motion);
        EXPECT_NE(find_in_qxlist(&carrier->header, &fgnd_qxobj_list), nullptr);
        // A directional light has neither reach nor position, so radius and position are checked
        // for the others only.
        if (c.record.type != LIGHT_DIRECTIONAL) {
            EXPECT_FLOAT_EQ(RpLightGetRadius(light), c.record.radius);
            EXPECT_FLOAT_EQ(RwFrameGetLTM(carrier->frame)->pos.z, 3.0f);
        }
        // The two spot types have the highest numbers in this table. Each is also remembered in an
        // item of its own, which must name the new carrier.
        if (c.record.type >= LIGHT_SPOT) {
            EXPECT_NEAR(RpLightGetConeAngle(light), 0.4f, 1e-5f);
            EXPECT_EQ(
                qxitem_get(c.record.type == LIGHT_SPOT ? &spot_light_item : &soft_spot_light_item),
                &carrier->header);
        }
        // The carrier's end takes the light out of the world.
        qxhdr_destroy(&carrier->header);
        EXPECT_EQ(lights_in_world(), before);
    }
}

TEST_F(SceneLights, NothingIsMadeFromAnEmptyListOrAnUnknownType) {
    // A list of records ends with a null, so this one holds nothing.
    const light_def* empty[] = {nullptr};
    load_lights(empty, &bgnd_light_list);
    const light_def bad = {9, nullptr, 0x1, {1, 1, 1, 1}};
    // An unknown type must fail before anything is made: no light in the world, no list entry and
    // no stray carrier.
    EXPECT_EQ(load_light(&bad, &bgnd_light_list, nullptr), nullptr);
    EXPECT_EQ(lights_in_world(), 0);
    EXPECT_EQ(bgnd_light_list, nullptr);
    EXPECT_EQ(fgnd_qxobj_list, nullptr);
}

TEST_F(SceneLights, ADirectionalLightTurnsWithItsCarrier) {
    // The angles are left out and so are zero, which makes the light point along +z after the
    // first tick.
    const light_def sun = {LIGHT_DIRECTIONAL, nullptr, 0x4, {1, 1, 1, 1}};
    qxobj* carrier = load_light(&sun, &plyr_light_list, nullptr);
    ASSERT_NE(carrier, nullptr);
    RunTicks(1);
    RpLight* light = carried_light(carrier);
    EXPECT_NEAR(RwFrameGetLTM(RpLightGetFrame(light))->at.z, 1.0f, 1e-5f);
    carrier->ang.y = kQxPi / 2; // the carrier's angles are applied every tick
    RunTicks(1);
    const RwV3d at = RwFrameGetLTM(RpLightGetFrame(light))->at;
    // A quarter turn about y moves the direction from z to x. Only its size is checked, as the
    // sign depends on the sense of rotation.
    EXPECT_NEAR(std::fabs(at.x), 1.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.0f, 1e-5f);
}

// The routine records here what it saw, because light_obj and light_pdata are only set while it
// runs.
qxobj* g_seen_obj;
RpLight* g_seen_light;

// Dims its own light, which proves that it was handed the right one. Returning 1 makes it sleep
// for a tick and run again, and the null check covers the run after its carrier has died.
f32 p_pulse_light() {
    g_seen_obj = light_obj;
    g_seen_light = light_pdata ? light_pdata->light : nullptr;
    if (light_pdata) {
        const RwRGBAReal dim = {0.5f, 0.5f, 0.5f, 1.0f};
        RpLightSetColor(light_pdata->light, &dim);
    }
    return 1.0f;
}

TEST_F(SceneLights, AnAmbientLightWithARoutineGetsACarrierForItsProcess) {
    const light_def pulse = {LIGHT_AMBIENT, p_pulse_light, 0x3, {1, 1, 1, 1}};
    qxobj* carrier = load_light(&pulse, &ambient_light_list, nullptr);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->oid, OID_LIGHT_PROC_CARRIER);
    EXPECT_EQ(carrier->num_clumps, 0);
    EXPECT_EQ(carrier->motion_flags & (QXOBJ_POS_ALWAYS | QXOBJ_ANG_ALWAYS), 0);
    RpLight* light = carried_light(carrier);
    ASSERT_NE(light, nullptr);
    // Cleared after loading, so that a match below must come from the ticks that follow.
    g_seen_obj = nullptr;
    RunTicks(2);
    EXPECT_EQ(g_seen_obj, carrier);
    EXPECT_EQ(g_seen_light, light);
    EXPECT_FLOAT_EQ(RpLightGetColor(light)->red, 0.5f);
    EXPECT_EQ(light_obj, nullptr); // cleared after each sleep
    EXPECT_EQ(light_pdata, nullptr);
    // Without its carrier the routine still runs and sees no object.
    qxhdr_destroy(&carrier->header);
    // Set to the old address so that a null afterwards proves the routine ran again. The pointer
    // is only compared, never followed.
    g_seen_obj = carrier;
    RunTicks(1);
    EXPECT_EQ(g_seen_obj, nullptr);
}

TEST_F(SceneLights, LightMasksSwitchTheKitFlagsOnlyOnChange) {
    init_ambient_light_list(); // the white ambient light of the arenas, object mask 0x3
    RpLight* light = dbg_rp_light;
    ASSERT_NE(light, nullptr);
    qxobj* lit = get_qxobj_frame(0x1001, nullptr);
    // In this test a light mask of 0x10 switches the ambient list on, and 0x4 leaves it off.
    lit->light_mask = 0x10;
    qxobj* unlit = get_qxobj_frame(0x1002, nullptr);
    unlit->light_mask = 0x4;

    obj_set_rw_lights(lit);
    EXPECT_EQ(RpLightGetFlags(light) & 0x3u, 0x3u);
    // A full switch would write 0x3, so if 0x1 survives the next call, the flags were not written
    // at all. The 0x2 below does the same for the off state.
    RpLightSetFlags(light, 0x1); // a mark: untouched while the list's state holds
    obj_set_rw_lights(lit);
    EXPECT_EQ(RpLightGetFlags(light), 0x1u);
    obj_set_rw_lights(unlit);
    EXPECT_EQ(RpLightGetFlags(light) & 0x3u, 0u);
    RpLightSetFlags(light, 0x2);
    obj_set_rw_lights(nullptr); // already off
    EXPECT_EQ(RpLightGetFlags(light), 0x2u);
    // The list was already off, so without this call the next object would change nothing and the
    // 0x2 mark would stay.
    force_rw_lights(); // each frame starts undetermined: the next object sets every list
    obj_set_rw_lights(unlit);
    EXPECT_EQ(RpLightGetFlags(light) & 0x3u, 0u);
}

TEST_F(SceneLights, TheLastDirectionalLightOfAListIsFound) {
    EXPECT_EQ(get_last_directional_light(&plyr_light_list), nullptr);
    const light_def sun = {LIGHT_DIRECTIONAL, nullptr, 0x4, {1, 1, 1, 1}};
    const light_def lamp = {LIGHT_POINT, nullptr, 0x4, {1, 1, 1, 1}, 3.0f};
    qxobj* first = load_light(&sun, &plyr_light_list, nullptr);
    qxobj* second = load_light(&sun, &plyr_light_list, nullptr);
    // The point light sits at the head of the list and must be passed over because of its type.
    load_light(&lamp, &plyr_light_list, nullptr);
    // Lights are listed at the front: the list reads lamp, second, first.
    EXPECT_EQ(get_last_directional_light(&plyr_light_list), carried_light(first));
    // The dead light's entry stays in the list, so the search has to skip it and fall back to the
    // directional light before it.
    qxhdr_destroy(&first->header); // its entry turns stale
    EXPECT_EQ(get_last_directional_light(&plyr_light_list), carried_light(second));
}

} // namespace
