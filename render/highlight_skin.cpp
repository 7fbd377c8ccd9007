/*
 * Keeps highlight data inside materials and geometries, builds the highlight pictures and works
 * out the frame they are looked up in. specskin_plugin_attach registers the callbacks; the engine
 * then calls SpecularOpen and SpecularClose, which make and drop the pipeline and pictures.
 * specskin_initialize_clump walks from clump to materials and hands each one its light, camera
 * frame and picture. At draw time SpecularMaterialCalcMatrix turns those into SpecularMatrix. A
 * material without a light is passed over by the swap, restore and matrix functions.
 */
#include "render/highlight_skin.h"

#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwFrame.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/kit3d/RwTexture.h"
#include "platform/kit3d/StreamFormat.h"
#include "render/gchighlightskin.h"
#include "render/image.h"
#include "render/qx_plugins.h"
#include "stage/cam.h"

#include <cmath>
#include <cstring>

RwTexture* PhongTextures[NUM_PHONG_TEXTURES] = {};
const f32 phong_coefficients[NUM_PHONG_TEXTURES] = {10.0f, 25.0f, 40.0f};
// Work image for drawing the pictures. It borrows the loading picture's buffer, so drawing one
// overwrites what that buffer held.
RwImage* Image = nullptr;
RwInt32 SpecularInstances = 0;
RxPipeline* SpecSkinAtomicPipeline = nullptr;
RxPipeline* SpecSkinMaterialPipeline = nullptr;
RwMatrix SpecularMatrix = {};
// Copied into each material at set-up; changing it later leaves materials already set up on the
// old light.
RpLight* specular_light = nullptr;
RwInt32 SpecularMaterialOffset = -1;
RwInt32 SpecularGeometryOffset = -1;

static_assert(LOADING_IMAGE_SIZE == PHONG_SIZE * PHONG_SIZE * 4,
              "the highlight image lies in the loading picture's buffer");

namespace {

// Plug-in data lies inside the object itself, at the byte offset handed out at registration. The
// const_cast lets the stream writers, which receive const objects, use the same helper.
template <class T> T* at(const void* object, RwInt32 offset) {
    return reinterpret_cast<T*>(static_cast<RwUInt8*>(const_cast<void*>(object)) + offset);
}

RwV3d cross(const RwV3d& a, const RwV3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
RwReal dot(const RwV3d& a, const RwV3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
RwV3d scaled(const RwV3d& v, RwReal s) {
    return {v.x * s, v.y * s, v.z * s};
}

// Big-endian, as the console wrote it.
bool write_flag(RwStream* stream, RwUInt32 flag) {
    const RwUInt8 b[4] = {RwUInt8(flag >> 24), RwUInt8(flag >> 16), RwUInt8(flag >> 8),
                          RwUInt8(flag)};
    return RwStreamWrite(stream, b, 4) != nullptr;
}

RpMaterial* force_clipping(RpMaterial* material, void* value) {
    if (SpecularMaterialData* s = SpecularGetMaterialData(material))
        s->clipping = *static_cast<RwUInt32*>(value);
    // Returning the object lets the library's walk go on; null would end it early.
    return material;
}

RpAtomic* force_clipping_atomic(RpAtomic* atomic, void* value) {
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, force_clipping, value);
    return atomic;
}

} // namespace

SpecularMaterialData* SpecularGetMaterialData(const RpMaterial* material) {
    // The offset is still -1 before registration, and a pointer made from it would land in front
    // of the material.
    if (!material || SpecularMaterialOffset < 0) return nullptr;
    return at<SpecularMaterialData>(material, SpecularMaterialOffset);
}

RwBool specskin_plugin_attach() {
    // Size 0 asks for no engine storage, only for the open and close callbacks.
    if (RwEngineRegisterPlugin(0, rwID_SPECULARENGINE, SpecularOpen, SpecularClose) < 0) return 0;
    SpecularGeometryOffset = RpGeometryRegisterPlugin(
        sizeof(SpecularGeometryData), rwID_SPECULARPLUGIN, SpecularGeometryConstructor,
        SpecularGeometryDestructor, SpecularGeometryCopy);
    if (SpecularGeometryOffset < 0) return 0;
    SpecularMaterialOffset = RpMaterialRegisterPlugin(
        sizeof(SpecularMaterialData), rwID_SPECULARPLUGIN, SpecularMaterialConstructor,
        SpecularMaterialDestructor, SpecularMaterialCopy);
    if (SpecularMaterialOffset < 0) return 0;
    // Stream callbacks attach to a plug-in already registered under the same id, so this has to
    // follow the material registration.
    return RpMaterialRegisterPluginStream(rwID_SPECULARPLUGIN, SpecularMaterialStreamRead,
                                          SpecularMaterialStreamWrite,
                                          SpecularMaterialStreamGetSize) >= 0
               ? 1
               : 0;
}

void* SpecularOpen(void* instance, RwInt32, RwInt32) {
    // Only the first open builds the shared pipeline and pictures, and only the matching last
    // close drops them.
    if (SpecularInstances++ == 0) {
        SpecularCreatePipelines();
        specskin_open_images();
    }
    return instance;
}

void* SpecularClose(void* instance, RwInt32, RwInt32) {
    // The first test keeps a close without an open from taking the count below zero.
    if (SpecularInstances > 0 && --SpecularInstances == 0) {
        SpecularDestroyPipelines();
        if (Image) {
            RwImageDestroy(Image); // its pixels belong to the loading picture
            Image = nullptr;
        }
        for (RwTexture*& t : PhongTextures)
            if (t) {
                RwTextureDestroy(t);
                t = nullptr;
            }
    }
    return instance;
}

void* SpecularGeometryConstructor(void* geometry, RwInt32 offset, RwInt32) {
    // The destructor and the copy free whatever this points to, so it has to start as null.
    at<SpecularGeometryData>(geometry, offset)->block = nullptr;
    return geometry;
}

void* SpecularGeometryDestructor(void* geometry, RwInt32 offset, RwInt32) {
    SpecularGeometryData* g = at<SpecularGeometryData>(geometry, offset);
    if (g->block) RwFree(g->block);
    g->block = nullptr;
    return geometry;
}

// The copy does not share the source's block: both geometries would free it.
void* SpecularGeometryCopy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    SpecularGeometryData* d = at<SpecularGeometryData>(dst, offset);
    (void)src;
    if (d->block) RwFree(d->block);
    d->block = nullptr;
    return dst;
}

void* SpecularMaterialConstructor(void* material, RwInt32 offset, RwInt32) {
    // All zero means no light, no picture and no swap under way, which is the state the other
    // functions test for.
    std::memset(at<SpecularMaterialData>(material, offset), 0, sizeof(SpecularMaterialData));
    return material;
}

// Frees nothing: the light and camera frame are borrowed, and the shared pictures are destroyed in
// SpecularClose.
void* SpecularMaterialDestructor(void* material, RwInt32, RwInt32) {
    return material;
}

void* SpecularMaterialCopy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    SpecularMaterialData* d = at<SpecularMaterialData>(dst, offset);
    const SpecularMaterialData* s = at<SpecularMaterialData>(src, offset);
    // Only pointers are copied and no reference is taken. The swap backup and clipping are not
    // carried over, so the destination keeps its own.
    d->light = s->light;
    d->cameraFrame = s->cameraFrame;
    d->texture = s->texture;
    return dst;
}

RwInt32 SpecularMaterialStreamGetSize(const void* material, RwInt32 offset, RwInt32) {
    const SpecularMaterialData* s = at<SpecularMaterialData>(material, offset);
    // The 16 is the 4-byte flag plus the 12-byte chunk header that RwTextureStreamGetSize leaves
    // out: a size of 1000 gives 1016. The sum must match what SpecularMaterialStreamWrite puts
    // out, or a reader would lose its place in the stream.
    return s->texture ? RwInt32(RwTextureStreamGetSize(s->texture) + 16) : 4;
}

RwStream* SpecularMaterialStreamWrite(RwStream* stream, RwInt32, const void* material,
                                      RwInt32 offset, RwInt32) {
    const SpecularMaterialData* s = at<SpecularMaterialData>(material, offset);
    if (!write_flag(stream, s->texture ? 1 : 0)) return nullptr;
    if (s->texture && !RwTextureStreamWrite(s->texture, stream)) return nullptr;
    return stream;
}

RwStream* SpecularMaterialStreamRead(RwStream* stream, RwInt32, void* material, RwInt32 offset,
                                     RwInt32) {
    SpecularMaterialData* s = at<SpecularMaterialData>(material, offset);
    RwUInt8 flag[4];
    if (RwStreamRead(stream, flag, 4) != 4) return nullptr;
    // Any non-zero byte counts, so the byte order does not matter here. With a zero flag no
    // texture chunk follows, and the material is left as it was.
    if (!(flag[0] | flag[1] | flag[2] | flag[3])) return stream;
    // A missing or damaged chunk refuses the material; a texture missing from the dictionary
    // leaves none.
    _rwErrorSet(E_RW_NOERROR);
    // The error was cleared just before, so the test below sees only what this read raised; a null
    // texture alone cannot tell the two cases apart.
    RwTexture* t = RwTextureStreamRead(stream);
    RwError err;
    RwErrorGet(&err);
    if (!t && err.errorCode != E_RW_NOERROR) return nullptr;
    s->texture = t;
    return stream;
}

// Creates the textures first and draws into them afterwards. A failure returns at once and leaves
// what was made so far in the globals, where SpecularClose finds it.
s32 specskin_open_images() {
    Image = RwImageCreate(PHONG_SIZE, PHONG_SIZE, 32);
    if (!Image) return 0;
    RwImageSetStride(Image, PHONG_SIZE * 4);
    RwImageSetPixels(Image, loading_image);
    for (RwTexture*& t : PhongTextures) {
        RwRaster* r =
            RwRasterCreate(PHONG_SIZE, PHONG_SIZE, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT888);
        if (!r) return 0;
        t = RwTextureCreate(r);
        if (!t) {
            // A texture takes over its raster, so the raster needs destroying here only when no
            // texture was made.
            RwRasterDestroy(r);
            return 0;
        }
        RwTextureSetFilterMode(t, rwFILTERLINEAR);
        // load_normal_matrix spans the picture with s from -1 to 0, so the addressing has to wrap.
        RwTextureSetAddressing(t, rwTEXTUREADDRESSWRAP);
    }
    for (s32 i = 0; i < NUM_PHONG_TEXTURES; ++i)
        if (!CreatePhongImage(i, phong_coefficients[i])) return 0;
    return 1;
}

s32 CreatePhongImage(s32 index, f32 shininess) {
    if (!Image || index < 0 || index >= NUM_PHONG_TEXTURES || !PhongTextures[index]) return 0;
    // The picture holds z^shininess over a unit disc, z being the normal's component along the
    // half vector. Because d below is z squared, halving the exponent saves the square root.
    const f64 e = 0.5 * f64(shininess);
    RwUInt8* row = RwImageGetPixels(Image);
    for (s32 y = 0; y < PHONG_SIZE; ++y, row += RwImageGetStride(Image))
        for (s32 x = 0; x < PHONG_SIZE; ++x) {
            // Dividing by 127 rather than 128 puts columns 0 and 127 exactly on -1 and 1.
            const f32 u = 2.0f * f32(x) / 127.0f - 1.0f;
            const f32 v = 2.0f * f32(y) / 127.0f - 1.0f;
            f32 d = 1.0f - u * u - v * v;
            // Outside the disc d is negative, and pow with an exponent such as 12.5 would give NaN
            // there.
            if (d < 0) d = 0;
            // With shininess 10, pixel (32, 64) has d = 0.754; its fifth power is 0.243, so c = 62
            // + 1 = 63. The four centre pixels reach 255, and outside the disc c is 1.
            s32 c = s32(254.99 * std::pow(f64(d), e)) + 1;
            if (c > 255) c = 255;
            RwUInt8* p = row + x * 4;
            p[0] = p[1] = p[2] = RwUInt8(c);
            p[3] = 255;
        }
    // The pixels are copied into the raster, which frees the one work image for the next picture.
    return RwRasterSetFromImage(RwTextureGetRaster(PhongTextures[index]), Image) ? 1 : 0;
}

s32 specskin_phong_index(f32 s) {
    // The limits are the midpoints of neighbouring phong_coefficients, (10 + 25) / 2 and (25 + 40)
    // / 2, so they must change together with that table. A shininess of exactly 17.5 takes picture
    // 1.
    if (s < 17.5f) return 0;
    if (s < 32.5f) return 1;
    return 2;
}

void specskin_initialize_clump(RpClump* clump) {
    if (clump) RpClumpForAllAtomics(clump, specskin_atomic_setup, nullptr);
}

// The pipeline goes on the atomic but the highlight data on its materials. A geometry shared by
// several atomics is simply set up again with the same result.
RpAtomic* specskin_atomic_setup(RpAtomic* atomic, void*) {
    RpAtomicSetPipeline(atomic, SpecSkinAtomicPipeline);
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, specskin_material_setup, nullptr);
    return atomic;
}

RpMaterial* specskin_material_setup(RpMaterial* material, void*) {
    SpecularMaterialData* s = SpecularGetMaterialData(material);
    if (!s) return material;
    const f32 shininess = QxmaterialLocalOffset >= 0 ? QXMATERIALDATA(material)->shininess : 0;
    s32 index = 0;
    if (shininess == 0.0f) {
        // With specular 0, ColorChannelSetup makes the highlight colour black. The material still
        // gets the light and picture 0, so a later swap can act on it.
        RwSurfaceProperties sp = *RpMaterialGetSurfaceProperties(material);
        sp.specular = 0.0f;
        RpMaterialSetSurfaceProperties(material, &sp);
    } else {
        index = specskin_phong_index(shininess);
    }
    s->light = specular_light;
    // With no camera the frame is null, and SpecularMaterialCalcMatrix falls back to the direction
    // (0, 0, 1).
    s->cameraFrame = Camera ? RwCameraGetFrame(Camera) : nullptr;
    // Replaces any picture that the stream read left in the material.
    s->texture = PhongTextures[index];
    RpMaterialSetPipeline(material, SpecSkinMaterialPipeline);
    return material;
}

// The callbacks receive the address of this parameter, which stays valid because the walk ends
// before the function returns.
void specskin_force_clipping_clump(RpClump* clump, RwUInt32 value) {
    if (clump) RpClumpForAllAtomics(clump, force_clipping_atomic, &value);
}

RpMaterial* swap_specular_texture_material_callback(RpMaterial* material, void* texture) {
    SpecularMaterialData* s = SpecularGetMaterialData(material);
    // A second swap before the restore is ignored, since it would save the swapped-in picture as
    // the original. No reference is taken on the new texture, so it must stay alive until the
    // restore.
    if (!s || !s->light || s->savedTexture) return material;
    s->savedTexture = s->texture;
    s->texture = static_cast<RwTexture*>(texture);
    RwSurfaceProperties sp = *RpMaterialGetSurfaceProperties(material);
    s->savedAmbient = sp.ambient;
    s->savedSpecular = sp.specular;
    s->savedDiffuse = sp.diffuse;
    // Full specular makes the highlight show even on a material whose own value was 0.
    sp.specular = 1.0f;
    RpMaterialSetSurfaceProperties(material, &sp);
    return material;
}

RpMaterial* restore_specular_texture_material_callback(RpMaterial* material, void*) {
    SpecularMaterialData* s = SpecularGetMaterialData(material);
    if (!s || !s->light || !s->savedTexture) return material;
    s->texture = s->savedTexture;
    // savedTexture doubles as the mark of an active swap; clearing it lets the next swap through
    // and makes a second restore do nothing.
    s->savedTexture = nullptr;
    // Filled by position, so the order ambient, specular, diffuse has to match the struct.
    const RwSurfaceProperties sp = {s->savedAmbient, s->savedSpecular, s->savedDiffuse};
    RpMaterialSetSurfaceProperties(material, &sp);
    return material;
}

RpAtomic* swap_specular_texture_atomic_callback(RpAtomic* atomic, void* texture) {
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, swap_specular_texture_material_callback, texture);
    return atomic;
}

RpAtomic* restore_specular_texture_atomic_callback(RpAtomic* atomic, void* data) {
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, restore_specular_texture_material_callback, data);
    return atomic;
}

void SpecularMaterialCalcMatrix(const RpMaterial* material) {
    const SpecularMaterialData* s = SpecularGetMaterialData(material);
    if (!s || !s->light) return;
    RwFrame* lf = RpLightGetFrame(s->light);
    // The light's direction is taken as unit length by the mirroring below; a light without a
    // frame points along z.
    const RwV3d L = lf ? RwFrameGetLTM(lf)->at : RwV3d{0, 0, 1};
    RwV3d C = s->cameraFrame ? RwFrameGetLTM(s->cameraFrame)->at : RwV3d{0, 0, 1};
    const RwReal cl = dot(C, L);
    // When the camera looks against the light, its direction is mirrored so the sum cannot cancel
    // out. For L = (0, 0, 1) and C = (0.6, 0, -0.8), cl = -0.8 and C becomes (0.6, 0, 0.8), giving
    // H = (0.316, 0, 0.949) after normalising. With C = -L and no mirroring, H would be zero.
    if (cl < 0) C = {C.x - 2 * cl * L.x, C.y - 2 * cl * L.y, C.z - 2 * cl * L.z};
    RwV3d H = {C.x + L.x, C.y + L.y, C.z + L.z};
    const RwReal hl = std::sqrt(dot(H, H));
    if (hl > 0) H = scaled(H, 1.0f / hl);
    RwV3d R = cross({0, 1, 0}, H);
    RwReal rl = std::sqrt(dot(R, R));
    if (rl < 1.0e-6f) { // a vertical half vector: any horizontal right axis will do
        R = cross({0, 0, 1}, H);
        rl = std::sqrt(dot(R, R));
    }
    if (rl > 0) R = scaled(R, 1.0f / rl);
    SpecularMatrix.right = R;
    SpecularMatrix.up = cross(H, R);
    SpecularMatrix.at = H;
    SpecularMatrix.pos = {0, 0, 0};
    // The axes were written directly, so the matrix's internal flags have to be refreshed before
    // RwMatrixInvert relies on them.
    RwMatrixUpdate(&SpecularMatrix);
}

s32 SpecularCreatePipelines() {
    RxPipelineNode* node = nullptr;
    SpecSkinAtomicPipeline = kit::all_in_one_pipeline(GCSpecRenderCallback, &node);
    if (!SpecSkinAtomicPipeline) return 0;
    // Positions and normals are left out of the instancing, and the node's reinstance callback is
    // the skin plug-in's.
    RxGameCubeAllInOneSetNoInstanceFlags(node, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS);
    RxGameCubeAllInOneSetReinstanceCallBack(node, _rpSkinAtomicReinstanceCallBack);
    return 1;
}

void SpecularDestroyPipelines() {
    if (SpecSkinAtomicPipeline) RxPipelineDestroy(SpecSkinAtomicPipeline);
    // Cleared so that a repeated call does nothing and the pipeline can be created again.
    SpecSkinAtomicPipeline = nullptr;
}
