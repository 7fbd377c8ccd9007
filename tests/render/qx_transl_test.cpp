// The translucency tree: drawing order by depth along the camera's look axis, equal depths, the
// pool limit, particle batches and effect items.
#include "render/qx_transl.h"

#include "kernel/qx_math.h"
#include "pfx/qx_particle.h"
#include "tests/kernel/QxObjFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the walk drew, in order: "A<i>" atomic, "E<i>" effect, "C<i>" clone, "(" and ")" batches.
std::vector<std::string> g_drawn;
// An object's position in this list is the number shown in its label, so clearing the list
// restarts the numbering at 0.
std::vector<const void*> g_ids;

// The second object registered, if it is an effect, becomes "E1". An object that was never
// registered gets the list's size as its number.
std::string id_of(char kind, const void* p) {
    auto it = std::find(g_ids.begin(), g_ids.end(), p);
    std::string s(1, kind);
    s += std::to_string(it - g_ids.begin());
    return s;
}

// Swaps the drawing callbacks for recorders, so that a walk of the tree leaves a list of labels in
// g_drawn instead of drawing. Tests turn the camera with Yaw, build objects with AtomicAt or
// EffectAt, queue them and compare the labels after render_transl_atomics.
class TranslTree : public qxtest::QxObjTest {
  protected:
    void SetUp() override {
        qxtest::QxObjTest::SetUp();
        // The callback table is global, so the original is kept and put back in TearDown;
        // otherwise later tests would go on recording.
        saved_ = transl_ops;
        transl_ops.start_batch = [] { g_drawn.push_back("("); };
        transl_ops.end_batch = [] { g_drawn.push_back(")"); };
        transl_ops.atomic = [](RpAtomic* a) {
            g_drawn.push_back(id_of('A', a));
            return a;
        };
        transl_ops.effect = [](pfx* e) { g_drawn.push_back(id_of('E', e)); };
        transl_ops.clone = [](pfx_clone* c) { g_drawn.push_back(id_of('C', c)); };
        g_drawn.clear();
        g_ids.clear();
        camera_frame_ = RwFrameCreate();
        camera_obj = get_qxobj_frame(0x7000, camera_frame_);
        qxitem_set(&camera_item, &camera_obj->header);
    }

    void TearDown() override {
        transl_ops = saved_;
        for (RpClump* c : clumps_)
            destroy_clump(c);
        camera_obj = nullptr;
        qxitem_clear(&camera_item);
        destroy_qxptrs(master_clean_up_list);
        master_clean_up_list = nullptr;
        RwFrameDestroy(camera_frame_);
        qxtest::QxObjTest::TearDown();
    }

    // The camera turned by yaw radians about the vertical axis (0: looking along +z).
    void Yaw(f32 yaw) {
        RwMatrix* m = RwFrameGetMatrix(camera_frame_);
        m->right = {std::cos(yaw), 0, -std::sin(yaw)};
        m->up = {0, 1, 0};
        // Depth is measured along this axis. A yaw of a quarter turn makes it (1, 0, 0), so x
        // alone decides the order; half a turn makes it (0, 0, -1), so z = -5 is farther than z =
        // -1.
        m->at = {std::sin(yaw), 0, std::cos(yaw)};
        m->pos = {0, 0, -10};
        RwFrameUpdateObjects(camera_frame_);
    }

    // A translucent atomic of a fresh mini clump placed at p; its id is its queueing number.
    RpAtomic* AtomicAt(RwV3d p) {
        qxtest::MiniClump m = MakeMiniClump();
        clumps_.push_back(m.clump);
        RwFrame* f = RpClumpGetFrame(m.clump);
        RwFrameGetMatrix(f)->pos = p;
        // Marks the frame as changed, so that the world matrix is recomputed from the new position
        // before it is used.
        RwFrameUpdateObjects(f);
        g_ids.push_back(m.atomic[2]);
        return m.atomic[2];
    }

    // Builds a bare effect with only the fields that queueing needs; creating it does not queue
    // it. The effects are held by pointer, so their addresses in g_ids stay valid as the vector
    // grows.
    pfx* EffectAt(f32 z, s32 live = 1) {
        effects_.push_back(std::make_unique<pfx>());
        pfx* e = effects_.back().get();
        std::memset(static_cast<void*>(e), 0, sizeof *e);
        e->header.vtbl = &vtbl_pfx;
        e->header.instance = 1;
        e->instance.live_count = live;
        // Frame 1 is made current so that code reading frame 0 by mistake would find a zero matrix
        // and sort wrongly.
        e->instance.cur_frame = 1;
        e->instance.frames[1].matrix[3][2] = z;
        g_ids.push_back(e);
        return e;
    }

    // Checks the subtree under n and reports its black height, the number of black nodes on a path
    // down, with a null child counting as 1. The height goes out through a pointer because the
    // fatal assertions need a function that returns void. They leave only the current call, so
    // after a failure the caller still sees its initial 0.
    static void ExpectRedBlack(const transl_sort_node* n, int* black_height) {
        if (!n) {
            *black_height = 1;
            return;
        }
        const bool red = !(n->flags & TRANSL_NODE_BLACK);
        for (const transl_sort_node* c : {n->nearer, n->farther})
            if (c) {
                ASSERT_EQ(c->parent, n);
                ASSERT_FALSE(red && !(c->flags & TRANSL_NODE_BLACK)) << "red node with red child";
            }
        if (n->nearer) {
            ASSERT_LE(n->nearer->depth, n->depth); // rotations may move equals here
        }
        if (n->farther) {
            ASSERT_GE(n->farther->depth, n->depth);
        }
        int hl = 0, hr = 0;
        ExpectRedBlack(n->nearer, &hl);
        ExpectRedBlack(n->farther, &hr);
        // Both sides must have the same number of black nodes; together with the ban on red under
        // red, this keeps the longest path within twice the shortest.
        ASSERT_EQ(hl, hr);
        *black_height = hl + (red ? 0 : 1);
    }

    transl_render_ops saved_{};
    RwFrame* camera_frame_ = nullptr;
    std::vector<RpClump*> clumps_;
    std::vector<std::unique_ptr<pfx>> effects_;
};

TEST_F(TranslTree, AtomicsAreDrawnBackToFrontAlongTheLookAxis) {
    struct Case {
        const char* name;
        f32 yaw;
        RwV3d positions[3];
    };
    // Queued near, far, middle; expected far, middle, near. At 90 degrees the look axis is +x,
    // and z no longer says anything about depth.
    const Case cases[] = {
        {"facing z", 0.0f, {{0, 0, 1}, {0, 0, 5}, {0, 0, 3}}},
        {"yawed 90", kQxPi / 2, {{1, 0, 4}, {5, 0, -4}, {3, 0, 0}}},
        {"yawed 180", kQxPi, {{0, 0, -1}, {0, 0, -5}, {0, 0, -3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Yaw(c.yaw);
        g_drawn.clear();
        g_ids.clear();
        for (const RwV3d& p : c.positions)
            InsertTranslAtomic(AtomicAt(p));
        render_transl_atomics();
        // In the quarter-turn case the depths are 1, 5 and 3, which gives A1, A2, A0 although the
        // second atomic has the lowest z.
        EXPECT_EQ(g_drawn, (std::vector<std::string>{"A1", "A2", "A0"}));
        // The walk also empties the tree, which is what lets the next case start with a full pool.
        EXPECT_EQ(num_transl_sort_nodes, 0);
        EXPECT_EQ(BTREE_ROOT, nullptr);
    }
}

TEST_F(TranslTree, EqualDepthsAreDrawnInReverseQueueOrder) {
    Yaw(0.0f);
    for (int i = 0; i < 4; ++i)
        InsertTranslAtomic(AtomicAt({f32(i), 0, 2})); // x is across the view: same depth
    InsertTranslAtomic(AtomicAt({0, 0, 7}));
    render_transl_atomics();
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"A4", "A3", "A2", "A1", "A0"}));
}

TEST_F(TranslTree, TheFirst200AreDrawnInDepthOrderAndTheRestDropped) {
    Yaw(0.0f);
    std::vector<f32> depths;
    // A fixed seed with wrapping unsigned arithmetic repeats the same depths on each run. They go
    // from 0.0 to 99.9 in tenths, so equal depths can occur.
    u32 seed = 12345;
    for (int i = 0; i < 205; ++i) {
        seed = seed * 1103515245u + 12345u;
        const f32 z = f32((seed >> 8) % 1000) / 10.0f;
        // Only effects that get a node are noted, which keeps the index into depths equal to the
        // effect's number.
        if (i < TRANSL_SORT_NODE_COUNT) depths.push_back(z);
        InsertPFXInTranslTree(EffectAt(z));
    }
    EXPECT_EQ(num_transl_sort_nodes, TRANSL_SORT_NODE_COUNT);
    int black_height = 0;
    ExpectRedBlack(BTREE_ROOT, &black_height);
    // The height includes 1 for the null child. Eight black levels above it would take at least
    // 255 nodes, more than the 200 in the pool, so 9 is a loose limit.
    EXPECT_LE(black_height, 9); // balanced: log2(201) + 1
    render_transl_atomics();
    ASSERT_EQ(g_drawn.size(), size_t(TRANSL_SORT_NODE_COUNT) + 2); // one batch around them all
    EXPECT_EQ(g_drawn.front(), "(");
    EXPECT_EQ(g_drawn.back(), ")");
    std::vector<f32> drawn;
    for (size_t i = 1; i + 1 < g_drawn.size(); ++i) {
        const int id = std::stoi(g_drawn[i].substr(1));
        ASSERT_LT(id, TRANSL_SORT_NODE_COUNT) << "a dropped effect was drawn";
        drawn.push_back(depths[size_t(id)]);
    }
    // Sorting has to wait until the loop above has looked depths up by number. Comparing depths
    // and not labels lets effects of equal depth come out in either order.
    std::sort(depths.begin(), depths.end(), std::greater<f32>());
    EXPECT_EQ(drawn, depths);
}

TEST_F(TranslTree, BatchesOpenAndCloseOnlyWhereTheKindChanges) {
    Yaw(0.0f);
    struct Case {
        const char* name;
        const char* kinds; // in depth order, farthest first: E effect, A atomic
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"effect atomic effect", "EAE", {"(", "E0", ")", "A1", "(", "E2", ")"}},
        {"atomic effects atomic", "AEEA", {"A0", "(", "E1", "E2", ")", "A3"}},
        {"atomic last", "EEA", {"(", "E0", "E1", ")", "A2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_drawn.clear();
        g_ids.clear();
        const int n = int(std::strlen(c.kinds));
        for (int i = 0; i < n; ++i) {
            // Depths run 100, 90, 80 and so on, so the objects are queued farthest first and their
            // numbers match their places in kinds.
            const f32 z = f32(100 - i * 10);
            if (c.kinds[i] == 'E')
                InsertPFXInTranslTree(EffectAt(z));
            else
                InsertTranslAtomic(AtomicAt({0, 0, z}));
        }
        render_transl_atomics();
        EXPECT_EQ(g_drawn, c.expected);
        // A batch still open at the end of the walk would show here, even if the labels happened
        // to match.
        EXPECT_EQ(in_batch, 0);
        for (const light_qxlist& l : light_qxlists)
            EXPECT_EQ(l.state, LIGHTS_OFF); // every list switched off after the walk
    }
}

TEST_F(TranslTree, EffectItems) {
    // Depth is now x, so the z passed to EffectAt has no effect on the order, and the positions
    // that count are written to matrix[3][0].
    Yaw(kQxPi / 2); // looking along +x
    pfx* dead = EffectAt(50.0f, 0);
    InsertPFXInTranslTree(dead);
    EXPECT_EQ(num_transl_sort_nodes, 0); // no live particles, no node
    InsertPFXInTranslTree(nullptr);
    InsertPFXCloneInTranslTree(nullptr);

    // Bound to an object: sorted at the object, not at its drawing matrix.
    pfx* bound = EffectAt(0.0f);
    qxobj* carrier = get_qxobj_frame(0x2001, nullptr);
    // The carrier is at x = 8 while the effect's own matrix stays at x = 0, so the two possible
    // sort positions give different orders.
    RwFrameGetMatrix(carrier->frame)->pos = {8, 0, 0};
    RwFrameUpdateObjects(carrier->frame);
    qxitem_set(&bound->emitter_obj, &carrier->header);
    pfx* biased = EffectAt(0.0f);
    biased->instance.frames[1].matrix[3][0] = 2.0f;
    biased->sort_bias = 7.0f; // 2 + 7 = 9: behind the bound one

    // A clone sorts at its source's drawing position plus its own bias.
    static pfx_clone clone;
    std::memset(static_cast<void*>(&clone), 0, sizeof clone);
    clone.header = {&vtbl_pfx_clone, 1};
    pfx* source = EffectAt(0.0f);
    source->instance.frames[1].matrix[3][0] = 1.0f;
    qxitem_set(&clone.source, &source->header);
    clone.sort_bias = 4.0f; // 5
    // The clone is not made by EffectAt and has to be registered by hand. It gets number 4, after
    // dead, bound, biased and source.
    g_ids.push_back(&clone);

    InsertPFXInTranslTree(bound);
    InsertPFXInTranslTree(biased);
    InsertPFXCloneInTranslTree(&clone);
    render_transl_atomics();
    // The depths are 9 for E2, 8 for E1 and 1 + 4 = 5 for C4. The source, number 3, only lends its
    // position and is not queued, so it does not appear.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"(", "E2", "E1", "C4", ")"}));
}

// Has to be global, because the callback stored in the table below is a plain function pointer and
// can capture nothing.
bool g_clone_destroyed = false;

TEST_F(TranslTree, ACloneOfADestroyedEffectIsDestroyedWhenQueued) {
    static const qxvtbl watched = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                   [](qxhdr* h) {
                                       g_clone_destroyed = true;
                                       // An instance number of 0 marks the record as dead; the
                                       // second queueing below depends on it.
                                       h->instance = 0;
                                   }};
    pfx* gone = EffectAt(1.0f);
    // The instance number is left at 1, so the changed table is the only sign that the source is
    // no longer an effect.
    gone->header.vtbl = &vtbl_pebble; // the source's memory now holds another record
    pfx_clone clone{};
    clone.header = {&watched, 3};
    qxitem_set(&clone.source, &gone->header);
    g_clone_destroyed = false;
    InsertPFXCloneInTranslTree(&clone);
    EXPECT_TRUE(g_clone_destroyed);
    EXPECT_EQ(num_transl_sort_nodes, 0);
    g_clone_destroyed = false;
    InsertPFXCloneInTranslTree(&clone); // already dead: not destroyed twice
    EXPECT_FALSE(g_clone_destroyed);
}

} // namespace
