#pragma once
// Animation players on game objects: the kernel and kit of the object tests, and small records
// made by the disc's animation writer, kept alive for the test.
#include "content/anim_writer.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "rig/anim_proc.h"
#include "rig/qx_anim.h"
#include "tests/kernel/QxObjFixture.h"

#include <deque>

namespace rigtest {

// A record of n frames with `channels` kind-4 channels on bones 0.., keys at 0 and n, and a
// root position channel first when `root` is set; total root movement `movement`.
inline content::anim_desc simple_desc(u32 frames, u32 channels, bool root = false,
                                      std::array<f32, 3> movement = {}) {
    content::anim_desc d;
    d.frame_count = frames;
    d.total_movement = movement;
    if (root) {
        content::anim_channel_desc ch;
        ch.kind = QXA_KIND_POSITION;
        content::anim_key_desc a, b;
        a.frame = 0;
        b.frame = static_cast<u16>(frames);
        b.v = {movement[0], movement[1], movement[2], 0};
        ch.keys = {a, b};
        d.channels.push_back(ch);
    }
    for (u32 i = 0; i < channels; ++i) {
        content::anim_channel_desc ch;
        ch.bone = i;
        content::anim_key_desc a, b;
        a.frame = 0;
        a.v = {0, 0, 0, 1};
        b.frame = static_cast<u16>(frames);
        b.v = {0, 0, 0, 1};
        ch.keys = {a, b};
        d.channels.push_back(ch);
    }
    return d;
}

class AnimTest : public qxtest::QxObjTest {
  protected:
    void SetUp() override {
        qxtest::QxObjTest::SetUp();
        exec_tick_ctr = 100;
        set_game_speed(1.0f);
    }
    void TearDown() override {
        anim_pdata = nullptr;
        anim_obj = nullptr;
        qxtest::QxObjTest::TearDown();
    }

    const qxa_hdr* Record(const content::anim_desc& d) {
        records_.push_back(content::write_anim_record(d));
        const bytes& b = records_.back();
        EXPECT_EQ(qxa_check(b.data(), static_cast<u32>(b.size())), nullptr);
        return reinterpret_cast<const qxa_hdr*>(b.data());
    }
    const qxa_hdr* Simple(u32 frames, u32 channels = 1, bool root = false,
                          std::array<f32, 3> movement = {}) {
        return Record(simple_desc(frames, channels, root, movement));
    }

    // A player on a new object of its own (no process).
    qxpdata_anim* Player(qxobj** out_obj = nullptr) {
        qxobj* obj = get_qxobj_frame(0x100, nullptr);
        EXPECT_NE(obj, nullptr);
        qxpdata_anim* p = get_qxpdata_anim();
        EXPECT_NE(p, nullptr);
        qxitem_set(&p->obj, &obj->header);
        if (out_obj) *out_obj = obj;
        return p;
    }

    // One main-loop tick of the processes.
    static void Tick() {
        ++exec_tick_ctr;
        qxproc_dispatch();
    }

    using bytes = std::vector<u8>;
    std::deque<bytes> records_;
};

} // namespace rigtest
