#pragma once
// Pipelines: what draws an atomic. The kit has one kind of node, the all-in-one atomic node,
// whose render callback the game may replace; a pipeline holds such nodes, and an atomic draws
// through the first one of its pipeline (or of the kit's default pipeline).
//
// The node's work per atomic: build (once per geometry, again after RpGeometryUnlock) the
// instance data, one GX display list per mesh indexing the geometry's arrays; choose the
// position and normal arrays (morph targets interpolated, or what the re-instance callback
// supplies); gather the lighting state from the world's lights; then call the render callback.
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RwMatrix.h"

struct RpAtomic;

struct RxGameCubeDisplayList {
    RwUInt32 size; // bytes
    void* list;
};

// The lighting state of the atomic being drawn. GX lights 0..numLights-1 hold the lights (in
// view space); channel 0 takes the directional ones (no attenuation), channel 1 the point and
// spot ones (with attenuation).
struct RxGameCubeLighting {
    RwReal ambientRed, ambientGreen, ambientBlue; // the sum of the ambient lights, 0..1 each
    RwBool ambientPresent;
    RwUInt32 chan0LightMask;
    RwUInt32 chan1LightMask;
    RwInt32 numLights;
};

struct RxGameCubeInstanceData {
    RwUInt32 token; // display-list token of the last draw
    RpGeometry* geometry;
    RwUInt16 serialNum; // of the mesh header the lists were built from
    RwUInt16 numMeshes;
    RxGameCubeDisplayList* displayLists; // one per mesh, in mesh order
    // The arrays the lists index, for this draw.
    const RwV3d* positions;
    const RwV3d* normals;
    const RwRGBA* colors;
    const RwTexCoords* texCoords[2];
    RwUInt32 geometryFlags;
    RxGameCubeLighting lighting;
    const RwMatrix* worldMatrix; // the atomic's LTM (a re-instance callback may replace it)
    // The re-instanced positions are mirrored (a skin palette of negative determinant): the
    // front face is flipped on top of what the world matrix says.
    RwBool frontFaceFlipped;
    // Changes whenever the lists are made again (the geometry was locked or its meshes changed),
    // so that what was derived from the old arrays is not kept.
    RwUInt32 instanceSerial;
};

using RxGameCubeAllInOneRenderCallBack = void (*)(RpAtomic* atomic, RxGameCubeInstanceData* instance);
// Fills instance->positions / normals (for the flags in the node's no-instance set); FALSE
// skips the draw.
using RxGameCubeAllInOneReinstanceCallBack = RwBool (*)(RpAtomic* atomic, RxGameCubeInstanceData* instance);

struct RxNodeDefinition {
    const RwChar* name;
};

struct RxPipelineNode {
    RxNodeDefinition* nodeDef;
    RxGameCubeAllInOneRenderCallBack renderCallBack;
    RxGameCubeAllInOneReinstanceCallBack reinstanceCallBack;
    RwUInt32 noInstanceFlags; // rpGEOMETRY bits (positions 0x02, normals 0x10) the callback supplies
};

struct RxPipeline {
    RwBool locked;
    RwUInt32 numNodes;
    RxPipelineNode nodes[4];
};
using RxLockedPipe = RxPipeline;

RxPipeline* RxPipelineCreate();
void RxPipelineDestroy(RxPipeline* pipeline);
RxLockedPipe* RxPipelineLock(RxPipeline* pipeline);
RxPipeline* RxLockedPipeUnlock(RxLockedPipe* pipeline);
// Appends the nodes given (a list ended by 0); firstIndex (may be 0) gets the first one's index.
RxLockedPipe* RxLockedPipeAddFragment(RxLockedPipe* pipeline, RwUInt32* firstIndex, RxNodeDefinition* nodeDef0, ...);
// The first node after start (0: from the beginning) whose definition has that name.
RxPipelineNode* RxPipelineFindNodeByName(RxPipeline* pipeline, const RwChar* name, RxPipelineNode* start,
                                         RwInt32* nodeIndex);
RxNodeDefinition* RxNodeDefinitionGetGameCubeAtomicAllInOne();

RxPipelineNode* RxGameCubeAllInOneSetRenderCallBack(RxPipelineNode* node, RxGameCubeAllInOneRenderCallBack cb);
RxGameCubeAllInOneRenderCallBack RxGameCubeAllInOneGetRenderCallBack(const RxPipelineNode* node);
RxPipelineNode* RxGameCubeAllInOneSetReinstanceCallBack(RxPipelineNode* node, RxGameCubeAllInOneReinstanceCallBack cb);
RxPipelineNode* RxGameCubeAllInOneSetNoInstanceFlags(RxPipelineNode* node, RwUInt32 flags);
// The kit's default atomic pipeline.
RxPipeline* RpAtomicGetDefaultPipeline();

// Machinery the render callbacks use.
// Display-list tokens: the current one advances with every frame shown; waiting on one waits
// until the graphics processor finished everything drawn.
extern RwUInt32 _RwDlTokenCurrent;
void _rwDlTokenWaitDone(RwUInt32 token);
// Vertex descriptors, formats and arrays of the instance data onto GX.
void _rxGCVertexSetup(const RxGameCubeInstanceData* instance);
// The matrix (world) times the current camera's view as GX position matrix 0 (and its normal
// matrix when normals is non-zero); the camera's projection and viewport again.
void _rwDlTransformSetup(const RwMatrix* matrix, RwUInt32 normals);
// GX texture map `map` gets the texture (0: nothing bound).
void _rwDlRenderStateSetTexture(const RwTexture* texture, RwUInt32 map);
// Alpha test on (pixels of alpha below 1 dropped) or off.
void _rwDlRenderStateSetAlphaComp(RwBool enable);
// The kit's render callback: per mesh, material colour and texture, colour channels from the
// lighting state, TEV stage 0 (texture times channel 0) and, with channel 1 lights, stage 1
// (plus texture times channel 1), then the mesh's display list.
void _rxGCDefaultRenderCallback(RpAtomic* atomic, RxGameCubeInstanceData* instance);
// Sets up the colour channels for one material from the lighting state (used by the default
// callback; exposed for callbacks that keep the kit's lighting).
void _rxGCColorChannelSetup(const RxGameCubeInstanceData* instance, const RpMaterial* material);
