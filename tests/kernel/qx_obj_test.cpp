/*
 * Drives game objects through their whole life: creation around a kit frame, the per-tick update
 * that turns motion flags into frame matrices, drawing, and destruction with everything they own.
 * Object, light, drawing and process tests share one fixture base, and many set globals such as
 * Camera, game_speed or the light lists, which they put back themselves. Destroyed objects are
 * watched through qxitem references, which read as null once their target is gone. Leaks are found
 * by comparing heap block and list node counts before and after.
 */
#include "kernel/qx_obj.h"

#include "kernel/qx_math.h"
#include "kernel/switch.h"
#include "kernel/utils.h"
#include "platform/kit3d/RwRenderState.h"
#include "tests/kernel/QxObjFixture.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using qxtest::MiniClump;

class QxObj : public qxtest::QxObjTest {};

// Reads the kit's private mark for a frame whose world matrix is waiting to be recomputed, the
// only outward sign that an update reached the kit.
bool frame_marked(RwFrame* f) {
    return (f->object.privateFlags & rwFRAMEPRIVATESUBTREESYNCLTM) != 0;
}

TEST_F(QxObj, CreationPlacesTheObjectByItsFrame) {
    // A frame passed in stays the caller's: state_flags is 0, and the test destroys the frame
    // itself after the object.
    RwFrame* given = RwFrameCreate();
    RwFrameGetMatrix(given)->pos = {1, 2, 3};
    qxobj* placed = get_qxobj_frame(0x1234, given);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->frame, given);
    EXPECT_EQ(placed->state_flags, 0);
    // A new object starts dirty in both position and angles, so its first update writes the whole
    // matrix without the caller setting a flag.
    EXPECT_EQ(placed->motion_flags, QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY);
    EXPECT_EQ(placed->pos.x, 1.0f);
    EXPECT_EQ(placed->pos.z, 3.0f);
    EXPECT_EQ(placed->num_clumps, 0);
    EXPECT_EQ(placed->oid, 0x1234u);
    EXPECT_NE(find_in_qxlist(&placed->header, &master_clean_up_list), nullptr);

    // Without a frame the object makes one and owns it, and is marked as having nothing but a
    // frame; that mark later keeps updates from reaching the kit.
    qxobj* own = get_qxobj_frame(7, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->frame, nullptr);
    EXPECT_EQ(own->state_flags, QXOBJ_OWNS_FRAME | QXOBJ_FRAME_ONLY);
    EXPECT_NE(own->header.instance, placed->header.instance);

    MiniClump m;
    qxobj* model = MakeObject(0x1001, &m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->num_clumps, 1);
    EXPECT_EQ(model->clump[0], m.clump);
    EXPECT_EQ(model->frame, RpClumpGetFrame(m.clump));
    qxhdr_destroy(&placed->header);
    RwFrameDestroy(given);
}

// A game object can be a process's data record, and the process finds it as such.
TEST_F(QxObj, AnObjectIsTheDataOfItsProcess) {
    qxobj* obj = get_qxobj_frame(0x42, nullptr);
    ASSERT_NE(obj, nullptr);
    // The object's own table accepts it as process data and hands back the same header, which is
    // what pdata_of_proc returns further down.
    EXPECT_EQ(obj->header.vtbl->pdata_test(&obj->header), &obj->header);
    qxproc* p = create_qxproc(13, get_qxproc_nostack(nullptr), 0x5042, p_idle, &obj->header);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pdata_of_proc(p), &obj->header);
    qxhdr_destroy(&p->header); // the data node owns the object
    EXPECT_EQ(obj->header.instance, 0u);
}

// Free flight: the camera looks along +x (right is -z), speeds 0.5 and 0.25.
TEST_F(QxObj, FreeFlightFollowsTheStickOrTheButtonsAlongTheCameraAxes) {
    // The sticks word holds one byte per axis, from the top: left x, left y, right x, right y,
    // with 0x7F as centre. 0x00 is 127 steps away and 0xFF is 128, hence the factor 128 / 127 on
    // one side only.
    struct Case {
        const char* name;
        u32 sticks;
        std::vector<s32> held;
        // Expected change from the start values. Full left moves along the camera's right row, (0,
        // 0, -1) * 0.5. Two face buttons add up to 1.0, while the two stick buttons cancel.
        RwV3d dpos;
        // A shoulder button and the stick on the same angle do not add up: the row with both still
        // expects -0.25.
        f32 dax, day;
    };
    const Case cases[] = {
        {"left stick full left", 0x007F7F7F, {}, {0, 0, -0.5f}, 0, 0},
        {"left stick full down", 0x7FFF7F7F, {}, {-0.5f * 128 / 127, 0, 0}, 0, 0},
        {"right stick full left", 0x7F7F007F, {}, {0, 0, 0}, 0.25f, 0},
        {"right stick full down", 0x7F7F7FFF, {}, {0, 0, 0}, 0, 0.25f * 128 / 127},
        {"stick and shoulder", 0x7F7F7F00, {SW_L1}, {0, 0.5f, 0}, 0, -0.25f},
        {"centred, L1", 0x7F7F7F7F, {SW_L1}, {0, 0.5f, 0}, 0, -0.25f},
        {"centred, L2", 0x7F7F7F7F, {SW_L2}, {0, -0.5f, 0}, 0, 0.25f},
        {"centred, R1", 0x7F7F7F7F, {SW_R1}, {0, 0, 0}, 0.25f, 0},
        {"centred, R2", 0x7F7F7F7F, {SW_R2}, {0, 0, 0}, -0.25f, 0},
        {"centred, stick buttons", 0x7F7F7F7F, {SW_LAS}, {0, 0.5f, 0}, 0, 0},
        {"centred, both stick buttons", 0x7F7F7F7F, {SW_LAS, SW_RAS}, {0, 0, 0}, 0, 0},
        {"centred, face buttons", 0x7F7F7F7F, {SW_RRT, SW_RUP}, {1.0f, 0, 0}, 0, 0},
        {"centred, left and back", 0x7F7F7F7F, {SW_RLT, SW_RDN}, {-1.0f, 0, 0}, 0, 0},
        {"nothing", 0x7F7F7F7F, {}, {0, 0, 0}, 0, 0},
    };
    Camera = CameraCreate(64, 64, 0);
    ASSERT_NE(Camera, nullptr);
    RwMatrix* m = RwFrameGetMatrix(RwCameraGetFrame(Camera));
    m->right = {0, 0, -1};
    m->up = {0, 1, 0};
    m->at = {1, 0, 0};
    RwFrameUpdateObjects(RwCameraGetFrame(Camera));
    camera_speed = 0.5f;
    cam_rot_speed = 0.25f;
    game_state = 14;
    qxobj* o = get_qxobj_frame(0x42, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same place, as the control adds to the current values and the
        // moves would otherwise pile up.
        o->pos = {1, 2, 3};
        o->ang = {0.5f, 0.5f, 0};
        // Cleared so that the check below proves the call sets both flags itself, even in the row
        // where nothing is pressed.
        o->motion_flags = 0;
        pad1_sticks = c.sticks;
        pad1_current = 0;
        for (s32 sw : c.held)
            pad1_current |= pad1_array[sw].mask;
        arttool_obj_ctrl_with_pad(o);
        EXPECT_NEAR(o->pos.x, 1 + c.dpos.x, 1e-6f);
        EXPECT_NEAR(o->pos.y, 2 + c.dpos.y, 1e-6f);
        EXPECT_NEAR(o->pos.z, 3 + c.dpos.z, 1e-6f);
        EXPECT_NEAR(o->ang.x, 0.5f + c.dax, 1e-6f);
        EXPECT_NEAR(o->ang.y, 0.5f + c.day, 1e-6f);
        EXPECT_EQ(o->motion_flags, QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY);
    }
    // Without a camera only the moves along its axes are left out.
    CameraDestroy(Camera);
    Camera = nullptr;
    o->pos = {1, 2, 3};
    // The left stick is pushed fully on both axes, which would move x and z if a camera were there
    // to give the directions.
    pad1_sticks = 0x00007F7F;
    pad1_current = 0;
    arttool_obj_ctrl_with_pad(o);
    EXPECT_EQ(o->pos.x, 1.0f);
    EXPECT_EQ(o->pos.z, 3.0f);
    // These globals outlive the test, so the pads go back to centre and the speeds and state to 0.
    pad1_sticks = 0x7F7F7F7F;
    pad1_current = 0;
    game_state = 0;
    camera_speed = cam_rot_speed = 0.0f;
    qxhdr_destroy(&o->header);
}

TEST_F(QxObj, ExhaustedHeapGivesNoObjectAndLeavesNothing) {
    std::vector<qxobj*> made;
    // Creates objects until the heap refuses. Each one makes a frame too, which lives in the
    // permanent heap.
    while (qxobj* o = get_qxobj_frame(1, nullptr))
        made.push_back(o);
    EXPECT_GE(made.size(), 100u);
    // Counted once the object heap is full: a further failed creation must not leave a frame
    // behind in the permanent heap.
    const u32 frames_block = BlocksInUse(permanent_heap);
    EXPECT_EQ(get_qxobj_frame(1, nullptr), nullptr);
    EXPECT_EQ(BlocksInUse(permanent_heap), frames_block);
    for (qxobj* o : made)
        qxhdr_destroy(&o->header);
    EXPECT_EQ(BlocksInUse(qxobj_heap), 0u);
}

// One row is one object: its flags and rates, the number of updates, and the state it must end in.
struct UpdateRow {
    const char* name;
    u8 motion;
    u8 extra;
    // Speed scales the gravity step and the position step separately. At 0.5 a gravity of -0.5
    // gives a velocity of -0.25 and a move of -0.125, a quarter of the full effect and not half.
    f32 speed;
    f32 gravity;
    RwV3d vel, spin, ang;
    s32 ticks;
    // Velocity changes before the position does: with gravity -0.5 the first tick ends at -0.5 and
    // the second, at velocity -1.0, at -1.5.
    RwV3d want_pos, want_vel, want_ang;
    // Gravity switches the velocity flag on by itself, the two dirty flags drop out after one
    // update, and spin and the "always" flag stay.
    u8 want_motion;
};

// Starting at the origin with no motion flag but the ones given (the creation flags cleared).
const UpdateRow kUpdateRows[] = {
    {"gravity starts the velocity",
     QXOBJ_GRAVITY,
     0,
     1.0f,
     -0.5f,
     {},
     {},
     {},
     2,
     {0, -1.5f, 0},
     {0, -1.0f, 0},
     {},
     QXOBJ_GRAVITY | QXOBJ_VELOCITY},
    {"gravity at half speed",
     QXOBJ_GRAVITY,
     0,
     0.5f,
     -0.5f,
     {},
     {},
     {},
     1,
     {0, -0.125f, 0},
     {0, -0.25f, 0},
     {},
     QXOBJ_GRAVITY | QXOBJ_VELOCITY},
    {"gravity ignoring game speed",
     QXOBJ_GRAVITY,
     QXOBJ_NO_GAME_SPEED,
     0.5f,
     -0.5f,
     {},
     {},
     {},
     1,
     {0, -0.5f, 0},
     {0, -0.5f, 0},
     {},
     QXOBJ_GRAVITY | QXOBJ_VELOCITY},
    {"velocity at game speed",
     QXOBJ_VELOCITY,
     0,
     0.5f,
     0,
     {1, 2, 4},
     {},
     {},
     2,
     {1, 2, 4},
     {1, 2, 4},
     {},
     QXOBJ_VELOCITY},
    {"position dirty is cleared", QXOBJ_POS_DIRTY, 0, 1.0f, 0, {}, {}, {}, 1, {}, {}, {}, 0},
    {"spin turns the angles",
     QXOBJ_SPIN,
     0,
     1.0f,
     0,
     {},
     {0.25f, 0.5f, 0},
     {},
     2,
     {},
     {},
     {0.5f, 1.0f, 0},
     QXOBJ_SPIN},
    {"angles dirty is cleared",
     QXOBJ_ANG_DIRTY,
     0,
     1.0f,
     0,
     {},
     {},
     {0, 0.5f, 0},
     1,
     {},
     {},
     {0, 0.5f, 0},
     0},
    {"a negative angle wraps below one turn",
     QXOBJ_ANG_ALWAYS,
     0,
     1.0f,
     0,
     {},
     {},
     {-0.1f, 0, 0},
     1,
     {},
     {},
     {6.183188f, 0, 0},
     QXOBJ_ANG_ALWAYS},
    {"a full turn wraps to zero",
     QXOBJ_ANG_ALWAYS,
     0,
     1.0f,
     0,
     {},
     {},
     {0, kQxTwoPi, 0},
     1,
     {},
     {},
     {0, 0, 0},
     QXOBJ_ANG_ALWAYS},
    {"a spin at frozen speed stays",
     QXOBJ_SPIN,
     0,
     0.0f,
     0,
     {},
     {1, 1, 1},
     {},
     3,
     {},
     {},
     {},
     QXOBJ_SPIN},
};

TEST_F(QxObj, UpdateFlagTable) {
    for (const UpdateRow& r : kUpdateRows) {
        SCOPED_TRACE(r.name);
        // The frame is supplied, so the object does not own it and the loop destroys it after the
        // object.
        qxobj* o = get_qxobj_frame(1, RwFrameCreate());
        ASSERT_NE(o, nullptr);
        // Replaces the creation flags; left in place, they would add a position and angle rebuild
        // to every row.
        o->motion_flags = r.motion;
        o->extra_flags = r.extra;
        o->gravity = r.gravity;
        o->vel = r.vel;
        o->spin = r.spin;
        o->ang = r.ang;
        game_speed = r.speed;
        for (s32 i = 0; i < r.ticks; ++i)
            update_qxobj(o);
        // Of the velocity only y is compared, and of the angles only x and y, so a new row has to
        // show its effect there.
        EXPECT_NEAR(o->pos.x, r.want_pos.x, 1e-6f);
        EXPECT_NEAR(o->pos.y, r.want_pos.y, 1e-6f);
        EXPECT_NEAR(o->pos.z, r.want_pos.z, 1e-6f);
        EXPECT_NEAR(o->vel.y, r.want_vel.y, 1e-6f);
        EXPECT_NEAR(o->ang.x, r.want_ang.x, 1e-5f);
        EXPECT_NEAR(o->ang.y, r.want_ang.y, 1e-5f);
        EXPECT_EQ(o->motion_flags, r.want_motion);
        const RwMatrix* m = RwFrameGetMatrix(o->frame);
        // Only these flags copy the position into the matrix. Once it holds a translation it is no
        // longer the identity, so that flag has to be gone.
        if (r.motion & (QXOBJ_VELOCITY | QXOBJ_GRAVITY | QXOBJ_POS_DIRTY)) {
            EXPECT_EQ(m->pos.y, o->pos.y);
            EXPECT_EQ(m->flags & QX_MATRIX_IDENTITY, 0u);
        }
        RwFrame* f = o->frame;
        qxhdr_destroy(&o->header);
        RwFrameDestroy(f);
    }
    // Rows change the global speed, the last one to 0, and later tests count on 1.
    game_speed = 1.0f;
}

TEST_F(QxObj, RebuiltAnglesLieOnTheTurnOfTwoToTheTwenty) {
    qxobj* o = get_qxobj_frame(1, nullptr);
    // The bit pattern is about 5.992112e-06, one turn split into 2^20 steps. Spelling out the bits
    // avoids a rounding difference that the exact comparisons below would catch.
    const f32 step = std::bit_cast<f32>(0x36C90FDAu);
    o->ang = {-0.1f, 1.0f, 100.0f};
    update_qxobj(o);
    // -0.1 is -16688 whole steps, and 1048576 - 16688 = 1031888.
    EXPECT_EQ(o->ang.x, 1031888.0f * step);
    for (f32 a : {o->ang.x, o->ang.y, o->ang.z}) {
        // An angle on the grid comes back unchanged after dividing by the step, rounding and
        // multiplying again; one off the grid does not.
        EXPECT_EQ(a, f32(std::round(double(a) / double(step))) * step);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, kQxTwoPi);
    }
    // The rotation is rebuilt from the wrapped angles, Y-X-Z.
    RwMatrix want;
    RwMatrixSetIdentity(&want);
    // Uses the angles as the update left them, so equality holds only if the matrix was built
    // after the wrap and not from the raw input.
    YXZ_angles_to_RwMatrix(&o->ang, &want);
    const RwMatrix* m = RwFrameGetMatrix(o->frame);
    EXPECT_EQ(m->at.x, want.at.x);
    EXPECT_EQ(m->right.y, want.right.y);
}

TEST_F(QxObj, PositionDirtyCopiesOnceAndAlwaysCopiesEveryTick) {
    qxobj* o = get_qxobj_frame(1, RwFrameCreate());
    o->pos = {1, 0, 0};
    update_qxobj(o);
    const RwMatrix* m = RwFrameGetMatrix(o->frame);
    EXPECT_EQ(m->pos.x, 1.0f);
    // Moving pos without setting a flag leaves the frame where it was: the creation flag was used
    // up by the first update.
    o->pos = {2, 0, 0};
    update_qxobj(o);
    EXPECT_EQ(m->pos.x, 1.0f);
    o->motion_flags |= QXOBJ_POS_ALWAYS;
    update_qxobj(o);
    EXPECT_EQ(m->pos.x, 2.0f);
    o->pos = {3, 0, 0};
    // Writes the position to the frame straight away, without waiting for the next update.
    update_obj_pos(o);
    EXPECT_EQ(m->pos.x, 3.0f);
    RwFrame* f = o->frame;
    qxhdr_destroy(&o->header);
    RwFrameDestroy(f);
}

TEST_F(QxObj, ScaleIsAppliedToTheRebuiltRotationWithoutAccumulating) {
    qxobj* o = get_qxobj_frame(1, nullptr);
    o->scale = {2, 3, 4};
    o->ang = {0, kQxHalfPi, 0};
    o->motion_flags = QXOBJ_SCALE;
    // Run twice on purpose. If the second update scaled the already scaled rows, right would have
    // length 4 and not 2.
    update_qxobj(o);
    update_qxobj(o);
    const RwMatrix* m = RwFrameGetMatrix(o->frame);
    EXPECT_NEAR(length_v3(&m->right), 2.0f, 1e-5f);
    EXPECT_NEAR(length_v3(&m->up), 3.0f, 1e-5f);
    EXPECT_NEAR(length_v3(&m->at), 4.0f, 1e-5f);
    EXPECT_EQ(m->flags & QX_MATRIX_IDENTITY, 0u);
}

TEST_F(QxObj, FrameOnlyObjectsAreRebuiltButTheirFrameIsNotUpdated) {
    qxobj* own = get_qxobj_frame(1, nullptr);
    // Asking for the world matrix settles any pending mark, so a mark seen later can only come
    // from update_qxobj.
    RwFrameGetLTM(own->frame);
    own->ang = {0, 1, 0};
    update_qxobj(own);
    EXPECT_FALSE(frame_marked(own->frame));
    // The matrix itself is still rebuilt; right.z is -sin(1) for this yaw. Only the notice to the
    // kit is left out.
    EXPECT_NE(RwFrameGetMatrix(own->frame)->right.z, 0.0f);

    qxobj* model = MakeObject(2);
    RwFrameGetLTM(model->frame);
    update_qxobj(model);
    EXPECT_TRUE(frame_marked(model->frame));
}

TEST_F(QxObj, TheSecondClumpTakesTheWholeMatrix) {
    MiniClump second = MakeMiniClump();
    qxobj* o = MakeObject(3);
    o->num_clumps = 2;
    // The second clump has a frame of its own, so it follows the object only because the matrix is
    // copied to it.
    o->clump[1] = second.clump;
    o->pos = {4, 5, 6};
    o->ang = {0.3f, 0.2f, 0.1f};
    update_qxobj(o);
    const RwMatrix* a = RwFrameGetMatrix(o->frame);
    const RwMatrix* b = RwFrameGetMatrix(RpClumpGetFrame(second.clump));
    // Compares the raw bytes, so flags and padding must match as well as the rows and position.
    EXPECT_EQ(std::memcmp(a, b, sizeof(RwMatrix)), 0);
    o->pos = {7, 8, 9};
    update_obj_pos(o);
    EXPECT_EQ(b->pos.x, 7.0f);
    // The second clump dies with the object.
    qxhdr_destroy(&o->header);
}

TEST_F(QxObj, BillboardsTakeTheCameraFacingRotation) {
    qxobj* cam = get_qxobj_frame(0x7000, nullptr);
    // The facing matrix is the camera's yaw plus half a turn: at.x is sin(0.5 + pi), about -0.479.
    cam->ang.y = 0.5f;
    qxitem_set(&camera_item, &cam->header);
    // The matrix is computed only on this call, so it must follow the camera's change and come
    // before the object's update.
    update_camera_facing_matrix();
    qxobj* o = MakeObject(4);
    o->placement_flags = QXOBJ_BILLBOARD;
    o->pos = {1, 2, 3};
    RwFrame* af = RpAtomicGetFrame(obj_get_1st_atomic(o));
    // An offset inside the clump, which must survive: a billboard replaces the rotation of the
    // atomic's frame, while the object's own position still goes to the object's frame.
    RwFrameGetMatrix(af)->pos = {0, 2, 0};
    update_qxobj(o);
    const RwMatrix* m = RwFrameGetMatrix(af);
    EXPECT_EQ(m->at.x, camera_facing_matrix_ay.at.x);
    EXPECT_EQ(m->right.z, camera_facing_matrix_ay.right.z);
    EXPECT_NEAR(m->at.x, std::sin(0.5f + kQxPi), 1e-3f);
    EXPECT_EQ(m->pos.y, 2.0f);
    EXPECT_TRUE(af->object.privateFlags & QX_FRAME_BILLBOARD);
    EXPECT_EQ(RwFrameGetMatrix(o->frame)->pos.z, 3.0f);

    // Without a camera object the facing matrix is the identity.
    qxitem_clear(&camera_item);
    update_camera_facing_matrix();
    EXPECT_EQ(camera_facing_matrix_ay.at.z, 1.0f);
    EXPECT_EQ(camera_facing_matrix_ay.right.x, 1.0f);
    EXPECT_TRUE(camera_facing_matrix_ay.flags & QX_MATRIX_IDENTITY);
}

TEST_F(QxObj, ObjectProcessMovesEveryListedObjectHiddenOrNot) {
    // Must come before the inserts, because starting the process empties the object lists.
    start_obj_proc();
    ASSERT_NE(find_qxproc_pid(PID_OBJ), nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_OBJ)->priority, 13);
    qxobj* fg = get_qxobj_frame(1, nullptr);
    qxobj* pt = get_qxobj_frame(2, nullptr);
    // Never put on a list, so it stays at 0 although its velocity is the same as the others'.
    qxobj* off = get_qxobj_frame(3, nullptr);
    for (qxobj* o : {fg, pt, off}) {
        o->motion_flags = QXOBJ_VELOCITY;
        o->vel = {1, 0, 0};
    }
    // Hiding affects drawing only; a hidden object must still reach x = 3 after three ticks.
    hide_obj(fg);
    insert_fgnd_qxobj(fg);
    insert_particle_qxobj(pt);
    RunTicks(3);
    EXPECT_EQ(fg->pos.x, 3.0f);
    EXPECT_EQ(pt->pos.x, 3.0f);
    EXPECT_EQ(off->pos.x, 0.0f);
}

TEST_F(QxObj, DestroyingTakesEverythingTheObjectHoldsAndStalesItsReferences) {
    // Taken before the clump, light and frames are made, so equal counts at the end mean all of
    // them were released.
    const u32 kit_blocks = BlocksInUse(permanent_heap);
    const u32 free_nodes = free_qxptr_count();
    MiniClump m;
    qxobj* o = MakeObject(0x10, &m);
    insert_fgnd_qxobj(o);
    obj_create_sobjs(o);
    qxsobj* s = obj_first_sobj(o);
    ASSERT_NE(s, nullptr);
    void* block = get_mem(64);
    // The memory block is owned through a record in owned_list, so destroying the object frees the
    // block too.
    qx_insert(&get_qxx_mem(block)->header, &o->owned_list);
    qxobj* child = get_qxobj_frame(0x11, nullptr);
    // The child is on two lists at once, attached to its parent and in the foreground. The
    // parent's destruction ends it, and the foreground list is left with a node that refers to
    // nothing.
    qx_insert(&child->header, &o->attached_list);
    insert_fgnd_qxobj(child);
    RpLight* light = RpLightCreate(rpLIGHTAMBIENT);
    ASSERT_NE(bind_rplight_to_obj(light, o), nullptr);
    EXPECT_EQ(find_qxx_rplight_in_obj(o)->light, light);
    // References to the object, its child and its sub-object; all three must go null although only
    // the object is destroyed directly.
    qxitem obj_ref, child_ref, sobj_ref;
    qxitem_set(&obj_ref, &o->header);
    qxitem_set(&child_ref, &child->header);
    qxitem_set(&sobj_ref, &s->header);

    qxhdr_destroy(&o->header);
    EXPECT_EQ(qxitem_get(&obj_ref), nullptr);
    EXPECT_EQ(qxitem_get(&child_ref), nullptr);
    EXPECT_EQ(qxitem_get(&sobj_ref), nullptr);
    // Walks drop the stale nodes; every record and kit object is freed, the textures kept.
    EXPECT_EQ(first_qxptr(&fgnd_qxobj_list), nullptr);
    // Every object is also listed here from its creation, so these stale nodes have to be purged
    // before the node count can match.
    purge_master_clean_up_list();
    EXPECT_EQ(free_qxptr_count(), free_nodes);
    EXPECT_EQ(BlocksInUse(qxobj_heap), 0u);
    EXPECT_EQ(BlocksInUse(qxsobj_heap), 0u);
    EXPECT_EQ(BlocksInUse(permanent_heap), kit_blocks);
    EXPECT_EQ(skin_tex_->refCount, 1);
    EXPECT_STREQ(RwTextureGetName(skin_tex_), "Skin");
}

TEST_F(QxObj, DestroyingAFrameOnlyObjectDestroysItsFrameAndItsLight) {
    const u32 kit_blocks = BlocksInUse(permanent_heap);
    RpWorld* world = RpWorldCreate(nullptr);
    World = world;
    qxobj* o = get_qxobj_frame(0x2036, nullptr);
    RpLight* light = RpLightCreate(rpLIGHTDIRECTIONAL);
    // The light hangs on the object's own frame, so one destroy call has to take the light out of
    // the world and release both.
    RpLightSetFrame(light, o->frame);
    RpWorldAddLight(world, light);
    bind_rplight_to_obj(light, o);
    qxhdr_destroy(&o->header);
    EXPECT_TRUE(rwLinkListEmpty(&world->lightList));
    RpWorldDestroy(world);
    World = nullptr;
    EXPECT_EQ(BlocksInUse(permanent_heap), kit_blocks);
}

// Three foreground objects with ids 5, 6, 5 and a particle object with id 5: all but the 6 must
// go, from both lists.
TEST_F(QxObj, DestroyByOidTakesEveryMatchForegroundFirst) {
    std::vector<qxobj*> fg, pt;
    for (u32 oid : {5u, 6u, 5u}) {
        fg.push_back(get_qxobj_frame(oid, nullptr));
        insert_fgnd_qxobj(fg.back());
    }
    pt.push_back(get_qxobj_frame(5, nullptr));
    insert_particle_qxobj(pt.back());
    std::vector<qxitem> refs(4);
    qxitem_set(&refs[0], &fg[0]->header);
    qxitem_set(&refs[1], &fg[1]->header);
    qxitem_set(&refs[2], &fg[2]->header);
    qxitem_set(&refs[3], &pt[0]->header);

    // An id nobody has must leave all four alive.
    destroy_qxobjs_oid(99);
    for (const qxitem& r : refs)
        EXPECT_NE(qxitem_get(&r), nullptr);
    destroy_qxobjs_oid(5);
    EXPECT_EQ(qxitem_get(&refs[0]), nullptr);
    EXPECT_NE(qxitem_get(&refs[1]), nullptr);
    EXPECT_EQ(qxitem_get(&refs[2]), nullptr);
    EXPECT_EQ(qxitem_get(&refs[3]), nullptr);
    // The mask is back to all bits afterwards, so an earlier call does not narrow a later one.
    EXPECT_EQ(oid_to_kill_mask, 0xFFFFFFFFu);
}

// ---- lights ----

class QxObjLights : public qxtest::QxObjTest {
  protected:
    // The light starts switched off, so a flag value of 3 later can only come from the code under
    // test.
    RpLight* AddLight(qxlist* list) {
        RpLight* l = RpLightCreate(rpLIGHTAMBIENT);
        RpLightSetFlags(l, 0);
        qx_insert(&get_qxx_rplight(l)->header, list);
        lights_.push_back(l);
        return l;
    }
    // The light records go first, while what they rest on still exists; the shared teardown
    // follows.
    void TearDown() override {
        destroy_qxptrs(ambient_light_list);
        destroy_qxptrs(bgnd_light_list);
        qxtest::QxObjTest::TearDown();
    }
    // In order of creation. New records go to the front of their list, so the list runs the other
    // way round.
    std::vector<RpLight*> lights_;
};

TEST_F(QxObjLights, LightsAreSwitchedOnlyWhenTheWantedSetChanges) {
    RpLight* amb = AddLight(&ambient_light_list);
    RpLight* bg = AddLight(&bgnd_light_list);
    qxobj* o = get_qxobj_frame(1, nullptr);
    // 0x10 is bit 4, which selects light_qxlists[4], the entry whose state is checked below.
    o->light_mask = 0x10;

    obj_set_rw_lights(o);
    EXPECT_EQ(RpLightGetFlags(amb), 3u);
    EXPECT_EQ(RpLightGetFlags(bg), 0u);
    EXPECT_EQ(light_qxlists[4].state, LIGHTS_ON);
    EXPECT_EQ(light_qxlists[0].state, LIGHTS_OFF);

    // The states remember what the lights were set to: the same mask touches nothing.
    RpLightSetFlags(amb, 0);
    RpLightSetFlags(bg, 3);
    obj_set_rw_lights(o);
    EXPECT_EQ(RpLightGetFlags(amb), 0u);
    EXPECT_EQ(RpLightGetFlags(bg), 3u);

    // Forgets the remembered states, so the next call has to write every light again; needed
    // whenever light flags may have been changed elsewhere.
    force_rw_lights();
    for (const light_qxlist& l : light_qxlists)
        EXPECT_EQ(l.state, LIGHTS_UNDETERMINED);
    obj_set_rw_lights(o);
    EXPECT_EQ(RpLightGetFlags(amb), 3u);
    EXPECT_EQ(RpLightGetFlags(bg), 0u);

    // No object means no wanted lights, so whatever is on goes off.
    obj_set_rw_lights(nullptr);
    EXPECT_EQ(RpLightGetFlags(amb), 0u);
    for (const light_qxlist& l : light_qxlists) {
        EXPECT_NE(l.state, LIGHTS_ON);
    }
    EXPECT_EQ(light_qxlists[4].state, LIGHTS_OFF);
}

TEST_F(QxObjLights, ADestroyedLightLeavesItsListAtTheNextSwitch) {
    AddLight(&ambient_light_list);
    RpLight* second = AddLight(&ambient_light_list);
    qxx_rplight* first_header = reinterpret_cast<qxx_rplight*>(first_qxhdr(&ambient_light_list));
    ASSERT_EQ(first_header->light, second);
    // Destroys the record of the second light, which sits at the front, and leaves its node in the
    // list.
    qxhdr_destroy(&first_header->header);
    qxobj* o = get_qxobj_frame(1, nullptr);
    o->light_mask = 0x10;
    const u32 free_nodes = free_qxptr_count();
    obj_set_rw_lights(o);
    // Walking the list to switch the lights returns the stale node to the pool, and the walk goes
    // on to the light behind it.
    EXPECT_EQ(free_qxptr_count(), free_nodes + 1);
    EXPECT_EQ(RpLightGetFlags(lights_[0]), 3u);
}

TEST_F(QxObjLights, StartingTheObjectProcessEmptiesTheLists) {
    AddLight(&ambient_light_list);
    insert_fgnd_qxobj(get_qxobj_frame(1, nullptr));
    // The nodes are abandoned with the lists: the system reset renews the node pool.
    start_obj_proc();
    EXPECT_EQ(fgnd_qxobj_list, nullptr);
    EXPECT_EQ(ambient_light_list, nullptr);
    delete_light_lists();
}

// ---- drawing paths (the render callback replaced by a recorder) ----

struct DrawCall {
    // Render state is copied at the moment of the draw, because the renderer puts it back right
    // after the callback returns.
    RpAtomic* atomic;
    u32 cull, zwrite, ztest, src, dst;
    u8 flags;
};
// The kit's callback receives nothing but the atomic, so the log has to be a global; the fixture
// clears it for each test.
std::vector<DrawCall> g_draws;

RpAtomic* record_draw(RpAtomic* a) {
    DrawCall c{a, 0, 0, 0, 0, 0, a->object.object.flags};
    RwRenderStateGet(rwRENDERSTATECULLMODE, &c.cull);
    RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &c.zwrite);
    RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &c.ztest);
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &c.src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &c.dst);
    g_draws.push_back(c);
    return a;
}

class QxObjDraw : public qxtest::QxObjTest {
  protected:
    void SetUp() override {
        qxtest::QxObjTest::SetUp();
        g_draws.clear();
        camera_ = RwCameraCreate();
        frame_ = RwFrameCreate();
        RwCameraSetFrame(camera_, frame_);
        const RwV2d vw = {0.5f, 0.5f};
        RwCameraSetViewWindow(camera_, &vw);
        RwCameraSetNearClipPlane(camera_, 0.5f);
        RwCameraSetFarClipPlane(camera_, 20.0f);
        RwFrameGetMatrix(frame_)->pos = {0, 0, -4};
        RwFrameUpdateObjects(frame_);
        // The renderer finds its camera through this global, and teardown clears it before the
        // camera is destroyed.
        Camera = camera_;
        obj_ = MakeObject(0x20, &m_);
        // The recorder replaces real drawing, so these tests check order and state without a
        // picture.
        for (RpAtomic* a : m_.atomic)
            RpAtomicSetRenderCallBack(a, record_draw);
        // Brings the frame up to date, so that the view test sees the object at its place from the
        // first draw.
        update_qxobj(obj_);
    }
    void TearDown() override {
        Camera = nullptr;
        RwCameraDestroy(camera_);
        RwFrameDestroy(frame_);
        qxtest::QxObjTest::TearDown();
    }
    RwCamera* camera_ = nullptr;
    RwFrame* frame_ = nullptr;
    qxobj* obj_ = nullptr;
    MiniClump m_{};
};

TEST_F(QxObjDraw, OpaqueAtomicsAreDrawnAndTranslucentOnesQueued) {
    render_qxobj(obj_);
    // Atomics 0 and 1 are opaque and come out at once in clump order; the translucent third waits
    // in the queue until render_transl_atomics, which also empties it.
    ASSERT_EQ(g_draws.size(), 2u);
    EXPECT_EQ(g_draws[0].atomic, m_.atomic[0]);
    EXPECT_EQ(g_draws[1].atomic, m_.atomic[1]);
    EXPECT_EQ(g_draws[0].cull, u32(rwCULLMODECULLBACK));
    EXPECT_EQ(num_transl_sort_nodes, 1);
    render_transl_atomics();
    ASSERT_EQ(g_draws.size(), 3u);
    EXPECT_EQ(g_draws[2].atomic, m_.atomic[2]);
    EXPECT_EQ(num_transl_sort_nodes, 0);
}

TEST_F(QxObjDraw, HiddenObjectsAndAtomicsAreDrawnOnlyInTheRenderAllPass) {
    hide_obj(obj_);
    render_qxobj(obj_);
    EXPECT_TRUE(g_draws.empty());
    unhide_obj(obj_);
    hide_atomic(m_.atomic[0]);
    render_qxobj(obj_);
    ASSERT_EQ(g_draws.size(), 1u);
    EXPECT_EQ(g_draws[0].atomic, m_.atomic[1]);

    g_draws.clear();
    hide_obj(obj_);
    // Overrides both kinds of hiding, the object's and the atomic's, so the two opaque atomics are
    // drawn again.
    f_render_all_atomics = 1;
    render_qxobj(obj_);
    f_render_all_atomics = 0;
    ASSERT_EQ(g_draws.size(), 2u);
    // The render flag is set while the callback runs, and restored after.
    EXPECT_TRUE(g_draws[0].flags & rpATOMICRENDER);
    EXPECT_FALSE(m_.atomic[0]->object.object.flags & rpATOMICRENDER);
    // The translucent atomic was queued by the passes above and never drawn; the queue is emptied
    // here so it does not reach another test.
    init_transl_system();
}

struct SobjDrawRow {
    const char* name;
    u8 motion;
    u8 render;
    // Two blend factors packed into 16 bits each: 0x20002 has a 2 in both halves and gives
    // rwBLENDONE twice. 0 keeps the usual alpha blend.
    u32 blend;
    bool out_of_view;
    bool drawn;
    // Expected state during the draw; unused in the row that is culled, which holds zeros.
    u32 cull, zwrite, ztest, src, dst;
};

const SobjDrawRow kSobjDrawRows[] = {
    {"defaults", QXSOBJ_BACKFACE_CULL, 0, 0, false, true, rwCULLMODECULLBACK, 1, 1, rwBLENDSRCALPHA,
     rwBLENDINVSRCALPHA},
    {"no back-face cull", 0, 0, 0, false, true, rwCULLMODECULLNONE, 1, 1, rwBLENDSRCALPHA,
     rwBLENDINVSRCALPHA},
    {"no z write or test", 0, QXSOBJ_NO_ZWRITE | QXSOBJ_NO_ZTEST, 0, false, true,
     rwCULLMODECULLNONE, 0, 0, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA},
    {"additive blend", 0, 0, 0x20002, false, true, rwCULLMODECULLNONE, 1, 1, rwBLENDONE,
     rwBLENDONE},
    {"culled out of view", 0, 0, 0, true, false, 0, 0, 0, 0, 0},
    {"never culled", 0, QXSOBJ_NEVER_CULLED, 0, true, true, rwCULLMODECULLNONE, 1, 1,
     rwBLENDSRCALPHA, rwBLENDINVSRCALPHA},
};

TEST_F(QxObjDraw, SubObjectSettingsTable) {
    qxsobj* s = obj_create_sobj_by_id(obj_, 1);
    ASSERT_NE(s, nullptr);
    for (const SobjDrawRow& r : kSobjDrawRows) {
        SCOPED_TRACE(r.name);
        g_draws.clear();
        s->motion_flags = r.motion;
        s->render_flags = r.render;
        s->blend = r.blend;
        // The camera stands at z = -4 and looks along +z, so z = -50 lies behind it.
        obj_->pos = r.out_of_view ? RwV3d{0, 0, -50} : RwV3d{0, 0, 0};
        // The update copies the new position only when this flag is set, and each update clears it
        // again.
        obj_->motion_flags |= QXOBJ_POS_DIRTY;
        update_qxobj(obj_);
        render_qxatomic(m_.atomic[0]);
        ASSERT_EQ(g_draws.size(), r.drawn ? 1u : 0u);
        if (r.drawn) {
            EXPECT_EQ(g_draws[0].cull, r.cull);
            EXPECT_EQ(g_draws[0].zwrite, r.zwrite);
            EXPECT_EQ(g_draws[0].ztest, r.ztest);
            EXPECT_EQ(g_draws[0].src, r.src);
            EXPECT_EQ(g_draws[0].dst, r.dst);
        }
        // State must be back at the defaults after every row, even the culled one, or the settings
        // of one sub-object would leak into the next draw.
        u32 v = 0;
        RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &v);
        EXPECT_EQ(v, 1u);
        RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &v);
        EXPECT_EQ(v, 1u);
        RwRenderStateGet(rwRENDERSTATESRCBLEND, &v);
        EXPECT_EQ(v, u32(rwBLENDSRCALPHA));
        RwRenderStateGet(rwRENDERSTATEDESTBLEND, &v);
        EXPECT_EQ(v, u32(rwBLENDINVSRCALPHA));
    }
}

TEST_F(QxObjDraw, TranslucentAtomicsAreDrawnFarthestFirstWithTheirBias) {
    qxobj* cam = get_qxobj_frame(0x7000, nullptr);
    camera_obj = cam; // looking along +z: depth is z
    qxsobj* near_glass = obj_create_sobj_by_id(obj_, 2);
    ASSERT_NE(near_glass, nullptr);
    RpAtomic* plain_glass = m_.atomic[1];
    // Makes atomic 1 translucent as well, so two entries are queued and their order can be seen;
    // atomic 0 is still drawn at once as g_draws[0].
    QXSOBJDATA(plain_glass)->sobj->atomic_word |= QX_ATOMIC_TRANSLUCENT;
    near_glass->sort_bias = -600.0f;
    render_qxobj(obj_);
    render_transl_atomics();
    ASSERT_EQ(g_draws.size(), 3u);
    EXPECT_EQ(g_draws[1].atomic, plain_glass);
    EXPECT_EQ(g_draws[2].atomic, m_.atomic[2]);
    camera_obj = nullptr;
}

// ---- scale and move processes ----

TEST_F(QxObj, ScaleScriptEasesToItsKeysAndEnds) {
    // Each key holds a target scale and the ticks to reach it, starting from the scale the
    // previous key left. From 1 to 2 in four ticks is 0.25 a tick; then back to 1 in two ticks
    // along a quarter sine, passing 2 - sin(pi/4), about 1.293.
    const scale_key script[] = {
        {SCALE_KEY_APPLY, {2, 2, 2}, 4.0f},
        {SCALE_KEY_APPLY | SCALE_KEY_EASE_SIN, {1, 1, 1}, 2.0f},
        {SCALE_KEY_END, {}, 0.0f},
    };
    qxobj* o = get_qxobj_frame(1, nullptr);
    qxpdata_scale* d = start_scale_proc(o, script);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_SCALE)->priority, 28);
    const f32 want[] = {1.25f, 1.5f, 1.75f, 2.0f, 2.0f - std::sin(kQxHalfPi * 0.5f), 1.0f};
    for (f32 w : want) {
        RunTicks(1);
        EXPECT_NEAR(o->scale.y, w, 1e-4f);
    }
    // Back at a scale of 1 the flag is already off, while the process lives on until its next tick
    // reads the end key.
    EXPECT_FALSE(o->motion_flags & QXOBJ_SCALE);
    EXPECT_NE(find_qxproc_pid(PID_SCALE), nullptr);
    RunTicks(1);
    EXPECT_EQ(find_qxproc_pid(PID_SCALE), nullptr);
}

TEST_F(QxObj, ScaleProcessEndsAtAnEndKeyOrWithItsObject) {
    const scale_key ends[] = {{SCALE_KEY_END, {}, 0.0f}};
    qxobj* o = get_qxobj_frame(1, nullptr);
    ASSERT_NE(start_scale_proc(o, ends), nullptr);
    RunTicks(1);
    EXPECT_EQ(find_qxproc_pid(PID_SCALE), nullptr);

    const scale_key grow[] = {{SCALE_KEY_APPLY, {3, 3, 3}, 10.0f}, {SCALE_KEY_END, {}, 0.0f}};
    ASSERT_NE(start_scale_proc(o, grow), nullptr);
    RunTicks(2);
    EXPECT_TRUE(o->motion_flags & QXOBJ_SCALE);
    // The script still has eight ticks to go; the process must notice the loss of its object at
    // its next tick and end without writing to it.
    qxhdr_destroy(&o->header);
    RunTicks(1);
    EXPECT_EQ(find_qxproc_pid(PID_SCALE), nullptr);
}

class QxObjMove : public qxtest::QxObjTest {
  protected:
    qxobj* MovingObject(RwV3d at) {
        qxobj* o = get_qxobj_frame(1, nullptr);
        o->pos = at;
        // A move works by setting the velocity, so the object needs this flag and a place on a
        // list for the object process to carry it along.
        o->motion_flags = QXOBJ_VELOCITY;
        insert_fgnd_qxobj(o);
        return o;
    }
    // Ticks until the move process is gone (at most limit), with the positions after each.
    std::vector<RwV3d> Run(qxobj* o, s32 limit) {
        std::vector<RwV3d> path;
        for (s32 i = 0; i < limit && find_qxproc_pid(PID_MOVE_OBJ); ++i) {
            RunTicks(1);
            path.push_back(o->pos);
        }
        return path;
    }
};

TEST_F(QxObjMove, EasedMoveApproachesTheTargetSteadilyAndEndsOnIt) {
    start_obj_proc();
    struct Case {
        s32 frames;
        u32 flags;
    };
    for (const Case& c : {Case{20, 0}, Case{12, MOVE_NO_EASE_IN}, Case{12, MOVE_NO_EASE_OUT},
                          Case{3, 0}, Case{10, MOVE_NO_EASE_IN | MOVE_NO_EASE_OUT}}) {
        // Folds frames and flags into one number to tell the cases apart in a failure.
        SCOPED_TRACE(c.frames * 16 + s32(c.flags));
        qxobj* o = MovingObject({0, 0, 0});
        const RwV3d target = {10, 0, 5};
        // MOVE_NO_WAIT because the test body is not a process that could be put to sleep.
        move_obj_to_point(o, &target, c.frames, c.flags | MOVE_NO_WAIT);
        ASSERT_NE(find_qxproc_pid(PID_MOVE_OBJ), nullptr);
        const std::vector<RwV3d> path = Run(o, c.frames + 10);
        EXPECT_EQ(find_qxproc_pid(PID_MOVE_OBJ), nullptr);
        // Exact equality: the move ends by placing the object on the target, not by trusting the
        // summed velocity steps.
        EXPECT_EQ(o->pos.x, 10.0f);
        EXPECT_EQ(o->pos.z, 5.0f);
        EXPECT_EQ(o->vel.x, 0.0f);
        EXPECT_LE(path.size(), size_t(c.frames + 3));
        // Steadily nearer, and no tick (the final placement included) jumps far ahead of the
        // mean speed.
        const f32 mean = length_v3(&target) / f32(c.frames);
        RwV3d prev = {0, 0, 0};
        f32 last = dist_v3_to_v3(&prev, &target);
        for (size_t i = 0; i < path.size(); ++i) {
            const f32 d = dist_v3_to_v3(&path[i], &target);
            EXPECT_LE(d, last + 1e-4f) << i;
            // With 20 frames the mean is 11.18 / 20 = 0.56 per tick, so no tick may cover more
            // than about 1.12. This also bounds the final placement, which would show as a jump if
            // the easing fell short.
            EXPECT_LE(dist_v3_to_v3(&path[i], &prev), 2.0f * mean) << i;
            last = d;
            prev = path[i];
        }
        qxhdr_destroy(&o->header);
    }
}

TEST_F(QxObjMove, LinearMoveKeepsOneSpeed) {
    start_obj_proc();
    qxobj* o = MovingObject({0, 0, 0});
    const RwV3d target = {0, 8, 0};
    move_obj_to_point(o, &target, 8, MOVE_NO_EASE_IN | MOVE_NO_EASE_OUT | MOVE_NO_WAIT);
    const std::vector<RwV3d> path = Run(o, 20);
    ASSERT_GE(path.size(), 3u);
    // 8 units in 8 frames is 1 per tick; the second and third samples are used so the starting
    // tick does not count.
    EXPECT_NEAR(path[2].y - path[1].y, 1.0f, 1e-3f);
    EXPECT_EQ(o->pos.y, 8.0f);
}

TEST_F(QxObjMove, DegenerateMovesPlaceTheObjectOnTheTarget) {
    struct Case {
        const char* name;
        s32 frames;
        RwV3d start;
        f32 speed;
    };
    const RwV3d target = {1, 2, 3};
    for (const Case& c :
         {Case{"no frames", 0, {0, 0, 0}, 1.0f}, Case{"negative frames", -5, {0, 0, 0}, 1.0f},
          Case{"already there", 10, target, 1.0f}, Case{"frozen time", 10, {0, 0, 0}, 0.0f}}) {
        SCOPED_TRACE(c.name);
        qxobj* o = MovingObject(c.start);
        game_speed = c.speed;
        // No frames, no distance or no game speed would each put a zero into a division, so the
        // object is placed directly and the process is over after one tick. The object process is
        // not running here, so the move itself has to write the position.
        move_obj_to_point(o, &target, c.frames, MOVE_NO_WAIT);
        RunTicks(1);
        EXPECT_EQ(find_qxproc_pid(PID_MOVE_OBJ), nullptr);
        EXPECT_EQ(o->pos.x, 1.0f);
        EXPECT_EQ(o->pos.z, 3.0f);
        EXPECT_EQ(o->vel.x, 0.0f);
        // Normalising a zero distance could leave NaN in a component the equality checks do not
        // look at.
        EXPECT_FALSE(std::isnan(o->vel.y));
        game_speed = 1.0f;
        qxhdr_destroy(&o->header);
    }
}

TEST_F(QxObjMove, TheMoveFollowsItsObjectNotTheBlockItLeft) {
    start_obj_proc();
    qxobj* first = MovingObject({0, 0, 0});
    const RwV3d target = {5, 0, 0};
    move_obj_to_point(first, &target, 12, MOVE_NO_WAIT);
    qxhdr_destroy(&first->header);
    // The new object gets the same address as the destroyed one. A move that remembered only the
    // pointer would drag it to x = 5; it must stay at -3.
    qxobj* second = MovingObject({-3, 0, 0});
    EXPECT_EQ(second, first); // the block is reused
    RunTicks(3);
    EXPECT_EQ(find_qxproc_pid(PID_MOVE_OBJ), nullptr);
    EXPECT_EQ(second->pos.x, -3.0f);
}

TEST_F(QxObjMove, AnObjectDestroyedDuringTheMoveEndsIt) {
    start_obj_proc();
    qxobj* o = MovingObject({0, 0, 0});
    const RwV3d target = {5, 0, 0};
    move_obj_to_point(o, &target, 20, MOVE_NO_WAIT);
    RunTicks(3);
    ASSERT_NE(find_qxproc_pid(PID_MOVE_OBJ), nullptr);
    qxhdr_destroy(&o->header);
    // Unlike the test above, the loss happens with the move under way and the velocity already
    // set.
    RunTicks(2);
    EXPECT_EQ(find_qxproc_pid(PID_MOVE_OBJ), nullptr);
}

// A coroutine that asks for a move waits for it.
s32 g_waited_until = 0;
// Process functions take no arguments, so the object is passed through a global.
qxobj* g_mover = nullptr;
f32 p_asks_for_move() {
    const RwV3d target = {0, 0, 6};
    // With no flags the call returns only once the move's frames have passed, so the tick read on
    // the next line is the moment of waking.
    move_obj_to_point(g_mover, &target, 6, 0);
    g_waited_until = s32(qxproc_trace_tick());
    return -1.0f;
}

TEST_F(QxObjMove, TheCallerSleepsTheMovesFrames) {
    g_mover = MovingObject({0, 0, 0});
    create_qxproc_generic_tinystack(0x7777, 20, p_asks_for_move, 0, nullptr);
    const u32 start = qxproc_trace_tick();
    g_waited_until = 0;
    RunTicks(10);
    // The six frames of the move and one more tick. Ten ticks are run, so a caller that slept too
    // long would also show.
    EXPECT_EQ(u32(g_waited_until), start + 7);
}

} // namespace
