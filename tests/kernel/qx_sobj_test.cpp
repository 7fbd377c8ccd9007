/*
 * Exercises the sub-objects that hang off a game object's atomics, and the game materials that
 * hang off those sub-objects. Each test starts with one object built on a small three-atomic
 * clump, makes sub-objects for some or all atomics, and then checks the object's list, the back
 * pointers stored on the atomics and materials, and the block counts of the heaps. Game materials
 * come after sub-objects, since they are made and found through them. Speed, camera and
 * camera-facing matrix are globals, so tests that change them set them back for the tests that
 * follow.
 */
#include "kernel/qx_sobj.h"

#include "kernel/qx_math.h"
#include "tests/kernel/QxObjFixture.h"

#include <cmath>

#include <vector>

namespace {

using qxtest::MiniClump;

class QxSobj : public qxtest::QxObjTest {
  protected:
    // The base SetUp goes first because MakeObject belongs to the fixture it prepares. A failed
    // ASSERT here makes the test body be skipped, so tests can use obj_ without checking it.
    void SetUp() override {
        qxtest::QxObjTest::SetUp();
        obj_ = MakeObject(0x30, &m_);
        ASSERT_NE(obj_, nullptr);
    }
    // Counts by walking the list itself, so a sub-object made twice for one atomic would show up
    // as an extra entry.
    s32 SobjCount() {
        s32 n = 0;
        for (qxptr* p = first_qxptr(&obj_->sobj_list); p; p = next_qxptr(p))
            ++n;
        return n;
    }
    qxobj* obj_ = nullptr;
    // Pointers into the clump that obj_ uses, filled in by MakeObject. A change made through m_ is
    // therefore seen by the calls on obj_.
    MiniClump m_{};
};

TEST_F(QxSobj, SubObjectsAreMadeByPartIdOnceEach) {
    // Must come before the sub-object is made: creation copies the frame's position, which is
    // where the 7 checked below comes from.
    RwFrameGetMatrix(RpAtomicGetFrame(m_.atomic[2]))->pos = {0, 7, 0};
    qxsobj* s = obj_create_sobj_by_id(obj_, 2);
    ASSERT_NE(s, nullptr);
    // Both part-2 atomics got one; the last is returned.
    EXPECT_EQ(s->atomic, m_.atomic[2]);
    EXPECT_EQ(SobjCount(), 2);
    // Atomic 0 is part 1, so a request for part 2 leaves it without a sub-object.
    EXPECT_EQ(QXSOBJDATA(m_.atomic[0])->sobj, nullptr);
    EXPECT_EQ(QXSOBJDATA(m_.atomic[1])->sobj->atomic, m_.atomic[1]);
    EXPECT_EQ(s->atomic_word, QX_ATOMIC_TRANSLUCENT | 2);
    EXPECT_EQ(s->owner, obj_);
    EXPECT_EQ(s->frame, RpAtomicGetFrame(m_.atomic[2]));
    EXPECT_EQ(s->motion_flags, QXOBJ_POS_DIRTY | QXSOBJ_BACKFACE_CULL);
    EXPECT_EQ(s->render_flags, 0);
    EXPECT_EQ(s->blend, 0u);
    EXPECT_EQ(s->pos.y, 7.0f);
    EXPECT_EQ(s->sort_bias, 0.0f);

    // A repeated request has to hand back the existing sub-object; the unchanged block count shows
    // that nothing was allocated and dropped on the way.
    const u32 blocks = BlocksInUse(qxsobj_heap);
    EXPECT_EQ(obj_create_sobj_by_id(obj_, 2), s);
    EXPECT_EQ(BlocksInUse(qxsobj_heap), blocks);
    EXPECT_EQ(obj_create_sobj_by_id(obj_, 9), nullptr);
    // Fills in only what is missing: two exist for part 2, so one more for atomic 0 makes 3.
    obj_create_sobjs(obj_);
    EXPECT_EQ(SobjCount(), 3);
}

TEST_F(QxSobj, RenderSettingsMakeSubObjectsOnlyWhenThereAreNone) {
    // The object has no sub-objects yet, so this call makes all three before setting their bias.
    obj_set_z_offsets(obj_, -600.0f);
    EXPECT_EQ(SobjCount(), 3);
    for (RpAtomic* a : m_.atomic)
        EXPECT_EQ(QXSOBJDATA(a)->sobj->sort_bias, -600.0f);

    // This object already has one sub-object, so changing a render setting must touch that one and
    // leave the other two atomics alone.
    qxobj* other = MakeObject(0x31);
    obj_create_sobj_by_id(other, 1);
    obj_clear_backface_cull(other);
    s32 n = 0;
    for (qxptr* p = first_qxptr(&other->sobj_list); p; p = next_qxptr(p), ++n)
        EXPECT_FALSE(reinterpret_cast<qxsobj*>(p->object)->motion_flags & QXSOBJ_BACKFACE_CULL);
    // Also guards the loop above, which would pass without checking anything if the list were
    // empty.
    EXPECT_EQ(n, 1);
    obj_set_backface_cull(other);
    EXPECT_TRUE(obj_first_sobj(other)->motion_flags & QXSOBJ_BACKFACE_CULL);

    // Forcing culling off adds the missing ones even when some exist.
    obj_force_culling_off(other);
    n = 0;
    for (qxptr* p = first_qxptr(&other->sobj_list); p; p = next_qxptr(p), ++n)
        EXPECT_TRUE(reinterpret_cast<qxsobj*>(p->object)->render_flags & QXSOBJ_NEVER_CULLED);
    EXPECT_EQ(n, 3);
}

TEST_F(QxSobj, FindersWalkTheClumpsInOrder) {
    MiniClump second = MakeMiniClump();
    // Gives the second clump an id that the first lacks. The other ids are in both clumps, so a
    // search for 2 must stop at the first clump.
    QXSOBJDATA(second.atomic[0])->word = 7;
    obj_->num_clumps = 2;
    obj_->clump[1] = second.clump;

    EXPECT_EQ(obj_find_atomic_by_id(obj_, 2), m_.atomic[1]);
    EXPECT_EQ(obj_find_atomic_by_id(obj_, 7), second.atomic[0]);
    EXPECT_EQ(obj_find_atomic_by_id(obj_, 3), nullptr);
    EXPECT_EQ(obj_get_1st_atomic(obj_), m_.atomic[0]);
    // Looking for a sub-object does not create one, so both finders return null until
    // obj_create_sobjs runs.
    EXPECT_EQ(obj_first_sobj(obj_), nullptr);
    EXPECT_EQ(obj_find_sobj_by_id(obj_, 2), nullptr);
    obj_create_sobjs(obj_);
    // The list keeps the newest first: the second clump's last atomic.
    EXPECT_EQ(obj_first_sobj(obj_)->atomic, second.atomic[2]);
    EXPECT_EQ(obj_find_sobj_by_id(obj_, 7)->atomic, second.atomic[0]);

    // Positions count from 0 in clump order. With three atomics, 3 is one past the end and -1 is
    // below the start; both give null.
    struct Row {
        s32 x;
        RpAtomic* want;
    };
    for (const Row& r : {Row{0, m_.atomic[0]}, Row{1, m_.atomic[1]}, Row{2, m_.atomic[2]},
                         Row{3, nullptr}, Row{-1, nullptr}}) {
        SCOPED_TRACE(r.x);
        EXPECT_EQ(get_xth_atomic_from_clumps_list(m_.clump, r.x), r.want);
    }

    EXPECT_EQ(obj_scan_for_transl_atomic(obj_), 1);
    // The last atomic of each clump is cleared, so the expected 0 does not depend on how many
    // clumps the scan covers.
    QXSOBJDATA(m_.atomic[2])->word &= ~QX_ATOMIC_TRANSLUCENT;
    QXSOBJDATA(second.atomic[2])->word &= ~QX_ATOMIC_TRANSLUCENT;
    EXPECT_EQ(obj_scan_for_transl_atomic(obj_), 0);
}

TEST_F(QxSobj, TexturesAreFoundByNameInAnyCaseOnTheFirstClump) {
    EXPECT_EQ(obj_find_material_with_texture(obj_, "Skin"), m_.skin);
    EXPECT_EQ(obj_find_material_with_texture(obj_, "sKIN"), m_.skin);
    EXPECT_EQ(obj_find_material_with_texture(obj_, "CLOTH"), m_.cloth);
    // Names must match over their full length: a prefix of a texture name fails, and so does a
    // name with an extra letter.
    EXPECT_EQ(obj_find_material_with_texture(obj_, "Clot"), nullptr);
    EXPECT_EQ(obj_find_material_with_texture(obj_, "Skins"), nullptr);

    // The second clump is not searched.
    MiniClump second = MakeMiniClump();
    // Takes the name away from the first clump while the second still has its own Skin, so only a
    // search of the second could find it. It also puts a material without a texture in the path of
    // the search.
    m_.skin->texture = nullptr;
    obj_->num_clumps = 2;
    obj_->clump[1] = second.clump;
    EXPECT_EQ(obj_find_material_with_texture(obj_, "skin"), nullptr);
}

TEST_F(QxSobj, GameMaterialsAreMadeForMatchingIds) {
    qxsobj* skin = obj_create_sobj_by_id(obj_, 1);
    ASSERT_NE(skin, nullptr);
    // Id 0 means no id, so asking for it gives null even though atomic 0 has a material carrying
    // it.
    EXPECT_EQ(sobj_create_qxmaterial_by_id(skin, 0), nullptr);
    EXPECT_EQ(sobj_create_qxmaterial_by_id(skin, 5), nullptr); // atomic 0 carries only id 0

    obj_create_sobjs(obj_);
    qxsobj* s1 = QXSOBJDATA(m_.atomic[1])->sobj;
    qxmaterial* q = sobj_create_qxmaterial_by_id(s1, 5);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->material, m_.cloth);
    EXPECT_EQ(q->id, 5u);
    EXPECT_EQ(q->flags, 0);
    EXPECT_EQ(q->color.red, 0xFF);
    EXPECT_EQ(q->color.alpha, 0xFF);
    EXPECT_EQ(q->depth_offset, 0.0f);
    EXPECT_EQ(QXMATERIALDATA(m_.cloth)->qxmat, q);

    // Every material with an id gets one, with no search for those that exist.
    QXMATERIALDATA(m_.glass)->word = QX_MATERIAL_FLAG | 5;
    obj_create_qxmaterials(obj_);
    // The cloth now points at a new game material; the earlier one stays allocated.
    EXPECT_NE(QXMATERIALDATA(m_.cloth)->qxmat, q);
    EXPECT_EQ(QXMATERIALDATA(m_.skin)->qxmat, nullptr);
    EXPECT_EQ(QXMATERIALDATA(m_.glass)->qxmat->flags, QXMATERIAL_FLAG);
    // Three blocks: the first one made for the cloth, its replacement, and the one for the glass.
    // The skin has id 0 and gets none.
    EXPECT_EQ(BlocksInUse(qxmaterial_heap), 3u);

    // Cloth and glass now share id 5, so the checks below go through found->material instead of
    // assuming which was found.
    qxmaterial* found = obj_find_qxmaterial_by_id(obj_, 5);
    ASSERT_NE(found, nullptr);
    obj_set_qxmaterial_fade(obj_, 5, 0x40);
    EXPECT_EQ(found->color.green, 0x40);
    EXPECT_EQ(RpMaterialGetColor(found->material)->alpha, 0x40);
    EXPECT_EQ(obj_find_qxmaterial_by_id(obj_, 6), nullptr);

    // Destroying the object must also free the replaced game material, which the cloth no longer
    // points at.
    qxhdr_destroy(&obj_->header);
    EXPECT_EQ(BlocksInUse(qxmaterial_heap), 0u);
    EXPECT_EQ(BlocksInUse(qxsobj_heap), 0u);
}

TEST_F(QxSobj, FadeStepsCarryTheFractionAndEndAtBlack) {
    obj_create_sobjs(obj_);
    obj_create_qxmaterials(obj_);
    // Both lookups must succeed for a fade to start: there is no part 3, and part 1 exists but has
    // no material with id 5.
    EXPECT_EQ(fade_qxmaterial(obj_, 3, 5, 10, -1.0f), nullptr);
    EXPECT_EQ(fade_qxmaterial(obj_, 1, 5, 10, -1.0f), nullptr);
    qxproc* p = fade_qxmaterial(obj_, 2, 5, 100, -8.5f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pid, PID_FADE_MATERIAL);
    EXPECT_EQ(p->priority, 28);
    const qxmaterial* q = reinterpret_cast<qxpdata_fade_material*>(pdata_of_proc(p))->material;
    std::vector<s32> reds;
    // Runs one tick at a time until the process is gone. The cap of 40 keeps a fade that fails to
    // end from looping forever, and the size check below then fails.
    for (s32 i = 0; i < 40 && find_qxproc_pid(PID_FADE_MATERIAL); ++i) {
        RunTicks(1);
        reds.push_back(q->color.red);
    }
    ASSERT_GE(reds.size(), 4u);
    // Whole steps are applied and the half is carried: 255 - 8 = 247, then 247 - 9 = 238, then 230
    // and 221.
    EXPECT_EQ(reds[0], 247);
    EXPECT_EQ(reds[1], 238);
    EXPECT_EQ(reds[2], 230);
    EXPECT_EQ(reds[3], 221);
    EXPECT_EQ(reds.back(), 0);
    EXPECT_EQ(reds.size(), 30u); // 255 / 8.5 ticks, far fewer than the 100 asked for
    EXPECT_EQ(RpMaterialGetColor(q->material)->red, 0);
    // A fade that reaches black also hides the whole object, not just the material.
    EXPECT_TRUE(obj_->state_flags & QXOBJ_HIDDEN);
}

TEST_F(QxSobj, FadeEndsAfterItsTicksOrWithItsObject) {
    obj_create_sobjs(obj_);
    obj_create_qxmaterials(obj_);
    ASSERT_NE(fade_qxmaterial(obj_, 2, 5, 3, -1.0f), nullptr);
    RunTicks(3);
    EXPECT_EQ(find_qxproc_pid(PID_FADE_MATERIAL), nullptr);
    // Three ticks of -1 give 255 - 3 = 252, so stopping on the tick count leaves the colour where
    // it was.
    EXPECT_EQ(obj_find_qxmaterial_by_id(obj_, 5)->color.red, 252);

    ASSERT_NE(fade_qxmaterial(obj_, 2, 5, 50, -1.0f), nullptr);
    RunTicks(1);
    // The process holds a pointer to a material that goes away with the object, so it has to be
    // gone by the next tick, with 49 of its ticks unused.
    qxhdr_destroy(&obj_->header);
    RunTicks(1);
    EXPECT_EQ(find_qxproc_pid(PID_FADE_MATERIAL), nullptr);
}

TEST_F(QxSobj, ASlowFadeUpFromBlackKeepsGoing) {
    obj_create_sobjs(obj_);
    obj_create_qxmaterials(obj_);
    // Starting at black is the special case: the first 0.5 step leaves red at 0, which must not be
    // taken for a finished fade to black. The second step brings the carried sum to 1.
    obj_set_qxmaterial_fade(obj_, 5, 0);
    qxmaterial* q = obj_find_qxmaterial_by_id(obj_, 5);
    ASSERT_NE(fade_qxmaterial(obj_, 2, 5, 600, 0.5f), nullptr);
    RunTicks(1);
    EXPECT_NE(find_qxproc_pid(PID_FADE_MATERIAL), nullptr);
    EXPECT_FALSE(obj_->state_flags & QXOBJ_HIDDEN);
    EXPECT_EQ(q->color.red, 0);
    RunTicks(1);
    EXPECT_EQ(q->color.red, 1);
    // 600 more steps of 0.5 add up to 300, more than the range holds, so this also checks that the
    // colour stops at 255 and does not wrap.
    RunTicks(600);
    EXPECT_EQ(q->color.red, 255);
    EXPECT_EQ(find_qxproc_pid(PID_FADE_MATERIAL), nullptr);
}

TEST_F(QxSobj, CloneStartsAtTheClumpOriginWithDefaults) {
    qxsobj* s = obj_create_sobj_by_id(obj_, 1);
    // Values other than the defaults, so that copying them into the clone would show.
    s->render_flags = QXSOBJ_NO_ZWRITE;
    s->sort_bias = 3.0f;
    const u32 kit_blocks = BlocksInUse(permanent_heap);
    qxsobj* c = clone_sobj(s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(m_.clump), 4);
    EXPECT_EQ(get_xth_atomic_from_clumps_list(m_.clump, 3), c->atomic);
    EXPECT_NE(c->atomic, s->atomic);
    // The clone gets its own atomic and frame but shares the geometry, so a change to geometry
    // flags or materials affects both.
    EXPECT_EQ(RpAtomicGetGeometry(c->atomic), RpAtomicGetGeometry(s->atomic));
    EXPECT_EQ(RwFrameGetParent(c->frame), RpClumpGetFrame(m_.clump));
    EXPECT_EQ(RpAtomicGetFrame(c->atomic), c->frame);
    EXPECT_EQ(RwFrameGetMatrix(c->frame)->pos.x, 0.0f);
    EXPECT_EQ(QXSOBJDATA(c->atomic)->sobj, c);
    EXPECT_EQ(QXSOBJDATA(c->atomic)->word, 1u);
    EXPECT_EQ(c->atomic_word, 1u);
    EXPECT_EQ(c->owner, obj_);
    EXPECT_EQ(c->render_flags, 0);
    EXPECT_EQ(c->sort_bias, 0.0f);
    EXPECT_EQ(obj_first_sobj(obj_), c);
    EXPECT_GT(BlocksInUse(permanent_heap), kit_blocks);
    qxhdr_destroy(&obj_->header);
}

TEST_F(QxSobj, SubObjectsMoveAtTheirObjectsSpeed) {
    qxsobj* s = obj_create_sobj_by_id(obj_, 1);
    s->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN;
    s->vel = {1, 0, 0};
    s->spin = {0, 0.5f, 0};
    // With this flag the owner runs at full speed, and its sub-objects must follow: x moves by 1
    // and not by 0.25.
    obj_->extra_flags = QXOBJ_NO_GAME_SPEED;
    game_speed = 0.25f;
    // The object updated before it went at game speed; this one ignores it.
    obj_game_speed = 0.25f;
    update_qxobj(obj_);
    EXPECT_EQ(s->pos.x, 1.0f);
    EXPECT_NEAR(s->ang.y, 0.5f, 1e-5f);
    // The dirty flag is cleared once the position has been written to the frame, which the matrix
    // checks below confirm.
    EXPECT_FALSE(s->motion_flags & QXOBJ_POS_DIRTY);
    const RwMatrix* m = RwFrameGetMatrix(s->frame);
    EXPECT_EQ(m->pos.x, 1.0f);
    EXPECT_NEAR(m->at.x, std::sin(0.5f), 1e-3f);

    obj_->extra_flags = 0;
    update_qxobj(obj_);
    // Without the flag, game speed applies again: 1 + 1 * 0.25 = 1.25.
    EXPECT_EQ(s->pos.x, 1.25f);
    game_speed = 1.0f;
}

TEST_F(QxSobj, SubObjectScaleAndBillboard) {
    qxsobj* s = obj_create_sobj_by_id(obj_, 1);
    s->motion_flags = QXOBJ_SCALE;
    s->scale = {2, 2, 2};
    update_qxsobj(s);
    // The second update checks that scale is not applied on top of itself; if it were, right.x
    // would be 4.
    update_qxsobj(s);
    const RwMatrix* m = RwFrameGetMatrix(s->frame);
    EXPECT_NEAR(m->right.x, 2.0f, 1e-5f);

    s->motion_flags = 0;
    s->render_flags = QXSOBJ_BILLBOARD;
    // A unit vector unlike the default direction, so the frame can only match it by taking its
    // axes from this matrix.
    camera_facing_matrix_ay.at = {0.6f, 0, 0.8f};
    update_qxsobj(s);
    EXPECT_EQ(m->at.x, 0.6f);
    EXPECT_TRUE(s->frame->object.privateFlags & QX_FRAME_BILLBOARD);
    camera_facing_matrix_ay.at = {0, 0, 1};
}

TEST_F(QxSobj, DestroyingASubObjectTakesItsUserDataButNotItsAtomic) {
    qxsobj* s = obj_create_sobj_by_id(obj_, 1);
    qxx_mem* user = get_qxx_mem(get_mem(32));
    qxitem_set(&s->user_data, &user->header);
    // A second reference to the same memory. It reads null once the memory is destroyed, which
    // shows that the sub-object took its user data with it.
    qxitem ref;
    qxitem_set(&ref, &user->header);
    qxhdr_destroy(&s->header);
    EXPECT_EQ(qxitem_get(&ref), nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(m_.clump), 3);
    EXPECT_EQ(obj_first_sobj(obj_), nullptr);
}

TEST_F(QxSobj, HidingAndColours) {
    qxsobj* s = obj_create_sobj_by_id(obj_, 1);
    hide_sobj(s);
    EXPECT_FALSE(RpAtomicGetFlags(m_.atomic[0]) & rpATOMICRENDER);
    unhide_sobj(s);
    EXPECT_TRUE(RpAtomicGetFlags(m_.atomic[0]) & rpATOMICRENDER);

    RpGeometry* g = RpAtomicGetGeometry(m_.atomic[0]);
    // Cleared first so that the check below sees the call set it.
    RpGeometrySetFlags(g, RpGeometryGetFlags(g) & ~u32(rpGEOMETRYMODULATEMATERIALCOLOR));
    sobj_use_material_color(s);
    EXPECT_TRUE(RpGeometryGetFlags(g) & rpGEOMETRYMODULATEMATERIALCOLOR);

    const RwRGBA grey = {90, 91, 92, 93};
    // The last argument picks the lighting mode: 0 leaves only the prelit flag of the pair, 1
    // leaves only the light flag.
    obj_set_color_for_all_materials(obj_, &grey, 0);
    EXPECT_EQ(RpGeometryGetFlags(g) & (rpGEOMETRYPRELIT | rpGEOMETRYLIGHT), u32(rpGEOMETRYPRELIT));
    EXPECT_EQ(RpMaterialGetColor(m_.glass)->alpha, 93);
    obj_set_color_for_all_materials(obj_, &grey, 1);
    EXPECT_EQ(RpGeometryGetFlags(g) & (rpGEOMETRYPRELIT | rpGEOMETRYLIGHT), u32(rpGEOMETRYLIGHT));
    EXPECT_TRUE(RpGeometryGetFlags(g) & rpGEOMETRYMODULATEMATERIALCOLOR);
}

TEST_F(QxSobj, AnimatedTextureReplacementWithoutControls) {
    // A null sub-object is accepted and gives null, the same result as a real one when there are
    // no controls.
    EXPECT_EQ(replace_sobj_texture_with_wiff(nullptr, 0x10001, 0), nullptr);
    EXPECT_EQ(replace_sobj_texture_with_wiff(obj_create_sobj_by_id(obj_, 1), 0x10001, 0), nullptr);
    EXPECT_EQ(replace_obj_texture_with_wiff(obj_, 0x10001, 0), nullptr);
}

TEST_F(QxSobj, PointsAreTestedAgainstTheCameraObjectsView) {
    const RwV3d origin = {0, 0, 0};
    // With no camera object set, even the origin counts as not in view.
    EXPECT_EQ(is_pt_on_view_side_of_cam(&origin), 0);
    qxobj* cam = get_qxobj_frame(0x7000, nullptr);
    cam->pos = {0, 0, -4};
    cam->ang = {0, kQxHalfPi, 0}; // looking along +x
    // Builds the camera's matrix from its position and angle, so it has to run before the points
    // are tested.
    update_qxobj(cam);
    camera_obj = cam;
    struct Row {
        RwV3d p;
        s32 want;
    };
    // Looking along +x, only the sign of the x offset matters. The point at x = 0 lies exactly on
    // the dividing plane and counts as in view; the last point is far off in z but still behind.
    for (const Row& r :
         {Row{{1, 0, -4}, 1}, Row{{-1, 0, -4}, 0}, Row{{0, 5, -4}, 1}, Row{{-0.5f, 0, 9}, 0}}) {
        SCOPED_TRACE(r.p.x);
        EXPECT_EQ(is_pt_on_view_side_of_cam(&r.p), r.want);
    }
    camera_obj = nullptr;
}

} // namespace
