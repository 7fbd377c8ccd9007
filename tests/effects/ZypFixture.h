#pragma once
// Zyp effects made through create_pfx and run by the kernel's process walk, with the arena, the
// running fighter and the random generator under the test's control.
#include "effects/zyp.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "tests/pfx/EffectFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The generator's whole state, to predict draws and put it back.
struct rng_state {
    u32 words[kMtWords];
    s32 index;
    u32 reseed;
    static rng_state save() {
        rng_state s{};
        std::memcpy(s.words, mt, sizeof mt);
        s.index = mti;
        s.reseed = reseed_rnd_tbl;
        return s;
    }
    void restore() const {
        std::memcpy(mt, words, sizeof mt);
        mti = index;
        reseed_rnd_tbl = reseed;
    }
    bool operator==(const rng_state& o) const {
        return index == o.index && reseed == o.reseed &&
               std::memcmp(words, o.words, sizeof words) == 0;
    }
};

class ZypTest : public EffectTest {
  protected:
    void SetUp() override {
        EffectTest::SetUp();
        saved_bgnd_ = current_bgnd;
        sgenrand(11);
        reseed_rnd_tbl = 0;
    }
    void TearDown() override {
        current_bgnd = saved_bgnd_;
        plyr_obj = nullptr;
        plyr_pdata = nullptr;
        EffectTest::TearDown();
    }
    static std::vector<pfx*> effects() {
        std::vector<pfx*> out;
        for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
            if (n->object && n->object->instance)
                out.push_back(reinterpret_cast<pfx*>(n->object));
        std::reverse(out.begin(), out.end()); // in the order of creation
        return out;
    }
    static f32& age(pfx* e, s32 i) { return *field(e, PFXPP_AGE, i); }
    static f32* velocity(pfx* e, s32 i) { return field(e, PFXPP_VELOCITY, i); }
    static u32 colour(pfx* e, s32 i, s32 frame = -2) {
        u32 c = 0;
        std::memcpy(&c, field(e, PFXRF_COLOR, i, frame), 4);
        return c;
    }
    static f32 size(pfx* e, s32 i, s32 frame = -2) { return *field(e, PFXRF_SIZE, i, frame); }
    static u8 alpha_of(u32 c) { return u8(c >> 24); }
    s32 saved_bgnd_ = 0;
};

// The sounds asked for while a test records them (record_sounds(true) at its start, false at
// its end).
inline std::vector<u32>& requested() {
    static std::vector<u32> s;
    return s;
}
inline void record_sounds(bool on) {
    requested().clear();
    if (on)
        snd_req_set_test_hook([](u32 s) { requested().push_back(s); });
    else
        snd_req_set_test_hook(nullptr);
}

// A vector argument written in place; it lives until the end of the call's full expression.
inline const RwV3d* vp(const RwV3d& v) {
    return &v;
}

// A routine that keeps its effect and does nothing else.
inline f32 idle_run() {
    return 1.0f;
}
