// Screen objects: construction, lists, drawing, the operations by id, fades, the blinking cursor
// and the counting number.
#include "render/image.h"

#include "sound/sound.h"
#include "tests/render/Flat2DFixture.h"

#include <string>

namespace {

using ScreenObj = Flat2D;

// Lists the objects from head to tail. The cast works because an entry points at the header with
// which a screen object begins.
std::vector<screen_obj*> objs_of(qxlist* list) {
    std::vector<screen_obj*> out;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        out.push_back(reinterpret_cast<screen_obj*>(n->object));
    return out;
}

TEST_F(ScreenObj, AScaledObjectCoversExactlyItsPixelsAndAGreenZeroAlphaMapHidesIt) {
    RwTexture* t = Solid(64, 32, 220, 60, 30);
    screen_obj* obj = load_2d_pfxobj_with_texture(7, t, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->flags, SCREEN_OBJ_MADE);
    EXPECT_EQ(RwTextureGetAddressingU(t), rwTEXTUREADDRESSCLAMP);
    obj->x = 100;
    obj->y = 50;
    obj->scale_x = 2.0f;
    std::vector<u8> px = Draw();
    int wrong = 0;
    // The scanned area is wider than the object on all sides, so the count catches spilled pixels
    // as well as missing ones.
    for (int y = 360; y < 470; ++y)
        for (int x = 60; x < 280; ++x) {
            // Object y is measured from the bottom of the screen and pixel rows from the top: the
            // 64 x 32 image, doubled in width, covers x from 100 to 100 + 128 = 228 and rows from
            // 480 - 50 - 32 = 398 to 430.
            const bool in = x >= 100 && x < 228 && y >= 398 && y < 430;
            wrong += (R(px, x, y) > 100) != in;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(gxtest::near_rgb(gxtest::efb_pixel(101, 399), {220, 60, 30, 255}, 3));

    // Only green is zero. Red and blue are full, so the object can vanish only if the map's green
    // channel is what serves as alpha.
    RwTexture* map = Solid(8, 8, 255, 0, 255);
    obj->quad->alpha_map = map;
    px = Draw();
    EXPECT_EQ(R(px, 150, 410), 0);
    // The quad still points at the map, so the object must not be drawn again after this.
    RwTextureDestroy(map);
    destroy_screen_obj(obj);
    RwTextureDestroy(t);
}

TEST_F(ScreenObj, AMirroredObjectFlipsItsImageInPlace) {
    RwTexture* t = Solid(8, 8, 255, 255, 255);
    screen_obj* plain = load_2d_pfxobj_with_texture(1, t, 0);
    screen_obj* mirrored = load_2d_pfxobj_with_texture(1, t, SCREEN_OBJ_MIRRORED);
    // Mirroring swaps u between corners i and 3 - i and leaves v and the positions alone. If plain
    // corner 0 had u = 0 and corner 3 had u = 1, mirrored corner 0 would get 1.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mirrored->quad->corners[i].u, plain->quad->corners[3 - i].u);
        EXPECT_EQ(mirrored->quad->corners[i].v, plain->quad->corners[i].v);
        EXPECT_EQ(mirrored->quad->corners[i].x, plain->quad->corners[i].x);
    }
    RwTextureDestroy(t);
}

TEST_F(ScreenObj, ArtFromTheSectionsAndTheFullPool) {
    EXPECT_EQ(load_2d_pfxobj(18, 1, 0x10000 | 999, 0), nullptr);
    screen_obj* box = load_2d_pfxobj_xy(18, 2, FADE_BOX_ART, 0, 30, 40);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->x, 30);
    EXPECT_EQ(box->y, 40);
    EXPECT_EQ(box->raster, box->quad->texture->raster);
    // The pool's other 99 quads, then nothing.
    for (int i = 0; i < PFX2D_POOL_SIZE - 1; ++i)
        ASSERT_NE(load_2d_pfxobj(18, 3, FADE_BOX_ART, 0), nullptr);
    EXPECT_EQ(load_2d_pfxobj(18, 4, FADE_BOX_ART, 0), nullptr);
    // The two failed loads left nothing behind: the list holds exactly one object for each quad in
    // the pool.
    EXPECT_EQ(objs_of(&screen_obj_list).size(), size_t(PFX2D_POOL_SIZE));
    // Destroying an object returns its quad to the pool at once, so the very next load succeeds.
    destroy_screen_obj(box);
    EXPECT_NE(load_2d_pfxobj(18, 4, FADE_BOX_ART, 0), nullptr);
}

TEST_F(ScreenObj, ListsKeepTheirOrderAndOperationsFindTheirIds) {
    RwTexture* t = Solid(8, 8, 255, 255, 255);
    screen_obj* a = load_2d_pfxobj_with_texture(1, t, 0);
    screen_obj* b = load_2d_pfxobj_with_texture(2, t, 0);
    screen_obj* c = load_2d_pfxobj_with_texture(1, t, 0);
    // A new object goes to the head of the list, so the newest comes first. Bringing one to the
    // front moves it to the tail.
    EXPECT_EQ(objs_of(&screen_obj_list), (std::vector<screen_obj*>{c, b, a}));
    screen_obj_to_front(c);
    EXPECT_EQ(objs_of(&screen_obj_list), (std::vector<screen_obj*>{b, a, c}));
    pull_screen_obj(c);
    screen_obj_to_front(c); // not in the list: appended all the same
    EXPECT_EQ(objs_of(&screen_obj_list), (std::vector<screen_obj*>{b, a, c}));
    pull_screen_obj(c);
    // The last argument picks the side: 1 inserts before the reference object and 0 after it. That
    // is why both calls end in the order b, c, a.
    EXPECT_EQ(insert_screen_obj_position(c, a, 1), 1);
    EXPECT_EQ(objs_of(&screen_obj_list), (std::vector<screen_obj*>{b, c, a}));
    pull_screen_obj(c);
    EXPECT_EQ(insert_screen_obj_position(c, b, 0), 1);
    EXPECT_EQ(objs_of(&screen_obj_list), (std::vector<screen_obj*>{b, c, a}));
    pull_screen_obj(b);
    // The reference b has just been pulled, so there is no position to find and the call reports
    // 0. From here the list holds only c and a.
    EXPECT_EQ(insert_screen_obj_position(c, b, 0), 0);

    pfx_2d_obj_offset_position_by_id(1, 5, -3);
    EXPECT_EQ(a->x, 5);
    EXPECT_EQ(a->y, -3);
    EXPECT_EQ(c->x, 5);
    EXPECT_EQ(b->x, 0);
    // By id, alpha is a value from 0 to 255. set_screen_obj_alpha takes a fraction instead: 0.5 *
    // 255 = 127.5 is cut to 127, 3.0 is limited to 255, and a null object is accepted.
    pfx_2d_obj_set_alpha_by_id(1, 77);
    EXPECT_EQ(a->quad->corners[2].alpha, 77);
    EXPECT_EQ(b->quad->corners[2].alpha, 255);
    set_screen_obj_alpha(b, 0.5f);
    EXPECT_EQ(b->quad->corners[0].alpha, 127);
    set_screen_obj_alpha(b, 3.0f);
    EXPECT_EQ(b->quad->corners[0].alpha, 255);
    set_screen_obj_alpha(nullptr, 1.0f);

    // Hidden objects keep their place and queue nothing.
    hide_or_show_2d_pfxobj_by_id(1, 1);
    EXPECT_TRUE(a->flags & SCREEN_OBJ_HIDDEN);
    EXPECT_FALSE(b->flags & SCREEN_OBJ_HIDDEN);
    // Starts the count of visible objects at zero, so the numbers below come from these two calls
    // alone.
    pfx2d_begin_render();
    render_screen_obj(a);
    EXPECT_EQ(num_visible_objects, 0);
    render_screen_obj(b);
    EXPECT_EQ(num_visible_objects, 1);
    EXPECT_EQ(objs_of(&screen_obj_list).size(), 2u);
    hide_or_show_2d_pfxobj_by_id(1, 2);
    EXPECT_FALSE(a->flags & SCREEN_OBJ_HIDDEN);

    // By id: the screen and fade lists, never the message list.
    screen_obj* faded = load_2d_pfxobj_with_texture(1, t, 0);
    // Loading always puts an object on the screen list, so it is pulled before it joins another
    // one.
    pull_screen_obj(faded);
    append_fade_obj(faded);
    screen_obj* msg = load_2d_pfxobj_with_texture(1, t, 0);
    pull_screen_obj(msg);
    append_msg_obj(&msg->header);
    destroy_screen_objs_oid(1);
    EXPECT_TRUE(objs_of(&screen_obj_list).empty());
    EXPECT_TRUE(objs_of(&fade_obj_list).empty());
    EXPECT_EQ(objs_of(&msg_obj_list), (std::vector<screen_obj*>{msg}));
    RwTextureDestroy(t);
}

// Process bodies take no arguments, so the step reaches them through this global, which must be
// set before the process is created.
s32 g_step;
f32 fade_in() {
    fade_from_black(g_step);
    return -1.0f;
}
f32 fade_out() {
    fade_to_black(g_step);
    return -1.0f;
}

// Runs the fade as a game process: the tick at which its box's alpha reached `end`, and the
// process done.
int fade_ticks(f32 (*body)(), int end) {
    proc_create(body, 0x7777);
    int reached = 0;
    for (int tick = 1; active_proc_list && tick < 2000; ++tick) {
        qxproc_dispatch();
        // The box is looked up again on each tick because the fade creates and destroys it. The
        // item reads as null once the box is gone.
        const screen_obj* box = reinterpret_cast<screen_obj*>(qxitem_get(&fade_box_item));
        if (!reached && box && box->quad->corners[0].alpha == end) reached = tick;
    }
    return active_proc_list ? -1 : reached;
}

TEST_F(ScreenObj, FadesTakeOneTickPerStepAndClampTheirSteps) {
    struct Case {
        s32 step;
        // Ticks are 255 / step rounded up, with the step held between 1 and 255: step 100 runs
        // 100, 200, 255 and takes 3, 0 and -4 count as 1 and take 255, and 256 counts as 255 and
        // takes 1.
        int ticks;
    } cases[] = {{5, 51}, {255, 1}, {1, 255}, {0, 255}, {256, 1}, {-4, 255}, {100, 3}};
    for (const Case& c : cases) {
        g_step = c.step;
        // Fades also move the sound volume, so each case starts from full volume whatever the last
        // one left.
        game_volume = 1.0f;
        snd_set_game_vol(1.0f);
        EXPECT_EQ(fade_ticks(fade_out, 255), c.ticks) << c.step;
        const screen_obj* box = reinterpret_cast<screen_obj*>(qxitem_get(&fade_box_item));
        ASSERT_NE(box, nullptr) << c.step; // black stays
        EXPECT_EQ(objs_of(&fade_obj_list).back(), box);
        EXPECT_NEAR(snd_get_game_vol(), 0.0f, 1e-5f) << c.step;
        EXPECT_EQ(fade_ticks(fade_in, 0), c.ticks) << c.step;
        EXPECT_EQ(qxitem_get(&fade_box_item), nullptr) << c.step;
        EXPECT_GT(snd_get_game_vol(), 0.9f) << c.step;
    }
}

TEST_F(ScreenObj, AFadeWhoseBoxIsDestroyedStopsAtItsNextStep) {
    g_step = 5;
    proc_create(fade_in, 0x7777);
    for (int i = 0; i < 10; ++i)
        qxproc_dispatch();
    screen_obj* box = reinterpret_cast<screen_obj*>(qxitem_get(&fade_box_item));
    ASSERT_NE(box, nullptr);
    // Ten ticks at step 5 have taken 50 off the full alpha of 255.
    EXPECT_EQ(box->quad->corners[0].alpha, 255 - 50);
    EXPECT_EQ(box->x, -50);
    EXPECT_EQ(box->scale_x, 50.0f);
    EXPECT_TRUE(box->flags & SCREEN_OBJ_FADE_BOX);
    EXPECT_EQ(box->oid, FADE_BOX_OID);
    const f32 volume = snd_get_game_vol();
    destroy_fade_box();
    // The process only notices the missing box when it next wakes. It must then end without
    // touching the volume again.
    qxproc_dispatch();
    qxproc_dispatch();
    EXPECT_EQ(active_proc_list, nullptr);
    EXPECT_EQ(snd_get_game_vol(), volume);
}

TEST_F(ScreenObj, ABlinkingCursorAlternatesUntilItsObjectDies) {
    RwTexture* t = Solid(8, 8, 255, 255, 255);
    screen_obj* cursor = load_2d_pfxobj_with_texture(1, t, 0);
    // The last two arguments are the ticks shown and the ticks hidden: 2 and 1 give the pattern
    // "ssh".
    blink_cursor(cursor, 0x3333, 2, 1);
    std::string seen;
    for (int i = 0; i < 6; ++i) {
        qxproc_dispatch();
        seen += cursor->flags & SCREEN_OBJ_HIDDEN ? 'h' : 's';
    }
    EXPECT_EQ(seen, "sshssh");
    // The cursor must not be read after this. The process has to find out for itself that its
    // object is gone.
    destroy_screen_obj(cursor);
    qxproc_dispatch();
    qxproc_dispatch();
    EXPECT_EQ(active_proc_list, nullptr);
    RwTextureDestroy(t);
}

string_obj* g_counter;
s32 g_from, g_delta, g_per_update, g_per_doubling;
std::vector<std::string> g_shown;
f32 count_up() {
    display_numerical_change(g_counter, 320, 0, 1, g_from, g_delta, g_per_update, g_per_doubling);
    return -1.0f;
}

TEST_F(ScreenObj, TheCountingNumberStepsDoublesAndCentres) {
    struct Case {
        s32 from, delta, per_update, per_doubling;
        // With a doubling after every update the steps are 1, 2, 4, so 7 is reached as 1, 3, 7. A
        // doubling interval of 9999999 lies beyond the run and keeps the step at 1. A negative
        // delta counts down, and a zero delta shows nothing.
        std::vector<std::string> shown;
    } cases[] = {
        {0, 7, 1, 1, {"1", "3", "7"}},         {0, 5, 2, 9999999, {"1", "2", "3", "4", "5"}},
        {0, 3, 0, 9999999, {"1", "2", "3"}}, // 0 ticks counts as 1
        {10, -3, 1, 9999999, {"9", "8", "7"}}, {0, 0, 1, 1, {}},
    };
    load_font(0);
    for (const Case& c : cases) {
        g_counter = string_left_xy(1, 0, "0", 320, 100);
        g_from = c.from, g_delta = c.delta, g_per_update = c.per_update,
        g_per_doubling = c.per_doubling;
        proc_create(count_up, 0x4444);
        std::vector<std::string> shown;
        for (int i = 0; i < 50 && active_proc_list; ++i) {
            // The text is copied, since a pointer could see the same buffer change during the
            // dispatch.
            const std::string before = g_counter->string.text;
            qxproc_dispatch();
            if (g_counter->string.text != before) shown.push_back(g_counter->string.text);
        }
        EXPECT_EQ(shown, c.shown) << c.delta;
        EXPECT_EQ(active_proc_list, nullptr);
        if (!c.shown.empty()) {
            const s32 w = pfxfont_get_width(&font_table[0].record->metrics, g_counter->string.text);
            // The number is centred on 320 again whenever its text changes, with the half width
            // rounded down: a width of 15 would give 320 - 7 = 313. With a zero delta nothing is
            // redrawn, so the check is skipped.
            EXPECT_EQ(g_counter->x, f32(320 - w / 2));
        }
        EXPECT_EQ(g_counter->y, 100.0f);
        destroy_string_obj(g_counter);
    }
}

} // namespace
