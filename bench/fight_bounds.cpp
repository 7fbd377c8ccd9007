// One collision update and one arena-bounds pass of two fighters with a full attack window (both
// arms, extension and sweep spheres against the opponent's 20 body regions and an obstacle), in
// a polygonal arena with both fighters keeping apart on the fight axis. Measured against the
// 16.7 ms frame.
#include "fight/collision.h"
#include "fight/constrain.h"
#include "kernel/qx_obj.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "support/heaps.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr s32 kBones = 26;

struct Scene {
    Scene() {
        if (!benchkit::start_heaps()) std::abort();
        benchkit::start_object_tables();
        benchkit::start_object_kit();
        for (s32 n = 0; n < 2; ++n) {
            obj[n] = get_qxobj_frame(0x1001 + u32(n), nullptr);
            if (!obj[n]) std::abort();
            obj[n]->bones = bones[n];
            obj[n]->num_bones = kBones;
            obj[n]->placement_flags |= FOBJ_TIGHTROPE | FOBJ_KEEP_APART | FOBJ_FACE_OPPONENT;
        }
        p1_obj = obj[0];
        p2_obj = obj[1];
        p1_pdata = &records[0];
        p2_pdata = &records[1];
        Place(0.0f);
        std::vector<u8> corners;
        auto put = [&](f32 f) {
            u32 v;
            std::memcpy(&v, &f, 4);
            for (s32 s = 24; s >= 0; s -= 8)
                corners.push_back(u8(v >> s));
        };
        corners = {0, 0, 0, 6};
        const f32 xz[6][2] = {{-5, -3}, {0, -5}, {5, -3}, {5, 3}, {0, 5}, {-5, 3}};
        for (const auto& c : xz) {
            put(c[0]);
            put(0.0f);
            put(c[1]);
        }
        if (!build_arena_sides(corners.data(), u32(corners.size()), 1.0f)) std::abort();
        arena_obstacles = posts;
        init_p1_collision();
        init_p2_collision();
        plyr_pdata = p1_pdata;
        plyr_obj = p1_obj;
        start_plyr_attack(0.3f);
    }
    // Player 1 swings: its bones sweep back and forth across player 2's body.
    void Place(f32 swing) {
        for (s32 n = 0; n < 2; ++n)
            for (s32 i = 0; i < kBones; ++i) {
                RwMatrix& m = bones[n][i].world;
                m.right = {1, 0, 0};
                m.up = {0, 1, 0};
                m.at = {0, 0, 1};
                const f32 x = (n ? 0.6f : -0.6f) + (n ? 0.0f : swing * f32(i % 5) * 0.1f);
                m.pos = {x, 0.05f * f32(i), 0.02f * f32(i % 3)};
            }
        obj[0]->pos = {-0.6f, 0, 0};
        obj[1]->pos = {0.6f, 0, 0};
    }
    qxobj* obj[2] = {};
    qxbone bones[2][kBones] = {};
    qxpdata_plyr records[2] = {};
    bgnd_obstacle posts[2] = {{1, 1, 0.0f, 3.5f, 0.5f, 2.0f}, {0, 0, 0, 0, 0, 0}};
    s32 tick = 0;
};

Scene& scene() {
    static Scene* s = new Scene;
    return *s;
}

void BM_CollisionAndBoundsTick(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.Place((s.tick++ & 1) ? 1.0f : -1.0f);
        set_plyr_attack_region(10, 1.0f, 0.2f); // arm_both
        benchmark::DoNotOptimize(collide_plyr_vs_plyr());
        p_collision_update();
        p_constrain_players();
    }
}
BENCHMARK(BM_CollisionAndBoundsTick);

} // namespace
