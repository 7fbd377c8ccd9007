/*
 * Exercises the frame hierarchy and the objects hung on it: atomics, lights, clumps and a camera.
 * A frame's modelling matrix is edited through a pointer, which changes no LTM until the frame is
 * marked with RwFrameUpdateObjects; the LTM is then worked out when asked for or by
 * _rwFrameSyncDirty. Other tests cover edits to the tree, the order and early stop of the callback
 * walks, and what remains attached after a destroy. Several end by checking that no blocks are
 * left allocated.
 */
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <cmath>
#include <vector>

namespace {

using kittest::translation;

class RwFrameTest : public kittest::KitEngine {};

::testing::AssertionResult near_v(const RwV3d& got, RwReal x, RwReal y, RwReal z, RwReal tol = 1e-5f) {
    // Compares component by component and returns an AssertionResult, so that a failed EXPECT_TRUE
    // prints both vectors and not just "false".
    if (std::fabs(got.x - x) <= tol && std::fabs(got.y - y) <= tol && std::fabs(got.z - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << ") want (" << x
                                         << ", " << y << ", " << z << ")";
}

TEST_F(RwFrameTest, LtmIsModellingThenParentsAfterUpdateObjects) {
    RwFrame* root = RwFrameCreate();
    RwFrame* child = RwFrameCreate();
    RwFrame* leaf = RwFrameCreate();
    RwFrameAddChild(root, child);
    RwFrameAddChild(child, leaf);
    // Root turned 90 degrees about y (+z toward +x) and moved; child and leaf moved locally.
    const RwV3d yAxis = {0, 1, 0};
    RwMatrixRotate(RwFrameGetMatrix(root), &yAxis, 90.0f, rwCOMBINEREPLACE);
    // Set after the rotation, because rwCOMBINEREPLACE rewrites the whole matrix and clears the
    // position too.
    RwFrameGetMatrix(root)->pos = {10, 0, 0};
    *RwFrameGetMatrix(child) = translation(0, 0, 2);
    *RwFrameGetMatrix(leaf) = translation(0, 1, 0);
    RwFrameUpdateObjects(root);
    RwFrameUpdateObjects(child);
    RwFrameUpdateObjects(leaf);

    // In the root's space the leaf is at (0, 1, 2). The turn takes that to (2, 1, 0), and the
    // root's position adds 10 to x.
    EXPECT_TRUE(near_v(RwFrameGetLTM(leaf)->pos, 12, 1, 0)); // (0, 0, 2) turned to (2, 0, 0)
    EXPECT_TRUE(near_v(RwFrameGetLTM(child)->at, 1, 0, 0));

    // Written without RwFrameUpdateObjects: the LTM stays as it was.
    RwFrameGetMatrix(child)->pos = {0, 0, 5};
    EXPECT_TRUE(near_v(RwFrameGetLTM(leaf)->pos, 12, 1, 0));
    // Marking the child brings its whole subtree up to date.
    RwFrameUpdateObjects(child);
    // Only the child was marked, yet the leaf follows: (0, 1, 5) turns to (5, 1, 0), plus 10 in x.
    EXPECT_TRUE(near_v(RwFrameGetLTM(leaf)->pos, 15, 1, 0));
    EXPECT_TRUE(near_v(RwFrameGetLTM(child)->pos, 15, 0, 0));

    // The camera's begin update syncs every dirty hierarchy.
    RwFrameGetMatrix(root)->pos = {0, 0, 0};
    RwFrameUpdateObjects(root);
    _rwFrameSyncDirty();
    // Reads the ltm field directly, not through RwFrameGetLTM, so the value must come from the
    // sync itself. With the root back at the origin the leaf drops from x = 15 to 5.
    EXPECT_TRUE(near_v(root->ltm.pos, 0, 0, 0));
    EXPECT_TRUE(near_v(leaf->ltm.pos, 5, 1, 0));
    RwFrameDestroyHierarchy(root);
    EXPECT_EQ(LeakedBlocks(), 0);
}

TEST_F(RwFrameTest, IdentityAndOrthonormalFlagsCarryIntoTheLtm) {
    RwFrame* root = RwFrameCreate();
    RwFrame* child = RwFrameCreate();
    RwFrameAddChild(root, child);
    EXPECT_EQ(RwFrameGetMatrix(child)->flags, RwUInt32(rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY));
    EXPECT_EQ(RwFrameGetLTM(child)->flags, RwUInt32(rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY));

    // A rotation keeps orthonormality and drops the identity mark.
    const RwV3d xAxis = {1, 0, 0};
    // No RwFrameUpdateObjects follows: RwFrameRotate marks the frame itself. The child's own
    // matrix is still the identity, but its LTM now contains the root's turn and so loses the
    // identity mark.
    RwFrameRotate(root, &xAxis, 30.0f, rwCOMBINEREPLACE);
    EXPECT_EQ(RwFrameGetLTM(child)->flags, RwUInt32(rwMATRIXTYPEORTHONORMAL));

    // The game writes flags directly: identity cleared by hand, or the matrix made general.
    RwFrameGetMatrix(child)->flags &= ~rwMATRIXINTERNALIDENTITY;
    RwMatrixUpdate(RwFrameGetMatrix(root));
    RwFrameUpdateObjects(root);
    // The child's matrix is still marked orthonormal, but the root's no longer is, and a product
    // keeps the type only if both factors have it.
    EXPECT_EQ(RwFrameGetLTM(child)->flags & (rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY), 0u);
    RwFrameDestroyHierarchy(root);
}

TEST_F(RwFrameTest, HierarchyEditsKeepRootsAndRefuseCycles) {
    RwFrame* a = RwFrameCreate();
    RwFrame* b = RwFrameCreate();
    RwFrame* c = RwFrameCreate();
    RwFrameAddChild(a, b);
    RwFrameAddChild(b, c);
    EXPECT_EQ(RwFrameGetRoot(c), a);
    // Adding a under c would close a loop, so the call returns null and the tree keeps its 3
    // frames, as the count below confirms.
    EXPECT_EQ(RwFrameAddChild(c, a), nullptr); // a is above c
    EXPECT_EQ(RwFrameCount(a), 3);

    *RwFrameGetMatrix(a) = translation(1, 0, 0);
    RwFrameUpdateObjects(a);
    EXPECT_TRUE(near_v(RwFrameGetLTM(c)->pos, 1, 0, 0));
    // Destroying b alone makes c a root of its own, placed by its own matrix only.
    RwFrameDestroy(b);
    EXPECT_EQ(RwFrameGetParent(c), nullptr);
    EXPECT_EQ(RwFrameGetRoot(c), c);
    // Nothing here marks c, so destroying b must itself have caused its LTM to be worked out
    // again. The (1, 0, 0) it had from a is gone.
    EXPECT_TRUE(near_v(RwFrameGetLTM(c)->pos, 0, 0, 0));
    EXPECT_EQ(a->child, nullptr);
    // Destroyed one by one, since a and c no longer belong to the same tree.
    RwFrameDestroy(a);
    RwFrameDestroy(c);
    EXPECT_EQ(LeakedBlocks(), 0);
}

TEST_F(RwFrameTest, ChildWalkIsInAddedOrderAndStopsAtZero) {
    RwFrame* root = RwFrameCreate();
    RwFrame* kids[4];
    for (RwFrame*& k : kids) {
        k = RwFrameCreate();
        RwFrameAddChild(root, k);
    }
    struct Walk {
        std::vector<RwFrame*> seen;
        size_t stopAfter;
    } walk{{}, 3};
    RwFrameForAllChildren(
        root,
        [](RwFrame* f, void* d) -> RwFrame* {
            auto* w = static_cast<Walk*>(d);
            w->seen.push_back(f);
            // The frame is recorded before the test, so the one that stops the walk is counted
            // too: with stopAfter 3 the fourth child is never seen.
            return w->seen.size() == w->stopAfter ? nullptr : f;
        },
        &walk);
    EXPECT_EQ(walk.seen, (std::vector<RwFrame*>{kids[0], kids[1], kids[2]}));
    RwFrameDestroyHierarchy(root);
}

TEST_F(RwFrameTest, DestroyedFrameLeavesItsObjectsWithoutOne) {
    RwFrame* f = RwFrameCreate();
    RpAtomic* atomic = RpAtomicCreate();
    RpLight* light = RpLightCreate(rpLIGHTDIRECTIONAL);
    RpAtomicSetFrame(atomic, f);
    RpLightSetFrame(light, f);
    int objects = 0;
    RwFrameForAllObjects(
        f, [](RwObject* o, void* d) -> RwObject* { return ++*static_cast<int*>(d), o; }, &objects);
    EXPECT_EQ(objects, 2);
    RwFrameDestroy(f);
    // The destroy clears the frame pointers of the atomic and the light but frees neither, so both
    // are destroyed separately below.
    EXPECT_EQ(RpAtomicGetFrame(atomic), nullptr);
    EXPECT_EQ(RpLightGetFrame(light), nullptr);
    RpLightDestroy(light);
    RpAtomicDestroy(atomic);
    EXPECT_EQ(LeakedBlocks(), 0);
}

class RpClumpOrderTest : public kittest::KitEngine {};

TEST_F(RpClumpOrderTest, AtomicsAreWalkedInAddedOrderAndTheWalkStops) {
    RpClump* clump = RpClumpCreate();
    RpClumpSetFrame(clump, RwFrameCreate());
    RpAtomic* atomics[5];
    for (RpAtomic*& a : atomics) {
        a = RpAtomicCreate();
        RpAtomicSetFrame(a, RpClumpGetFrame(clump));
        RpClumpAddAtomic(clump, a);
    }
    // The atomic in stopAt is still recorded before the walk ends, so stopping at atomics[2]
    // leaves 3 entries. A null stopAt matches no atomic and lets the walk run through all 5.
    struct Walk {
        std::vector<RpAtomic*> seen;
        RpAtomic* stopAt;
    } all{{}, nullptr}, some{{}, atomics[2]};
    auto cb = [](RpAtomic* a, void* d) -> RpAtomic* {
        auto* w = static_cast<Walk*>(d);
        w->seen.push_back(a);
        return a == w->stopAt ? nullptr : a;
    };
    RpClumpForAllAtomics(clump, cb, &all);
    RpClumpForAllAtomics(clump, cb, &some);
    EXPECT_EQ(all.seen, std::vector<RpAtomic*>(atomics, atomics + 5));
    EXPECT_EQ(some.seen, std::vector<RpAtomic*>(atomics, atomics + 3));

    // A callback may destroy the atomic it is given.
    RpClumpForAllAtomics(
        clump, [](RpAtomic* a, void* d) -> RpAtomic* {
            // The callback returns a pointer it may just have freed. The walk can therefore do no
            // more than test it for null, and has to know the next atomic before it makes the
            // call.
            if (a == static_cast<RpAtomic*>(d)) RpAtomicDestroy(a);
            return a;
        }, atomics[1]);
    EXPECT_EQ(RpClumpGetNumAtomics(clump), 4);
    // Also frees the 4 remaining atomics and the clump's frame, which the leak check relies on.
    RpClumpDestroy(clump);
    EXPECT_EQ(LeakedBlocks(), 0);
}

TEST_F(RpClumpOrderTest, FrustumTestSeesInsideBoundaryAndOutside) {
    RwCamera* cam = RwCameraCreate();
    RwFrame* f = RwFrameCreate();
    RwCameraSetFrame(cam, f);
    RwCameraSetNearClipPlane(cam, 0.1f);
    RwCameraSetFarClipPlane(cam, 100.0f);
    // A half-size of 0.5 at depth 1 puts the side planes at x = 0.5 z, so at z = 10 the view
    // reaches to 5. A sphere at x = 8 is 3 / sqrt(1.25) = 2.7 from that plane, more than its
    // radius of 1, and so lies outside.
    const RwV2d vw = {0.5f, 0.5f};
    RwCameraSetViewWindow(cam, &vw);
    const struct {
        RwSphere s;
        RwFrustumTestResult want;
    } cases[] = {
        {{{0, 0, 10}, 1}, rwSPHEREINSIDE},
        {{{0, 0, -10}, 1}, rwSPHEREOUTSIDE},    // behind
        {{{0, 0, 200}, 1}, rwSPHEREOUTSIDE},    // past the far plane
        {{{5, 0, 10}, 0.5f}, rwSPHEREBOUNDARY}, // on the side plane x = 0.5 z
        {{{8, 0, 10}, 1}, rwSPHEREOUTSIDE},
        {{{0, -8, 10}, 1}, rwSPHEREOUTSIDE},
    };
    for (const auto& c : cases) EXPECT_EQ(RwCameraFrustumTestSphere(cam, &c.s), c.want) << c.s.center.x << " " << c.s.center.y << " " << c.s.center.z;
    // The test follows the camera's frame as it is now.
    *RwFrameGetMatrix(f) = translation(0, 0, 150);
    RwFrameUpdateObjects(f);
    // The sphere that was inside in the first case: from z = 150 it is behind the camera. No
    // camera update runs in between, so the test has to take in the moved frame by itself.
    const RwSphere behind = {{0, 0, 10}, 1};
    EXPECT_EQ(RwCameraFrustumTestSphere(cam, &behind), rwSPHEREOUTSIDE);
    RwCameraDestroy(cam);
    // The camera does not own its frame, so the frame is destroyed separately.
    RwFrameDestroy(f);
}

} // namespace
