/*
 * Checks strided array fills, random point tables for a box and a sphere, points on a circle, and
 * a lookup by id. The random tests share one global generator, so each seeds it first and its
 * draws repeat from run to run. Exact comparisons cover fills and replayed draws, while tolerances
 * and counted fractions cover the shapes of the distributions.
 */
#include "kernel/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/mtRand2.h"

namespace {

struct Particle {
    f32 pos[3];
    s32 id;
    f32 life;
};

TEST(utils, StridedFills) {
    Particle p[12] = {};
    EXPECT_EQ(fill_array_float(9, &p[0].life, sizeof(Particle), 2.5f), 9);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p[i].life, i < 9 ? 2.5f : 0.0f) << i;
    // Zero and negative counts both return 0 and write nothing, which the loop over all twelve ids
    // confirms.
    EXPECT_EQ(fill_array_int(0, 7, &p[0].id, sizeof(Particle)), 0);
    EXPECT_EQ(fill_array_int(-3, 7, &p[0].id, sizeof(Particle)), 0);
    for (const Particle& q : p) EXPECT_EQ(q.id, 0);
    EXPECT_EQ(fill_array_int(3, -7, &p[0].id, sizeof(Particle)), 3);
    EXPECT_EQ(p[2].id, -7);
    EXPECT_EQ(p[3].id, 0);
    EXPECT_EQ(p[0].pos[0], 0.0f); // neighbours untouched
}

TEST(utils, CubeTableStaysInTheBox) {
    sgenrand(3);
    std::vector<Particle> p(1000);
    // On z the span runs from 10 + (-4) = 6 up to 10, hence the bounds below.
    RwV3d low = {-1, 2, 10}, size = {2, 0.5f, -4}; // a negative size spans downward
    EXPECT_EQ(generate_cube_table(1000, &low, &size, p.data(), sizeof(Particle)), 1000);
    for (const Particle& q : p) {
        ASSERT_GE(q.pos[0], -1.0f);
        ASSERT_LE(q.pos[0], 1.0f);
        ASSERT_GE(q.pos[1], 2.0f);
        ASSERT_LE(q.pos[1], 2.5f);
        ASSERT_GE(q.pos[2], 6.0f);
        ASSERT_LE(q.pos[2], 10.0f);
        ASSERT_EQ(q.id, 0);
    }
}

TEST(utils, TablesRegenerateTheRandomTableAsTheyGo) {
    sgenrand(3);
    reload_rnd_tbl();
    std::vector<Particle> p(200); // six draws a point: more than one table
    RwV3d low = {0, 0, 0}, size = {1, 1, 1};
    generate_cube_table(200, &low, &size, p.data(), sizeof(Particle));
    EXPECT_EQ(reseed_rnd_tbl, 0u);
    // 104 points use exactly 624 draws, so the reload falls between points and the other 96 leave
    // 96 * 6 = 576.
    EXPECT_EQ(mti, 1200 - 624 * 1); // regenerated once, before the point that needed it

    // The same draws by hand.
    sgenrand(3);
    reload_rnd_tbl();
    for (int i = 0; i < 200; ++i) {
        // The flag is tested once per point, not per coordinate; reloading elsewhere would shift
        // every later draw.
        if (reseed_rnd_tbl) reload_rnd_tbl();
        // Separate declarators are evaluated left to right, so the draws are taken in x, y, z
        // order; as arguments of one call their order would be unspecified.
        f32 x = sfrand_ab(0, 1), y = sfrand_ab(0, 1), z = sfrand_ab(0, 1);
        ASSERT_EQ(p[i].pos[0], x) << i;
        ASSERT_EQ(p[i].pos[1], y) << i;
        ASSERT_EQ(p[i].pos[2], z) << i;
    }
}

TEST(utils, SphereTableRadii) {
    sgenrand(11);
    const RwV3d c = {1, -2, 3};
    for (s32 squared : {0, 1}) {
        std::vector<RwV3d> pts(2000);
        EXPECT_EQ(generate_sphere_table(2000, &c, squared, pts.data(), 2.0f, 4.0f), 2000);
        int inner = 0;
        for (const RwV3d& p : pts) {
            float r = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) +
                                (p.z - c.z) * (p.z - c.z));
            ASSERT_GE(r, 2.0f * 0.98f);
            ASSERT_LE(r, 4.0f * 1.02f);
            // 3 is midway between the radii: with r = 2 + 2u², r < 3 needs u < 0.707.
            inner += r < 3.0f;
        }
        // Squared radii gather towards the minimum: P(r < 3) is 1/2 plain, 1/sqrt(2) squared.
        EXPECT_NEAR(inner / 2000.0, squared ? 0.707 : 0.5, 0.05) << squared;
    }
}

TEST(utils, SphereTableOnOneSphereSpreadsOverItsSurface) {
    sgenrand(12);
    const RwV3d c = {0, 0, 0};
    std::vector<RwV3d> pts(4000);
    generate_sphere_table(4000, &c, 0, pts.data(), 5.0f, 5.0f);
    int upper = 0, right = 0;
    for (const RwV3d& p : pts) {
        // The ring radius comes through the broken-line arc sine: up to 2% short near the poles.
        ASSERT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 5.0f, 0.1f);
        // The share is h / 2R = 2.5 / 10. Picking latitude evenly instead would put a third of the
        // points here and fail.
        upper += p.z > 2.5f; // a cap of height 2.5 holds a quarter of the surface
        right += p.x > 0;
    }
    EXPECT_NEAR(upper / 4000.0, 0.25, 0.03);
    EXPECT_NEAR(right / 4000.0, 0.5, 0.03);
}

TEST(utils, SphereOfRadiusZeroIsTheCentre) {
    sgenrand(13);
    const RwV3d c = {4, 5, 6};
    RwV3d pts[50];
    // Non-zero filler makes any coordinate left unwritten fail the comparisons.
    std::memset(pts, 0x7F, sizeof pts);
    EXPECT_EQ(generate_sphere_table(50, &c, 1, pts, 0.0f, 0.0f), 50);
    for (const RwV3d& p : pts) {
        EXPECT_EQ(p.x, 4.0f);
        EXPECT_EQ(p.y, 5.0f);
        EXPECT_EQ(p.z, 6.0f);
    }
}

TEST(utils, PointOnCircle) {
    const RwV3d c = {1, 7, -1};
    RwV3d out;
    get_point_on_circle(&c, &out, 2.0f, 0.0f);
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);
    EXPECT_EQ(out.y, 7.0f);
    EXPECT_NEAR(out.z, 1.0f, 1e-5f);
    // The angle starts at +z and turns towards +x, so a quarter turn gives x = 1 + 2 and brings z
    // back to the centre's -1.
    get_point_on_circle(&c, &out, 2.0f, 1.5707964f);
    EXPECT_NEAR(out.x, 3.0f, 1e-5f);
    EXPECT_NEAR(out.z, -1.0f, 2e-4f);
}

TEST(utils, FemaleFighters) {
    // The range runs past the listed ids on both sides, so -1 and 30 must give 0 too.
    for (s32 id = -1; id <= 30; ++id) {
        bool female = id == 9 || id == 4 || id == 11 || id == 15 || id == 17;
        EXPECT_EQ(am_i_female(id), female ? 1 : 0) << id;
    }
}

} // namespace
