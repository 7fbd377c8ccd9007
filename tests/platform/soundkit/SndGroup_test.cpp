/*
 * Feeds sample groups to the kit as whole, damaged and randomly mutated blocks, and checks that a
 * bad one is refused without being left on the group stack. The starting point is one small valid
 * group, and each test edits copies of it. Pushes go through exact-size heap copies, which lets a
 * sanitizer notice stray reads. Another test restarts the kit with little sample memory to see
 * that a pop gives it back.
 */
#include "platform/soundkit/SndGroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "KitFixture.h"
#include "platform/audio/AR.h"
#include "tests/support/Fuzz.h"

namespace {

using Bytes = std::vector<u8>;

// Writes the low byte first, as the blocks store their fields. It neither grows the block nor
// checks the range, so at + 4 must not exceed its size.
void put32(Bytes& b, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (8 * i));
}
void put16(Bytes& b, size_t at, u16 v) {
    b[at] = u8(v);
    b[at + 1] = u8(v >> 8);
}
// The size field tells the truth again after an edit (the kit trusts it; see SndGroup.h).
void resize_block(Bytes& b) {
    if (b.size() >= 8) put32(b, 4, u32(b.size()));
}

// Exact-size heap copies, so that the sanitizer build sees a read past a block's end.
struct Copy {
    std::unique_ptr<u8[]> p;
    explicit Copy(const Bytes& b) : p(new u8[b.size() ? b.size() : 1]) {
        // An empty vector may return a null data pointer, which memcpy must not be given.
        if (!b.empty()) std::memcpy(p.get(), b.data(), b.size());
    }
};

class SndGroup : public kittest::KitFixture {
  protected:
    // The damage cases rely on this shape: group id 7, sample 0 with 1000 PCM samples looping from
    // 100 to 900, sample 1 in ADPCM, and two effects that use one sample each.
    content::sample_group good() {
        content::group_sample pcm{kittest::sine(1000, 50, 9000), 32000, false, true, 100, 900};
        content::group_sample adpcm{kittest::sine(700, 35, 9000), 22050, true};
        return content::write_sample_group(7, {pcm, adpcm}, {{1, 0}, {2, 1, 100, 3}});
    }
    BOOL try_push(const content::sample_group& g, u16 id = 7) {
        // These copies are freed on return, so a later read of them by the kit would be a use
        // after free that the sanitizer reports.
        Copy p(g.project), s(g.samples), d(g.directory), l(g.pool);
        return sndPushGroup(p.p.get(), id, s.p.get(), d.p.get(), l.p.get());
    }
};

TEST_F(SndGroup, DamagedGroupsAreRefusedWithAMessage) {
    // The undamaged group has to be accepted first; otherwise the refusals below would prove
    // nothing about the damage.
    ASSERT_TRUE(try_push(good()));
    ASSERT_TRUE(sndPopGroup());
    struct Case {
        const char* name;
        std::function<void(content::sample_group&)> damage;
        const char* message;
    };
    const size_t s0 = 12; // the first directory record
    // The edits use fixed offsets. Directory records start at byte 12 and are 64 bytes long, with
    // the data offset at 0, count at 8, rate at 12, format at 16, loop start at 20 and loop end at
    // 24. Project effects also start at 12 and take 8 bytes each with the sample index at 2, so 12
    // + 8 + 2 makes the second effect ask for sample 2 when only 0 and 1 exist.
    const Case cases[] = {
        {"another group id", [](auto&) {}, "another group"},
        {"not a project block", [](auto& g) { g.project[0] ^= 1; }, "not a sample-group block"},
        {"block shorter than its header",
         [](auto& g) {
             g.pool.resize(8);
             resize_block(g.pool);
         },
         "shorter than its header"},
        {"too many effects", [](auto& g) { put16(g.project, 10, 3); }, "effect table"},
        {"too many samples", [](auto& g) { put32(g.directory, 8, 3); }, "sample directory"},
        {"data outside the sample block",
         [&](auto& g) { put32(g.directory, s0, u32(g.samples.size()) - 4); },
         "outside the sample block"},
        {"data before the sample block's data", [&](auto& g) { put32(g.directory, s0, 4); },
         "outside the sample block"},
        {"PCM shorter than its count", [&](auto& g) { put32(g.directory, s0 + 8, 5000); },
         "shorter than its count"},
        {"ADPCM shorter than its count", [&](auto& g) { put32(g.directory, s0 + 64 + 8, 5000); },
         "shorter than its count"},
        {"rate 0", [&](auto& g) { put32(g.directory, s0 + 12, 0); }, "rate"},
        {"loop past the end", [&](auto& g) { put32(g.directory, s0 + 24, 1001); }, "loop"},
        {"empty loop", [&](auto& g) { put32(g.directory, s0 + 20, 900); }, "loop"},
        {"unknown format", [&](auto& g) { g.directory[s0 + 16] = 9; }, "unknown format"},
        {"effect without its sample", [](auto& g) { put16(g.project, 12 + 8 + 2, 2); },
         "not there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content::sample_group g = good();
        c.damage(g);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // strcmp gives 0 only for the first case, which pushes an intact group under id 8 although
        // its project block says 7.
        EXPECT_FALSE(try_push(g, std::strcmp(c.name, "another group id") ? 7 : 8));
        const std::string said =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(sndGroupCount(), 0u);
    }
}

TEST_F(SndGroup, SampleMemoryRunsOutAndComesBackInStackOrder) {
    // The fixture's kit is already running, so it is stopped and started again with a limit of
    // 4096 bytes. One group holds 1500 samples of 2 bytes, or 3000 bytes: the first fits, a second
    // would need 6000, and after the pop there is room again.
    sndQuit();
    ASSERT_EQ(sndInit(65, 0, 65, 1, 1, 4096), 0);
    content::sample_group big =
        content::write_sample_group(7, {{std::vector<s16>(1500, 100), 32000}}, {{1, 0}});
    ASSERT_TRUE(try_push(big));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(try_push(big));
    const std::string said =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("not enough sample memory"), std::string::npos);
    ASSERT_TRUE(sndPopGroup());
    EXPECT_TRUE(try_push(big));
}

TEST_F(SndGroup, MutatedGroupsNeverCrashTheKit) {
    fuzz::Mutator m(33);
    const content::sample_group seed = good();
    for (int run = 0; run < 400; ++run) {
        content::sample_group g = seed;
        Bytes* blocks[] = {&g.project, &g.pool, &g.directory, &g.samples};
        Bytes& b = *blocks[m.below(4)];
        m.mutate(&b);
        // Keeps room for the size field, which resize_block then makes true, because the kit
        // relies on it for its bounds.
        if (b.size() < 8) b.resize(8);
        resize_block(b);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Acceptance and refusal are both fine here; the effects may be gone too, so the start
        // results are ignored.
        if (try_push(g)) {
            // Whatever was taken plays without reading outside what was pushed.
            for (u16 fx = 1; fx <= 2; ++fx)
                sndFXStartEx(fx, 127, 63, 0);
            pull(2000);
            sndPopGroup();
        }
        // Each capture has to be closed in every run, since googletest allows only one per stream
        // at a time.
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(sndGroupCount(), 0u);
}

} // namespace
