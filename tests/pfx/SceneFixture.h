#pragma once
// The real start-up on the built disc for effect scenes run by a top process: what a scene leaves
// (effects, clones, sections, ambient lights) is cleared before the next start-up.
#include "assets/section.h"
#include "pfx/qx_particle.h"
#include "tests/kernel/MainFixture.h"

#include <gtest/gtest.h>

class PfxScene : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
    }
    void TearDown() override {
        clear_scene();
        MainStartup::TearDown();
    }
    virtual void clear_scene() {
        destroy_qxptrs(pfx_render_list);
        pfx_render_list = nullptr;
        destroy_qxptrs(pfx_clone_render_list);
        pfx_clone_render_list = nullptr;
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        destroy_qxptrs(ambient_light_list);
        ambient_light_list = nullptr;
    }
    // A fresh start-up, as a second run of the game would have.
    void restart() {
        clear_scene();
        shut_down(started_);
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
    }
};
