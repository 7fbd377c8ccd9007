// The quest's trial animations on the disc: the winner's two stand, the five falls end on the
// ground, and the three cut 10 frames before their ends into the last one meet its first pose, so
// the switch without blending shows no jump.
#include "content/fighter_anims.h"
#include "rig/anim_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The root's position at a frame, between its channel's keys.
RwV3d root_at(const qxa_hdr* a, f32 frame) {
    qxa_channel ch;
    qxa_get_channel(a, 0, &ch);
    EXPECT_EQ(ch.kind, QXA_KIND_POSITION);
    RwV3d before{}, after{};
    f32 f0 = 0.0f, f1 = 0.0f;
    for (const u8* k = ch.keys; k < ch.end; k += ch.stride) {
        RwV3d v;
        qxa_decode_position(k, 1.0f, &v);
        const f32 f = f32(qxa_key_frame(k));
        if (f <= frame) {
            before = after = v;
            f0 = f1 = f;
        } else {
            after = v;
            f1 = f;
            break;
        }
    }
    const f32 t = f1 > f0 ? (frame - f0) / (f1 - f0) : 0.0f;
    return {before.x + (after.x - before.x) * t, before.y + (after.y - before.y) * t,
            before.z + (after.z - before.z) * t};
}

TEST(QuestTrialAnims, WinnersStandFallsLieAndTheCutFallsMeetTheLastOne) {
    const std::vector<content::bytes> recs =
        content::generated_anims(content::anim_set::journey_trial, 7, "journey_trial_anims");
    ASSERT_EQ(recs.size(), 7u);
    std::vector<const qxa_hdr*> a;
    for (const content::bytes& r : recs) {
        ASSERT_EQ(qxa_check(r.data(), u32(r.size())), nullptr);
        a.push_back(reinterpret_cast<const qxa_hdr*>(r.data()));
    }
    for (u32 i : {0u, 1u}) {
        const u32 n = qxa_frame_count(a[i]);
        EXPECT_GT(n, 30u) << i;
        EXPECT_GT(root_at(a[i], f32(n)).y, 0.85f) << "the winner stands " << i;
    }
    for (u32 i = 2; i < 7; ++i) {
        const u32 n = qxa_frame_count(a[i]);
        EXPECT_LT(root_at(a[i], f32(n)).y, 0.3f) << "the loser lies " << i;
    }
    EXPECT_GT(root_at(a[2], 0.0f).y, 0.85f) << "the knock-out starts standing";
    const RwV3d lying = root_at(a[6], 0.0f);
    for (u32 i : {3u, 4u, 5u}) {
        EXPECT_GT(root_at(a[i], 0.0f).y, 0.85f) << i;
        const RwV3d cut = root_at(a[i], f32(qxa_frame_count(a[i]) - 10));
        EXPECT_NEAR(cut.y, lying.y, 0.01f) << i;
        EXPECT_NEAR(cut.z, lying.z, 0.01f) << i;
    }
}

} // namespace
