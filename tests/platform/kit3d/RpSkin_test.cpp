// Skinning: the palette arithmetic, hierarchies, and a skinned figure drawn headless.
#include "platform/kit3d/RpHAnim.h"
#include "platform/kit3d/RpSkin.h"

#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRenderState.h"

#include "platform/gx/GXListCache.h"
#include "tests/platform/kit3d/KitTestUtil.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using kittest::translation;

class SkinTest : public kittest::KitEngine {
  protected:
    void Attach() override {
        ASSERT_TRUE(RpSkinPluginAttach());
        ASSERT_TRUE(RpHAnimPluginAttach());
    }
};

// Multiplies the three axis rows by s and leaves the position alone, so a scaled bone grows about
// its own place.
RwMatrix scaled(RwReal s, const RwMatrix& m) {
    RwMatrix out = m;
    for (RwV3d* r : {&out.right, &out.up, &out.at})
        *r = {r->x * s, r->y * s, r->z * s};
    return out;
}

// One skin serves every case: each pass points it at that case's index word and weights and builds
// a fresh two-bone palette. An index word holds four bone numbers, lowest byte first, matching the
// four weights in order: 0x0100 with weights 0.5 and 0.5 means half bone 0, half bone 1.
TEST_F(SkinTest, VerticesAreTheWeightedSumOfTheirBonesAndNormalsStayUnit) {
    // Bone 0 at the origin, bone 1 one unit along x; the skin-to-bone matrices undo that.
    const RwMatrix bind[2] = {translation(0, 0, 0), translation(-1, 0, 0)};
    const RwUInt32 idx[1] = {0};
    const RwMatrixWeights w[1] = {{1, 0, 0, 0}};
    RpSkin* skin = RpSkinCreate(1, 2, w, idx, bind);
    RpGeometry* g = RpGeometryCreate(1, 0, rpGEOMETRYPOSITIONS);
    ASSERT_NE(RpSkinGeometrySetSkin(g, skin), nullptr);
    // With all three axes zero a vertex keeps only the translation, so it lands on (5, 6, 7). The
    // normal becomes zero as well, and making it unit length must not divide zero by zero.
    RwMatrix zero = translation(5, 6, 7);
    zero.right = zero.up = zero.at = {0, 0, 0};
    struct Case {
        const char* what;
        RwUInt32 indices;
        RwMatrixWeights weights;
        RwMatrix bone0, bone1;
        RwV3d position, normal;
    } cases[] = {
        {"bind pose",
         0x0100,
         {0.5f, 0.5f, 0, 0},
         translation(0, 0, 0),
         translation(1, 0, 0),
         {1, 2, 3},
         {0, 0, 1}},
        {"one bone moved",
         0x01,
         {1, 0, 0, 0},
         translation(0, 0, 0),
         translation(1, 2, 0),
         {1, 4, 3},
         {0, 0, 1}},
        {"halfway between",
         0x0100,
         {0.5f, 0.5f, 0, 0},
         translation(0, 0, 0),
         translation(1, 2, 0),
         {1, 3, 3},
         {0, 0, 1}},
        {"scaled bone",
         0x00,
         {1, 0, 0, 0},
         scaled(2, translation(0, 0, 0)),
         translation(1, 0, 0),
         {2, 4, 6},
         {0, 0, 1}},
        {"zero rotation collapses",
         0x00,
         {1, 0, 0, 0},
         zero,
         translation(1, 0, 0),
         {5, 6, 7},
         {0, 0, 0}},
        {"index past the palette without weight",
         0x0900,
         {1, 0, 0, 0},
         translation(0, 1, 0),
         translation(1, 0, 0),
         {1, 3, 3},
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const RwUInt32 vi[1] = {c.indices};
        const RwMatrixWeights vw[1] = {c.weights};
        skin->vertexBoneIndices = vi;
        skin->vertexBoneWeights = vw;
        RwMatrix palette[2];
        // The palette entry takes a vertex into the bone's space first and then to the bone's
        // pose. For "halfway between", bone 1 gives translation (-1, 0, 0) + (1, 2, 0) = (0, 2,
        // 0), so the vertex (1, 2, 3) becomes half of (1, 2, 3) plus half of (1, 4, 3), which is
        // (1, 3, 3).
        RwMatrixMultiply(&palette[0], &bind[0], &c.bone0);
        RwMatrixMultiply(&palette[1], &bind[1], &c.bone1);
        const RwV3d in = {1, 2, 3}, n = {0, 0, 1};
        RwV3d out, outN;
        kit::skin_vertices(skin, palette, &in, &n, &out, &outN);
        EXPECT_NEAR(out.x, c.position.x, 1e-5f) << c.what;
        EXPECT_NEAR(out.y, c.position.y, 1e-5f) << c.what;
        EXPECT_NEAR(out.z, c.position.z, 1e-5f) << c.what;
        EXPECT_NEAR(outN.z, c.normal.z, 1e-5f) << c.what;
        // Of the normal only z is compared with a value. All three components are checked for NaN,
        // which is what a zero normal divided by its length would give.
        EXPECT_FALSE(std::isnan(outN.x) || std::isnan(outN.y) || std::isnan(outN.z)) << c.what;
    }
    RpGeometryDestroy(g);
}

TEST_F(SkinTest, AGeometryTakesOnlyASkinThatFitsIt) {
    RpGeometry* g = RpGeometryCreate(2, 0, rpGEOMETRYPOSITIONS);
    // The first vertex uses bones 0 and 1, the second bone 2, so the geometry needs a skin of at
    // least three bones.
    const RwUInt32 idx[2] = {0x0100, 0x02};
    const RwMatrixWeights w[2] = {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}};
    struct Case {
        const char* what;
        RwUInt32 vertices, bones;
        bool fits;
    } cases[] = {
        {"three bones for indices up to 2", 2, 3, true},
        {"two bones for an index of 2", 2, 2, false},
        {"another vertex count", 3, 3, false},
    };
    for (const Case& c : cases) {
        std::vector<RwUInt32> vi(c.vertices, 0);
        std::vector<RwMatrixWeights> vw(c.vertices, RwMatrixWeights{1, 0, 0, 0});
        // Vertices beyond the second keep index 0 with full weight, which is valid. The skin of
        // three vertices can therefore be refused only for its count.
        for (RwUInt32 v = 0; v < 2 && v < c.vertices; ++v)
            vi[v] = idx[v], vw[v] = w[v];
        RpSkin* s = RpSkinCreate(c.vertices, c.bones, vw.data(), vi.data(), nullptr);
        ASSERT_NE(s, nullptr);
        // Ownership passes to the geometry only when the skin is accepted. The fitting case comes
        // first, so the two refusals also show that a failed call leaves the earlier skin in
        // place.
        const bool taken = RpSkinGeometrySetSkin(g, s) != nullptr;
        EXPECT_EQ(taken, c.fits) << c.what;
        if (!taken) RpSkinDestroy(s);                                   // still the caller's
        EXPECT_EQ(RpSkinGeometryGetSkin(g) != nullptr, true) << c.what; // the first one stays
    }
    RpGeometryDestroy(g); // and dies with the geometry
    EXPECT_EQ(LeakedBlocks(), 0);
    // A skin needs at least one bone, and an index byte can tell apart no more than 256, so 0 and
    // 257 are both refused.
    EXPECT_EQ(RpSkinCreate(1, 0, w, idx, nullptr), nullptr);
    EXPECT_EQ(RpSkinCreate(1, 257, w, idx, nullptr), nullptr);
}

// The vertex checks go through the vertices several at a time: one damaged vertex is found
// wherever it lies (first, inside a batch, in the remainder), for the plain bone range and for
// a used-bone map with gaps; a damaged matrix row is found in any bone.
TEST_F(SkinTest, ADamagedVertexOrMatrixIsFoundWhereverItLies) {
    // 11 is no multiple of 2, 4 or 8, so a check working in batches of any of these sizes leaves a
    // remainder to be handled as well.
    constexpr RwUInt32 kVerts = 11;
    const RwReal inf = INFINITY, nan = NAN;
    RpGeometry* g = RpGeometryCreate(kVerts, 0, rpGEOMETRYPOSITIONS);
    struct Damage {
        const char* what;
        RwUInt32 index;    // the vertex's index word
        RwMatrixWeights w; // its weights
        bool fits;
    } damages[] = {
        {"a weighted index past the bones", 0x00000300, {0.5f, 0.5f, 0, 0}, false},
        {"a weighted fourth index past the bones", 0x05000000, {0.5f, 0, 0, 0.5f}, false},
        {"an index past the bones with weight -0", 0x00000300, {1, -0.0f, 0, 0}, true},
        {"an infinite weight", 0x00000000, {0, 0, inf, 0}, false},
        {"a weight not a number", 0x00000000, {1, 0, 0, nan}, false},
        {"an index byte of 255 unweighted", 0xFF000000, {1, 0, 0, 0}, true},
    };
    // Three kinds of skin are tried (no map, full map, map with a gap) for 6 damages at 11
    // positions: 198 skins. Weight -0 compares equal to zero although its sign bit is set, so the
    // index beside it must be ignored. A weight that is not finite is refused even where its index
    // is good.
    for (bool withMap : {false, true}) {
        for (const Damage& d : damages) {
            for (RwUInt32 at = 0; at < kVerts; ++at) {
                // Three bones: nodes 0, 1, 2 plain, or nodes 0, 2, 1 by a map (the same set),
                // or with the map nodes 0, 1, 7 (a gap: index 2 names no bone).
                for (bool gap : {false, true}) {
                    if (gap && !withMap) continue;
                    RpSkin* s = _rpSkinPoolAlloc();
                    ASSERT_NE(_rpSkinAllocateBones(s, 3, withMap ? TRUE : FALSE), nullptr);
                    if (withMap) {
                        // The map gives the node of each bone, and a vertex index must be one of
                        // those nodes. The order of the entries does not matter, only the set they
                        // form.
                        const RwUInt32 map[3] = {0, gap ? 1u : 2u, gap ? 7u : 1u};
                        for (int b = 0; b < 3; ++b)
                            s->boneMap[b] = map[b];
                    }
                    // The undamaged vertices use indices 0 and 1, which occur in all three sets,
                    // so a refusal can only come from the vertex at `at`.
                    std::vector<RwUInt32> vi(kVerts, 0x00000100);
                    std::vector<RwMatrixWeights> vw(kVerts, RwMatrixWeights{0.25f, 0.75f, 0, 0});
                    vi[at] = d.index;
                    vw[at] = d.w;
                    // Index 3 is replaced by 2, which is below the bone count but missing from the
                    // nodes 0, 1, 7. A check against the count alone would let it through.
                    if (gap && (d.index & 0xFF00) == 0x0300) vi[at] = d.index - 0x0100; // index 2
                    ASSERT_NE(_rpSkinSetVertexData(s, kVerts, vi.data(), vw.data(), nullptr,
                                                   nullptr, TRUE),
                              nullptr);
                    const bool taken = RpSkinGeometrySetSkin(g, s) != nullptr;
                    EXPECT_EQ(taken, d.fits)
                        << d.what << " at vertex " << at
                        << (withMap ? (gap ? ", map with a gap" : ", map") : "");
                    // Setting a null skin takes the accepted one off the geometry and frees it, so
                    // the next pass starts empty. A refused skin still belongs to the test. The
                    // leak check at the end covers both paths.
                    if (taken)
                        RpSkinGeometrySetSkin(g, nullptr);
                    else
                        RpSkinDestroy(s);
                }
            }
        }
    }
    // All weights are zero, so no vertex can be the reason for a refusal in the matrix checks that
    // follow.
    const RwUInt32 vi[kVerts] = {};
    const RwMatrixWeights vw[kVerts] = {};
    for (RwUInt32 bone = 0; bone < 3; ++bone)
        for (int row = 0; row < 4; ++row)
            for (RwReal bad : {inf, nan}) {
                RpSkin* s = RpSkinCreate(kVerts, 3, vw, vi, nullptr);
                ASSERT_NE(s, nullptr);
                // Each of the four rows of each bone is damaged in turn, in its z component only,
                // once with infinity and once with NaN: 3 * 4 * 2 = 24 skins, all refused.
                RwV3d* rows[4] = {&s->skinToBoneMatrices[bone].right,
                                  &s->skinToBoneMatrices[bone].up, &s->skinToBoneMatrices[bone].at,
                                  &s->skinToBoneMatrices[bone].pos};
                rows[row]->z = bad;
                EXPECT_EQ(RpSkinGeometrySetSkin(g, s), nullptr)
                    << "bone " << bone << " row " << row;
                RpSkinDestroy(s);
            }
    // The flags word beside the rows is not a float: any value passes.
    RpSkin* s = RpSkinCreate(kVerts, 3, vw, vi, nullptr);
    s->skinToBoneMatrices[1].flags = 0xFFFFFFFF;
    // 0x7F800000 is the bit pattern of a float infinity, and 0xFFFFFFFF that of a NaN. A check
    // that read these words along with the rows would refuse the skin.
    s->skinToBoneMatrices[1].pad3 = 0x7F800000;
    EXPECT_NE(RpSkinGeometrySetSkin(g, s), nullptr);
    RpGeometryDestroy(g);
    EXPECT_EQ(LeakedBlocks(), 0);
}

TEST_F(SkinTest, HierarchiesHoldAlignedMatricesAndDieWithTheirFrame) {
    // The node count must lie in 1 to 256: these three are refused, while 256 is accepted further
    // down.
    for (RwInt32 n : {0, -1, 257})
        EXPECT_EQ(RpHAnimHierarchyCreate(n, nullptr, nullptr, 0, 36), nullptr) << n;
    const RwInt32 ids[3] = {0x1000, 0x1001, 0x1002};
    const RwUInt32 flags[3] = {rpHANIMPUSHPARENTMATRIX, 0, rpHANIMPOPPARENTMATRIX};
    RwFrame* frame = RwFrameCreate();
    RpHAnimHierarchy* h =
        RpHAnimHierarchyCreate(3, flags, ids, rpHANIMHIERARCHYLOCALSPACEMATRICES, 36);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h->pMatrixArray) % 16, 0u);
    EXPECT_EQ(h->pMatrixArray[2].flags & 0x20003u, 0x20003u);
    EXPECT_EQ(h->pNodeInfo[2].flags, rpHANIMPOPPARENTMATRIX);
    // The lookup returns the node's position in the array, not its id, and -1 for an id that no
    // node has.
    EXPECT_EQ(RpHAnimIDGetIndex(h, 0x1001), 1);
    EXPECT_EQ(RpHAnimIDGetIndex(h, 0x1003), -1);
    EXPECT_EQ(RpHAnimHierarchySetKeyFrameCallBacks(h, 2), nullptr);
    EXPECT_EQ(RpHAnimHierarchySetKeyFrameCallBacks(h, rpHANIMSTDKEYFRAMETYPEID), h);
    RpHAnimFrameSetHierarchy(frame, h);
    // The link runs both ways: the frame finds its hierarchy and the hierarchy its parent frame.
    EXPECT_EQ(RpHAnimFrameGetHierarchy(frame), h);
    EXPECT_EQ(h->parentFrame, frame);
    // The largest count allowed, and without matrices: the array pointer is then null and must not
    // be followed. No frame owns this hierarchy, so it is destroyed by hand, while the other goes
    // with its frame.
    RpHAnimHierarchy* bare =
        RpHAnimHierarchyCreate(256, nullptr, nullptr, rpHANIMHIERARCHYNOMATRICES, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->pMatrixArray, nullptr);
    RpHAnimHierarchyDestroy(bare);
    RwFrameDestroy(frame);
    EXPECT_EQ(LeakedBlocks(), 0);
}

// --- Drawing ---

constexpr int kSize = 64;
// Half the edge of a box. The boxes are 0.8 wide with centres 1.2 apart, which leaves gaps of 0.4,
// so the pixels of one limb can be told from those of the next.
constexpr RwReal kHalf = 0.4f;
// Serves both as the box centres in the mesh and as the bones' bind places, and the two must
// agree. At 16 pixels a unit the centres fall in columns 51, 32 and 13.
const RwReal kBoneX[3] = {-1.2f, 0, 1.2f};

// Three boxes along x, box b wholly on bone b, faces outward with their own normals.
RpGeometry* make_figure() {
    // Six faces of four vertices and two triangles each. Faces share no vertices, because every
    // face needs its own normal at the corners.
    const int verts = 3 * 24, tris = 3 * 12;
    RpGeometry* g =
        RpGeometryCreate(verts, tris, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
    RpMorphTarget& t = g->morphTarget[0];
    int v = 0, k = 0;
    for (int b = 0; b < 3; ++b)
        for (int axis = 0; axis < 3; ++axis)
            for (int sign = -1; sign <= 1; sign += 2) {
                // The face's normal n, and two edges e1, e2 with e1 x e2 = n.
                RwReal n[3] = {0, 0, 0}, e1[3] = {0, 0, 0}, e2[3] = {0, 0, 0};
                n[axis] = RwReal(sign);
                e1[(axis + 1) % 3] = 1;
                // The sign goes into e2 as well as n, so the cross product follows the normal: for
                // axis 0, y x z gives +x and y x -z gives -x. With e1 alone the negative faces
                // would wind inward.
                e2[(axis + 2) % 3] = RwReal(sign);
                const int first = v;
                for (int c = 0; c < 4; ++c) {
                    // Bit 0 of c picks the side along e1 and bit 1 the side along e2, so the
                    // corners come in the order (-,-), (+,-), (-,+), (+,+).
                    const RwReal a = (c & 1) ? kHalf : -kHalf, d = (c & 2) ? kHalf : -kHalf;
                    RwReal p[3];
                    for (int i = 0; i < 3; ++i)
                        p[i] = n[i] * kHalf + e1[i] * a + e2[i] * d;
                    t.verts[v] = {p[0] + kBoneX[b], p[1], p[2]};
                    t.normals[v] = {n[0], n[1], n[2]};
                    ++v;
                }
                // Corners 0, 1, 3 and 0, 3, 2 split the face along one diagonal. Both run from e1
                // toward e2, so both triangles face along n.
                g->triangles[k++] = {{RwUInt16(first), RwUInt16(first + 1), RwUInt16(first + 3)},
                                     0};
                g->triangles[k++] = {{RwUInt16(first), RwUInt16(first + 3), RwUInt16(first + 2)},
                                     0};
            }
    RpMaterial* m = RpMaterialCreate();
    _rpMaterialListAppendMaterial(&g->matList, m);
    RpMaterialDestroy(m);
    // The farthest corner at rest is about 1.7 from the origin and with a limb raised by 0.9 about
    // 2.1. Radius 3 encloses both, so a posed figure is not culled by its sphere.
    const RwSphere s = {{0, 0, 0}, 3};
    RpMorphTargetSetBoundingSphere(&t, &s);
    RpGeometryUnlock(g);
    std::vector<RwUInt32> idx(verts);
    std::vector<RwMatrixWeights> w(verts, RwMatrixWeights{1, 0, 0, 0});
    // 24 vertices to a box: 0 to 23 go to bone 0, 24 to 47 to bone 1, 48 to 71 to bone 2. The bone
    // number sits in the lowest byte, which carries the full weight.
    for (int i = 0; i < verts; ++i)
        idx[i] = RwUInt32(i / 24);
    RwMatrix bind[3];
    // Each matrix takes away its bone's place, so a bone standing at kBoneX[b] gives an identity
    // palette entry and leaves the box where it was modelled.
    for (int b = 0; b < 3; ++b)
        bind[b] = translation(-kBoneX[b], 0, 0);
    EXPECT_NE(RpSkinGeometrySetSkin(g, RpSkinCreate(verts, 3, w.data(), idx.data(), bind)),
              nullptr);
    return g;
}

// Draws the three-box figure in a lit scene. SetUp builds the lights, the clump and the hierarchy;
// a test then writes bone matrices through Pose, draws with Render and compares the pictures. Pose
// changes only the matrices, so a new pose shows at the next Render.
class SkinDrawTest : public SkinTest {
  protected:
    bool NeedsVideo() const override { return true; }

    void SetUp() override {
        SkinTest::SetUp();
        scene_.Create(kSize);
        // Ambient 0.2 and a light shining along +z: faces toward the camera 0.8, away 0.2.
        ambient_ = RpLightCreate(rpLIGHTAMBIENT);
        const RwRGBAReal a = {0.2f, 0.2f, 0.2f, 1};
        RpLightSetColor(ambient_, &a);
        RpWorldAddLight(scene_.world, ambient_);
        sun_ = RpLightCreate(rpLIGHTDIRECTIONAL);
        const RwRGBAReal c = {0.6f, 0.6f, 0.6f, 1};
        RpLightSetColor(sun_, &c);
        sunFrame_ = RwFrameCreate(); // its at axis is +z
        RpLightSetFrame(sun_, sunFrame_);
        RpWorldAddLight(scene_.world, sun_);

        clump_ = RpClumpCreate();
        RwFrame* root = RwFrameCreate();
        RwFrame* bones = RwFrameCreate();
        // The hierarchy hangs on a child of the clump's root frame, so destroying the clump takes
        // the frames and the hierarchy along. That is why TearDown does not destroy hierarchy_.
        RwFrameAddChild(root, bones);
        RpClumpSetFrame(clump_, root);
        const RwUInt32 flags[3] = {0, 0, rpHANIMPOPPARENTMATRIX};
        hierarchy_ =
            RpHAnimHierarchyCreate(3, flags, nullptr, rpHANIMHIERARCHYLOCALSPACEMATRICES, 36);
        RpHAnimFrameSetHierarchy(bones, hierarchy_);
        RpAtomic* atomic = RpAtomicCreate();
        RpGeometry* g = make_figure();
        RpAtomicSetGeometry(atomic, g, 0);
        // The atomic holds the geometry now, and the geometry its skin.
        RpGeometryDestroy(g);
        RpAtomicSetFrame(atomic, root);
        RpSkinAtomicSetType(atomic, rpSKINTYPEGENERIC);
        RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy_);
        RpClumpAddAtomic(clump_, atomic);
        RpWorldAddClump(scene_.world, clump_);
        Pose(-1, translation(0, 0, 0));
    }

    void TearDown() override {
        // Clump and lights leave the world before they are destroyed, and the sun's frame, which
        // is not part of the clump, goes after the light that refers to it.
        RpWorldRemoveClump(scene_.world, clump_);
        RpClumpDestroy(clump_);
        for (RpLight* l : {ambient_, sun_}) {
            RpWorldRemoveLight(scene_.world, l);
            RpLightDestroy(l);
        }
        RwFrameDestroy(sunFrame_);
        scene_.Destroy();
        SkinTest::TearDown();
    }

    // Every bone in its bind place; bone `which` (if any) then moved by `m` (m's rotation and
    // the bone's place plus m's translation).
    void Pose(int which, const RwMatrix& m) {
        // All three bones are reset on every call, so poses never add up: each one starts from the
        // bind places.
        for (int b = 0; b < 3; ++b)
            hierarchy_->pMatrixArray[b] = translation(kBoneX[b], 0, 0);
        if (which >= 0) {
            RwMatrix& bone = hierarchy_->pMatrixArray[which];
            bone.right = m.right, bone.up = m.up, bone.at = m.at;
            bone.pos = {bone.pos.x + m.pos.x, bone.pos.y + m.pos.y, bone.pos.z + m.pos.z};
        }
    }

    // The green channel of every pixel (the material is white, the lights grey).
    std::vector<int> Render() {
        const std::vector<RwUInt8> rgba = scene_.Render(clump_, {0, 0, 0, 255});
        std::vector<int> px(kSize * kSize);
        for (int i = 0; i < kSize * kSize; ++i)
            px[size_t(i)] = rgba[size_t(i) * 4 + 1];
        // One value per pixel, row by row; 0 means background, since the clear colour is black and
        // even an unlit face gets the ambient light.
        return px;
    }

    // Screen column of a point of the figure's plane: +x is on the left of the picture.
    static int Column(RwReal x) { return int(std::lround(kSize / 2 - x * 16)); }

    kittest::CameraScene scene_;
    RwFrame* sunFrame_ = nullptr;
    RpLight* ambient_ = nullptr;
    RpLight* sun_ = nullptr;
    RpClump* clump_ = nullptr;
    RpHAnimHierarchy* hierarchy_ = nullptr;
};

constexpr int kLit = 204; // 0.8 of 255

TEST_F(SkinDrawTest, MovingABoneMovesItsLimbAndNothingElse) {
    const std::vector<int> bind = Render();
    const int mid = kSize / 2;
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR(bind[size_t(mid * kSize + Column(kBoneX[b]))], kLit, 3) << "box " << b;

    // Bone 2 hidden: its box collapses to a point and only boxes 0 and 1 remain.
    RwMatrix hidden = translation(0, 0, 0);
    // Zero axes send every vertex of the box to the bone's place. Its triangles have no area and
    // cover no pixel.
    hidden.right = hidden.up = hidden.at = {0, 0, 0};
    Pose(2, hidden);
    const std::vector<int> rest = Render();
    int restPixels = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
        if (rest[size_t(i)]) ++restPixels;
        // What is still lit must match the bind picture exactly. That makes `rest` a reliable mask
        // of boxes 0 and 1 for the comparison below.
        EXPECT_TRUE(!rest[size_t(i)] || rest[size_t(i)] == bind[size_t(i)]) << "pixel " << i;
    }
    EXPECT_EQ(rest[size_t(mid * kSize + Column(kBoneX[2]))], 0);
    EXPECT_GT(restPixels, 0);

    // Bone 2 raised by 0.9: the pixels of boxes 0 and 1 stay, box 2 reappears higher.
    Pose(2, translation(0, 0.9f, 0));
    const std::vector<int> posed = Render();
    double sumBind = 0, sumPosed = 0;
    int nBind = 0, nPosed = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = size_t(y * kSize + x);
            if (rest[i]) {
                EXPECT_EQ(posed[i], bind[i]) << "the rest moved at " << x << "," << y;
                continue;
            }
            // Pixels outside the mask belong to box 2. Their mean row before and after gives the
            // distance the limb moved on the screen, whichever way the rows run.
            if (bind[i]) sumBind += y, ++nBind;
            if (posed[i]) sumPosed += y, ++nPosed;
        }
    ASSERT_GT(nBind, 0);
    ASSERT_GT(nPosed, 0);
    // 0.9 units at 16 pixels a unit (a little more for the near face).
    EXPECT_NEAR(std::fabs(sumPosed / nPosed - sumBind / nBind), 0.9 * 16, 3);
    // Raised by 0.9, the box's lower edge is at 0.9 - 0.4 = 0.5, so the middle row is clear of it.
    EXPECT_EQ(posed[size_t(mid * kSize + Column(kBoneX[2]))], 0) << "the limb left its place";
}

TEST_F(SkinDrawTest, AMirroredPaletteDrawsFacesTheRightWayOut) {
    // A reflected palette reverses the winding of every triangle on the screen. Culling that
    // ignored this would drop the near faces and show the inner sides of the far ones at 0.2 of
    // 255, which is 51, instead of 204.
    const std::vector<int> bind = Render();
    // The reflection's palette: the y components of every row negated (determinant -1).
    for (int b = 0; b < 3; ++b)
        for (RwV3d* r : {&hierarchy_->pMatrixArray[b].right, &hierarchy_->pMatrixArray[b].up,
                         &hierarchy_->pMatrixArray[b].at, &hierarchy_->pMatrixArray[b].pos})
            r->y = -r->y;
    const std::vector<int> mirrored = Render();
    // The boxes are symmetric in y: the reflection shows the same lit faces toward the camera,
    // not the insides of the far ones (0.2).
    const int mid = kSize / 2;
    for (int b = 0; b < 3; ++b) {
        const size_t at = size_t(mid * kSize + Column(kBoneX[b]));
        EXPECT_NEAR(mirrored[at], kLit, 3) << "box " << b;
        EXPECT_NEAR(mirrored[at], bind[at], 1) << "box " << b;
    }
    // With culling off the near faces still win the depth test.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
    EXPECT_NEAR(Render()[size_t(mid * kSize + Column(0))], kLit, 3);
    // The cull mode is engine state and outlasts the draw, so it is set back here.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLBACK));
}

TEST_F(SkinDrawTest, AScaledBoneKeepsUnitNormalsAndAMissingHierarchyDrawsTheBindPose) {
    const std::vector<int> bind = Render();
    const int mid = kSize / 2;
    const size_t centre = size_t(mid * kSize + Column(0));
    Pose(1, scaled(1.5f, translation(0, 0, 0)));
    const std::vector<int> big = Render();
    // Left unnormalised, the light would come to 0.2 + 0.6 * 1.5 = 1.1, clamped to 255 where 204
    // is expected.
    EXPECT_NEAR(big[centre], kLit, 3) << "a normal of length 1.5 would light it brighter";
    int grown = 0;
    // Counts lit pixels gained less those lost. The scaled box reaches x = 0.6 and its neighbours
    // begin at 0.8, so the gain is not hidden behind them.
    for (int i = 0; i < kSize * kSize; ++i)
        grown += (big[size_t(i)] != 0) - (bind[size_t(i)] != 0);
    EXPECT_GT(grown, 0);

    RpAtomic* atomic = nullptr;
    RpClumpForAllAtomics(
        clump_,
        [](RpAtomic* a, void* out) -> RpAtomic* {
            // Stores the atomic and returns null, which ends the walk after the first one.
            return *static_cast<RpAtomic**>(out) = a, nullptr;
        },
        &atomic);
    RpSkinAtomicSetHAnimHierarchy(atomic, nullptr);
    // The hierarchy still holds the scaled pose, so a picture equal to `bind` shows that the
    // atomic no longer reads it.
    EXPECT_EQ(Render(), bind);
    // A hierarchy of fewer nodes than the skin's bones is not read past its end.
    RpHAnimHierarchy* small =
        RpHAnimHierarchyCreate(2, nullptr, nullptr, rpHANIMHIERARCHYLOCALSPACEMATRICES, 36);
    RpSkinAtomicSetHAnimHierarchy(atomic, small);
    EXPECT_EQ(Render(), bind);
    // The atomic gets its own hierarchy back before the small one is destroyed, so it is never
    // left pointing at freed memory.
    RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy_);
    RpHAnimHierarchyDestroy(small);
}

TEST_F(SkinDrawTest, ThePoseDrawnAgainSkinsNothingAndAnyOtherPoseIsSkinned) {
    const std::vector<int> bind = Render();
    // Taken after the first draw, so that the decoding of the new arrays is already counted. From
    // here a rise in the counter shows that the vertices were skinned again, which the pixels
    // alone cannot tell.
    const u64 decoded = gx::list_cache_stats().redecodes;
    EXPECT_EQ(Render(), bind);
    EXPECT_EQ(gx::list_cache_stats().redecodes, decoded) << "the same palette, the same arrays";
    Pose(2, translation(0, 0.9f, 0));
    const std::vector<int> raised = Render();
    EXPECT_NE(raised, bind);
    EXPECT_GT(gx::list_cache_stats().redecodes, decoded);
    // Back to the first pose, then a bone moved by less than a pixel's worth and back again:
    // every change of the palette is skinned.
    Pose(-1, translation(0, 0, 0));
    EXPECT_EQ(Render(), bind);
    const u64 back = gx::list_cache_stats().redecodes;
    // At 16 pixels a unit this is 0.000016 of a pixel, invisible in the picture. Only the counter
    // can show that the palette is compared exactly and not within a tolerance.
    Pose(1, translation(0, 1e-6f, 0));
    Render();
    Pose(-1, translation(0, 0, 0));
    EXPECT_EQ(Render(), bind);
    // One for the tiny move and one for the way back. The draw before `back` was read had already
    // skinned the bind pose.
    EXPECT_EQ(gx::list_cache_stats().redecodes, back + 2);
}

} // namespace
