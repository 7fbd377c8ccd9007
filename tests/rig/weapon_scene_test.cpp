// The real start-up and main loop with two of the built-in disc's fighters holding the weapons
// the weapon table gives them (fighter 12 two broadswords, fighter 0 a sword and, through its
// start hook, the spear at its hip), and a scripted swing: the trails fade in over 16 ticks
// and out again after the weapons are put away.
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "kernel/qx_math.h"
#include "kernel/qx_sobj.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostScreenshot.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_hooks.h"
#include "rig/plyr_table.h"
#include "rig/weapon.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FighterLights.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Two scenes run in the real main loop: a game logic process loads the sections, builds two
// fighters into g_fighter and then sleeps for good, while the test body calls main_loop_pass until
// the second fighter appears. From then on the test drives the fighters from outside, one pass per
// tick, and checks object state, material colours and grabbed frames. g_fighter is the only
// hand-over between the two sides, so SetUp clears it before start-up and TearDown destroys what
// it holds before the sections are unloaded.
constexpr u8 kBg[3] = {20, 30, 90};
// Filled in order, so a non-null second entry means the first fighter has been built or has failed
// already.
qxpdata_plyr* g_fighter[2] = {};

qxobj* fighter_model(s32 id, u32 oid, s32 slot, f32 x, f32 yaw) {
    const section_table_entry& ste = section_slots[slot].ste;
    // The shift binds before the or, so the section id fills the upper half and 1 the lower: id 5
    // would ask for 0x50001. A slot whose section is not processed gives no model.
    qxobj* o = ste.processed ? load_model_from_slot(ste.id << 16 | 1, oid, slot) : nullptr;
    if (!o || !build_bones_tbl(o, plyr_table_row_of(id)->costume[0].bone_list)) return o;
    o->light_mask = 0x10;
    o->pos = {x, -0.88f, 3.6f};
    o->ang = {0.0f, yaw, 0.0f};
    // Position and angle were written straight into the fields, so the dirty bits have to announce
    // the change; the swing does the same after each turn.
    o->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
    // No animation is started in these scenes, so the root bone takes its bind position as its
    // offset here.
    o->bones[0].offset = o->bones[0].bind_pos;
    insert_fgnd_qxobj(o);
    return o;
}

qxpdata_plyr* fighter(s32 id, u32 oid, s32 slot, f32 x, f32 yaw) {
    qxobj* o = fighter_model(id, oid, slot, x, yaw);
    qxpdata_plyr* r = get_qxpdata_plyr();
    if (!o || !r) return nullptr;
    qxitem_set(&r->obj, &o->header);
    r->fighter_id = id;
    r->player_number = oid == 0x1001 ? 0 : 1;
    // Start hooks take no arguments and find their fighter through these two globals. They must be
    // set before the hook runs, and are cleared afterwards so that they do not keep pointing at
    // this fighter.
    plyr_pdata = r;
    plyr_obj = o;
    const plyr_table_row* row = plyr_table_row_of(id);
    if (qxobj* w = load_weapon(o, row->weapon1)) plyr_weapon_grab(r, w);
    if (qxobj* w = load_weapon(o, row->weapon2)) plyr_weapon2_grab(r, w);
    // The hook runs last, when the bone table, the record's link to the object and the two table
    // weapons are in place for it to build on.
    if (row->costume[0].start_hook) row->costume[0].start_hook();
    r->destroy_hook = row->costume[0].destroy_hook; // what the start made, the record's end frees
    plyr_pdata = nullptr;
    plyr_obj = nullptr;
    return r;
}

f32 p_weapon_scene_top() {
    maintest::make_lit_screen(kBg);
    fighterlights::light_screen_for_fighters();
    load_ssf(qx_catalogue_find_directory("duskelvehra.ssf"));
    load_section(2, qx_catalogue_find("duskelvehra.sec"));
    load_section(3, qx_catalogue_find("sh_duskelvehra.sec"));
    load_ssf(qx_catalogue_find_directory("vezhrak.ssf"));
    load_section(8, qx_catalogue_find("vezhrak.sec"));
    load_section(9, qx_catalogue_find("sh_vezhrak.sec"));
    // The slot given here must be the one the fighter's own section was loaded into above, 2 and
    // 8; the sh_ sections sit in the slots after them.
    g_fighter[0] = fighter(12, 0x1001, 2, -0.7f, 0.4f);
    g_fighter[1] = fighter(0, 0x1002, 8, 0.7f, -0.4f);
    // The opponents can be linked only once both records exist.
    g_fighter[0]->his_pdata = g_fighter[1];
    g_fighter[1]->his_pdata = g_fighter[0];
    // The process never returns; it wakes each tick and sleeps again, leaving the scene to the
    // test.
    for (;;)
        qxproc_sleep(1.0f);
}

// Fighters 7 and 21 from their own containers, started by their hooks.
f32 p_hook_scene_top() {
    maintest::make_lit_screen(kBg);
    fighterlights::light_screen_for_fighters();
    load_ssf(qx_catalogue_find_directory("vostik.ssf"));
    load_section(2, qx_catalogue_find("vostik.sec"));
    load_section(3, qx_catalogue_find("sh_vostik.sec"));
    load_ssf(qx_catalogue_find_directory("vrego.ssf"));
    load_section(8, qx_catalogue_find("vrego.sec"));
    load_section(9, qx_catalogue_find("sh_vrego.sec"));
    g_fighter[0] = fighter(7, 0x1001, 2, -0.7f, 0.0f);
    g_fighter[1] = fighter(21, 0x1002, 8, 0.7f, 0.0f);
    for (;;)
        qxproc_sleep(1.0f);
}

class WeaponScene : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        g_fighter[0] = g_fighter[1] = nullptr;
        ASSERT_EQ(start(), 1) << startup_output_;
    }
    void TearDown() override {
        for (qxpdata_plyr* r : g_fighter)
            if (r) {
                // The object is reached through the record's link, so it goes before the record.
                // Both go before the sections their model data was loaded from.
                if (qxhdr* o = qxitem_get(&r->obj)) destroy_qxobj(reinterpret_cast<qxobj*>(o));
                destroy_qxpdata_plyr(r);
            }
        g_fighter[0] = g_fighter[1] = nullptr;
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        destroy_qxptrs(ambient_light_list);
        ambient_light_list = nullptr;
        MainStartup::TearDown();
    }
};

struct frame {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    // Pixels lit well above the background: what the additive trails add.
    int bright() const {
        int n = 0;
        // A pixel counts only if all three channels exceed 150, which the background of 20, 30, 90
        // cannot reach. Testing i + 2 against the size also handles an empty image without
        // unsigned wrap-around.
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += rgb[i] > 150 && rgb[i + 1] > 150 && rgb[i + 2] > 150;
        return n;
    }
};

frame grab(const std::string& what) {
    frame f;
    // EXPECT is needed because ASSERT cannot be used in a function that returns a value; after a
    // failed grab the test goes on with whatever the frame holds.
    EXPECT_TRUE(grab_frame(what, &f.rgb, &f.w, &f.h));
    return f;
}

qxobj* obj(const qxitem& i) {
    return reinterpret_cast<qxobj*>(qxitem_get(&i));
}

TEST_F(WeaponScene, TwoFightersSwingAndTheTrailsFade) {
    gamelogic_jump(0, p_weapon_scene_top);
    // The limit of 120 passes turns a failed load into a failed assertion below instead of an
    // endless wait.
    for (s32 pass = 1; pass <= 120 && !g_fighter[1]; ++pass)
        main_loop_pass();
    ASSERT_NE(g_fighter[0], nullptr) << "a fighter's model or bones did not load";
    ASSERT_NE(g_fighter[1], nullptr);
    qxpdata_plyr& a = *g_fighter[0];
    qxpdata_plyr& b = *g_fighter[1];
    ASSERT_NE(obj(a.weapon1), nullptr) << "the broadsword did not load";
    ASSERT_NE(obj(a.weapon2), nullptr);
    ASSERT_NE(obj(b.weapon1), nullptr) << "the sword did not load";
    ASSERT_NE(obj(b.aux_weapon), nullptr) << "the start hook's spear did not load";
    EXPECT_EQ(obj(a.weapon1)->oid, 0x1F00u);
    EXPECT_EQ(obj(b.aux_weapon)->oid, 0x1F14u);
    EXPECT_FALSE(obj(b.aux_weapon)->state_flags & QXOBJ_HIDDEN) << "the spear rests in view";
    EXPECT_TRUE(obj(a.weapon1)->state_flags & QXOBJ_HIDDEN) << "weapons load hidden";
    main_loop_pass(); // the fighters drawn
    const frame sheathed = grab("weapons_sheathed");

    plyr_weapon_show(&a);
    plyr_weapon_show(&b);
    main_loop_pass();
    const frame drawn = grab("weapons_drawn");

    // The swing: the fighters turn a tenth of a turn each tick while the trails fade in.
    qxobj* trail = reinterpret_cast<qxobj*>(first_qxhdr(&obj(a.weapon1)->attached_list));
    ASSERT_NE(trail, nullptr);
    ASSERT_EQ(trail->oid, OID_WEAPON_TRAIL);
    // The material is looked up once and its colour read again after every pass, so it shows the
    // fade as it runs.
    const qxmaterial* m = obj_find_qxmaterial_by_id(trail, 1);
    ASSERT_NE(m, nullptr);
    plyr_weapon_trail_show(&a);
    plyr_weapon_trail_show(&b);
    std::vector<frame> swing;
    for (s32 k = 1; k <= 24; ++k) {
        for (qxpdata_plyr* r : {&a, &b}) {
            qxobj* o = obj(r->obj);
            o->ang.y += r == &a ? 0.3f : -0.3f;
            o->motion_flags |= QXOBJ_ANG_DIRTY;
        }
        main_loop_pass();
        // Red rises by 5 a tick and then holds: 20 at tick 4, 80 at tick 16 and still 80 at tick
        // 24.
        EXPECT_EQ(m->color.red, std::min(k, 16) * 5) << "fading in, tick " << k;
        // The order of these grabs fixes the indices used at the end: 0, 1 and 2 are ticks 4, 16
        // and 24, and 3 is the fourth tick of the put-away.
        if (k == 4 || k == 16 || k == 24) swing.push_back(grab("swing_" + std::to_string(k)));
    }
    EXPECT_FALSE(trail->state_flags & QXOBJ_HIDDEN);
    plyr_weapon_hide(&a);
    plyr_weapon_hide(&b);
    for (s32 k = 1; k <= 26; ++k) {
        main_loop_pass();
        // Fading out is twice as fast, 10 a tick: 40 at tick 4 and 0 at tick 8, the same tick in
        // which the trail becomes hidden.
        EXPECT_EQ(m->color.red, std::max(80 - 10 * k, 0)) << "fading out, tick " << k;
        EXPECT_EQ((trail->state_flags & QXOBJ_HIDDEN) != 0, k >= 8) << k;
        if (k == 4) swing.push_back(grab("put_away_4"));
    }
    const frame after = grab("put_away_26");

    // Drawn weapons add to the picture; the bright trails add most at full strength and are
    // gone again once faded (the fighters hold still while they fade).
    EXPECT_NE(drawn.rgb, sheathed.rgb);
    EXPECT_GT(swing[2].bright(), swing[0].bright());
    EXPECT_GT(swing[1].bright(), after.bright());
    EXPECT_NE(swing[3].rgb, after.rgb) << "still fading four ticks into the put-away";
}

// The heart rides fighter 7's chest, drawn additively; the eye rides fighter 21's head and
// stays hidden until a move shows it.
TEST_F(WeaponScene, HeartAndEyeOnTheirBones) {
    gamelogic_jump(0, p_hook_scene_top);
    for (s32 pass = 1; pass <= 120 && !g_fighter[1]; ++pass)
        main_loop_pass();
    ASSERT_NE(g_fighter[0], nullptr);
    ASSERT_NE(g_fighter[1], nullptr);
    // One more pass after the set-up lets the bone matchers place their objects before positions
    // are compared.
    main_loop_pass();
    // The rows follow the order of g_fighter, since one index picks both the fighter and its row.
    const struct {
        u32 oid, bone;
        bool hidden;
        u8 flags;
    } cases[] = {{0x5007, 9, false, BM_KEEP_ROT_B | BM_AUX_LIKE_A},
                 {0x5006, 16, true, BM_FRAME_LIKE_A}};
    for (s32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].oid);
        qxobj* body = obj(g_fighter[i]->obj);
        qxobj* o = nullptr;
        for (qxptr* n = first_qxptr(&body->attached_list); n; n = next_qxptr(n))
            if (reinterpret_cast<qxobj*>(n->object)->oid == cases[i].oid)
                o = reinterpret_cast<qxobj*>(n->object);
        ASSERT_NE(o, nullptr) << "not attached to the fighter";
        EXPECT_EQ((o->state_flags & QXOBJ_HIDDEN) != 0, cases[i].hidden);
        EXPECT_EQ(o->light_mask, 0x10u);
        const bone_matcher* m = nullptr;
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
            qxproc* p = reinterpret_cast<qxproc*>(n->object);
            // The pid is tested before the cast, because only a process with this pid carries a
            // bone_matcher record; the matcher wanted is the one whose second object is the
            // attachment.
            if (p->pid != PID_BONE_MATCHER) continue;
            auto* b = reinterpret_cast<const bone_matcher*>(pdata_of_proc(p));
            if (b && qxitem_get(&b->obj_b) == &o->header) m = b;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->bone_a, cases[i].bone);
        EXPECT_EQ(m->flags, cases[i].flags);
        // It sits on its bone.
        RwV3d at, want;
        get_bone_world_pos(o, 0, &at);
        // The fighter's bone matrix is recalculated first, so that the wanted position comes from
        // the current pose. The hidden eye is held to the same distance, so hiding must not stop
        // the matching.
        force_calc_bone_world_mat(body, s32(cases[i].bone));
        get_bone_world_pos(body, s32(cases[i].bone), &want);
        EXPECT_LT(dist_v3_to_v3(&at, &want), 1e-3f);
        if (i == 0) {
            const qxsobj* s = obj_find_sobj_by_id(o, 1);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->blend, 0x20002u) << "additive";
        }
    }
}

} // namespace
