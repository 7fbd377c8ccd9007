/*
 * Holds a camera's placement, projection and target and turns them into GX state. The setters
 * store values and keep the derived ones, the depth factors and the reciprocal window, in step.
 * Begin update syncs the dirty frames, rebuilds the view matrix, records the camera in g_current
 * and loads pixel format, viewport and projection; end update copies a camera texture out and
 * drops g_current. A projection change between the two reaches GX only through another
 * camera_load_projection. Clearing and the sphere test need no open update, and showing a raster
 * comes after the drawing is finished.
 */
#include "platform/kit3d/RwCamera.h"

#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXState.h"
#include "platform/kit3d/EngineModules.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/vi/VI.h"

#include <cmath>
#include <cstring>

namespace kit {
// A const at namespace scope has internal linkage by default; extern lets other sources link to
// this size.
extern const RwInt32 kCameraSize = sizeof(RwCamera);
}

namespace {

// The camera between begin and end update, not owned. Destroying that camera resets it, so it
// can't dangle.
RwCamera* g_current = nullptr;
// Index, 0 or 1, of the external frame buffer the next shown frame is copied to.
RwUInt32 g_nextXfb = 0;
// Aligned to 32 bytes because GX copies write memory in 32-byte units.
alignas(32) RwUInt8 g_clearScratch[64]; // one RGBA8 tile: what a 2 x 2 copy writes

// The camera's rectangle of the frame buffer: its raster's offset and size (a sub-raster's
// rectangle of its parent), inside the 640 x 528 frame buffer.
void target_rect(const RwCamera* c, RwInt32* x, RwInt32* y, RwInt32* w, RwInt32* h) {
    *x = c->frameBuffer ? c->frameBuffer->nOffsetX : 0;
    *y = c->frameBuffer ? c->frameBuffer->nOffsetY : 0;
    *w = c->frameBuffer ? c->frameBuffer->width : 640;
    *h = c->frameBuffer ? c->frameBuffer->height : 480;
    // The offset is limited before the size, so the room left is at least one pixel: x = 100 with
    // w = 600 gives w = 540, and x = 700 becomes 639 with w at most 1.
    if (*x > 639) *x = 639;
    if (*y > 527) *y = 527;
    if (*w > 640 - *x) *w = 640 - *x;
    if (*h > 528 - *y) *h = 528 - *y;
}

// What is shown: the whole of the raster's parent.
void display_size(const RwCamera* c, RwInt32* w, RwInt32* h) {
    const RwRaster* top = c->frameBuffer ? c->frameBuffer->parent : nullptr;
    *w = top ? top->originalWidth : 640;
    *h = top ? top->originalHeight : 480;
    // Keeps the display copy's source inside the 640 x 528 frame buffer.
    if (*w > 640) *w = 640;
    if (*h > 528) *h = 528;
}

// A camera without a raster counts as drawing to the frame, so callers need no null check of their
// own.
bool is_texture_target(const RwCamera* c) {
    return c->frameBuffer && RwRasterGetType(c->frameBuffer) == rwRASTERTYPECAMERATEXTURE;
}

// Derives the depth factors from the clip planes; whatever changes a plane or the projection type
// has to call it again. With near 1 and far 5, zScale is -1.25 and zShift 1.25, so z = 1 gives 0
// and z = 5 gives 1.25 - 0.25 = 1.
void update_z(RwCamera* c) {
    const RwReal n = c->nearPlane, f = c->farPlane;
    // Written as !(f > n) so that equal planes, swapped planes and NaN all land here instead of in
    // the division.
    if (c->projectionType == rwPARALLEL || !(f > n)) {
        c->zScale = 0;
        c->zShift = 0;
    } else {
        c->zScale = -(f * n) / (f - n);
        c->zShift = f / (f - n);
    }
}

// Rebuilds the world-to-camera matrix from the frame's LTM, which RwFrameGetLTM brings up to date
// first. A camera without a frame is treated as standing at the origin with identity axes.
void update_view(RwCamera* c) {
    RwFrame* frame = rwObjectGetParent(c);
    RwMatrix ltm;
    if (frame)
        ltm = *RwFrameGetLTM(frame);
    else
        RwMatrixSetIdentity(&ltm);
    RwMatrix inv;
    // A singular LTM, such as one scaled to zero on an axis, has no inverse; identity keeps the
    // view matrix defined.
    if (!RwMatrixInvert(&inv, &ltm)) RwMatrixSetIdentity(&inv);
    // Negating the x component of all four rows mirrors camera-space x after the inverse. With an
    // identity frame the world point (1, 0, 5) becomes (-1, 0, 5).
    inv.right.x = -inv.right.x;
    inv.up.x = -inv.up.x;
    inv.at.x = -inv.at.x;
    inv.pos.x = -inv.pos.x;
    c->viewMatrix = inv;
}

// Shared by clear and begin update, so that both work on the frame buffer in the same format for a
// given target.
void set_pixel_format(const RwCamera* c) {
    // A camera texture keeps alpha: one-zero blending writes it as drawn.
    GXSetPixelFmt(is_texture_target(c) ? GX_PF_RGBA6_Z24 : GX_PF_RGB8_Z24, GX_ZC_LINEAR);
}

} // namespace

namespace kit {

RwCamera* current_camera() { return g_current; }

// Multiplies the point as a row vector: the matrix rows are the images of the world axes, and pos
// is added last. It uses the stored view matrix, so a frame moved since that was built isn't seen.
RwV3d camera_space(const RwCamera* c, const RwV3d& p) {
    const RwMatrix& m = c->viewMatrix;
    return {p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x,
            p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y,
            p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z};
}

// Loads viewport, scissor and projection from the camera's current fields. The matrix takes eye
// space with negative z ahead of the viewer, and GX clip depth runs from -w at the near plane to 0
// at the far plane.
void camera_load_projection(RwCamera* c) {
    RwInt32 x, y, w, h;
    target_rect(c, &x, &y, &w, &h);
    GXSetViewport(f32(x), f32(y), f32(w), f32(h), 0, 1);
    GXSetScissor(u32(x), u32(y), u32(w), u32(h));
    f32 p[4][4] = {};
    const RwReal n = c->nearPlane, f = c->farPlane;
    // Avoids dividing by zero or by a negative range when the planes are equal or swapped.
    const RwReal range = f > n ? f - n : 1.0f;
    p[0][0] = c->recipViewWindow.x;
    p[1][1] = c->recipViewWindow.y;
    if (c->projectionType == rwPARALLEL) {
        p[0][3] = -c->viewOffset.x * c->recipViewWindow.x;
        p[1][3] = -c->viewOffset.y * c->recipViewWindow.y;
        // At eye z = -near this row gives (near - far) / range = -1, and at -far it gives 0; w
        // stays 1, so depth is linear.
        p[2][2] = -1.0f / range;
        p[2][3] = -f / range;
        p[3][3] = 1.0f;
        GXSetProjection(p, GX_ORTHOGRAPHIC);
    } else {
        p[0][2] = -c->viewOffset.x * c->recipViewWindow.x;
        p[1][2] = -c->viewOffset.y * c->recipViewWindow.y;
        // At eye z = -near the row gives -near with w = near, so -1 after the divide; at -far the
        // two terms cancel to 0.
        p[2][2] = -n / range;
        p[2][3] = -(f * n) / range;
        p[3][2] = -1.0f;
        GXSetProjection(p, GX_PERSPECTIVE);
    }
}

} // namespace kit

// Fills in the defaults before the plug-in constructors run, so they see a usable camera. Rasters,
// view offset and world aren't assigned here and rely on plugin_alloc handing out zeroed memory.
// Returns null when the allocation or a constructor fails.
RwCamera* RwCameraCreate() {
    auto* c = static_cast<RwCamera*>(kit::plugin_alloc(kit::g_cameraRegistry));
    if (!c) return nullptr;
    c->object.object.type = rwCAMERATYPE;
    rwLLLinkInitialize(&c->object.lFrame);
    rwLLLinkInitialize(&c->inWorld);
    c->projectionType = rwPERSPECTIVE;
    RwMatrixSetIdentity(&c->viewMatrix);
    c->viewWindow = {1, 1};
    c->recipViewWindow = {1, 1};
    c->nearPlane = 0.05f;
    c->farPlane = 10.0f;
    c->fogPlane = 5.0f;
    update_z(c);
    if (!kit::plugin_construct(kit::g_cameraRegistry, c)) {
        RwFree(c);
        return nullptr;
    }
    return c;
}

// Leaves the world and the frame while the camera is still whole, then runs the plug-in
// destructors, and frees the memory last. Null gives FALSE.
RwBool RwCameraDestroy(RwCamera* camera) {
    if (!camera) return FALSE;
    if (g_current == camera) g_current = nullptr;
    if (camera->world) RpWorldRemoveCamera(camera->world, camera);
    _rwObjectHasFrameSetFrame(camera, nullptr);
    kit::plugin_destruct(kit::g_cameraRegistry, camera);
    RwFree(camera);
    return TRUE;
}

RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster) {
    camera->frameBuffer = raster;
    return camera;
}
RwRaster* RwCameraGetRaster(const RwCamera* camera) { return camera->frameBuffer; }
RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* zRaster) {
    camera->zBuffer = zRaster;
    return camera;
}
RwRaster* RwCameraGetZRaster(const RwCamera* camera) { return camera->zBuffer; }
RwCamera* RwCameraSetFrame(RwCamera* camera, RwFrame* frame) {
    _rwObjectHasFrameSetFrame(camera, frame);
    return camera;
}
RwFrame* RwCameraGetFrame(const RwCamera* camera) { return rwObjectGetParent(camera); }

// Rejects values other than the two real projections and leaves the camera unchanged; the depth
// factors depend on the type, so they are redone.
RwCamera* RwCameraSetProjection(RwCamera* camera, RwCameraProjection projection) {
    if (projection != rwPERSPECTIVE && projection != rwPARALLEL) return nullptr;
    camera->projectionType = projection;
    update_z(camera);
    return camera;
}
RwCameraProjection RwCameraGetProjection(const RwCamera* camera) { return camera->projectionType; }

// The plane isn't checked against the far one. When both are moved, a moment with far <= near just
// zeroes the depth factors until the second setter recomputes them.
RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, RwReal nearClip) {
    camera->nearPlane = nearClip;
    update_z(camera);
    return camera;
}
RwReal RwCameraGetNearClipPlane(const RwCamera* camera) { return camera->nearPlane; }
RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, RwReal farClip) {
    camera->farPlane = farClip;
    update_z(camera);
    return camera;
}
RwReal RwCameraGetFarClipPlane(const RwCamera* camera) { return camera->farPlane; }
RwCamera* RwCameraSetFogDistance(RwCamera* camera, RwReal fogDistance) {
    camera->fogPlane = fogDistance;
    return camera;
}
RwReal RwCameraGetFogDistance(const RwCamera* camera) { return camera->fogPlane; }

// The window must be positive on both axes because its reciprocal is stored; zero, negative and
// NaN return null with the camera unchanged. A window of 0.5 stores a reciprocal of 2.
RwCamera* RwCameraSetViewWindow(RwCamera* camera, const RwV2d* viewWindow) {
    if (!(viewWindow->x > 0) || !(viewWindow->y > 0)) return nullptr;
    camera->viewWindow = *viewWindow;
    camera->recipViewWindow = {1.0f / viewWindow->x, 1.0f / viewWindow->y};
    return camera;
}
const RwV2d* RwCameraGetViewWindow(const RwCamera* camera) { return &camera->viewWindow; }
RwCamera* RwCameraSetViewOffset(RwCamera* camera, const RwV2d* offset) {
    camera->viewOffset = *offset;
    return camera;
}
RwMatrix* RwCameraGetViewMatrix(RwCamera* camera) { return &camera->viewMatrix; }

// Clears through the copy hardware instead of drawing, so no begin update is needed. Without the
// image or depth bit, for instance with stencil alone, nothing happens.
RwCamera* RwCameraClear(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode) {
    if (!camera || !(clearMode & (rwCAMERACLEARIMAGE | rwCAMERACLEARZ))) return camera;
    RwInt32 x, y, w, h;
    target_rect(camera, &x, &y, &w, &h);
    set_pixel_format(camera);
    // A copy with clear over the camera's rectangle, into scratch, with the updates masked to
    // what is cleared; the copy settings are put back afterwards.
    gx::State& s = gx::state();
    // Read before the GX calls below overwrite them, so that a texture copy the game has set up
    // keeps its settings.
    const u16 src[4] = {s.tex_src[0], s.tex_src[1], s.tex_src[2], s.tex_src[3]};
    const u16 dstW = s.tex_dst_width, dstH = s.tex_dst_height;
    const u8 dstFmt = s.tex_dst_fmt, dstMip = s.tex_dst_mip;
    const GXColor clr = s.copy_clear;
    const u32 clrZ = s.copy_clear_z;
    const u8 cu = s.color_update, au = s.alpha_update, ze = s.z_enable, zf = s.z_func, zu = s.z_update;
    const bool image = clearMode & rwCAMERACLEARIMAGE, depth = clearMode & rwCAMERACLEARZ;
    // A null colour clears to black with zero alpha.
    const RwRGBA c = colour ? *colour : RwRGBA{0, 0, 0, 0};
    GXSetTexCopySrc(u16(x), u16(y), u16(w), u16(h));
    GXSetTexCopyDst(2, 2, GX_TF_RGBA8, GX_FALSE); // only the clear matters
    // 0xFFFFFF is the largest 24-bit depth, the far end of the range.
    GXSetCopyClear(GXColor{c.red, c.green, c.blue, c.alpha}, 0xFFFFFF);
    // The update masks also govern the clear: a depth-only clear leaves colour and alpha as they
    // were, and an image-only clear leaves depth.
    GXSetColorUpdate(image);
    GXSetAlphaUpdate(image);
    GXSetZMode(ze, GXCompare(zf), depth);
    GXCopyTex(g_clearScratch, GX_TRUE);
    GXSetTexCopySrc(src[0], src[1], src[2], src[3]);
    GXSetTexCopyDst(dstW, dstH, dstFmt, dstMip);
    GXSetCopyClear(clr, clrZ);
    GXSetColorUpdate(cu);
    GXSetAlphaUpdate(au);
    GXSetZMode(ze, GXCompare(zf), zu);
    return camera;
}

// Frames are synced before the view matrix is built, and this covers every dirty hierarchy, so
// objects drawn in this update have current LTMs too.
RwCamera* RwCameraBeginUpdate(RwCamera* camera) {
    if (!camera) return nullptr;
    _rwFrameSyncDirty();
    update_view(camera);
    g_current = camera;
    set_pixel_format(camera);
    kit::camera_load_projection(camera);
    kit::renderstate_begin_update(camera);
    return camera;
}

// Copies a camera texture's rectangle into its pixels, then closes the update. A texture raster
// without pixels is skipped.
RwCamera* RwCameraEndUpdate(RwCamera* camera) {
    if (!camera) return nullptr;
    if (is_texture_target(camera) && camera->frameBuffer->cpPixels) {
        RwRaster* r = camera->frameBuffer;
        RwInt32 x, y, w, h;
        target_rect(camera, &x, &y, &w, &h);
        GXSetTexCopySrc(u16(x), u16(y), u16(w), u16(h));
        // The copy writes RGBA8, so the pixels need 4 bytes a texel: a 64 x 64 raster takes 16384
        // bytes.
        GXSetTexCopyDst(u16(r->width), u16(r->height), GX_TF_RGBA8, GX_FALSE);
        GXCopyTex(r->cpPixels, GX_FALSE);
    }
    // Another camera may have begun its update meanwhile; that one stays current.
    if (g_current == camera) g_current = nullptr;
    return camera;
}

// Copies the frame buffer from its top-left corner to the external buffer not used last time, so
// the picture on screen isn't overwritten. The copy doesn't clear; the next frame needs its own
// RwCameraClear.
RwCamera* RwCameraShowRaster(RwCamera* camera, void*, RwUInt32) {
    if (!camera) return nullptr;
    RwInt32 w, h;
    display_size(camera, &w, &h);
    void* xfb[2];
    RwGameCubeGetXFBs(&xfb[0], &xfb[1]);
    void* dest = xfb[g_nextXfb];
    g_nextXfb ^= 1;
    GXSetDispCopySrc(0, 0, u16(w), u16(h));
    GXSetDispCopyDst(u16(w), u16(h));
    GXCopyDisp(dest, GX_FALSE);
    // Shown at the next retrace, which paces the caller where the video layer paces.
    VISetNextFrameBuffer(dest);
    // VI settings are only staged until VIFlush, so the flush has to follow them and precede the
    // wait for the retrace that applies them.
    VISetBlack(FALSE);
    VIFlush();
    VIWaitForRetrace();
    return camera;
}

// Measures the signed distance from the sphere's centre to six planes, positive inside, and
// compares each with the radius.
RwFrustumTestResult RwCameraFrustumTestSphere(const RwCamera* camera, const RwSphere* sphere) {
    // The camera's placement now, not as of its last begin update.
    RwCamera tmp = *camera;
    // Works on a copy, so the view matrix that drawing uses stays as its begin update left it.
    update_view(&tmp);
    const RwV3d c = kit::camera_space(&tmp, sphere->center);
    const RwReal r = sphere->radius;
    RwReal d[6];
    d[0] = c.z - camera->nearPlane;
    d[1] = camera->farPlane - c.z;
    const RwReal x = c.x - camera->viewOffset.x * (camera->projectionType == rwPARALLEL ? 1.0f : c.z);
    const RwReal y = c.y - camera->viewOffset.y * (camera->projectionType == rwPARALLEL ? 1.0f : c.z);
    if (camera->projectionType == rwPARALLEL) {
        d[2] = camera->viewWindow.x - x;
        d[3] = camera->viewWindow.x + x;
        d[4] = camera->viewWindow.y - y;
        d[5] = camera->viewWindow.y + y;
    } else {
        // The side planes have normals of length sqrt(1 + window^2); dividing by it gives true
        // distances. With window 1, no offset and a centre at camera-space (3, 0, 2), the x plane
        // gives (2 - 3) * 0.707 = -0.707: outside for radius 0.5, boundary for radius 1.
        const RwReal kx = 1.0f / std::sqrt(1.0f + camera->viewWindow.x * camera->viewWindow.x);
        const RwReal ky = 1.0f / std::sqrt(1.0f + camera->viewWindow.y * camera->viewWindow.y);
        d[2] = (camera->viewWindow.x * c.z - x) * kx;
        d[3] = (camera->viewWindow.x * c.z + x) * kx;
        d[4] = (camera->viewWindow.y * c.z - y) * ky;
        d[5] = (camera->viewWindow.y * c.z + y) * ky;
    }
    RwFrustumTestResult result = rwSPHEREINSIDE;
    for (RwReal v : d) {
        // One plane with the whole sphere behind it settles the result. A sphere near a frustum
        // corner may miss the frustum yet lie behind no single plane, and then counts as boundary,
        // so culling on outside doesn't drop visible objects.
        if (v < -r) return rwSPHEREOUTSIDE;
        if (v < r) result = rwSPHEREBOUNDARY;
    }
    return result;
}

// The pixels were already copied at the end update, so the raster isn't needed; only the wait is
// left to do.
void RwGameCubeCameraTextureFlush(RwRaster*, RwBool wait) {
    if (wait) GXPixModeSync();
}

RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB) {
    return kit::plugin_register(kit::g_cameraRegistry, size, pluginID, constructCB, destructCB, copyCB);
}
