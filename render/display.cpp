#include "render/display.h"

#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwRenderState.h"
#include "stage/cam.h"

#include <cstdint>

#include "assets/gcinstance.h"
#include "assets/qx_fileinfo.h"
#include "fight/game.h"
#include "kernel/gcInit.h"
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
#include "kernel/qx_struct.h"
#include "kernel/switch.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RtCharset.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RxPipeline.h"
#include "platform/os/OSCache.h"
#include "stage/cam.h"

s32 screen_width = 0;
s32 screen_height = 0;

RpWorld* World = nullptr;
RwMatrix camera_facing_matrix_ay = {{1, 0, 0}, rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY,
                                    {0, 1, 0}, 0,
                                    {0, 0, 1}, 0,
                                    {0, 0, 0}, 0};

s32 set_render_state(s32 state, u32 value) {
    return RwRenderStateSet(static_cast<RwRenderState>(state),
                            reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
}

void update_camera_facing_matrix() {
    if (qxobj* cam = reinterpret_cast<qxobj*>(qxitem_get(&camera_item))) {
        RwV3d angles = {0.0f, cam->ang.y + kQxPi, 0.0f};
        if (angles.y > kQxTwoPi) angles.y -= kQxTwoPi;
        YXZ_angles_to_RwMatrix(&angles, &camera_facing_matrix_ay);
        return;
    }
    RwMatrix& m = camera_facing_matrix_ay;
    m.right = {1, 0, 0};
    m.up = {0, 1, 0};
    m.at = {0, 0, 1};
    m.pos = {0, 0, 0};
    m.flags |= rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY;
}

s32 add_clump_to_world(RpWorld* world, RpClump* clump) {
    if (!world || !clump) return 0;
    return RpWorldAddClump(world, clump) ? 1 : 0;
}

void pull_clump_from_world(RpClump* clump) {
    // The clump's own world: the game has only World, and this never names a world it is not in.
    if (clump)
        if (RpWorld* w = RpClumpGetWorld(clump)) RpWorldRemoveClump(w, clump);
}

RwRGBA background_color = {0, 0, 0, 0};
RwRGBA load_meter_bgnd_color = {0, 0, 0, 0};

s32 fog_on = 0;
s32 fog_type = 1;
f32 fog_distance = 0.01f;
f32 fog_density = 1.0f;
f32 fog_color_real[4] = {1.0f, 1.0f, 1.0f, 1.0f};
u32 fog_color = 0xFFFFFFFFu;

namespace {

void* as_value(u32 v) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(v));
}

RpLight* destroy_light(RpLight* light, void* data) {
    RpWorldRemoveLight(static_cast<RpWorld*>(data), light);
    if (RwFrame* frame = RpLightGetFrame(light)) {
        RpLightSetFrame(light, nullptr);
        RwFrameDestroy(frame);
    }
    RpLightDestroy(light);
    return light;
}

void clear_and_show(RwCamera* camera, const RwRGBA* colour) {
    RwCameraClear(camera, colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(camera);
    RwCameraEndUpdate(camera);
    RwCameraShowRaster(camera, nullptr, 1);
}

} // namespace

s32 init_display() {
    RpMatGCAlphaPassInstallDeviceHooks();
    if (!RwEngineInit(setup_memory_functions(), 0, 0x200000)) return 0;
    init_debug_message_handler();
    struct attach_step {
        RwBool (*attach)();
        const char* message;
    };
    static const attach_step kAttach[] = {
        {RpWorldPluginAttach, "RpWorldPluginAttach failed."},
        {RpSkinPluginAttach, "RpSkinPluginAttach failed."},
        {RpHAnimPluginAttach, "RpHAnimPluginAttach failed."},
        {RpMatFXPluginAttach, "RpMatFXPluginAttach failed."},
        {RpClumpQxobjPluginAttach, "RpClumpQxobjPluginAttach failed."},
        {RpAtomicQxsobjPluginAttach, "RpAtomicQxsobjPluginAttach failed."},
        {RpMaterialQxmaterialPluginAttach, "RpMaterialQxmaterialPluginAttach failed."},
        {RpClumpPackedModelPluginAttach, "RpClumpPackedModelPluginAttach failed."},
    };
    for (const attach_step& a : kAttach)
        if (!a.attach()) {
            debug_error_message(a.message);
            return 0;
        }
    RwEngineOpenParams params = {nullptr};
    if (!RwEngineOpen(&params)) {
        RwEngineTerm();
        return 0;
    }
    TurnOffGXVerify();
    if (!select_display_device()) return 0;
    RwEngineSetVideoMode(0);
    if (!RwEngineStart()) {
        RwEngineClose();
        RwEngineTerm();
        return 0;
    }
    void* xfb[2];
    RwGameCubeGetXFBs(&xfb[0], &xfb[1]);
    for (void* b : xfb)
        DCInvalidateRange(b, 640 * 480 * 2);
    disable_default_filesystem();
    init_transl_system();
    return RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA) ? 1 : 0;
}

void shut_down_renderware() {
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
}

void display_shutdown() {
    destroy_qxptrs(master_clean_up_list);
    master_clean_up_list = nullptr;
    CameraDestroy(Camera);
    Camera = nullptr;
    qxitem_clear(&camera_item);
    if (World) {
        RpWorldForAllLights(World, destroy_light, World);
        RpWorldDestroy(World);
        World = nullptr;
    }
}

void Render() {
    if (display_off) {
        if (Camera) clear_and_show(Camera, &load_meter_bgnd_color);
        return;
    }
    if (!Camera) return;
    if (f_load_meter_active) {
        clear_and_show(Camera, &load_meter_bgnd_color);
        return;
    }
    force_rw_lights();
    RwCameraClear(Camera, &background_color, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraSetProjection(Camera, rwPERSPECTIVE);
    RwCameraBeginUpdate(Camera);
    setup_default_render_state();
    render_fgnd_qxobjs();
    render_transl_atomics();
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, as_value(0));
    render_screen_objs();
    render_string_objs();
    render_fade_objs();
    render_msg_objs();
    RtCharsetBufferFlush();
    RwCameraEndUpdate(Camera);
    RwCameraShowRaster(Camera, nullptr, 1);
}

void turn_display_on() {
    display_off = 0;
}

void turn_display_off() {
    display_off = 1;
}

void wait_for_display_to_flush() {
    _rwDlTokenWaitDone(_RwDlTokenCurrent);
}

void set_background_color(u8 r, u8 g, u8 b, u8 a) {
    background_color = {r, g, b, a};
}

void setup_default_render_state() {
    set_render_state(rwRENDERSTATECULLMODE, 2);
    set_render_state(rwRENDERSTATEZWRITEENABLE, 1);
    set_render_state(rwRENDERSTATEZTESTENABLE, 1);
    set_render_state(rwRENDERSTATESHADEMODE, 2);
    set_render_state(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    set_render_state(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    update_fog_render_states();
}

void update_fog_render_states() {
    if (!fog_on) {
        set_render_state(rwRENDERSTATEFOGENABLE, 0);
        return;
    }
    set_render_state(rwRENDERSTATEFOGENABLE, 1);
    set_render_state(rwRENDERSTATEFOGTYPE, u32(fog_type));
    const u32 r = u32(fog_color_real[0] * 255.0f);
    const u32 g = u32(fog_color_real[1] * 255.0f);
    const u32 b = u32(fog_color_real[2] * 255.0f);
    fog_color = 255u << 24 | r << 16 | g << 8 | b;
    set_render_state(rwRENDERSTATEFOGCOLOR, fog_color);
    if (Camera) Camera->fogPlane = fog_distance;
}

void turn_fog_on() {
    fog_on = 1;
}

void turn_fog_off() {
    fog_on = 0;
    for (f32& c : fog_color_real)
        c = 0.0f;
}
