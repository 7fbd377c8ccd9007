#pragma once
// The real start-up on the built-in disc, once per suite; each test runs its steps inside a
// fresh top process (through the screen change) on a lit screen with a camera, while the main
// loop runs.
#include "assets/section.h"
#include "fight/game.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwFrame.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace bgndtest {

// The live processes, and the foreground objects of an id.
inline std::set<qxproc*> live_procs() {
    std::set<qxproc*> v;
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
        v.insert(reinterpret_cast<qxproc*>(n->object));
    return v;
}
inline std::vector<qxobj*> objects_with_oid(u32 oid) {
    std::vector<qxobj*> v;
    for (qxptr* n = first_qxptr(&fgnd_qxobj_list); n; n = next_qxptr(n)) {
        auto* o = reinterpret_cast<qxobj*>(n->object);
        if (o->header.vtbl == &vtbl_qxobj && o->oid == oid) v.push_back(o);
    }
    return v;
}

inline std::function<void()> g_steps;
inline bool g_done = false;
inline constexpr u8 kClear[3] = {255, 0, 255};

inline f32 p_bgnd_top() {
    maintest::make_lit_screen(kClear);
    if (g_steps) g_steps();
    g_done = true;
    for (;;)
        qxproc_sleep(1.0f);
}

// The camera object at the given place and angles: the screen's own (init_camera's), or a new
// one when there is none.
inline qxobj* make_camera_object(RwV3d pos, RwV3d ang) {
    qxobj* cam = reinterpret_cast<qxobj*>(qxitem_get(&camera_item));
    if (!cam) {
        cam = get_qxobj_frame(0x1003, nullptr);
        if (!cam) return nullptr;
        insert_fgnd_qxobj(cam);
        qxitem_set(&camera_item, &cam->header);
        camera_obj = cam;
    }
    cam->pos = pos;
    cam->ang = ang;
    return cam;
}

// Destroys the screen's camera object: the camera then has no object.
inline void drop_camera_object() {
    if (qxhdr* cam = qxitem_get(&camera_item)) qxhdr_destroy(cam);
    qxitem_clear(&camera_item);
    camera_obj = nullptr;
}

class BgndScreen : public maintest::MainStartupOnce {
  protected:
    void SetUp() override {
        MainStartupOnce::SetUp();
        if (HasFatalFailure()) return;
        set_mode_of_play(0);
        hagvorn_game = 0;
        language_setting = 0; // English
        unload_section(BGND_SECTION_SLOT);
        unload_section(VAULT_SECTION_SLOT);
    }
    void TearDown() override {
        g_steps = nullptr;
        hagvorn_game = 0;
        set_mode_of_play(0);
    }
    static void view(RwV3d pos, RwV3d target) {
        set_camera_position(&pos);
        look_at_target(&target);
    }
    // The frame drawn last (dumped under name), as RGB rows.
    static std::vector<u8> frame(const char* name) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(name, &rgb, &w, &h));
        return rgb;
    }
    // Pixels that differ by more than a little between two frames.
    static s32 changed(const std::vector<u8>& a, const std::vector<u8>& b) {
        s32 n = 0;
        for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
        return n;
    }
    // Runs the steps in a new top process, then `passes` more passes of the main loop.
    void run_top(std::function<void()> steps, s32 passes = 1) {
        g_steps = std::move(steps);
        g_done = false;
        gamelogic_jump(0, p_bgnd_top);
        for (s32 i = 0; i < 600 && !g_done; ++i)
            main_loop_pass();
        ASSERT_TRUE(g_done);
        for (s32 i = 0; i < passes; ++i)
            main_loop_pass();
    }
};

} // namespace bgndtest
