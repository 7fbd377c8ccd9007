#pragma once
// Screen objects and texts over the built-in disc's game art: the game's heaps and lists, the
// art in section slot 0, the string layer, and a headless 640 x 480 GX frame to draw into.
#include "kernel/qx_proc.h"
#include "persist/mcardmsg.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRaster.h"
#include "render/fonts.h"
#include "render/gc_2d.h"
#include "render/image.h"
#include "tests/platform/gx/GXTestUtil.h"
#include "tests/platform/kit3d/KitTestUtil.h"
#include "tests/support/GameArt.h"
#include "tests/support/GameHeaps.h"

#include <cstring>
#include <vector>

class Flat2D : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gxtest::ensure_video());
        ASSERT_TRUE(start_game_heaps());
        start_kernel_lists();
        init_art_sections();
        ASSERT_TRUE(load_game_art());
        std::memset(is_allocated, 0, sizeof(is_allocated));
        first_potentially_available_location = 0;
        master_clean_up_list = nullptr;
        init_2d_obj_lists();
        init_font_system();
        qxitem_clear(&fade_box_item);
    }
    void TearDown() override {
        destroy_all_qxprocs();
        init_qxproc();
        destroy_qxptrs(master_clean_up_list);
        master_clean_up_list = nullptr;
        init_2d_obj_lists();
        destroy_fonts();
        unload_game_art();
        std::memset(is_allocated, 0, sizeof(is_allocated));
        jqMemSystemResetForTest();
    }

    // A texture of w x h texels of one colour, clamped.
    static RwTexture* Solid(int w, int h, RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a = 255) {
        return RwTextureCreate(kittest::solid_raster(w, h, r, g, b, a));
    }

    // The frame after drawing the screen, text and fade lists on black.
    static std::vector<u8> Draw() {
        gxtest::setup_2d();
        render_screen_objs();
        render_string_objs();
        render_fade_objs();
        std::vector<u8> px;
        EXPECT_TRUE(gx_read_efb_rgba(0, 0, 640, 480, &px));
        return px;
    }
    static int R(const std::vector<u8>& px, int x, int gx_y) {
        return px[size_t(gx_y * 640 + x) * 4];
    }

    // Runs the processes once per tick until none is left (at most `limit` ticks); the ticks run.
    static int RunProcesses(int limit) {
        int ticks = 0;
        while (active_proc_list && ticks < limit) {
            qxproc_dispatch();
            do_delayed_mem_frees();
            ++ticks;
        }
        return ticks;
    }
};
