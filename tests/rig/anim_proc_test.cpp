// Animation processes: creation and hooks, the playing routine per tick, setting and
// transitioning animations, and the key cursors.
#include "AnimFixture.h"
#include "RigFixture.h"

#include "rig/plyr.h"
#include "rig/pose.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rigtest::AnimTest;

void no_call(qxpdata_anim*, f32*) {}

class AnimProc : public AnimTest {
  protected:
    // A process running routine on a player of a new object.
    qxpdata_anim* Process(qxproc_code routine, qxobj** out_obj = nullptr) {
        qxpdata_anim* p = nullptr;
        qxproc* proc = create_qxproc_anim(PID_ANIM, routine, &p);
        EXPECT_NE(proc, nullptr);
        qxobj* obj = get_qxobj_frame(0x100, nullptr);
        qxitem_set(&p->obj, &obj->header);
        if (out_obj) *out_obj = obj;
        return p;
    }
};

TEST_F(AnimProc, ProcessesOfEachKind) {
    using create_fn = qxproc* (*)(u32, qxproc_code, qxpdata_anim**);
    const struct {
        create_fn create;
        s32 priority;
    } kinds[] = {{create_qxproc_anim, 10},
                 {create_qxproc_anim2, 11},
                 {create_qxproc_face_anim, 12},
                 {create_qxproc_hand_anim, 12}};
    for (const auto& k : kinds) {
        qxpdata_anim* p = nullptr;
        qxproc* proc = k.create(0x5002, p_anim_idle, &p);
        ASSERT_NE(proc, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(proc->priority, k.priority);
        EXPECT_EQ(proc->pid, 0x5002u);
        EXPECT_EQ(proc->header.vtbl, &vtbl_qxproc_tinystack.base);
        EXPECT_TRUE(proc->flags & QXPROC_DIES_WITHOUT_DATA);
        EXPECT_EQ(proc->prewake, pw_anim);
        EXPECT_EQ(proc->postsleep, ps_anim);
        EXPECT_EQ(p->proc, proc);
        EXPECT_EQ(p->proc_id, 0x5002u);
        EXPECT_EQ(pdata_of_proc(proc), &p->header);
    }
}

TEST_F(AnimProc, PlayingAdvancesOncePerTickAndPoses) {
    qxobj* obj;
    qxpdata_anim* p = Process(p_animate, &obj);
    qxpdata_plyr* fighter =
        reinterpret_cast<qxpdata_plyr*>(get_qxpdata_generic(sizeof(qxpdata_plyr)));
    qxitem_set(&p->plyr, &fighter->header);
    ASSERT_EQ(set_anim_script(p, Simple(30), 0), 0);
    EXPECT_EQ(p->posed_tick, exec_tick_ctr);
    Tick();
    EXPECT_EQ(p->cur.frame, 1.0f);
    EXPECT_EQ(p->posed_tick, exec_tick_ctr);
    EXPECT_EQ(p->posed_count, 1u);
    // A move that poses the player itself in a tick keeps the process from stepping it again.
    ++exec_tick_ctr;
    advance_anim(p);
    pose_anim(p, 1);
    qxproc_dispatch();
    EXPECT_EQ(p->cur.frame, 2.0f);
    Tick();
    EXPECT_EQ(p->cur.frame, 3.0f);
    // The hooks leave nothing behind once the walk is over.
    EXPECT_EQ(anim_pdata, nullptr);
    EXPECT_EQ(anim_obj, nullptr);
    EXPECT_EQ(plyr_pdata, nullptr);
    vdestroy_qxpdata_generic(&fighter->header);
}

qxpdata_plyr* g_seen_fighter = nullptr;
qxobj* g_seen_obj = nullptr;
f32 p_look() {
    g_seen_fighter = plyr_pdata;
    g_seen_obj = anim_obj;
    return 1.0f;
}

TEST_F(AnimProc, HooksNameThePlayerItsObjectAndFighter) {
    qxobj* obj;
    qxpdata_anim* p = Process(p_look, &obj);
    qxpdata_plyr* fighter =
        reinterpret_cast<qxpdata_plyr*>(get_qxpdata_generic(sizeof(qxpdata_plyr)));
    qxitem_set(&p->plyr, &fighter->header);
    Tick();
    EXPECT_EQ(g_seen_obj, obj);
    EXPECT_EQ(g_seen_fighter, fighter);
    vdestroy_qxpdata_generic(&fighter->header);
    Tick();
    EXPECT_EQ(g_seen_fighter, nullptr); // a stale fighter is none
    // The process ends before its routine runs once its object is gone.
    g_seen_obj = nullptr;
    destroy_qxobj(obj);
    Tick();
    EXPECT_EQ(g_seen_obj, nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_ANIM), nullptr);
}

TEST_F(AnimProc, EveryOtherTickAndWeightFadingToIdle) {
    qxpdata_anim* p = Process(p_animate2);
    set_anim_script(p, Simple(30), 0);
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(p->cur.frame, 2.0f);
    // A weight fading to 0 ends the playing: the process idles with its weight back at 1.
    xfer_proc(p->proc, p_animate);
    p->weight = 0.5f;
    p->weight_rate = -0.25f;
    Tick();
    EXPECT_EQ(p->weight, 0.25f);
    const f32 frame = p->cur.frame;
    Tick();
    EXPECT_EQ(p->cur.frame, frame);
    EXPECT_EQ(p->weight, 1.0f);
    EXPECT_EQ(p->weight_rate, 0.0f);
    EXPECT_EQ(p->proc->code, p_anim_idle);
    EXPECT_EQ(p->proc->timer, 1000.0f);
}

TEST_F(AnimProc, SetPlaysAtOnceWithoutCrossFade) {
    const qxa_hdr* a = Simple(31);
    const qxa_hdr* b = Simple(61);
    qxpdata_anim* p = Player();
    // A new player: the animation is also the previous one.
    EXPECT_EQ(set_anim_script_frame(p, a, ANIM_MODE_HOLD, 5.0f), 0);
    EXPECT_EQ(p->cur.anim, a);
    EXPECT_EQ(p->prev.anim, a);
    EXPECT_EQ(p->prev.frame, 0.0f);
    EXPECT_EQ(p->cur.frame, 5.0f);
    EXPECT_EQ(p->cur.lo_frame, 5.0f);
    EXPECT_EQ(p->cur.hi_frame, 30.0f);
    EXPECT_EQ(p->xfade, 1.0f);
    EXPECT_EQ(p->xfade_rate, 0.0f);
    EXPECT_EQ(p->posed_tick, exec_tick_ctr);
    // The same animation again: 1, restarted from frame 0 with the new flags; 0x200 stays.
    p->cur.flags |= ANIM_YAW_TURNS_OBJECT;
    p->cur.rate = 0.5f;
    p->cur.callback = no_call;
    p->cur.frame = 12.0f;
    EXPECT_EQ(set_anim_script(p, a, ANIM_MIRRORED), 1);
    EXPECT_EQ(p->cur.frame, 0.0f);
    EXPECT_EQ(p->cur.flags, ANIM_MIRRORED | ANIM_YAW_TURNS_OBJECT);
    EXPECT_EQ(p->cur.rate, 0.5f);
    EXPECT_EQ(p->cur.callback, no_call);
    // Proportional start from the previous animation's place.
    p->prev.frame = 15.0f;
    EXPECT_EQ(set_anim_script(p, b, ANIM_PROPORTIONAL), 0);
    EXPECT_EQ(p->cur.frame, 30.0f);
    EXPECT_EQ(set_anim_script(p, nullptr, 0), 0);
    EXPECT_EQ(p->cur.anim, b);
}

TEST_F(AnimProc, TransitionCrossFadesFromWhatPlays) {
    const qxa_hdr* a = Simple(31);
    const qxa_hdr* b = Simple(61);
    qxpdata_anim* p = Player();
    // Without a current animation it is a set: frame 0, no cross-fade.
    EXPECT_EQ(transition_to_anim_script_frame(p, a, 0, 0.25f, 9.0f), 0);
    EXPECT_EQ(p->cur.frame, 0.0f);
    EXPECT_EQ(p->xfade, 1.0f);
    p->cur.frame = 15.0f;
    p->cur.flags |= ANIM_YAW_TURNS_OBJECT;
    p->cur.callback = no_call;
    p->cur.root_weight = 0.5f;
    EXPECT_EQ(transition_to_anim_script(p, b, ANIM_PROPORTIONAL, 0.25f), 1);
    EXPECT_EQ(p->prev.anim, a);
    EXPECT_EQ(p->prev.frame, 16.0f); // moved on by the tick of the transition
    EXPECT_EQ(p->prev.root_weight, 0.5f);
    EXPECT_EQ(p->cur.anim, b);
    EXPECT_EQ(p->cur.frame, 30.0f);
    EXPECT_EQ(p->cur.lo_frame, 0.0f);
    EXPECT_EQ(p->cur.hi_frame, 60.0f);
    EXPECT_EQ(p->cur.flags, ANIM_PROPORTIONAL | ANIM_YAW_TURNS_OBJECT);
    EXPECT_EQ(p->cur.callback, nullptr);
    EXPECT_EQ(p->xfade, 0.25f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(p->xfade, 1.0f);
        advance_anim(p);
    }
    EXPECT_EQ(p->xfade, 1.0f);
    // Play mode 4 keeps the callback.
    p->cur.callback = no_call;
    transition_to_anim_script(p, a, ANIM_MODE_CALLBACK, 0.5f);
    EXPECT_EQ(p->cur.callback, no_call);
    EXPECT_EQ(transition_to_anim_script(p, nullptr, 0, 0.5f), 0);
}

TEST_F(AnimProc, OneFrameAnimationHasNoRelativePlace) {
    const qxa_hdr* one = Simple(1);
    const qxa_hdr* b = Simple(61);
    qxpdata_anim* p = Player();
    set_anim_script(p, one, 0);
    p->cur.frame = 0.5f;
    transition_to_anim_script(p, b, ANIM_PROPORTIONAL, 0.1f);
    EXPECT_EQ(p->cur.frame, 0.0f);
    set_anim_script(p, b, ANIM_PROPORTIONAL); // prev is still the one-frame animation
    EXPECT_EQ(p->cur.frame, 0.0f);
}

TEST_F(AnimProc, KeyCursorsGrowAndFollowTheAnimations) {
    const qxa_hdr* a = Simple(10, 3);
    const qxa_hdr* b = Simple(10, 5);
    const qxa_hdr* c = Simple(10, 2);
    qxpdata_anim* p = Player();
    set_anim_script(p, a, 0);
    ASSERT_EQ(p->cursor_count, 3u);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(p->cursors[i], qxa_first_key(a, i));
        EXPECT_EQ(p->cursors[3 + i], qxa_first_key(a, i)) << "prev is a too";
    }
    // Growing keeps what was current as the previous animation's cursors.
    p->cursors[1] += 8;
    transition_to_anim_script(p, b, 0, 0.1f);
    ASSERT_EQ(p->cursor_count, 5u);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(p->cursors[i], qxa_first_key(b, i));
    EXPECT_EQ(p->cursors[5], qxa_first_key(a, 0));
    EXPECT_EQ(p->cursors[6], qxa_first_key(a, 1) + 8);
    EXPECT_EQ(p->cursors[7], qxa_first_key(a, 2));
    // A set keeps prev (a): its half goes back to a's first keys, not to b's cursors.
    set_anim_script(p, c, 0);
    EXPECT_EQ(p->cursor_count, 5u);
    EXPECT_EQ(p->prev.anim, a);
    for (u32 i = 0; i < 2; ++i)
        EXPECT_EQ(p->cursors[i], qxa_first_key(c, i));
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(p->cursors[5 + i], qxa_first_key(a, i));
    // A transition hands the current cursors on as they are.
    p->cursors[1] += 8;
    transition_to_anim_script(p, b, 0, 0.1f);
    EXPECT_EQ(p->cursors[5], qxa_first_key(c, 0));
    EXPECT_EQ(p->cursors[6], qxa_first_key(c, 1) + 8);
}

TEST_F(AnimProc, NoMemoryForCursorsKeepsTheOldAnimation) {
    const qxa_hdr* a = Simple(10, 2);
    const qxa_hdr* big = Simple(10, 40);
    qxpdata_anim* p = Player();
    set_anim_script(p, a, 0);
    const u8** cursors = p->cursors;
    // Fill the wave heap.
    std::vector<void*> taken;
    testing::internal::CaptureStderr();
    for (u32 size = 1u << 20; size >= 16; size /= 2)
        while (void* m = get_mem(size))
            taken.push_back(m);
    EXPECT_EQ(set_anim_script(p, big, 0), 0);
    EXPECT_EQ(transition_to_anim_script(p, big, 0, 0.1f), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p->cur.anim, a);
    EXPECT_EQ(p->cursors, cursors);
    EXPECT_EQ(p->cursor_count, 2u);
    EXPECT_EQ(p->xfade, 1.0f);
    for (void* m : taken)
        free_mem(m);
    EXPECT_EQ(set_anim_script(p, big, 0), 0);
    EXPECT_EQ(p->cursor_count, 40u);
}

// Capture needs bones: a transition during a cross-fade takes the pose the bones have.
class AnimCapture : public rigtest::RigTest {};

TEST_F(AnimCapture, TransitionDuringACrossFadeCapturesUnlessAsked) {
    qxobj* o = MakeObject({{0x1000, 0, {0, 1, 0}}, {0x1001, rpHANIMPOPPARENTMATRIX, {0, 2, 0}}});
    static const s32 list[] = {0x1000, 0x1001, 0};
    ASSERT_EQ(build_bones_tbl(o, list), 1);
    std::vector<std::vector<u8>> keep;
    auto rec = [&](u32 frames) {
        keep.push_back(content::write_anim_record(rigtest::simple_desc(frames, 2)));
        return reinterpret_cast<const qxa_hdr*>(keep.back().data());
    };
    const qxa_hdr* a = rec(10);
    const qxa_hdr* b = rec(20);
    qxpdata_anim* p = get_qxpdata_anim();
    qxitem_set(&p->obj, &o->header);
    set_anim_script(p, a, 0);
    transition_to_anim_script(p, b, 0, 0.25f); // no cross-fade ran: nothing captured
    EXPECT_EQ(p->cur.flags & ANIM_FROM_CAPTURE, 0u);
    o->bones[1].q_anim = {0, 0.6f, 0, 0.8f};
    transition_to_anim_script(p, a, ANIM_NO_CAPTURE, 0.25f);
    EXPECT_EQ(p->cur.flags & ANIM_FROM_CAPTURE, 0u);
    EXPECT_EQ(o->bones[1].q_stored.y, 0.0f);
    o->bones[1].q_anim = {0, 0.6f, 0, 0.8f}; // the pose the bones hold at the next transition
    transition_to_anim_script(p, b, 0, 0.3f);
    EXPECT_EQ(p->cur.flags & ANIM_FROM_CAPTURE, ANIM_FROM_CAPTURE);
    EXPECT_EQ(o->bones[1].q_stored.y, 0.6f);
    // The cross-fade ending clears it.
    for (int i = 0; i < 3; ++i)
        advance_anim(p);
    EXPECT_EQ(p->cur.flags & ANIM_FROM_CAPTURE, 0u);

    // Root weights move the root position between the root bone and the object.
    RwMatrix* root = o->bones[0].objmat;
    root->pos = {0, 1, 0};
    p->cur.root_last = {0, 1, 0.5f};
    o->pos = {0, 0, 0};
    set_root_and_obj_movement_weights(p, 0.0f, 1.0f);
    EXPECT_NEAR(root->pos.y, 0.0f, 1e-6);
    EXPECT_NEAR(root->pos.z, -0.5f, 1e-6);
    EXPECT_NEAR(o->pos.y, 1.0f, 1e-6);
    EXPECT_NEAR(o->pos.z, 0.5f, 1e-6);
    vdestroy_qxpdata_anim(&p->header);
}

} // namespace
