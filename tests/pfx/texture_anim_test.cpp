/*
 * Checks how a texture is cut into flip-book cells and how a particle's age picks one of them.
 * pfx_texture_animate fills the cell corners and the tick count, and pfx_texture_getframe then
 * reads that flip-book, so the set-up call comes first. Bad set-ups are seen through the collected
 * reports.
 */
#include "PfxFixture.h"

#include "pfx/texture_anim.h"

TEST_F(PfxTest, FlipBookCellsAndAges) {
    inst->render_mask = 0x202;
    inst->prop_mask = PFXPM_AGE;
    pfx_texture_animate(inst.get(), 128, 42, 64, 6, 10.0f);
    EXPECT_EQ(inst->flipbook.ticks, 60);
    EXPECT_EQ(inst->cell_u[4], 42.0f / 128.0f); // 3 columns: cell 4 is row 1, column 1
    EXPECT_EQ(inst->cell_v[4], 0.5f);
    struct Case {
        s32 loop;
        f32 age;
        s32 cell;
    };
    // At 10 ticks a cell, age 35.7 gives cell 3. Age 75 is past the 60 ticks: without looping it
    // holds the last cell, 5; with looping it becomes 15, cell 1. A negative age gives cell 0.
    for (Case c : {Case{0, 35.7f, 3}, Case{0, 75.0f, 5}, Case{1, 75.0f, 1}, Case{0, -3.0f, 0}}) {
        inst->flipbook.loop = c.loop;
        EXPECT_EQ(pfx_texture_getframe(&inst->flipbook, c.age), c.cell) << c.age;
    }
    // 20 cells of 7 ticks need 140, which is cut to 128, so age 127 lands in cell 127 / 7 = 18.
    pfx_texture_animate(inst.get(), 128, 16, 16, 20, 7.0f);
    EXPECT_TRUE(reported("Too many ticks for texture animation"));
    EXPECT_EQ(inst->flipbook.ticks, 128);
    inst->flipbook.loop = 0;
    EXPECT_EQ(pfx_texture_getframe(&inst->flipbook, 127.0f), 18);
    inst->flipbook.loop = 1;
    EXPECT_EQ(pfx_texture_getframe(&inst->flipbook, 128.0f), 0);

    pfx_reports().clear();
    inst->render_mask = 0x2;
    pfx_texture_animate(inst.get(), 128, 16, 16, 4, 1.0f);
    inst->render_mask = 0x202;
    inst->prop_mask = 0;
    pfx_texture_animate(inst.get(), 128, 16, 16, 4, 1.0f);
    EXPECT_EQ(pfx_reports(),
              (std::vector<std::string>{"Need to specify UV2 for texture animation",
                                        "Need to specify PFXPP_AGE for texture animation"}));
    EXPECT_EQ(inst->flipbook.ticks, 128); // unchanged
}
