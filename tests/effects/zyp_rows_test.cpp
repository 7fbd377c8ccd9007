// The zyp template table: every row names the builder of its own name, and the built members'
// textures are on the disc with their flip-book cells inside their sheets. Later members add
// their rows to kBuilt.
#include "assets/section.h"
#include "content/disc_builder.h"
#include "content/manifest.h"
#include "effects/zyp.h"
#include "effects/zyp_acid.h"
#include "effects/zyp_beam.h"
#include "effects/zyp_okthar.h"
#include "effects/zyp_fly.h"
#include "effects/zyp_fog.h"
#include "effects/zyp_ground.h"
#include "effects/zyp_mist.h"
#include "effects/zyp_shards.h"
#include "effects/zyp_souls.h"
#include "effects/zyp_gore.h"
#include "effects/zyp_ice.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_lava.h"
#include "effects/zyp_waterfall.h"
#include "effects/zyp_torch.h"
#include "effects/zyp_clouds.h"
#include "effects/zyp_dust.h"
#include "kernel/jqMemHeap.h"
#include "platform/kit3d/RwRaster.h"
#include "tests/support/GameHeaps.h"
#include "tests/support/GameArt.h"
#include "tests/support/GameKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One entry pairs a row name with the builder function that row has to hold. The first test walks
// the template table and looks its names up here, so the order of the entries does not matter.
struct named_builder {
    const char* name;
    pfx_builder_fn fn;
};
// Name and function come from one token, so they cannot drift apart: ZYP_NAMED(ice_dust) becomes
// {"ice_dust", qxpfx_spawnupdate_ice_dust}. The comma is part of the macro, which is why the
// entries below stand without separators.
#define ZYP_NAMED(n) {#n, qxpfx_spawnupdate_##n},
const named_builder kBuilders[] = {
    ZYP_NAMED(ember_portal) ZYP_NAMED(skull_break)
        ZYP_NAMED(statue_base_break) ZYP_NAMED(statue_break) ZYP_NAMED(statue_break_dust)
            ZYP_NAMED(hgv_shard) ZYP_NAMED(wood_shard) ZYP_NAMED(acid_barf) ZYP_NAMED(acid_splat)
                ZYP_NAMED(acid_steam) ZYP_NAMED(tongue_zogmar) ZYP_NAMED(soul_ring)
                    ZYP_NAMED(soul_emitted) ZYP_NAMED(soul_flying) ZYP_NAMED(soul_flying_high)
                        ZYP_NAMED(soul_flying_low) ZYP_NAMED(soul_orbiting) ZYP_NAMED(soul_tail)
                            ZYP_NAMED(soul_tail_emitted) ZYP_NAMED(yrvan_entrance_soul_tail)
                                ZYP_NAMED(electric_arc) ZYP_NAMED(smoke_okthar_qz)
                                    ZYP_NAMED(spark_okthar_qz) ZYP_NAMED(explosion_vezhrak)
                                        ZYP_NAMED(fire_burst_vezhrak) ZYP_NAMED(fly_keshult)
                                            ZYP_NAMED(mist_volkrashette) ZYP_NAMED(mist_volkrash)
                                                ZYP_NAMED(mist_volkrash_breath) ZYP_NAMED(stomp_dust)
                                                    ZYP_NAMED(ice_break) ZYP_NAMED(ice_dust)
                                                        ZYP_NAMED(blood_explosion) ZYP_NAMED(burned_meat)
                                                            ZYP_NAMED(spit_chunks)
    ZYP_NAMED(peasants) ZYP_NAMED(splash_ship) ZYP_NAMED(debris_portal) ZYP_NAMED(smoke_lavashrine)
    ZYP_NAMED(falling_rock_lavashrine) ZYP_NAMED(fire_burst_lavashrine)
    ZYP_NAMED(fire_jet_lavashrine) ZYP_NAMED(lava_splash_lavashrine)
    ZYP_NAMED(waterfall_ice) ZYP_NAMED(mist_ice) ZYP_NAMED(waterfall_seabeast)
    ZYP_NAMED(splash_seabeast) ZYP_NAMED(waterfall_fortress) ZYP_NAMED(torch_smoke)
    ZYP_NAMED(clouds_portal) ZYP_NAMED(clouds_dragonfly) ZYP_NAMED(dust_puff)
    ZYP_NAMED(dust_puff_canvas) ZYP_NAMED(dust_puff_drum) ZYP_NAMED(dust_puff_large)
    ZYP_NAMED(dust_wind)
    ZYP_NAMED(fog_coffin_tomb)};
#undef ZYP_NAMED

TEST(ZypRows, EveryRowNamesTheBuilderOfItsName) {
    // A row added to the template table without an entry in kBuilders, or the reverse, stops the
    // test here before any row is compared.
    ASSERT_EQ(std::size(kBuilders), size_t(TRUV_PFX_ROWS));
    for (s32 r = 0; r < TRUV_PFX_ROWS; ++r) {
        SCOPED_TRACE(r);
        const char* name = truv_row_name(r);
        ASSERT_NE(name, nullptr);
        // Stays null when no entry has the row's name. The check for null below is needed as well
        // as the comparison, since a row with a null builder would otherwise match a failed
        // lookup.
        pfx_builder_fn want = nullptr;
        for (const named_builder& b : kBuilders)
            if (std::strcmp(b.name, name) == 0) want = b.fn;
        EXPECT_NE(want, nullptr) << name;
        EXPECT_EQ(truv_pfx_table[r].builder, want) << name;
        // Holds for the whole table, not just the rows in kBuilt. The vertical acceleration is not
        // checked, so rows are free to differ in it.
        EXPECT_EQ(truv_pfx_table[r].camera_space, 0);
        EXPECT_EQ(truv_pfx_table[r].accel_x, 0.0f);
        EXPECT_EQ(truv_pfx_table[r].accel_z, 0.0f);
    }
    // Valid rows run from 0 to TRUV_PFX_ROWS - 1; one step past either end must give null rather
    // than read outside the names.
    EXPECT_EQ(truv_row_name(TRUV_PFX_ROWS), nullptr);
    EXPECT_EQ(truv_row_name(-1), nullptr);
}

// A built member's textures: the row's own, and those its starter sets instead.
struct built_row {
    s32 row;
    // The first must equal the template's texture_art. The second is a texture the template does
    // not name, and 0 there means none. The upper 16 bits of an art number are its section:
    // 0x12b0001 lies in section 0x12b.
    u32 arts[2];
};
// Rows left out of this list, such as TRUV_ACID_BARF, get no texture check; the first test still
// covers their builders.
const built_row kBuilt[] = {
    {TRUV_EMBER_PORTAL, {0x1030006, 0}},        {TRUV_SKULL_BREAK, {0x12b0002, 0}},
    {TRUV_STATUE_BASE_BREAK, {0x1260003, 0x12b0001}}, {TRUV_STATUE_BREAK, {0x1260003, 0x12b0001}},
    {TRUV_STATUE_BREAK_DUST, {0x10074, 0}},     {TRUV_HGV_SHARD, {0x1080013, 0}},
    {TRUV_WOOD_SHARD, {0x1080014, 0}},
    {TRUV_ACID_SPLAT, {0x80e30014, 0}},         {TRUV_ACID_STEAM, {0x80e30015, 0}},
    {TRUV_TONGUE_ZOGMAR, {0x80e30006, 0}},      {TRUV_SOUL_EMITTED, {0x808c0015, 0}},
    {TRUV_SOUL_RING, {0x808c0015, 0}},          {TRUV_SOUL_TAIL_EMITTED, {0x808c0016, 0}},
    {TRUV_SOUL_FLYING, {0x1060002, 0}},         {TRUV_SOUL_ORBITING, {0x1060002, 0}},
    {TRUV_SOUL_TAIL, {0x1060003, 0}},           {TRUV_SOUL_FLYING_HIGH, {0x1050003, 0}},
    {TRUV_SOUL_FLYING_LOW, {0x1050003, 0}},     {TRUV_YRVAN_ENTRANCE_SOUL_TAIL, {0x1050004, 0}},
    {TRUV_ELECTRIC_ARC, {0x80b10018, 0}},       {TRUV_SMOKE_OKTHAR_QZ, {0x1007c, 0}},
    {TRUV_EXPLOSION_VEZHRAK, {0x80820014, 0}},
    {TRUV_FIRE_BURST_VEZHRAK, {0x80820014, 0}}, {TRUV_STOMP_DUST, {0x80d40010, 0}},
    {TRUV_FLY_KESHULT, {0x80ca000d, 0}},        {TRUV_MIST_VOLKRASHETTE, {0x10083, 0}},
    {TRUV_MIST_VOLKRASH, {0x10083, 0}},         {TRUV_MIST_VOLKRASH_BREATH, {0x10083, 0}},
    {TRUV_ICE_BREAK, {0x1000005, 0}},           {TRUV_ICE_DUST, {0x10083, 0}},
    {TRUV_BURNED_MEAT, {0x80b10019, 0}},        {TRUV_SPIT_CHUNKS, {0x10071, 0}},
    {TRUV_PEASANTS, {0xfe000c, 0xfe000d}},      {TRUV_SPLASH_SHIP, {0x12a0004, 0}},
    {TRUV_DEBRIS_PORTAL, {0x1030005, 0}},       {TRUV_SMOKE_LAVASHRINE, {0x10083, 0}},
    {TRUV_FALLING_ROCK_LAVASHRINE, {0x1020004, 0}}, {TRUV_FIRE_BURST_LAVASHRINE, {0x1020005, 0}},
    {TRUV_FIRE_JET_LAVASHRINE, {0x10083, 0}},   {TRUV_LAVA_SPLASH_LAVASHRINE, {0x1020006, 0}},
    {TRUV_WATERFALL_ICE, {0x10083, 0}},         {TRUV_MIST_ICE, {0x10083, 0}},
    {TRUV_WATERFALL_SEABEAST, {0x1040007, 0}},  {TRUV_SPLASH_SEABEAST, {0x1040006, 0}},
    {TRUV_WATERFALL_FORTRESS, {0xff0001, 0}},   {TRUV_TORCH_SMOKE, {0x10083, 0}},
    {TRUV_CLOUDS_PORTAL, {0x1030004, 0}},       {TRUV_CLOUDS_DRAGONFLY, {0xfd0013, 0}},
    {TRUV_DUST_WIND, {0xfe0015, 0}},            {TRUV_DUST_PUFF, {0x10084, 0}},
    {TRUV_DUST_PUFF_CANVAS, {0x10084, 0}},      {TRUV_DUST_PUFF_DRUM, {0x10084, 0}},
    {TRUV_DUST_PUFF_LARGE, {0x10084, 0}},
    {TRUV_FOG_COFFIN_TOMB, {0x1270009, 0}},
};

class ZypRowsOnDisc : public testing::Test {
  protected:
    // Each assertion leaves SetUp on failure, so the kit is not started without heaps. GoogleTest
    // then skips the test body but still calls TearDown.
    void SetUp() override {
        ASSERT_TRUE(start_game_heaps());
        ASSERT_TRUE(start_game_kit());
    }
    void TearDown() override {
        // Undoes the set-up in reverse: sections go while the kit still runs, then the kit stops,
        // and the heap system is reset last.
        for (u32 slot = 0; slot < slots_; ++slot)
            unload_section(slot);
        stop_game_kit();
        jqMemSystemResetForTest();
    }
    // Builds the section's bytes from its manifest member and loads them into the next slot. A
    // section the manifest does not know returns false and uses no slot.
    bool load(u32 section) {
        const content::manifest_member* m = member_of_section(section);
        if (!m) return false;
        // The slot is counted even when the load fails, so TearDown unloads it too.
        return load_section_bytes(slots_++, content::build_member(*m));
    }
    // Fighters' shared art is looked up in its own slot only. An art whose section is not
    // loaded yet brings it in, making room when every slot is taken.
    RwTexture* texture(u32 art) {
        for (u32 slot = 0; slot < slots_; ++slot)
            if (RwTexture* t = load_tga(s32(slot), art)) return t;
        // Empties every slot and starts again at 0 instead of choosing one to drop. A section
        // thrown out this way comes back through the load below when a later art needs it. The
        // test is done with each texture before it asks for the next.
        if (slots_ == NUM_SECTION_SLOTS) {
            for (u32 slot = 0; slot < slots_; ++slot)
                unload_section(slot);
            slots_ = 0;
        }
        // The unsigned shift keeps high section numbers intact: 0x80e30014 gives 0x80e3. For
        // 0xff0001 it gives 0xff, which the test does not load up front, so it is brought in here.
        // After a load the new section sits in slot slots_ - 1.
        return load(art >> 16) ? load_tga(s32(slots_ - 1), art) : nullptr;
    }
    // Number of slots in use, and also the next one to fill: slots 0 to slots_ - 1 are taken.
    u32 slots_ = 0;
};

TEST_F(ZypRowsOnDisc, EachBuiltMembersTexturesAreThereAndItsCellsFitTheSheet) {
    for (u32 section : {0x1u, 0xFEu, 0x102u, 0x103u, 0x105u, 0x106u, 0x108u, 0x126u, 0x12Au, 0x12Bu,
                        0x8082u, 0x808Cu, 0x80B1u, 0x80CAu, 0x80D4u, 0x80E3u, 0x100u, 0x127u})
        ASSERT_TRUE(load(section)) << std::hex << section;
    for (const built_row& b : kBuilt) {
        const pfx_template& t = truv_pfx_table[b.row];
        SCOPED_TRACE(truv_row_name(b.row));
        // Only the first art is compared with the template; the second is checked just for being
        // there and fitting the same sheet.
        EXPECT_EQ(b.arts[0], t.texture_art);
        for (u32 art : b.arts) {
            if (!art) continue;
            RwTexture* tex = texture(art);
            ASSERT_NE(tex, nullptr) << std::hex << art;
            // A sheet size of 0 means the row has no flip-book, so finding the texture is enough
            // and the cell sizes are not used as divisors.
            if (!t.fb_sheet) continue;
            EXPECT_EQ(tex->raster->width, t.fb_sheet);
            EXPECT_EQ(tex->raster->height, t.fb_sheet);
            // Whole cells only; a remainder at the right edge holds no frame. A cell wider than
            // the sheet gives 0 columns, and the assertion stops that before the division below.
            const s32 columns = t.fb_sheet / t.fb_cell_w;
            ASSERT_GT(columns, 0);
            // Rounds up so that a partly filled last row counts. For example, 10 frames in 4
            // columns need (10 + 3) / 4 = 3 rows; with cells 32 high that is 96, which fits a
            // sheet of 128.
            const s32 rows = (t.fb_frames + columns - 1) / columns;
            EXPECT_LE(rows * t.fb_cell_h, t.fb_sheet);
            // A flip-book row must have both texture cells in its render mask and an age among its
            // particle properties.
            EXPECT_TRUE(t.render_mask & PFXRM_TEXTURE_CELLS);
            EXPECT_TRUE(t.prop_mask & PFXPM_AGE);
        }
    }
}

} // namespace
