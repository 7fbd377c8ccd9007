/*
 * Checks how plug-in registration, the engine's start and stop, and the extra bytes carried by
 * atomics work together. The fixture registers two engine plug-ins and two atomic plug-ins between
 * init and open. Their callbacks leave traces in a shared list or in the atomic's own bytes, and
 * the tests read those. The last test does without the fixture, because it runs init, open, close
 * and term itself, twice.
 */
#include "platform/kit3d/PluginRegistry.h"
#include "platform/kit3d/RpClump.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <vector>

namespace {

// Opening appends a positive number and closing a negative one. The list outlives an engine run,
// so Attach empties it first.
std::vector<int>& order() {
    static std::vector<int> o;
    return o;
}

void* engine_open_a(void* o, RwInt32, RwInt32) { return order().push_back(1), o; }
void* engine_open_b(void* o, RwInt32, RwInt32) { return order().push_back(2), o; }
void* engine_close_a(void* o, RwInt32, RwInt32) { return order().push_back(-1), o; }
void* engine_close_b(void* o, RwInt32, RwInt32) { return order().push_back(-2), o; }

struct AtomicWords {
    RwUInt32 word;
    void* game;
};

void* atomic_ctor(void* o, RwInt32 off, RwInt32) {
    auto* d = reinterpret_cast<AtomicWords*>(static_cast<RwUInt8*>(o) + off);
    d->word = 0xAB;
    // A marker that is compared and not dereferenced; a clone holding it shows that the
    // constructor ran on the copy too.
    d->game = reinterpret_cast<void*>(0x1);
    return o;
}
void* atomic_copy(void* dst, const void* src, RwInt32 off, RwInt32) {
    auto* d = reinterpret_cast<AtomicWords*>(static_cast<RwUInt8*>(dst) + off);
    const auto* s = reinterpret_cast<const AtomicWords*>(static_cast<const RwUInt8*>(src) + off);
    d->word = s->word; // the game pointer is not copied
    return dst;
}

RwInt32 g_atomicOffset = -1, g_otherOffset = -1;

class PluginRegistryTest : public kittest::KitEngine {
  protected:
    void Attach() override {
        order().clear();
        ASSERT_GE(RwEngineRegisterPlugin(4, 0x10, engine_open_a, engine_close_a), 0);
        ASSERT_GE(RwEngineRegisterPlugin(4, 0x11, engine_open_b, engine_close_b), 0);
        g_atomicOffset = RpAtomicRegisterPlugin(sizeof(AtomicWords), 0x895302, atomic_ctor, nullptr, atomic_copy);
        EXPECT_EQ(RpAtomicRegisterPlugin(4, 0x895302, nullptr, nullptr, nullptr), -1); // id taken
        g_otherOffset = RpAtomicRegisterPlugin(1, 0x77, nullptr, nullptr, nullptr);
        EXPECT_EQ(RpAtomicRegisterPluginStream(0x1234, nullptr, nullptr, nullptr), -1); // not registered
    }
};

TEST_F(PluginRegistryTest, EnginePluginsOpenInAttachOrderAndCloseInReverse) {
    EXPECT_EQ(order(), (std::vector<int>{1, 2}));
    RwEngineStop();
    RwEngineClose();
    EXPECT_EQ(order(), (std::vector<int>{1, 2, -2, -1}));
    // Put back what TearDown expects.
    ASSERT_TRUE(RwEngineOpen(nullptr));
    ASSERT_TRUE(RwEngineStart());
}

TEST_F(PluginRegistryTest, ObjectDataLiesPastTheRecordAndIsConstructedAndCopied) {
    // The lower bound also rules out -1, the result of a failed registration.
    ASSERT_GE(g_atomicOffset, RwInt32(sizeof(RpAtomic)));
    EXPECT_GE(g_otherOffset, g_atomicOffset + RwInt32(sizeof(AtomicWords)));
    EXPECT_EQ(RpAtomicGetPluginOffset(0x895302), g_atomicOffset);
    EXPECT_EQ(RpAtomicRegisterPluginStream(0x895302, nullptr, nullptr, nullptr), g_atomicOffset);
    // Registration closes when the engine opens.
    EXPECT_EQ(RpAtomicRegisterPlugin(4, 0x99, nullptr, nullptr, nullptr), -1);

    RpAtomic* a = RpAtomicCreate();
    auto* d = reinterpret_cast<AtomicWords*>(reinterpret_cast<RwUInt8*>(a) + g_atomicOffset);
    EXPECT_EQ(d->word, 0xABu);
    // Differs from the constructor's 0xAB, so the clone can only have got it through atomic_copy.
    d->word = 0x80000005u;
    RpAtomic* c = RpAtomicClone(a);
    auto* dc = reinterpret_cast<AtomicWords*>(reinterpret_cast<RwUInt8*>(c) + g_atomicOffset);
    EXPECT_EQ(dc->word, 0x80000005u);
    EXPECT_EQ(dc->game, reinterpret_cast<void*>(0x1)); // from the constructor, not the source
    EXPECT_EQ(RpAtomicGetFrame(c), nullptr);
    RpAtomicDestroy(a);
    RpAtomicDestroy(c);
}

TEST(PluginRegistryEngine, TermForgetsRegistrationsSoTheEngineCanStartAgain) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        // The first block registered starts right at the base size. In the second round that holds
        // only if term dropped the 4 bytes of the first.
        EXPECT_EQ(RpClumpRegisterPlugin(4, 0x895301, nullptr, nullptr, nullptr), RwInt32(kit::g_clumpRegistry.baseSize));
        EXPECT_FALSE(RwEngineInit(nullptr, 0, 0)); // not twice
        ASSERT_TRUE(RwEngineOpen(nullptr));
        EXPECT_TRUE(RwEngineClose());
        EXPECT_TRUE(RwEngineTerm());
    }
}

} // namespace
