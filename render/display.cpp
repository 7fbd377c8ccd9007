/*
 * Starts and stops the render engine, draws the frame and offers what is built on a drawn frame:
 * camera snapshots, the fade from one picture to the next and screen captures. Render chooses
 * between a blank screen, the load meter and the full scene, which goes from sky to solid objects,
 * translucent ones and 2D. CameraSnapShot runs Render again with the global Camera swapped for its
 * own, so Render must cope with being entered from a process or from its own tail. Fog lives in
 * globals that reach the engine when the default render state is set.
 */
#include "render/display.h"

#include "assets/gcinstance.h"
#include "assets/qx_fileinfo.h"
#include "fight/collision.h"
#include "fight/game.h"
#include "frontend/menu.h"
#include "kernel/gcInit.h"
#include "kernel/gcio.h"
#include "kernel/gcutils.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "persist/mcardmsg_render.h"
#include "render/alphapass.h"
#include "render/fonts.h"
#include "render/gcdisplay.h"
#include "render/image.h"
#include "render/light.h"
#include "render/qx_plugins.h"
#include "render/qx_transl.h"
#include "render/tga.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "rig/plyr_effects.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RtCharset.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/kit3d/RxPipeline.h"
#include "platform/os/OSCache.h"
#include "platform/os/OSReport.h"
#include "render/RpMatTexTransform.h"
#include "render/shadow.h"
#include "render/highlight_skin.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cstdint>
#include <cstdio>

s32 screen_width = 0;
s32 screen_height = 0;
void* game_hwnd = nullptr;

RpWorld* World = nullptr;
// Starts as the identity with flags to match, so it can be used before a camera has been seen.
RwMatrix camera_facing_matrix_ay = {{1, 0, 0}, rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY,
                                    {0, 1, 0}, 0,
                                    {0, 0, 1}, 0,
                                    {0, 0, 0}, 0};

RwRGBA background_color = {0, 0, 0, 0};
RwRGBA load_meter_bgnd_color = {0, 0, 0, 0};
s32 save_screen = 0;
s32 show_ticks = 0;
s32 capture_num = 1;

s32 fog_on = 0;
s32 fog_type = 1;
f32 fog_distance = 0.01f;
f32 fog_density = 1.0f;
// Channels run from 0 to 1. The packed fog_color is rebuilt from the first three whenever fog
// states are set, so a colour written there directly is lost.
f32 fog_color_real[4] = {1.0f, 1.0f, 1.0f, 1.0f};
u32 fog_color = 0xFFFFFFFFu;

// Shared by the snapshot code, the fade process and Render, which leaves out the menu, the 2D
// layers and the flip while taking is set.
fading_screen_state fading_screen = {nullptr, 0, 0.0f, nullptr};

// The packed-model plug-in of our in-place loader follows the chain's nine.
display_plugin display_plugins[DISPLAY_PLUGIN_COUNT] = {
    {RpWorldPluginAttach, "RpWorldPluginAttach failed."},
    {RpSkinPluginAttach, "RpSkinPluginAttach failed."},
    {RpHAnimPluginAttach, "RpHAnimPluginAttach failed."},
    {specskin_plugin_attach, "specskin_plugin_attach failed."},
    {RpMatFXPluginAttach, "RpMatFXPluginAttach failed."},
    {RpMatTexTransformAttach, "RpMatTexTransformPluginAttach failed."},
    {RpClumpQxobjPluginAttach, "RpClumpQxobjPluginAttach failed."},
    {RpAtomicQxsobjPluginAttach, "RpAtomicQxsobjPluginAttach failed."},
    {RpMaterialQxmaterialPluginAttach, "RpMaterialQxmaterialPluginAttach failed."},
    {RpClumpPackedModelPluginAttach, "RpClumpPackedModelPluginAttach failed."},
};

namespace {

// The fade process's data: cleared and never read.
struct qxpdata_fade_snapshot {
    qxhdr header;
    u8 unused[4012];
};

// The engine takes render-state values as pointers, so the number is widened to pointer size
// first.
void* as_value(u32 v) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(v));
}

// Switches off the engine state only; fog_on is kept, so the next default set-up brings the fog
// back.
void fog_off_now() {
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, as_value(0));
}

void clear_to(RwCamera* camera, const RwRGBA* colour) {
    RwCameraClear(camera, colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
}

void show(RwCamera* camera) {
    RwCameraShowRaster(camera, game_hwnd, 1);
}

// Shadows and floor reflections of both fighters.
void update_fighter_shadows() {
    struct fighter {
        qxpdata_plyr* record;
        qxobj* obj;
        qxobj* shadow;
    };
    const fighter fighters[2] = {{p1_pdata, p1_obj, p1_shadow_obj},
                                 {p2_pdata, p2_obj, p2_shadow_obj}};
    for (const fighter& f : fighters) {
        // A fighter without record, object or shadow is passed over, so this can run with one
        // fighter or none.
        if (!f.record || !f.obj || !f.shadow) continue;
        // The record may outlive its object; the shadow is then hidden instead of being drawn for
        // nobody.
        if (!qxitem_get(&f.record->obj)) {
            f.shadow->state_flags |= QXOBJ_HIDDEN;
            continue;
        }
        const qxobj* box = f.record->shadow_box;
        // A hidden shadow box leaves the shadow as it stands, neither updated nor mirrored.
        if (box && (box->state_flags & QXOBJ_HIDDEN)) continue;
        UpdateShadow(f.obj, f.record, f.shadow);
        if (bgnd_flags & 0x8) mirror_guy(f.obj, f.shadow, f.record);
    }
}

// The sky, lit by the arena's sky light alone, without fog and with its own far plane.
void render_sky() {
    RpLight* light = nullptr;
    RwRGBAReal colour = {};
    if (yrvanent_bgnd_amb_light)
        if (qxx_rplight* l = find_qxx_rplight_in_obj(yrvanent_bgnd_amb_light)) light = l->light;
    if (light) {
        // Copied by value before the light turns white, to be put back after the sky is drawn.
        colour = *RpLightGetColor(light);
        const RwRGBAReal white = {1.0f, 1.0f, 1.0f, 1.0f};
        RpLightSetColor(light, &white);
        RpLightSetFlags(light, RpLightGetFlags(light) | rpLIGHTLIGHTATOMICS);
    }
    // The camera works out its projection when an update begins, so the far plane is changed
    // before that and restored after the update has ended.
    const RwReal far_clip = RwCameraGetFarClipPlane(Camera);
    RwCameraSetFarClipPlane(Camera, bgnd_sky_clip_distance);
    RwCameraBeginUpdate(Camera);
    const s32 fog = fog_on;
    // Zero only while the default states are set, which turns fog off for the sky. The setting is
    // back at once, so Render's own set-up finds it again.
    fog_on = 0;
    setup_default_render_state();
    fog_on = fog;
    if (bgnd_sky_obj->clump[0]) RpClumpRender(bgnd_sky_obj->clump[0]);
    RwCameraEndUpdate(Camera);
    RwCameraSetFarClipPlane(Camera, far_clip);
    if (light) {
        RpLightSetColor(light, &colour);
        // The flag is cleared whatever it was before, so outside the sky this light does not light
        // atomics.
        RpLightSetFlags(light, RpLightGetFlags(light) & ~u32(rpLIGHTLIGHTATOMICS));
    }
}

} // namespace

// Returns 1 once everything is up and 0 at the first step that fails. The order is fixed by the
// engine: init, plug-ins, open, choice of device, start.
s32 init_display() {
    // Comes before the plug-ins because the world attach already calls into the hooks.
    RpMatGCAlphaPassInstallDeviceHooks();
    if (!RwEngineInit(setup_memory_functions(), 0, 0x200000)) return 0;
    init_debug_message_handler();
    // Plug-ins can be registered only between init and open, as they enlarge the engine's objects.
    // They attach in table order, the world first.
    for (const display_plugin& p : display_plugins)
        if (!p.attach()) {
            debug_error_message(p.message);
            // The debug channel prints nothing; a start-up that stops here must say why.
            OSReport("%s\n", p.message);
            return 0;
        }
    RwEngineOpenParams params = {game_hwnd};
    if (!RwEngineOpen(&params)) {
        RwEngineTerm();
        return 0;
    }
    TurnOffGXVerify();
    if (!select_display_device()) return 0;
    RwEngineSetVideoMode(0);
    // The engine is open by now, so it has to be closed before it is terminated.
    if (!RwEngineStart()) {
        RwEngineClose();
        RwEngineTerm();
        return 0;
    }
    void* xfb[2];
    RwGameCubeGetXFBs(&xfb[0], &xfb[1]);
    // Two bytes per pixel make 614400 bytes per buffer. Dropping the cached lines keeps old cache
    // contents from being written over the picture later.
    for (void* b : xfb)
        DCInvalidateRange(b, 640 * 480 * 2);
    disable_default_filesystem();
    init_transl_system();
    // The engine picks an image writer by file extension, so print_screen_to_tga depends on this
    // registration.
    return RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA) ? 1 : 0;
}

// Undoes start, open and init in reverse, after the fonts have gone while the engine still runs.
void shut_down_renderware() {
    pfxfont_system_shutdown();
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
}

void display_shutdown() {
    destroy_qxptrs(master_clean_up_list);
    master_clean_up_list = nullptr;
    pfxfont_system_shutdown();
    // Render tests this pointer before it draws the sky, so it must not stay set.
    bgnd_sky_obj = nullptr;
    close_2d_rw();
    CameraDestroy(Camera);
    Camera = nullptr;
    // Without this handle the camera-facing matrix falls back to the identity.
    qxitem_clear(&camera_item);
    destroy_shadow_system();
    DeleteCameraSnapShot();
    if (World) {
        // The lights are taken out and freed while the world still exists; it is passed along as
        // the callback's data.
        RpWorldForAllLights(World, destroy_light, World);
        RpWorldDestroy(World);
        World = nullptr;
    }
}

void Render() {
    // Still clears and shows the screen, so an old picture does not stay up.
    if (display_off) {
        if (Camera) {
            clear_to(Camera, &load_meter_bgnd_color);
            RwCameraBeginUpdate(Camera);
            RwCameraEndUpdate(Camera);
            show(Camera);
        }
        return;
    }
    // While the load meter is up only screen objects are drawn, without fog and without touching
    // the world.
    if (f_load_meter_active) {
        if (Camera) {
            clear_to(Camera, &load_meter_bgnd_color);
            RwCameraBeginUpdate(Camera);
            fog_off_now();
            render_screen_objs();
            RwCameraEndUpdate(Camera);
            show(Camera);
        }
        return;
    }
    force_rw_lights();
    if (reseed_rnd_tbl) reload_rnd_tbl();
    // Done before the main camera's update begins, and even when there is no camera.
    if (bgnd_flags & 0x1) update_fighter_shadows();
    // Nothing more can be drawn without a camera.
    if (!Camera) return;
    clear_to(Camera, &background_color);
    RwCameraSetProjection(Camera, rwPERSPECTIVE);
    // The sky has its own begin and end. The buffers are not cleared again afterwards, so the
    // scene is drawn over it.
    if (bgnd_sky_obj) render_sky();
    RwCameraBeginUpdate(Camera);
    // Needed even after the sky's set-up, which left fog disabled.
    setup_default_render_state();
    pfx_count_begin();
    render_fgnd_qxobjs();
    // Particles must be in the tree before it is drawn, so that they come out in the same walk as
    // the translucent atomics, after the solid objects.
    insert_PFXlist_in_transl_tree();
    render_transl_atomics();
    // Gives what follows the default states, whatever the translucent pass has left set.
    setup_default_render_state();
    if (b_render_collision_regions) render_player_collision_regions();
    // The layers from here on are flat and must not be tinted by distance.
    fog_off_now();
    if (menu_on && !save_screen && !fading_screen.taking) menu_display_handler();
    if (!fading_screen.taking) {
        render_screen_objs();
        render_string_objs();
        RtCharsetBufferFlush();
    }
    render_fade_objs();
    render_msg_objs();
    if (show_ticks) debug_print_tick_count(500, 50);
    pfx_count_end();
    RwCameraEndUpdate(Camera);
    // A fade snapshot is drawn into a texture, so there is nothing to flip to the screen.
    if (!fading_screen.taking) show(Camera);
    if (save_screen) {
        // The frame must have left the graphics queue before a capture starts.
        wait_for_display_to_flush();
        print_screen_to_tga();
        save_screen = 0;
    }
}

void turn_display_on() {
    display_off = 0;
}

void turn_display_off() {
    display_off = 1;
}

void wait_for_display_to_flush() {
    // Blocks until the graphics processor has passed the newest token, and with it the drawing
    // queued before that.
    _rwDlTokenWaitDone(_RwDlTokenCurrent);
}

void set_background_color(u8 r, u8 g, u8 b, u8 a) {
    background_color = {r, g, b, a};
}

s32 add_clump_to_world(RpWorld* world, RpClump* clump) {
    if (!world || !clump) return 0;
    // Reduces the engine's pointer result to 1 or 0; a missing world or clump also gives 0.
    return RpWorldAddClump(world, clump) ? 1 : 0;
}

void pull_clump_from_world(RpClump* clump) {
    // The clump's own world: the game has only World, and this never names a world it is not in.
    if (clump)
        if (RpWorld* w = RpClumpGetWorld(clump)) RpWorldRemoveClump(w, clump);
}

// Has the form of a callback for RpWorldForAllLights. The frame is detached before it is
// destroyed, so the light does not point at freed memory. The returned pointer is only a sign to
// go on with the walk, as the light is gone by then.
RpLight* destroy_light(RpLight* light, void* world) {
    RpWorldRemoveLight(static_cast<RpWorld*>(world), light);
    if (RwFrame* frame = RpLightGetFrame(light)) {
        RpLightSetFrame(light, nullptr);
        RwFrameDestroy(frame);
    }
    RpLightDestroy(light);
    return light;
}

void setup_default_render_state() {
    set_render_state(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK);
    set_render_state(rwRENDERSTATEZWRITEENABLE, 1);
    set_render_state(rwRENDERSTATEZTESTENABLE, 1);
    set_render_state(rwRENDERSTATESHADEMODE, 2);
    set_render_state(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    set_render_state(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    // Fog follows the globals at the time of the call, which is how render_sky keeps it out.
    update_fog_render_states();
}

s32 set_render_state(s32 state, u32 value) {
    return RwRenderStateSet(static_cast<RwRenderState>(state), as_value(value));
}

void update_fog_render_states() {
    if (!fog_on) {
        set_render_state(rwRENDERSTATEFOGENABLE, 0);
        return;
    }
    set_render_state(rwRENDERSTATEFOGENABLE, 1);
    set_render_state(rwRENDERSTATEFOGTYPE, u32(fog_type));
    // The fraction is cut off: 0.5 gives 127. Values must lie between 0 and 1, as 1.2 would give
    // 306 and spill into the next channel.
    const u32 r = u32(fog_color_real[0] * 255.0f);
    const u32 g = u32(fog_color_real[1] * 255.0f);
    const u32 b = u32(fog_color_real[2] * 255.0f);
    // Alpha on top, then red, green and blue: 1, 0.5 and 0 pack to 0xFFFF7F00.
    fog_color = 255u << 24 | r << 16 | g << 8 | b;
    set_render_state(rwRENDERSTATEFOGCOLOR, fog_color);
    if (Camera) Camera->fogPlane = fog_distance;
}

void turn_fog_on() {
    fog_on = 1;
}

void turn_fog_off() {
    // The colour is lost as well, so fog turned on again is black until a new one is set.
    fog_on = 0;
    for (f32& c : fog_color_real)
        c = 0.0f;
}

void update_camera_facing_matrix() {
    if (qxobj* cam = reinterpret_cast<qxobj*>(qxitem_get(&camera_item))) {
        // Half a turn from the camera's yaw, so things face it. Pitch and roll stay 0, which keeps
        // them upright.
        RwV3d angles = {0.0f, cam->ang.y + kQxPi, 0.0f};
        // One subtraction is enough while the yaw is within a full turn: 4.0 becomes 7.14 and then
        // 0.86.
        if (angles.y > kQxTwoPi) angles.y -= kQxTwoPi;
        YXZ_angles_to_RwMatrix(&angles, &camera_facing_matrix_ay);
        return;
    }
    RwMatrix& m = camera_facing_matrix_ay;
    m.right = {1, 0, 0};
    m.up = {0, 1, 0};
    m.at = {0, 0, 1};
    m.pos = {0, 0, 0};
    // The flags have to agree with the contents, because the engine may skip the arithmetic for a
    // matrix marked as identity.
    m.flags |= rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY;
}

void start_first_pass_render() {
    if (qxobj* cam = reinterpret_cast<qxobj*>(qxitem_get(&camera_item))) {
        cam->pos = {0.0f, 0.0f, -50.0f};
        cam->ang = {0.0f, 0.0f, 0.0f};
        // The fields were written directly, so the dirty bits tell update_qxobj to carry them over
        // at once.
        cam->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        update_qxobj(cam);
    }
    f_render_all_atomics = 1;
    create_fade_box();
}

// Counterpart of start_first_pass_render; the flag and the fade box both last until this call.
void end_first_pass_render() {
    f_render_all_atomics = 0;
    destroy_fade_box();
}

RwTexture* CameraSnapShot(s32 width, s32 height) {
    // The snapshot copies the game camera's placement and is drawn in its world.
    if (!Camera || !World) return nullptr;
    RwRaster* colour = RwRasterCreate(width, height, 32, rwRASTERTYPECAMERATEXTURE);
    RwRaster* depth = RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER);
    RwFrame* frame = RwFrameCreate();
    RwCamera* camera = RwCameraCreate();
    // Tested together, so that whichever of the four were made are released in one place.
    if (!colour || !depth || !frame || !camera) {
        if (camera) RwCameraDestroy(camera);
        if (frame) RwFrameDestroy(frame);
        if (depth) RwRasterDestroy(depth);
        if (colour) RwRasterDestroy(colour);
        return nullptr;
    }
    if (RwFrame* source = RwCameraGetFrame(Camera))
        *RwFrameGetMatrix(frame) = *RwFrameGetMatrix(source);
    RwCameraSetRaster(camera, colour);
    RwCameraSetZRaster(camera, depth);
    RwCameraSetFrame(camera, frame);
    // The arena table is not built: its clip planes are those the arena gave the game camera.
    RwCameraSetNearClipPlane(camera, RwCameraGetNearClipPlane(Camera));
    RwCameraSetFarClipPlane(camera, RwCameraGetFarClipPlane(Camera));
    RwCameraSetViewWindow(camera, RwCameraGetViewWindow(Camera));
    // The camera must belong to the world to draw its contents.
    RpWorldAddCamera(World, camera);

    // From here on the texture owns the colour raster, and the caller owns the texture. If this
    // fails, the raster is still ours and is freed below.
    RwTexture* texture = RwTextureCreate(colour);
    if (texture) {
        // Replaces the matrix with itself: the values stay, but the frame is marked as changed,
        // which writing the matrix directly did not do.
        RwFrameTransform(frame, RwFrameGetMatrix(frame), rwCOMBINEREPLACE);
        // A frame drawn from inside a process holds the render pipe like any other.
        gc_grab_renderpipe();
        RwCamera* saved = Camera;
        // Render draws through the global, which must be restored before the temporary camera is
        // destroyed.
        Camera = camera;
        Render();
        // Brings the finished picture into the raster while the pipe is still held.
        RwGameCubeCameraTextureFlush(colour, TRUE);
        Camera = saved;
        gc_release_renderpipe();
    }

    // Frame and rasters are unhooked before they are freed, so the camera never refers to
    // something already gone.
    RwCameraSetFrame(camera, nullptr);
    RwFrameDestroy(frame);
    RwCameraSetZRaster(camera, nullptr);
    RwRasterDestroy(depth);
    RwCameraSetRaster(camera, nullptr);
    if (!texture) RwRasterDestroy(colour);
    RpWorldRemoveCamera(World, camera);
    RwCameraDestroy(camera);
    return texture;
}

RwTexture* TakeCameraSnapShot() {
    // The old picture goes first, so two are not held at once. If the new one fails, the pointer
    // is null.
    if (fading_screen.snapshot) RwTextureDestroy(fading_screen.snapshot);
    fading_screen.snapshot = CameraSnapShot(256, 256);
    return fading_screen.snapshot;
}

void DeleteCameraSnapShot() {
    if (fading_screen.snapshot) {
        RwTextureDestroy(fading_screen.snapshot);
        fading_screen.snapshot = nullptr;
    }
    if (screen_obj* o = fading_screen.screen_object) {
        // A zero instance means the object was destroyed elsewhere, and then only the pointer is
        // dropped.
        if (o->header.instance) qxhdr_destroy(&o->header);
        fading_screen.screen_object = nullptr;
    }
}

void start_qxpfx_FadeSnapShot() {
    fading_screen.taking = 1;
    TakeCameraSnapShot();
    fading_screen.taking = 0;
    if (!fading_screen.snapshot) {
        DeleteCameraSnapShot();
        return;
    }
    fading_screen.alpha = 255.0f;
    RwRaster* r = RwTextureGetRaster(fading_screen.snapshot);
    // Set before the screen object is made, so that a size taken from the original dimensions is
    // the screen's and not 256 by 256.
    r->originalWidth = screen_width;
    r->originalHeight = screen_height;
    fading_screen.screen_object =
        load_2d_pfxobj_with_texture(OID_FADE_SNAPSHOT, fading_screen.snapshot, 0);
    if (!fading_screen.screen_object) {
        DeleteCameraSnapShot();
        return;
    }
    fading_screen.screen_object->x = 0;
    fading_screen.screen_object->y = 0;
    // Without the process nothing would fade the picture out, so it is dropped at once.
    if (!create_qxproc_generic_nostack(PID_FADE_SNAPSHOT, 39, p_qxpfx_fadingrun,
                                       sizeof(qxpdata_fade_snapshot), nullptr))
        DeleteCameraSnapShot();
}

f32 p_qxpfx_fadingrun() {
    // At game speed 1 the alpha falls from 255 to 3 in 63 ticks; the 64th takes it to -1 and ends
    // the fade.
    fading_screen.alpha -= 4.0f * game_speed;
    screen_obj* o = fading_screen.screen_object;
    if (fading_screen.alpha <= 0.0f) {
        if (o) {
            // Released here once: destroying the object must not release it again.
            pfx2d_free_obj(o->quad);
            o->quad = nullptr;
        }
        DeleteCameraSnapShot();
        // A negative result ends the process, while 1 runs it again on the next tick.
        return -1.0f;
    }
    if (o) pfx_2d_obj_set_alpha(o, u8(s32(fading_screen.alpha)));
    return 1.0f;
}

void print_screen_to_tga() {
    RwRaster* buffer = Camera ? RwCameraGetRaster(Camera) : nullptr;
    if (!buffer) return;
    const s32 width = buffer->width, height = buffer->height;
    // Cleared before the snapshot, because CameraSnapShot runs Render, which would otherwise see
    // the flag and come back here without end.
    save_screen = 0;
    RwTexture* snap = CameraSnapShot(640, 480);
    if (!snap) return;
    RwRaster* raster = RwTextureGetRaster(snap);
    // Pixels can be read only under a lock, and the exits after this point release it before the
    // texture is destroyed.
    if (!RwRasterLock(raster, 0, rwRASTERLOCKREAD)) {
        RwTextureDestroy(snap);
        return;
    }
    RwImage* image = RwImageCreate(width, height, 32);
    if (!image) {
        RwRasterUnlock(raster);
        RwTextureDestroy(snap);
        return;
    }
    char name[16];
    std::snprintf(name, sizeof name, "%03d.tga", capture_num);
    // Goes up even if the file is not written, so numbers can be missing: 001.tga, 003.tga.
    ++capture_num;
    const qx_path path = pathname_create(name, 1);
    RwImageAllocatePixels(image);
    RwImageSetFromRaster(image, raster);
    // The USB file system is active only around the write, and the standard one is back before
    // anything else opens a file.
    set_usb_fs();
    if (path.c_str()) RwImageWrite(image, path.c_str());
    restore_std_fs();
    RwImageDestroy(image);
    RwRasterUnlock(raster);
    RwTextureDestroy(snap);
}

void debug_print_tick_count(s32 x, s32 y) {
    char text[32];
    // Pads to two digits, so tick 7 reads "Tick = 07". The text is buffered and appears when the
    // charset buffer is flushed.
    std::snprintf(text, sizeof text, "Tick = %02u", exec_tick_ctr);
    RtCharsetPrintBuffered(std_charset, text, x, y, FALSE);
}
