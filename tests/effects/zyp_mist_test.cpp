// The cold mists of fighters 11 and 19 and the breath, on a boned fighter object that stands as
// player 1: what stops new mist, the breath's rhythm, and the end with the object.
#include "ZypFixture.h"

#include "effects/zyp_mist.h"
#include "fight/move_primitives.h"
#include "pfx/vm_spawn.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// Starts the mists and the breath on a fighter object and checks where they are born, what holds
// them back and when they end. Each effect takes its place from the world matrix of one bone and
// keeps a handle to the fighter object, through which it notices that the object has gone. The
// fighter's state comes from a player record, so SetUp makes one record and one object serve both
// as player 1 and as the running fighter. Tests change that record or the object's flags, start
// effects, tick, and then count live particles.
class Mists : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        record_ = std::make_unique<qxpdata_plyr>();
        record_->fighter_id = 19;
        plyr_pdata = p1_pdata = record_.get();
        obj_ = boned_object(22);
        // The bones stand in a row 0.1 apart, bone 16 at x 1.6 and bone 20 at x 2.0, so each one
        // gives its effect a different place.
        for (s32 b = 0; b < 22; ++b)
            obj_->bones[b].world.pos = {0.1f * f32(b), 1.0f, 0.0f};
        plyr_obj = p1_obj = obj_;
    }
    void TearDown() override {
        // The record belongs to the fixture and dies with it, so the player 1 globals must let go
        // of it here.
        p1_pdata = nullptr;
        p1_obj = nullptr;
        ZypTest::TearDown();
    }
    enum which { BODY_11, BODY_19, BREATH };
    // The effects one starter makes.
    std::vector<pfx*> start(which w) {
        // A starter's effects are taken as whatever the list gained past its old length, which
        // relies on new effects being added at the end. BODY_19 gains two, the others one.
        const size_t before = effects().size();
        if (w == BODY_11) start_pfx_mist_volkrashette(obj_);
        if (w == BODY_19) start_pfx_mist_volkrash(obj_);
        if (w == BREATH) start_pfx_breath_mist(obj_);
        std::vector<pfx*> all = effects();
        return {all.begin() + s32(before), all.end()};
    }
    static s32 live(const std::vector<pfx*>& es) {
        s32 n = 0;
        for (pfx* e : es)
            n += e->instance.live_count;
        return n;
    }
    std::unique_ptr<qxpdata_plyr> record_;
    qxobj* obj_ = nullptr;
};

TEST_F(Mists, EachEffectIsBoundToItsBonesAndGivesOffMist) {
    struct Case {
        which w;
        std::vector<s32> bones;
        u32 pid;
    };
    for (const Case& c :
         {Case{BODY_11, {16}, PID_VOLKRASHETTE_MIST}, Case{BODY_19, {20, 21}, PID_VOLKRASH_MIST},
          Case{BREATH, {16}, PID_BREATH_MIST}}) {
        SCOPED_TRACE(c.pid);
        const std::vector<pfx*> es = start(c.w);
        ASSERT_EQ(es.size(), c.bones.size());
        for (size_t k = 0; k < es.size(); ++k) {
            // Addresses are compared, not positions: the effect must point at the bone's own
            // matrix so that it follows the bone as it moves.
            EXPECT_EQ(es[k]->instance.spawn.emitter_matrix, &obj_->bones[c.bones[k]].world);
            EXPECT_EQ(es[k]->sort_bias, -1000.0f);
            EXPECT_EQ(pfx_user_item_get(es[k], MIST_OBJ), &obj_->header);
            EXPECT_EQ(reinterpret_cast<qxproc*>(qxitem_get(&es[k]->proc))->pid, c.pid);
        }
        if (c.w == BODY_19) {
            // Fighter 19 has one effect per bone, told apart by the side value: 1 for bone 20 and
            // 0 for bone 21.
            EXPECT_EQ(es[0]->user[MIST_SIDE].i, 1);
            EXPECT_EQ(es[1]->user[MIST_SIDE].i, 0);
        }
        tick(20);
        EXPECT_GT(live(es), 10);
        // Born around their bone, drifting slowly.
        for (pfx* e : es)
            for (s32 i = 0; i < e->instance.live_count; ++i) {
                const f32* p = field(e, PFXRF_POSITION, i);
                const RwV3d& b = e->instance.spawn.emitter_matrix->pos;
                // The bound of 0.5 leaves room for the spread at birth, the drift over 20 ticks
                // and, for the breath, its offset from the bone.
                EXPECT_LT(std::hypot(p[0] - b.x, p[1] - b.y, p[2] - b.z), 0.5f);
            }
        for (pfx* e : es)
            qxhdr_destroy(qxitem_get(&e->proc));
    }
}

TEST_F(Mists, ALyingBeatenOrHiddenFighterGivesNoNewMistAndAHiddenHeadStopsFighter11sAndTheBreath) {
    struct Case {
        u32 state;
        bool hidden;
        s32 hidden_bone;               // -1 none
        bool body_11, body_19, breath; // mist given off
    };
    // Hiding bone 13 stops fighter 11's mist and the breath even though both are bound to bone 16,
    // while hiding bone 12 stops nothing. Fighter 19's mist ignores all three bones and gives way
    // only to the fighter's state or a hidden object.
    const Case cases[] = {
        {ST_LYING, false, -1, false, false, false}, {ST_DIZZY, false, -1, false, false, false},
        {0, true, -1, false, false, false},         {0, false, 13, false, true, false},
        {0, false, 16, false, true, false},         {0, false, 12, true, true, true},
        {0, false, -1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.state << " hidden " << c.hidden << " bone "
                                        << std::dec << c.hidden_bone);
        record_->state = c.state;
        obj_->state_flags = c.hidden ? QXOBJ_HIDDEN : 0;
        // Flags are written for the whole skeleton, which also shows again the bone that the
        // previous case hid.
        for (s32 b = 0; b < 22; ++b)
            obj_->bones[b].vis_flags = b == c.hidden_bone ? BONE_HIDDEN : 0;
        // Only the record's state and the object's own hidden flag count here; with just a bone
        // hidden the answer is still 0.
        EXPECT_EQ(player_is_dead_or_hidden(obj_), c.state != 0 || c.hidden ? 1 : 0);
        const std::vector<pfx*> a = start(BODY_11), b = start(BODY_19), br = start(BREATH);
        tick(10);
        EXPECT_EQ(live(a) > 0, c.body_11);
        EXPECT_EQ(live(b) > 0, c.body_19);
        EXPECT_EQ(live(br) > 0, c.breath);
        for (const auto* es : {&a, &b, &br})
            for (pfx* e : *es)
                qxhdr_destroy(qxitem_get(&e->proc));
    }
    // Player 2's object reads player 2's record.
    qxpdata_plyr other{};
    // Only player 2's record is lying while player 1's is clear, so an answer of 1 shows which
    // record was read.
    other.state = ST_LYING;
    p2_pdata = &other;
    qxobj* o2 = boned_object(22);
    EXPECT_EQ(player_is_dead_or_hidden(o2), 1);
    other.state = 0;
    EXPECT_EQ(player_is_dead_or_hidden(o2), 0);
    // The record is a local variable, so the global must not keep pointing at it after the test.
    p2_pdata = nullptr;
}

TEST_F(Mists, TheBreathComesForFortyFiveTicksThenPausesForSixty) {
    const std::vector<pfx*> es = start(BREATH);
    ASSERT_EQ(es.size(), 1u);
    pfx* e = es[0];
    EXPECT_EQ(e->instance.capacity, 100);
    std::string rhythm;
    for (s32 t = 0; t < 210; ++t) {
        // The emitter's own tick counter is watched instead of the live count, because wisps
        // already born live on into the pause and would blur its start.
        const s32 before = e->instance.spawn.ticks_since_restart; // one per emitter run
        tick();
        rhythm += e->instance.spawn.ticks_since_restart > before ? 'b' : '.';
    }
    // The 210 ticks cover two full rounds of 45 + 60, so the string also shows that the rhythm
    // repeats and that the breath starts at once.
    EXPECT_EQ(rhythm, std::string(45, 'b') + std::string(60, '.') + std::string(45, 'b') +
                          std::string(60, '.'));
    // The wisps last 45 ticks, growing and fading by their age tables.
    for (s32 i = 0; i < e->instance.live_count; ++i) {
        EXPECT_LE(age(e, i), 46.0f);
        const s32 k = std::min(s32(age(e, i)), BREATH_MIST_LIFE);
        EXPECT_EQ(size(e, i), volkrash_breath_mist_sizes[k]);
    }
}

TEST_F(Mists, TheBreathLeavesTheMouthOfTheFighterWhoseSetUpRuns) {
    struct Case {
        s32 fighter;
        RwV3d mouth;
    };
    for (const Case c : {Case{19, {0.0f, 0.025f, 0.12f}}, Case{11, {0.0f, 0.05f, 0.13f}}}) {
        SCOPED_TRACE(c.fighter);
        // The id has to be set before the start, since the mouth offset is written into the spawn
        // instructions then.
        record_->fighter_id = c.fighter;
        const std::vector<pfx*> es = start(BREATH);
        ASSERT_EQ(es.size(), 1u);
        const pfx_spawn_block& s = es[0]->instance.spawn;
        const pfx_spawn_insn* at = nullptr;
        // The offset is read from the spawn instruction that writes the position, found by its
        // field and not by a fixed place in the list.
        for (s32 k = 0; k < s.spawn_count; ++k)
            if (s.spawn_insns[k].field == PFXRF_POSITION) at = &s.spawn_insns[k];
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->o[0].f, c.mouth.x);
        EXPECT_EQ(at->o[1].f, c.mouth.y);
        EXPECT_EQ(at->o[2].f, c.mouth.z);
        EXPECT_EQ(es[0]->instance.tables[0], &volkrash_breath_mist_alpha_table);
        EXPECT_EQ(es[0]->instance.tables[1], &volkrash_breath_mist_size_table);
        // Placed by the mouth bone: at it plus the offset (the bone matrix is unrotated).
        tick();
        ASSERT_GT(es[0]->instance.live_count, 0);
        const RwV3d& b = obj_->bones[16].world.pos;
        const f32* p = field(es[0], PFXRF_POSITION, 0);
        // Bone 16 stands at z 0, so the particle should appear near z 0.12 for fighter 19 and 0.13
        // for fighter 11, within 0.01.
        EXPECT_NEAR(p[2], b.z + c.mouth.z, 0.01f);
        qxhdr_destroy(qxitem_get(&es[0]->proc));
    }
    // The streamed message is evaluated only if the check fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(pfx_reports().empty()) << pfx_reports().front();
}

TEST_F(Mists, EachEffectEndsTheTickAfterItsObjectIsGone) {
    std::vector<qxitem> procs;
    // One, two and one effects make the four processes. Their handles are copied so that they can
    // still be asked after the effects have gone.
    for (which w : {BODY_11, BODY_19, BREATH})
        for (pfx* e : start(w))
            procs.push_back(e->proc);
    ASSERT_EQ(procs.size(), 4u);
    tick(3);
    qxhdr_destroy(&obj_->header);
    // Destroying the object does not end the effects by itself; each ends on its next run, when it
    // finds the object gone.
    for (const qxitem& p : procs)
        EXPECT_TRUE(alive(p));
    tick();
    for (const qxitem& p : procs)
        EXPECT_FALSE(alive(p));
    // An empty object starts nothing.
    const size_t before = effects().size();
    start_pfx_mist_volkrashette(nullptr);
    start_pfx_mist_volkrash(nullptr);
    start_pfx_breath_mist(nullptr);
    EXPECT_EQ(effects().size(), before);
}

} // namespace
