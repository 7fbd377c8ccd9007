// The generated cast: every fighter's figure skinned within the skeleton, bent joints keeping
// their volume, the looks telling fighters apart, and the painting deterministic.
#include "content/disc_builder.h"
#include "content/fighter_body.h"
#include "content/fighter_looks.h"
#include "content/fighter_models.h"
#include "content/fighter_textures.h"
#include "content/manifest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

using v3 = std::array<f32, 3>;

const content::fighter_look& look(u32 i) {
    u32 n = 0;
    return content::fighter_looks(&n)[i];
}
u32 cast_size() {
    u32 n = 0;
    content::fighter_looks(&n);
    return n;
}

s32 node_of(s32 id) {
    const auto& sk = content::fighter_skeleton();
    for (std::size_t n = 0; n < sk.size(); ++n)
        if (sk[n].id == id) return s32(n);
    return -1;
}

// Whether node n is `root` or hangs below it.
bool below(s32 n, s32 root) {
    const auto& sk = content::fighter_skeleton();
    for (; n >= 0; n = sk[std::size_t(n)].parent)
        if (n == root) return true;
    return false;
}

// The skinned positions with the joint at node `joint` turned by `angle` about `axis` (x or
// y), every other bone at its bind pose.
std::vector<v3> bent(const content::model_geometry& g, s32 joint, int axis, f32 angle) {
    const v3 pivot = content::fighter_skeleton()[std::size_t(joint)].bind;
    const f32 c = std::cos(angle), s = std::sin(angle);
    std::vector<v3> out;
    for (std::size_t v = 0; v < g.positions.size(); ++v) {
        const v3 p = g.positions[v];
        v3 q = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const f32 w = g.skin.weights[v][k];
            if (w == 0) continue;
            v3 r = p;
            if (below(g.skin.indices[v][k], joint)) {
                const v3 d = {p[0] - pivot[0], p[1] - pivot[1], p[2] - pivot[2]};
                r = axis == 0 ? v3{d[0], c * d[1] - s * d[2], s * d[1] + c * d[2]}
                              : v3{c * d[0] + s * d[2], d[1], -s * d[0] + c * d[2]};
                r = {r[0] + pivot[0], r[1] + pivot[1], r[2] + pivot[2]};
            }
            q = {q[0] + w * r[0], q[1] + w * r[1], q[2] + w * r[2]};
        }
        out.push_back(q);
    }
    return out;
}

// A ring's cross-section: the product of its spread's two main axes (the second invariant of
// its covariance), which for a planar ring scales as its area.
f32 section_of(const std::vector<v3>& pts) {
    v3 m = {0, 0, 0};
    for (const v3& p : pts)
        for (int k = 0; k < 3; ++k)
            m[k] += p[k] / f32(pts.size());
    f32 c[3][3] = {};
    for (const v3& p : pts)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                c[i][j] += (p[i] - m[i]) * (p[j] - m[j]) / f32(pts.size());
    const f32 minors = c[0][0] * c[1][1] - c[0][1] * c[1][0] + c[0][0] * c[2][2] -
                       c[0][2] * c[2][0] + c[1][1] * c[2][2] - c[1][2] * c[2][1];
    return std::sqrt(std::max(minors, 0.0f));
}

TEST(FighterBody, EveryFigureIsSkinnedWithinTheSkeletonAndItsBudget) {
    const std::size_t nodes = content::fighter_skeleton().size();
    for (u32 i = 0; i < cast_size(); ++i) {
        SCOPED_TRACE(look(i).code);
        const content::model_geometry g = content::fighter_body(look(i), "head", "body");
        ASSERT_EQ(g.materials.size(), 2u);
        EXPECT_GE(g.triangles.size(), 2000u);
        EXPECT_LE(g.triangles.size(), 6000u);
        ASSERT_EQ(g.normals.size(), g.positions.size());
        ASSERT_EQ(g.uvs.size(), g.positions.size());
        ASSERT_EQ(g.skin.indices.size(), g.positions.size());
        f32 top = 0, bottom = 10;
        for (std::size_t v = 0; v < g.positions.size(); ++v) {
            const auto& w = g.skin.weights[v];
            EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-5f);
            for (u8 n : g.skin.indices[v])
                ASSERT_LT(n, nodes);
            const auto& n = g.normals[v];
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-3f);
            for (f32 t : g.uvs[v])
                ASSERT_TRUE(t >= 0 && t <= 1);
            top = std::max(top, g.positions[v][1]);
            bottom = std::min(bottom, g.positions[v][1]);
        }
        for (const auto& t : g.triangles) {
            ASSERT_LT(t.v2, g.positions.size());
            ASSERT_LT(t.material, 2);
        }
        // Standing on the ground, about the skeleton's height (horns and crests above it).
        EXPECT_NEAR(bottom, 0.0f, 1e-4f);
        EXPECT_GT(top, 1.74f);
        EXPECT_LT(top, 1.95f);
    }
}

// Every figure, elbow and knee bent a quarter turn: the rings about the joint keep at least 70%
// of their straight cross-section.
TEST(FighterBody, BentElbowsAndKneesKeepTheirVolume) {
    struct limb {
        const char* what;
        s32 joint_id;
        int axis;    // the bend: about y for the elbow, x for the knee
        int along;   // the limb's axis at rest
        f32 at, off; // the joint's place along it, and the limb's place across (x)
    };
    const limb limbs[] = {{"left elbow", 0x1012, 1, 0, 0.46f, 0},
                          {"left knee", 0x1004, 0, 1, 0.52f, 0.1f}};
    for (u32 i = 0; i < cast_size(); ++i) {
        const content::model_geometry g = content::fighter_body(look(i), "head", "body");
        for (const limb& l : limbs) {
            SCOPED_TRACE(std::string(look(i).code) + " " + l.what);
            const s32 joint = node_of(l.joint_id);
            const std::vector<v3> posed = bent(g, joint, l.axis, 1.5708f);
            // The limb's rings within 5 cm of the joint, by their place at rest.
            std::map<int, std::vector<std::size_t>> rings;
            for (std::size_t v = 0; v < g.positions.size(); ++v) {
                const v3& p = g.positions[v];
                const f32 s = p[std::size_t(l.along)];
                if (std::fabs(s - l.at) > 0.05f) continue;
                // The left limb only: not the torso, the cloth behind the legs or the right side.
                if (l.along == 0 ? std::fabs(p[1] - 1.44f) > 0.1f || p[0] < 0
                                 : std::fabs(p[0] - l.off) > 0.1f || p[2] < -0.1f)
                    continue;
                rings[int(std::lround(s * 1000))].push_back(v);
            }
            ASSERT_GE(rings.size(), 3u);
            for (const auto& [key, members] : rings) {
                if (members.size() < 8) continue;
                std::vector<v3> rest, now;
                for (std::size_t v : members)
                    rest.push_back(g.positions[v]), now.push_back(posed[v]);
                EXPECT_GE(section_of(now), 0.7f * section_of(rest)) << "ring at " << key;
            }
        }
    }
}

// The body bones the effects and the rig's tables name by number sit where they expect them:
// each at its side's hand (within a hand's length of the wrist) or foot, or on the body's axis.
TEST(FighterSkeleton, TheBonesNamedByNumberAreTheBodyPartsTheirUsersExpect) {
    const auto& sk = content::fighter_skeleton();
    auto bind = [&](s32 bone) {
        const s32 n = node_of(bone == 46 ? 0x1036 : bone == 47 ? 0x1037 : 0x1000 + bone);
        EXPECT_GE(n, 0) << bone;
        return n < 0 ? v3{} : sk[std::size_t(n)].bind;
    };
    auto dist = [](const v3& a, const v3& b) {
        return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    };
    struct part {
        s32 bone, near; // near: the bone it must lie by (its side's wrist or ankle)
        f32 within;
        const char* user;
    };
    const part parts[] = {
        {38, 24, 0.15f, "the hand clap, the left hand's glow, ground contact"},
        {39, 25, 0.15f, "the right hand's glow, ground contact"},
        {36, 24, 0.15f, "fist dust, the first acting hand"},
        {37, 25, 0.15f, "fist dust, the first acting hand"},
        {26, 24, 0.15f, "thrown projectiles start at the hands"},
        {27, 25, 0.15f, "thrown projectiles start at the hands"},
        {10, 7, 0.2f, "ground contact, the dust at a foot"},
        {11, 8, 0.2f, "ground contact, the dust at a foot"},
    };
    for (const part& p : parts) {
        SCOPED_TRACE(std::to_string(p.bone) + ": " + p.user);
        const v3 at = bind(p.bone), by = bind(p.near);
        EXPECT_LT(dist(at, by), p.within);
        EXPECT_GT(at[0] * by[0], 0.0f) << "on the same side";
    }
    // The head's effects and the chest's throws: on the axis, the head above the chest.
    EXPECT_EQ(bind(16)[0], 0.0f);
    EXPECT_EQ(bind(9)[0], 0.0f);
    EXPECT_GT(bind(16)[1], bind(9)[1]);
}

TEST(FighterLooks, TheCastIsTwentyFourDistinctFighters) {
    ASSERT_EQ(cast_size(), 24u);
    std::set<std::string> codes;
    std::set<std::array<u32, 4>> dress;
    for (u32 i = 0; i < cast_size(); ++i) {
        const content::fighter_look& l = look(i);
        codes.insert(l.code);
        dress.insert({l.top_rgb, l.legs_rgb, u32(l.hair) << 8 | u32(l.top), l.skin});
    }
    EXPECT_EQ(codes.size(), 24u);
    EXPECT_EQ(dress.size(), 24u);
    // The boss (fighter 8) is the largest.
    for (u32 i = 0; i < cast_size(); ++i) {
        if (i == 8) continue;
        EXPECT_GT(look(8).bulk, look(i).bulk) << look(i).code;
    }
}

TEST(FighterLooks, CostumesDressTheSameFighterApart) {
    const content::fighter_look main = content::fighter_look_of("vezhrak");
    const content::fighter_look alt = content::fighter_look_of("alt_vezhrak");
    const content::fighter_look ap = content::fighter_look_of("ap_vezhrak");
    const content::fighter_look ap_alt = content::fighter_look_of("ap_alt_vezhrak");
    EXPECT_EQ(std::string(main.code), "vezhrak");
    EXPECT_EQ(alt.skin, main.skin);
    const std::set<u32> tops = {main.top_rgb, alt.top_rgb, ap.top_rgb, ap_alt.top_rgb};
    EXPECT_EQ(tops.size(), 4u);
    // A name outside the cast still dresses a figure.
    EXPECT_EQ(std::string(content::fighter_look_of("nobody").code), look(0).code);
}

TEST(FighterTextures, PaintingIsDeterministicAndDamageMarksTheFace) {
    for (u32 i : {0u, 8u, 23u}) {
        SCOPED_TRACE(look(i).code);
        const std::vector<u8> body = content::paint_fighter_body(look(i));
        EXPECT_EQ(body.size(), content::kBodyTextureSize * content::kBodyTextureSize * 4);
        EXPECT_EQ(body, content::paint_fighter_body(look(i)));
        const std::vector<u8> head = content::paint_fighter_head(look(i));
        ASSERT_EQ(head.size(), content::kHeadTextureSize * content::kHeadTextureSize * 4);
        // Each damage frame marks more of the face than the one before.
        std::size_t changed_before = 0;
        for (u32 level = 1; level <= 3; ++level) {
            const std::vector<u8> d = content::damage_fighter_head(head, level);
            std::size_t changed = 0;
            for (std::size_t p = 0; p < head.size(); p += 4)
                changed += d[p] != head[p] || d[p + 1] != head[p + 1] || d[p + 2] != head[p + 2];
            EXPECT_GT(changed, changed_before) << level;
            changed_before = changed;
        }
    }
}

// A fighter's model section comes out the same bytes build after build.
TEST(FighterSections, BuildTheSameBytesEveryTime) {
    for (const content::manifest_container& c : content::disc_manifest()) {
        if (c.name != "uzgrath.ssf") continue;
        for (const content::manifest_member& m : c.members) {
            if (m.recipe.kind != content::recipe_kind::fighter_model) continue;
            const content::bytes a = content::build_member(m);
            EXPECT_GT(a.size(), 100000u);
            EXPECT_EQ(a, content::build_member(m)) << m.name;
            return;
        }
    }
    FAIL() << "no fighter model section";
}

} // namespace
