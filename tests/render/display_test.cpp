// The frame render on a small screen: translucent parts back to front, a lit scene against its
// golden picture, the display states, and the snapshot fade.
#include "render/display.h"

#include "kernel/gcutils.h"
#include "kernel/main.h"
#include "platform/vi/VI.h"
#include "persist/mcardmsg.h"
#include "render/image.h"
#include "render/tga.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"

#include <unistd.h>

#include <filesystem>
#include "tests/platform/kit3d/KitTestUtil.h"
#include "tests/render/FrameFixture.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

using frametest::kSize;
using frametest::Pixel;

class FrameRender : public frametest::FrameTest {
  protected:
    // An ambient light of the given grey on the ambient list, as the arenas load them.
    void AmbientLight(f32 grey) {
        static light_def record;
        record = {LIGHT_AMBIENT, nullptr, 0x10, {grey, grey, grey, 1.0f}};
        const light_def* list[] = {&record, nullptr};
        load_lights(list, &ambient_light_list);
    }
};

TEST_F(FrameRender, TranslucentPartsAreDrawnBackToFrontWhereverTheCameraLooks) {
    AmbientLight(1.0f);
    // Two half-transparent quads, one behind the other, queued near first; blending the far one
    // under the near one leaves red showing through the blue.
    for (const f32 yaw : {0.0f, kQxPi / 2}) {
        SCOPED_TRACE(yaw);
        PlaceCamera(yaw, 4.0f);
        qxobj* near = Quad(-1.0f, {30, 30, 220, 128}, true, 0x10);
        qxobj* far = Quad(3.0f, {220, 30, 30, 128}, true, 0x10);
        qxobj* opaque = Quad(6.0f, {30, 220, 30, 255}, false, 0x10, 0.3f);
        Render();
        const std::vector<RwUInt8> px = Picture(nullptr, yaw == 0.0f ? "transl_z" : "transl_yawed");
        // Centre: all three; the near quad covers the far one and the opaque one behind both.
        const Pixel centre = At(px, 32, 32);
        // green under red under blue: blue 0.5, red 0.25, green 0.25
        EXPECT_TRUE(Near(centre, {15 + 55, 15 + 8 + 55, 110 + 8 + 8}, 12))
            << centre.r << "," << centre.g << "," << centre.b;
        for (qxobj* o : {near, far, opaque})
            qxhdr_destroy(&o->header);
    }
}

TEST_F(FrameRender, ALitSceneMatchesItsGoldenPicture) {
    // Ambient 0.25 for every quad; a directional light of 0.75 turned 60 degrees off the view
    // axis lights the quads of the player list.
    AmbientLight(0.25f);
    static const light_def sun = {
        LIGHT_DIRECTIONAL, nullptr, 0, {0.75f, 0.75f, 0.75f, 1.0f}, 0.0f, {}, {0, kQxPi / 3, 0}};
    qxobj* carrier = load_light(&sun, &plyr_light_list, nullptr);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->oid, OID_DIRECTIONAL_LIGHT);
    Quad(0.0f, {200, 200, 200, 255}, false, 0x10 | 0x4, 0.25f);         // centre: both lights
    qxobj* left = Quad(0.0f, {200, 200, 200, 255}, false, 0x10, 0.25f); // ambient only
    RwFrameGetMatrix(left->frame)->pos.x = 0.8f;
    RwFrameUpdateObjects(left->frame);
    RunTicks(1); // the object process places the light's carrier
    Render();
    const std::vector<RwUInt8> px = Picture(nullptr, "lit_scene");

    // 200 x (0.25 + 0.75 cos 60) = 125 where both lights fall, 200 x 0.25 = 50 for ambient only.
    EXPECT_TRUE(Near(At(px, 32, 32), {125, 125, 125}, 4));
    EXPECT_TRUE(Near(At(px, 16, 32), {50, 50, 50}, 4)); // +x is on the left of the picture
    EXPECT_TRUE(Near(At(px, 2, 2), {40, 40, 40}, 1));

    // The whole picture against the golden one: every channel within 4, so that a platform's
    // rounding passes and a change of lighting does not.
    const std::string golden = GAME_SOURCE_DIR "/tests/render/golden/lit_scene.rgb";
    if (std::getenv("UPDATE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size()));
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << golden;
    const std::vector<RwUInt8> want{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(want.size(), px.size());
    int worst = 0;
    for (size_t i = 0; i < px.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(px[i]) - int(want[i])));
    EXPECT_LE(worst, 4);
}

TEST_F(FrameRender, TheDisplayStatesDrawWhatTheyShould) {
    AmbientLight(1.0f);
    Quad(0.0f, {220, 30, 30, 255}, false, 0x10);
    load_meter_bgnd_color = {0, 0, 90, 255};
    struct Case {
        const char* name;
        u32 off;
        s32 meter;
        s32 taking;
        Pixel centre;
        u32 shown;
    };
    const Case cases[] = {
        {"normal", 0, 0, 0, {220, 30, 30}, 1},
        {"display off", 1, 0, 0, {0, 0, 90}, 1},
        {"load meter", 0, 1, 0, {0, 0, 90}, 1},
        {"taking a snapshot", 0, 0, 1, {220, 30, 30}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display_off = c.off;
        f_load_meter_active = c.meter;
        fading_screen.taking = c.taking;
        const u32 before = VIGetRetraceCount();
        Render();
        EXPECT_EQ(VIGetRetraceCount() - before, c.shown);
        EXPECT_TRUE(Near(At(Picture(), 32, 32), c.centre, 3));
    }
    fading_screen.taking = 0;
    f_load_meter_active = 0;
    load_meter_bgnd_color = {0, 0, 0, 0};

    // Off without a camera: nothing at all.
    display_off = 1;
    RwCamera* camera = Camera;
    Camera = nullptr;
    const u32 before = VIGetRetraceCount();
    Render();
    EXPECT_EQ(VIGetRetraceCount(), before);
    Camera = camera;
    display_off = 0;
}

// A w x h texture of one colour.
RwTexture* Solid(int w, int h, RwRGBA c) {
    return RwTextureCreate(kittest::solid_raster(w, h, c.red, c.green, c.blue, c.alpha));
}

TEST_F(FrameRender, EachDisplayStateDrawsItsOwnFlatLayers) {
    // Full-height bands, a third of the screen each: a screen object on the left, a fade-list
    // object in the middle, a card message on the right.
    init_2d_obj_lists();
    load_meter_bgnd_color = {0, 0, 90, 255};
    const RwRGBA colours[3] = {{30, 220, 30, 255}, {220, 30, 30, 255}, {200, 200, 30, 255}};
    RwTexture* textures[3];
    screen_obj* bands[3];
    for (int i = 0; i < 3; ++i) {
        textures[i] = Solid(8, 8, colours[i]);
        bands[i] = load_2d_pfxobj_with_texture(0x100 + u32(i), textures[i], 0);
        ASSERT_NE(bands[i], nullptr);
        bands[i]->x = 220 * i;
        bands[i]->scale_x = 200.0f / 8;
        bands[i]->scale_y = 480.0f / 8;
    }
    pull_screen_obj(bands[1]);
    append_fade_obj(bands[1]);
    pull_screen_obj(bands[2]);
    append_msg_obj(&bands[2]->header);

    const Pixel back = {40, 40, 40}, meter = {0, 0, 90};
    const Pixel screen = {30, 220, 30}, fade = {220, 30, 30}, msg = {200, 200, 30};
    struct Case {
        const char* name;
        u32 off;
        s32 meter;
        s32 taking;
        Pixel left, middle, right;
    };
    const Case cases[] = {
        {"normal", 0, 0, 0, screen, fade, msg},
        // Only the screen objects, on the load-meter colour.
        {"load meter", 0, 1, 0, screen, meter, meter},
        // Fades and card messages go into a snapshot; screen objects do not.
        {"taking a snapshot", 0, 0, 1, back, fade, msg},
        {"display off", 1, 0, 0, meter, meter, meter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display_off = c.off;
        f_load_meter_active = c.meter;
        fading_screen.taking = c.taking;
        Render();
        const std::vector<RwUInt8> px = Picture();
        EXPECT_TRUE(Near(At(px, 10, 32), c.left, 3));
        EXPECT_TRUE(Near(At(px, 32, 32), c.middle, 3));
        EXPECT_TRUE(Near(At(px, 54, 32), c.right, 3));
    }
    display_off = 0;
    f_load_meter_active = 0;
    fading_screen.taking = 0;
    load_meter_bgnd_color = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        destroy_screen_obj(bands[i]);
        RwTextureDestroy(textures[i]);
    }
    init_2d_obj_lists();
}

TEST_F(FrameRender, TheSnapshotFadeShowsTheSceneAndEndsOnTime) {
    AmbientLight(1.0f);
    Quad(0.0f, {220, 30, 30, 255}, false, 0x10);
    screen_width = 640;
    screen_height = 480;
    struct Case {
        f32 speed;
        int ticks;
    };
    for (const Case c : {Case{1.0f, 64}, Case{1.2f, 54}}) {
        SCOPED_TRACE(c.speed);
        set_game_speed(c.speed);
        const u32 before = VIGetRetraceCount();
        start_qxpfx_FadeSnapShot();
        EXPECT_EQ(VIGetRetraceCount(), before); // the snapshot's frame is not shown
        ASSERT_NE(fading_screen.snapshot, nullptr);
        ASSERT_NE(fading_screen.screen_object, nullptr);
        RwRaster* r = RwTextureGetRaster(fading_screen.snapshot);
        EXPECT_EQ(r->width, 256);
        EXPECT_EQ(r->originalWidth, 640); // stretched over the screen
        EXPECT_EQ(r->originalHeight, 480);
        const std::vector<RwUInt8> shot = Picture(r, "snapshot");
        EXPECT_TRUE(Near(At(shot, 128, 128, 256), {220, 30, 30}, 3));
        EXPECT_TRUE(Near(At(shot, 4, 4, 256), {40, 40, 40}, 3));
        const u32 slot = fading_screen.screen_object->quad->pool_index;
        EXPECT_EQ(is_allocated[slot], 1);

        int ticks = 0;
        while (fading_screen.snapshot && ticks < 200) {
            RunTicks(1);
            ++ticks;
            if (ticks == 1 && fading_screen.screen_object) {
                EXPECT_EQ(fading_screen.screen_object->quad->corners[0].alpha,
                          u8(255.0f - 4.0f * c.speed));
            }
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(fading_screen.screen_object, nullptr);
        EXPECT_EQ(is_allocated[slot], 0); // the quad is back in the pool
    }
    set_game_speed(1.0f);
}

TEST_F(FrameRender, ASnapshotWithoutACameraFailsCleanly) {
    RwCamera* camera = Camera;
    Camera = nullptr;
    EXPECT_EQ(CameraSnapShot(256, 256), nullptr);
    start_qxpfx_FadeSnapShot();
    EXPECT_EQ(fading_screen.snapshot, nullptr);
    EXPECT_EQ(fading_screen.screen_object, nullptr);
    EXPECT_EQ(fading_screen.taking, 0);
    Camera = camera;
}

TEST_F(FrameRender, ShadowsAreUpdatedOnlyInArenasThatCastThem) {
    qxobj* fighter = get_qxobj_frame(0x100, nullptr);
    qxobj* shadow = get_qxobj_frame(0x101, nullptr);
    qxpdata_plyr record{};
    p1_pdata = &record;
    p1_obj = fighter;
    p1_shadow_obj = shadow;
    // The record's reference to the fighter no longer holds: its shadow is hidden, but only in
    // an arena with shadows.
    record.obj = {&fighter->header, fighter->header.instance + 1};
    for (const u32 flags : {0x8u, 0x9u}) {
        SCOPED_TRACE(flags);
        bgnd_flags = flags;
        shadow->state_flags = 0;
        Render();
        EXPECT_EQ((shadow->state_flags & QXOBJ_HIDDEN) != 0, (flags & 0x1) != 0);
    }
    qxitem_set(&record.obj, &fighter->header); // alive: the shadow stays shown
    shadow->state_flags = 0;
    Render();
    EXPECT_EQ(shadow->state_flags & QXOBJ_HIDDEN, 0);
    bgnd_flags = 0;
    p1_pdata = nullptr;
    p1_obj = p1_shadow_obj = nullptr;
}

TEST_F(FrameRender, AScreenshotGoesToTheNextNumberedFile) {
    namespace fs = std::filesystem;
    const fs::path work = fs::path(testing::TempDir()) / ("shots_" + std::to_string(getpid()));
    fs::create_directories(work / "artgc");
    const fs::path here = fs::current_path();
    fs::current_path(work);
    ASSERT_TRUE(RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA)); // as at start-up
    capture_num = 1;
    for (const char* name : {"001.tga", "002.tga"}) {
        save_screen = 1;
        Render();
        EXPECT_EQ(save_screen, 0);
        ASSERT_TRUE(fs::exists(work / "artgc" / name)) << name;
        EXPECT_GE(fs::file_size(work / "artgc" / name),
                  18u + kSize * kSize * 3); // the frame's size
    }
    EXPECT_EQ(capture_num, 3);
    fs::current_path(here);
    fs::remove_all(work);
}

s32 g_pipe_held = -1;

TEST_F(FrameRender, ASnapshotDrawsHoldingTheRenderPipe) {
    AmbientLight(1.0f);
    Quad(0.0f, {220, 30, 30, 128}, true, 0x10);
    const transl_render_ops saved = transl_ops;
    transl_ops.atomic = [](RpAtomic* a) {
        g_pipe_held = gp_mutex.count;
        return render_qxatomic(a);
    };
    g_pipe_held = -1;
    RwTexture* shot = CameraSnapShot(64, 64); // from a process: nobody holds the pipe
    transl_ops = saved;
    ASSERT_NE(shot, nullptr);
    EXPECT_GE(g_pipe_held, 1);
    EXPECT_EQ(gp_mutex.count, 0); // and it is given back
    RwTextureDestroy(shot);
}

TEST_F(FrameRender, TheFirstPassDrawsEveryAtomicFromAFixedPlace) {
    start_first_pass_render();
    EXPECT_EQ(f_render_all_atomics, 1u);
    EXPECT_FLOAT_EQ(camera_obj->pos.z, -50.0f);
    EXPECT_FLOAT_EQ(RwFrameGetLTM(camera_obj->frame)->pos.z, -50.0f);
    end_first_pass_render();
    EXPECT_EQ(f_render_all_atomics, 0u);
}

TEST_F(FrameRender, FogLastsForThe3DPassOnly) {
    turn_fog_on();
    fog_color_real[0] = 0.5f;
    fog_color_real[1] = 0.25f;
    fog_color_real[2] = 1.0f;
    fog_distance = 3.0f;
    setup_default_render_state();
    RwUInt32 enabled = 0;
    RwRenderStateGet(rwRENDERSTATEFOGENABLE, &enabled);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(fog_color, 0xFF7F3FFFu); // each component times 255, truncated
    EXPECT_FLOAT_EQ(Camera->fogPlane, 3.0f);
    Render();
    RwRenderStateGet(rwRENDERSTATEFOGENABLE, &enabled);
    EXPECT_EQ(enabled, 0u); // switched off before the flat layers
    turn_fog_off();
    EXPECT_EQ(fog_on, 0);
    EXPECT_EQ(fog_color_real[3], 0.0f);
    fog_distance = 0.01f;
}

TEST_F(FrameRender, TheSkyIsLitByItsOwnLightAloneAndDrawnFirst) {
    // A dim arena ambient light on a carrier, as the one arena stores it for its sky, and a sky
    // quad far behind a lit quad.
    const light_def sky_light = {LIGHT_AMBIENT, [] { return 1.0f; }, 0, {0.2f, 0.2f, 0.2f, 1}};
    yrvanent_bgnd_amb_light = load_light(&sky_light, &bgnd_light_list, nullptr);
    ASSERT_NE(yrvanent_bgnd_amb_light, nullptr);
    RpLight* light = find_qxx_rplight_in_obj(yrvanent_bgnd_amb_light)->light;
    qxobj* sky = Quad(30.0f, {100, 150, 250, 255}, false, 0, 20.0f);
    fgnd_qxobj_list = nullptr; // the sky is drawn by the sky pass only
    bgnd_sky_obj = sky;
    bgnd_sky_clip_distance = 100.0f; // beyond the camera's 50
    AmbientLight(1.0f);
    Quad(0.0f, {220, 30, 30, 255}, false, 0x10, 0.3f);
    Render();
    const std::vector<RwUInt8> px = Picture(nullptr, "sky");
    EXPECT_TRUE(Near(At(px, 4, 4), {100, 150, 250}, 3)); // lit white, not by 0.2
    EXPECT_TRUE(Near(At(px, 32, 32), {220, 30, 30}, 3));
    EXPECT_FLOAT_EQ(RpLightGetColor(light)->red, 0.2f); // given back
    EXPECT_EQ(RpLightGetFlags(light) & rpLIGHTLIGHTATOMICS, 0u);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(Camera), 50.0f);
    bgnd_sky_obj = nullptr;
    yrvanent_bgnd_amb_light = nullptr;
}

TEST_F(FrameRender, TheScreenChangeEndsAFadeInProgress) {
    AmbientLight(1.0f);
    Quad(0.0f, {220, 30, 30, 255}, false, 0x10);
    start_qxpfx_FadeSnapShot();
    ASSERT_NE(fading_screen.screen_object, nullptr);
    RunTicks(3);
    display_shutdown();
    shut_down_ = true;
    EXPECT_EQ(fading_screen.snapshot, nullptr);
    EXPECT_EQ(fading_screen.screen_object, nullptr);
    EXPECT_EQ(World, nullptr);
    EXPECT_EQ(Camera, nullptr);
    RunTicks(70); // the fade process runs out with nothing left to release
    EXPECT_EQ(fading_screen.snapshot, nullptr);
}

} // namespace
