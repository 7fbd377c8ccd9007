/*
 * Gives each material two texture matrices and an optional second texture, and draws meshes with
 * them through GX. The data sits in a block appended to the material: the constructor fills it,
 * the setters and the stream reader change it, and the render callbacks read it back for each
 * mesh. Attaching registers that block, the first engine open builds the pipelines and the last
 * close destroys them, so a type selects a real pipeline only between those two. While drawing,
 * draw_meshes chooses one or two passes from the material's type, and two passes share one draw by
 * keeping intermediate results in TEV registers.
 */
#include "render/RpMatTexTransform.h"

#include "platform/gx/GX.h"
#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RwTexture.h"
#include "platform/kit3d/StreamFormat.h"
#include "render/texpass.h"

#include <cstring>

RwInt32 rpExtensionOffset = -1;
RwInt32 TexTransformModule = 0;
// Indexed by transform type. Slot 0 stays null, which selects the kit's default pipeline; slots 1
// and 2 hold the same pipeline, because its callback tells single from dual pass per material.
RxPipeline* TexTransPipes[4] = {};
RxPipeline* _RpTexTransAtomicPipe = nullptr;
RxPipeline* _RpTexTransAtomicSkinPipe = nullptr;
// Scratch state of one dual-pass draw: setup_pass_texture writes an entry per pass and
// draw_dual_pass reads both after the mesh is drawn.
RwUInt32 bWasMatrixIdentity[2] = {};

namespace {

constexpr RwUInt32 kMadeFlags = rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL;
// Compared with a sum of squares, not a length: a translation of 0.003 gives 0.000009 and still
// counts as identity, while 0.004 gives 0.000016 and does not.
constexpr RwReal kIdentityTolerance = 0.00001f;

// Rounds the extension's address up to a multiple of 16: object 0x1000 with offset 0x44 gives
// 0x1053 before masking and 0x1050 after. The skipped bytes depend on the object's own address, so
// the block has to be located anew for each material; the 15 spare bytes in the plug-in size make
// room for the shift.
RpMatTexTransformData* data_at(const void* object, RwInt32 offset) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(object) + uintptr_t(offset) + 15;
    return reinterpret_cast<RpMatTexTransformData*>(p & ~uintptr_t(15));
}

void made_identity(RwMatrix* m) {
    RwMatrixSetIdentity(m);
    m->flags = kMadeFlags;
}

// The 16 words of a matrix in the stream's order (which is the matrix's own layout).
bool read_matrix(RwStream* stream, RwMatrix* m) {
    // All 64 bytes travel, including the flags word, so a matrix read here brings its identity bit
    // along. The setters check that bit against the values afterwards.
    RwInt32 words[16];
    if (!RwStreamReadInt32(stream, words, sizeof words)) return false;
    std::memcpy(m, words, sizeof words);
    return true;
}

bool write_matrix(RwStream* stream, const RwMatrix* m) {
    RwInt32 words[16];
    std::memcpy(words, m, sizeof words);
    return RwStreamWriteInt32(stream, words, sizeof words) != nullptr;
}

// Returning the material keeps RpGeometryForAllMaterials going; a null return would end the walk
// early.
RpMaterial* set_type_callback(RpMaterial* material, void* type) {
    RpMatTexTransformSetupMaterial(material, *static_cast<RwUInt32*>(type));
    return material;
}

// Rows of the GX texture matrix from a kit matrix: the coordinates (s, t, 1, 1) map to
// s' = R.x s + U.x t + A.x + P.x and so on.
void load_tex_matrix(const RwMatrix& m, u32 id) {
    // The third row yields the divisor q of a 3x4 texture transform. For the identity q = at.z +
    // pos.z = 1 and the coordinates pass unchanged; pos.x = 0.25 then shifts s by 0.25, whereas a
    // nonzero pos.z would rescale both s and t.
    const f32 mtx[3][4] = {{m.right.x, m.up.x, m.at.x, m.pos.x},
                           {m.right.y, m.up.y, m.at.y, m.pos.y},
                           {m.right.z, m.up.z, m.at.z, m.pos.z}};
    GXLoadTexMtxImm(mtx, id, GX_MTX3x4);
}

bool uses_second_channel(const RxGameCubeInstanceData* d) {
    // A light mask alone is not enough: for geometry without the light flag the second channel is
    // left out of the TEV set-up.
    return (d->geometryFlags & rpGEOMETRYLIGHT) && d->lighting.chan1LightMask;
}

// The instance's vertex, transform and cull set-up, as the kit's default callback starts.
void begin_instance(const RxGameCubeInstanceData* d) {
    _rxGCVertexSetup(d);
    _rwDlTransformSetup(d->worldMatrix, d->normals ? 1 : 0);
    kit::instance_apply_cull(d);
}

void draw_mesh(const RxGameCubeInstanceData* d, RwUInt32 m) {
    GXCallDisplayList(d->displayLists[m].list, d->displayLists[m].size);
}

// One pass with the first-pass matrix: the material's texture (and alpha map) through texture
// matrix 9.
void draw_single_pass(const RxGameCubeInstanceData* d, const RpMaterial* mat, RwUInt32 m,
                      bool vertexAlpha) {
    const RpMatTexTransformData* t = RpMatTexTransformGetData(mat);
    // The texture set-up comes before the coordinate generator below, so the generator set here
    // has the last word on coordinate 0.
    _rxGCColorChannelSetup(d, mat);
    const texpass::Result r = texpass::single_texture(d, mat);
    // A mesh without texture coordinates generates none.
    GXSetNumTexGens(d->texCoords[0] ? 1 : 0);
    if (t) load_tex_matrix(t->firstPass, GX_TEXMTX9);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_TEX0, t ? GX_TEXMTX9 : GX_IDENTITY);
    kit::renderstate_apply_translucent(vertexAlpha || kit::mesh_translucent(d, mat, r.textured) ||
                                       r.alphaMap);
    draw_mesh(d, m);
    // Puts coordinate 0 back to the plain 2x4 identity, so that a later draw relying on that
    // default does not pick up this material's matrix.
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    if (r.alphaMap) texpass::cleanup(d, mat);
}

// A stage with no texture and no colour channel.
void order_none(GXTevStageID s) {
    GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
}

void colour_alpha(GXTevStageID s, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c,
                  GXTevColorArg dd, GXTevAlphaArg aa, GXTevAlphaArg ab, GXTevAlphaArg ac,
                  GXTevAlphaArg ad, GXTevRegID out) {
    // A TEV stage computes d + (1 - c) a + c b, clamped to 0..1 here. With a and d zero it is the
    // product b c; with b and c zero it is the sum a + d. The stages below are built from these
    // forms.
    GXSetTevColorIn(s, a, b, c, dd);
    GXSetTevAlphaIn(s, aa, ab, ac, ad);
    GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, out);
    GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, out);
    // Resets the swap mode too, so a stage that needs another swap table must select it after this
    // call.
    GXSetTevSwapMode(s, GX_TEV_SWAP0, GX_TEV_SWAP0);
}

// Pass p of a dual-pass material: its texture on map 2p through texture matrix 8 + p, times
// the lit colour of register 2, into register p + 1; an alpha map on map 2p + 1 scales its alpha.
u32 setup_pass_texture(const RxGameCubeInstanceData* d, const RpMaterial* mat,
                       const RpMatTexTransformData* t, RwInt32 p, u32 stage) {
    // Pass 0 takes the material's own texture, alpha map and first matrix; pass 1 takes the dual
    // texture, its alpha map and the second matrix. Pass 0 thus occupies maps 0 and 1, pass 1 maps
    // 2 and 3.
    const RwTexture* texture = p == 0 ? mat->texture : t->dualTexture;
    const RwTexture* alpha = p == 0 ? texpass::alpha_map(mat) : texpass::dual_alpha_map(mat);
    const RwMatrix& m = p == 0 ? t->firstPass : t->secondPass;
    const u32 map = u32(2 * p);
    _rwDlRenderStateSetTexture(texture, map);
    // Texture matrix ids advance by three, one for each row, so pass 1 lands on GX_TEXMTX9.
    load_tex_matrix(m, GX_TEXMTX8 + 3 * u32(p));
    // The second set of texture coordinates, or the first again when there is only one.
    const GXTexGenSrc src = p == 1 && d->texCoords[1] ? GX_TG_TEX1 : GX_TG_TEX0;
    GXSetTexCoordGen(GXTexCoordID(p), GX_TG_MTX3x4, src, GX_TEXMTX8 + 3 * u32(p));
    bWasMatrixIdentity[p] = (m.flags & rwMATRIXINTERNALIDENTITY) ? 1 : 0;
    const GXTevRegID reg = GXTevRegID(GX_TEVREG0 + p);
    const GXTevStageID s = GXTevStageID(stage);
    GXSetTevOrder(s, GXTexCoordID(p), GXTexMapID(map), GX_COLOR_NULL);
    // Texture times lit colour, for colour and alpha alike. Without an alpha map the product goes
    // straight into the pass's own register; with one it waits in the previous-stage register for
    // the next stage to scale its alpha.
    colour_alpha(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_C2, GX_CC_ZERO, GX_CA_ZERO, GX_CA_TEXA, GX_CA_A2,
                 GX_CA_ZERO, alpha ? GX_TEVPREV : reg);
    if (!alpha) return stage + 1;
    _rwDlRenderStateSetTexture(alpha, map + 1);
    // Table 3 delivers a texel's green channel as its alpha, so the alpha map's values are taken
    // from green.
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_RED, GX_CH_ALPHA, GX_CH_BLUE, GX_CH_GREEN);
    const GXTevStageID a = GXTevStageID(stage + 1);
    GXSetTevOrder(a, GXTexCoordID(p), GXTexMapID(map + 1), GX_COLOR_NULL);
    // Colour passes through and alpha is multiplied by the map: a product alpha of 0.8 with a map
    // value of 0.5 stores 0.4.
    colour_alpha(a, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_CA_ZERO, GX_CA_TEXA,
                 GX_CA_APREV, GX_CA_ZERO, reg);
    // Has to follow colour_alpha, which has just set this stage to table 0.
    GXSetTevSwapMode(a, GX_TEV_SWAP0, GX_TEV_SWAP3);
    // The return value is the next free stage: one further on without an alpha map, two with one.
    return stage + 2;
}

// The stage combining the two passes (C0/A0 the first, C1/A1 the second) by the material's
// blend modes; false for a pair that has none.
bool combine_stage(const RpMatTexTransformData* t, GXTevStageID s) {
    // Each supported pair of blend modes becomes TEV inputs, with the first pass in the role of
    // the frame buffer. For source alpha and inverse source alpha, C0 = 0.2, C1 = 0.8 and A1 =
    // 0.25 give 0.2 x 0.75 + 0.8 x 0.25 = 0.35.
    GXTevColorArg a, b, c, dd;
    const RwUInt32 src = t->dualSrcBlend, dst = t->dualDstBlend;
    if (src == rwBLENDZERO && dst == rwBLENDSRCALPHA)
        a = GX_CC_ZERO, b = GX_CC_C0, c = GX_CC_A1, dd = GX_CC_ZERO; // C0 x A1
    else if (src == rwBLENDSRCALPHA && dst == rwBLENDINVSRCALPHA)
        a = GX_CC_C0, b = GX_CC_C1, c = GX_CC_A1, dd = GX_CC_ZERO; // C0 (1 - A1) + C1 A1
    else if (src == rwBLENDSRCALPHA && dst == rwBLENDONE)
        a = GX_CC_ZERO, b = GX_CC_C1, c = GX_CC_A1, dd = GX_CC_C0; // C0 + C1 A1
    else if (src == rwBLENDONE && dst == rwBLENDONE)
        a = GX_CC_C1, b = GX_CC_ZERO, c = GX_CC_ZERO, dd = GX_CC_C0; // C0 + C1
    else
        return false;
    order_none(s);
    // Alpha does not follow the blend modes: it is A0 + A1 for each supported pair, clamped, so
    // 0.75 and 0.5 give 1.
    colour_alpha(s, a, b, c, dd, GX_CA_A1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0, GX_TEVPREV);
    return true;
}

// Draws both textures in one draw call. The caller must have checked that the material has plug-in
// data and the instance has a first set of texture coordinates, as neither is tested again here.
void draw_dual_pass(const RxGameCubeInstanceData* d, const RpMaterial* mat, RwUInt32 m,
                    bool vertexAlpha) {
    const RpMatTexTransformData* t = RpMatTexTransformGetData(mat);
    _rxGCColorChannelSetup(d, mat);
    GXSetNumTexGens(2);
    const bool two = uses_second_channel(d);
    // The lit colour is parked in register 2 because both texture passes multiply by it. When a
    // second channel has to be added first, it goes to the previous-stage register instead.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    colour_alpha(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CA_ZERO,
                 GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA, two ? GX_TEVPREV : GX_TEVREG2);
    u32 stage = 1;
    if (two) {
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
        colour_alpha(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CA_ZERO,
                     GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA, GX_TEVREG2);
        // rasterised + previous: d = RASC, a = CPREV with c = 0
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_CPREV, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        // Only the inputs are replaced; the add, the clamp and the output to register 2 set by
        // colour_alpha stay. The alphas of the two channels add up as the colours do, so 0.6 and
        // 0.6 end at 1.
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_APREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        stage = 2;
    }
    // Stages are handed out in sequence. One channel without alpha maps uses stage 0 for light, 1
    // and 2 for the textures and 3 to combine, four in all; two channels with both alpha maps need
    // 2 + 2 + 2 + 1 = 7.
    stage = setup_pass_texture(d, mat, t, 0, stage);
    stage = setup_pass_texture(d, mat, t, 1, stage);
    if (combine_stage(t, GXTevStageID(stage))) ++stage;
    GXSetNumTevStages(u8(stage));
    // The alpha test passes everything, so no pixel is dropped after texturing and the depth
    // compare can run before it.
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZCompLoc(GX_TRUE);
    kit::renderstate_apply_translucent(vertexAlpha ||
                                       kit::mesh_translucent(d, mat, mat->texture != nullptr));
    draw_mesh(d, m);
    // Table 3 may have been selected at different stages, depending on light channels and alpha
    // maps. Resetting all 16 spares working out which, and keeps the green-as-alpha swap out of
    // later draws.
    for (u32 s = 0; s < 16; ++s)
        GXSetTevSwapMode(GXTevStageID(s), GX_TEV_SWAP0, GX_TEV_SWAP0);
    for (u32 p = 0; p < 2; ++p)
        if (!bWasMatrixIdentity[p])
            GXSetTexCoordGen(GXTexCoordID(p), GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
}

RxPipeline* make_pipeline(RxGameCubeAllInOneRenderCallBack render, bool skinned) {
    RxPipelineNode* node = nullptr;
    RxPipeline* p = kit::all_in_one_pipeline(render, &node);
    // The skinned variant leaves positions and normals to the skin plug-in's reinstance callback.
    // If the kit returns no pipeline, the node is not touched and null goes back to the caller.
    if (p && skinned) {
        RxGameCubeAllInOneSetNoInstanceFlags(node, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS);
        RxGameCubeAllInOneSetReinstanceCallBack(node, _rpSkinAtomicReinstanceCallBack);
    }
    return p;
}

} // namespace

RwReal TexTransformIdentityError(const RwMatrix* m) {
    auto sq = [](RwReal x, RwReal y, RwReal z) { return x * x + y * y + z * z; };
    return sq(m->right.x - 1, m->right.y, m->right.z) + sq(m->up.x, m->up.y - 1, m->up.z) +
           sq(m->at.x, m->at.y, m->at.z - 1) + sq(m->pos.x, m->pos.y, m->pos.z);
}

// Setters and getters reach the data through here, so before attachment, or for a null material,
// they return null or a default instead of touching memory.
RpMatTexTransformData* RpMatTexTransformGetData(const RpMaterial* material) {
    if (!material || rpExtensionOffset < 0) return nullptr;
    return data_at(material, rpExtensionOffset);
}

// --- Plug-in ---

RwBool RpMatTexTransformAttach() {
    if (RwEngineRegisterPlugin(0, rwID_TEXTRANSFORMENGINE, MatTexOpen, MatTexClose) < 0)
        return FALSE;
    // A repeated attach keeps the existing extension and its offset; only the stream callbacks are
    // registered again.
    if (RpMaterialGetPluginOffset(rwID_TEXTRANSFORMPLUGIN) < 0) {
        rpExtensionOffset =
            RpMaterialRegisterPlugin(TEXTRANSFORM_PLUGIN_SIZE, rwID_TEXTRANSFORMPLUGIN,
                                     MatTexConstructor, MatTexDestructor, MatTexCopy);
        if (rpExtensionOffset < 0) return FALSE;
    }
    if (RpMaterialRegisterPluginStream(rwID_TEXTRANSFORMPLUGIN, MatTexMaterialStreamRead,
                                       MatTexMaterialStreamWrite, MatTexMaterialStreamGetSize) < 0)
        return FALSE;
    // The kit keeps stream callbacks with a registered plug-in: the atomic one holds no data.
    if (RpAtomicGetPluginOffset(rwID_TEXTRANSFORMPLUGIN) < 0 &&
        RpAtomicRegisterPlugin(0, rwID_TEXTRANSFORMPLUGIN, nullptr, nullptr, nullptr) < 0)
        return FALSE;
    return RpAtomicRegisterPluginStream(rwID_TEXTRANSFORMPLUGIN, MatTexAtomicStreamRead,
                                        MatTexAtomicStreamWrite, MatTexAtomicStreamGetSize) >= 0;
}

void* MatTexOpen(void* instance, RwInt32, RwInt32) {
    // Opens are counted and only the first builds the pipelines. Slot 2 needs no test of its own,
    // since it is the same pipeline as slot 1.
    if (TexTransformModule++ == 0) {
        TexTransPipes[1] = CreateTexTransformPipelineSinglePass();
        TexTransPipes[2] = CreateTexTransformPipelineDualPass();
        TexTransPipes[3] = CreateTexTransformPipelineSkinned();
        if (!TexTransPipes[1] || !TexTransPipes[3]) return nullptr;
    }
    return instance;
}

void* MatTexClose(void* instance, RwInt32, RwInt32) {
    if (TexTransformModule > 0 && --TexTransformModule == 0) {
        // The pipelines go with the last close, so the kit's memory is whole again.
        RxPipelineDestroy(_RpTexTransAtomicPipe);
        RxPipelineDestroy(_RpTexTransAtomicSkinPipe);
        // The create functions build only when these pointers are null, so clearing them makes the
        // next open build new pipelines instead of handing out destroyed ones.
        _RpTexTransAtomicPipe = _RpTexTransAtomicSkinPipe = nullptr;
        for (RxPipeline*& p : TexTransPipes)
            p = nullptr;
    }
    return instance;
}

void* MatTexConstructor(void* material, RwInt32 offset, RwInt32) {
    RpMatTexTransformData* t = data_at(material, offset);
    // The setters and the copy release a non-null dual texture, so this must run before them to
    // give that field a defined value. The default blend modes lay the second texture over the
    // first by its alpha.
    made_identity(&t->firstPass);
    made_identity(&t->secondPass);
    t->dualTexture = nullptr;
    t->type = rpTEXTRANSFORMNONE;
    t->dualSrcBlend = rwBLENDSRCALPHA;
    t->dualDstBlend = rwBLENDINVSRCALPHA;
    return material;
}

void* MatTexDestructor(void* material, RwInt32, RwInt32) {
    return material;
}

// The copy keeps the source's type, matrices, dual texture and blend modes as they are.
void* MatTexCopy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    // Source and destination may need different padding, so each block is located from its own
    // object.
    RpMatTexTransformData* d = data_at(dst, offset);
    const RpMatTexTransformData* s = data_at(src, offset);
    d->firstPass = s->firstPass;
    d->secondPass = s->secondPass;
    d->dualSrcBlend = s->dualSrcBlend;
    d->dualDstBlend = s->dualDstBlend;
    // The new reference is taken before the old one is dropped. If both sides hold the same
    // texture with a count of 1, it goes to 2 and back to 1; the other order would destroy the
    // texture while it is still wanted.
    if (s->dualTexture) RwTextureAddRef(s->dualTexture);
    if (d->dualTexture) RwTextureDestroy(d->dualTexture);
    d->dualTexture = s->dualTexture;
    d->type = s->type;
    return dst;
}

RwInt32 MatTexMaterialStreamGetSize(const void* material, RwInt32 offset, RwInt32) {
    // Must agree with the writer: three words, two matrices and the presence word are 12 + 64 + 64
    // + 4 = 144 bytes, and a dual texture adds its chunk header and contents.
    const RpMatTexTransformData* t = data_at(material, offset);
    return RwInt32(
        TEXTRANSFORM_STREAM_SIZE +
        (t->dualTexture ? rwCHUNKHEADERSIZE + RwTextureStreamGetSize(t->dualTexture) : 0));
}

RwStream* MatTexMaterialStreamWrite(RwStream* stream, RwInt32, const void* material, RwInt32 offset,
                                    RwInt32) {
    const RpMatTexTransformData* t = data_at(material, offset);
    const RwInt32 head[3] = {RwInt32(t->type), RwInt32(t->dualSrcBlend), RwInt32(t->dualDstBlend)};
    // The presence word is written in either case, so the reader knows whether a texture chunk
    // follows.
    const RwInt32 has = t->dualTexture ? 1 : 0;
    if (!RwStreamWriteInt32(stream, head, sizeof head) || !write_matrix(stream, &t->firstPass) ||
        !write_matrix(stream, &t->secondPass) || !RwStreamWriteInt32(stream, &has, 4))
        return nullptr;
    if (t->dualTexture && !RwTextureStreamWrite(t->dualTexture, stream)) return nullptr;
    return stream;
}

RwStream* MatTexMaterialStreamRead(RwStream* stream, RwInt32, void* object, RwInt32, RwInt32) {
    auto* material = static_cast<RpMaterial*>(object);
    RwInt32 head[3];
    if (!RwStreamReadInt32(stream, head, sizeof head)) return nullptr;
    const RwUInt32 type = RwUInt32(head[0]);
    // The range test guards the four-entry table against values from the stream; type 0 or an
    // unknown type leaves the material's pipeline alone.
    if (type >= rpTEXTRANSFORMSINGLEPASS && type <= rpTEXTRANSFORMSKINNED)
        RpMaterialSetPipeline(material, TexTransPipes[type]);
    RpMatTexTransformSetDualBlendModes(material, RwUInt32(head[1]), RwUInt32(head[2]));
    RwMatrix m;
    if (!read_matrix(stream, &m)) return nullptr;
    // The setter copies the matrix into the block and drops an identity bit that the values do not
    // bear out.
    RpMatTexTransformSetMatrix(material, &m);
    if (!read_matrix(stream, &m)) return nullptr;
    RpMatTexTransformSetDualPassMatrix(material, &m);
    RwInt32 has = 0;
    if (!RwStreamReadInt32(stream, &has, 4)) return nullptr;
    RwTexture* dual = nullptr;
    if (has) {
        // A missing or damaged chunk fails the read; a texture not in the dictionary is none.
        _rwErrorSet(E_RW_NOERROR);
        dual = RwTextureStreamRead(stream);
        RwError err;
        RwErrorGet(&err);
        if (!dual && err.errorCode != E_RW_NOERROR) return nullptr;
    }
    RpMatTexTransformSetDualTexture(material, dual);
    if (dual) RwTextureDestroy(dual); // the reader's reference: the plug-in holds its own
    return stream;
}

RwInt32 MatTexAtomicStreamGetSize(const void*, RwInt32, RwInt32) {
    return 4;
}

RwStream* MatTexAtomicStreamWrite(RwStream* stream, RwInt32, const void*, RwInt32, RwInt32) {
    const RwInt32 word = RwInt32(TEXTRANSFORM_ATOMIC_WORD);
    return RwStreamWriteInt32(stream, &word, 4);
}

RwStream* MatTexAtomicStreamRead(RwStream* stream, RwInt32, void* object, RwInt32, RwInt32) {
    // The word is read to move past it and its value is discarded. What matters is the check
    // below: an atomic with material effects enabled, none of whose materials has an effect, goes
    // back to the default pipeline.
    RwInt32 word;
    if (!RwStreamReadInt32(stream, &word, 4)) return nullptr;
    auto* atomic = static_cast<RpAtomic*>(object);
    if (RpMaterialGetPluginOffset(rwID_MATERIALEFFECTSPLUGIN) < 0 ||
        !RpMatFXAtomicQueryEffects(atomic) || !atomic->geometry)
        return stream;
    const RpMaterialList& list = atomic->geometry->matList;
    // One material with an effect is enough to keep the atomic's pipeline; an empty list counts as
    // having none.
    for (RwInt32 i = 0; i < list.numMaterials; ++i)
        if (RpMatFXMaterialGetEffects(list.materials[i]) != rpMATFXEFFECTNULL) return stream;
    RpAtomicSetPipeline(atomic, nullptr);
    return stream;
}

// --- Setters and getters ---

void TexTransformSetupMatrix(RpMaterial* material, RwInt32 pass) {
    RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    if (!t) return;
    RwMatrix& m = pass == 0 ? t->firstPass : t->secondPass;
    // The bit is only ever cleared here. A matrix that arrives without it stays unflagged even if
    // its values are the identity.
    if (TexTransformIdentityError(&m) > kIdentityTolerance) m.flags &= ~rwMATRIXINTERNALIDENTITY;
}

RpMaterial* RpMatTexTransformSetMatrix(RpMaterial* material, const RwMatrix* matrix) {
    RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    if (!t || !matrix) return nullptr;
    std::memcpy(&t->firstPass, matrix, sizeof(RwMatrix));
    TexTransformSetupMatrix(material, 0);
    return material;
}

RpMaterial* RpMatTexTransformSetDualPassMatrix(RpMaterial* material, const RwMatrix* matrix) {
    RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    if (!t || !matrix) return nullptr;
    std::memcpy(&t->secondPass, matrix, sizeof(RwMatrix));
    TexTransformSetupMatrix(material, 1);
    return material;
}

const RwMatrix* RpMatTexTransformGetMatrix(const RpMaterial* material) {
    // The pointer leads into the live block. It is const, so changes go through the setter, which
    // also rechecks the identity bit.
    const RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    return t ? &t->firstPass : nullptr;
}

const RwMatrix* RpMatTexTransformGetDualPassMatrix(const RpMaterial* material) {
    const RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    return t ? &t->secondPass : nullptr;
}

RpMaterial* RpMatTexTransformSetupMaterial(RpMaterial* material, RwUInt32 type) {
    RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    if (!t) return nullptr;
    // The type is stored without a range check; the call below ignores types above 3, so the
    // material then keeps its pipeline.
    t->type = type;
    PlatformConfigTexTransformMaterialPipeline(material, type);
    return material;
}

RwUInt32 RpMatTexTransformGetType(const RpMaterial* material) {
    const RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    return t ? t->type : rpTEXTRANSFORMNONE;
}

RpAtomic* RpAtomicSetTexTransformType(RpAtomic* atomic, RwUInt32 type) {
    if (!atomic) return nullptr;
    // The order goes from the default to the materials and then to the atomic's own pipeline, so
    // each material already has its type when the atomic's pipeline is chosen.
    RpAtomicSetPipeline(atomic, nullptr);
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, set_type_callback, &type);
    PlatformConfigTexTransformAtomicPipeline(atomic, type);
    return atomic;
}

RpMaterial* RpMatTexTransformSetDualTexture(RpMaterial* material, RwTexture* texture) {
    RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    if (!t) return nullptr;
    // Taken before the release, so setting the texture already held cannot destroy it.
    if (texture) RwTextureAddRef(texture);
    if (t->dualTexture) RwTextureDestroy(t->dualTexture);
    t->dualTexture = texture;
    // A texture makes the material dual-pass, but passing null does not undo this: the type
    // remains until it is set again.
    if (texture) t->type = rpTEXTRANSFORMDUALPASS;
    return material;
}

RwTexture* RpMatTexTransformGetDualTexture(const RpMaterial* material) {
    const RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    return t ? t->dualTexture : nullptr;
}

RpMaterial* RpMatTexTransformSetDualBlendModes(RpMaterial* material, RwUInt32 source,
                                               RwUInt32 destination) {
    RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    if (!t) return nullptr;
    // Both values are stored unchecked and have no effect until combine_stage looks them up during
    // a dual-pass draw.
    t->dualSrcBlend = source;
    t->dualDstBlend = destination;
    t->type = rpTEXTRANSFORMDUALPASS;
    return material;
}

const RpMaterial* RpMatTexTransformGetDualBlendModes(const RpMaterial* material, RwUInt32* source,
                                                     RwUInt32* destination) {
    const RpMatTexTransformData* t = RpMatTexTransformGetData(material);
    if (!t) return nullptr;
    // Either output may be null, and neither is written when the material has no data.
    if (source) *source = t->dualSrcBlend;
    if (destination) *destination = t->dualDstBlend;
    return material;
}

namespace {
// The three set-up functions below only mark the material as dual-pass; texture, matrix and blend
// are applied at draw time. The result is TRUE even for a material without data.
RwBool make_dual(RpMaterial* material) {
    if (RpMatTexTransformData* t = RpMatTexTransformGetData(material))
        t->type = rpTEXTRANSFORMDUALPASS;
    return TRUE;
}
} // namespace

RwBool TexTransformSetupDualRenderStateBlend(RpMaterial* material) {
    return make_dual(material);
}
RwBool TexTransformSetupDualRenderStateAddress(RpMaterial* material) {
    return make_dual(material);
}
RwBool TexTransformSetupDualRenderStateRaster(RpMaterial* material) {
    return make_dual(material);
}

void PlatformSetupTexTransformMaterial(RpMaterial*) {}
void PlatformShutdownTexTransformMaterial(RpMaterial*) {}

// The material's pipeline: the kit's default for type 0, the type's own for 1 to 3; other
// types keep it.
void PlatformConfigTexTransformMaterialPipeline(RpMaterial* material, RwUInt32 type) {
    if (type == rpTEXTRANSFORMNONE)
        RpMaterialSetPipeline(material, nullptr);
    else if (type <= rpTEXTRANSFORMSKINNED)
        RpMaterialSetPipeline(material, TexTransPipes[type]);
}

void PlatformConfigTexTransformAtomicPipeline(RpAtomic* atomic, RwUInt32 type) {
    // Unlike the material version, an unknown type here selects the default pipeline instead of
    // keeping the current one.
    if (type == rpTEXTRANSFORMSINGLEPASS || type == rpTEXTRANSFORMDUALPASS)
        RpAtomicSetPipeline(atomic, _RpTexTransAtomicPipe);
    else if (type == rpTEXTRANSFORMSKINNED)
        RpAtomicSetPipeline(atomic, _RpTexTransAtomicSkinPipe);
    else
        RpAtomicSetPipeline(atomic, nullptr);
}

// --- Pipelines ---

RxPipeline* CreateTexTransformPipelineSinglePass() {
    // Built once and then shared, by materials and atomics as well as by the single-pass and
    // dual-pass types.
    if (!_RpTexTransAtomicPipe)
        _RpTexTransAtomicPipe = make_pipeline(_rpGCTexTransDualPassRenderCallback, false);
    return _RpTexTransAtomicPipe;
}

RxPipeline* CreateTexTransformPipelineDualPass() {
    return CreateTexTransformPipelineSinglePass();
}

RxPipeline* CreateTexTransformPipelineSkinned() {
    if (!_RpTexTransAtomicSkinPipe)
        _RpTexTransAtomicSkinPipe = make_pipeline(_rpGCTexTransSkinRenderCallback, true);
    return _RpTexTransAtomicSkinPipe;
}

namespace {

// Every mesh with a display list; with `dual_pass`, dual-pass materials take both passes.
void draw_meshes(const RxGameCubeInstanceData* d, bool dual_pass) {
    const RpGeometry* g = d->geometry;
    // Returns before any GX state has been changed.
    if (!g || !g->mesh) return;
    begin_instance(d);
    const bool vertexAlpha = kit::prelit_alpha(d);
    const RpMesh* mesh = rpMeshHeaderGetMeshes(g->mesh);
    for (RwUInt32 m = 0; m < d->numMeshes; ++m) {
        const RpMaterial* mat = mesh[m].material;
        // The index m pairs a mesh with its display list, so skipped meshes still count; empty
        // lists and meshes without a material are passed over.
        if (!mat || !d->displayLists[m].size) continue;
        // With dual_pass false the data is not looked up, and each mesh drawn takes the
        // single-pass branch.
        const RpMatTexTransformData* t = dual_pass ? RpMatTexTransformGetData(mat) : nullptr;
        // A dual-pass material on geometry without texture coordinates falls back to one pass.
        if (t && t->type == rpTEXTRANSFORMDUALPASS && d->texCoords[0])
            draw_dual_pass(d, mat, m, vertexAlpha);
        else
            draw_single_pass(d, mat, m, vertexAlpha);
    }
    // Clears the translucent state that the last mesh may have left on.
    kit::renderstate_apply_translucent(false);
}

} // namespace

void _rpGCTexTransDualPassRenderCallback(RpAtomic*, RxGameCubeInstanceData* d) {
    draw_meshes(d, true);
}

// On a skinned atomic a dual-pass material therefore shows only its own texture, with the first
// matrix.
void _rpGCTexTransSkinRenderCallback(RpAtomic*, RxGameCubeInstanceData* d) {
    draw_meshes(d, false);
}
