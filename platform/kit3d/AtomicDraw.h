#pragma once
// Drawing atomics through GX: instance data built from geometries, the lighting state of an
// atomic, and the all-in-one node's execution.
#include "platform/kit3d/RxPipeline.h"

// A resource entry: instance data in the kit's resource arena.
struct RwResEntry {
    RwResEntry* next;
    RwResEntry* prev;
    RxGameCubeInstanceData data;
};

namespace kit {
// The geometry's instance data, built when missing or stale; 0 when it cannot be built.
RxGameCubeInstanceData* instance_geometry(RpGeometry* geometry);
// Gathers the lights of the atomic's world into the lighting state and loads them into GX.
void atomic_lighting(RpAtomic* atomic, RxGameCubeLighting* lighting);
// Runs the pipeline's all-in-one node for the atomic.
void execute_pipeline(RxPipeline* pipeline, RpAtomic* atomic);
// The cull mode for the instance: flipped by a mirroring world matrix and by mirrored
// re-instanced positions.
void instance_apply_cull(const RxGameCubeInstanceData* instance);
// TEV stages for one pass of a material with that texture (0: untextured), as the default
// callback draws it: texture times channel 0, plus texture times channel 1 with such lights.
// Returns whether the texture was bound.
bool material_single_pass(const RxGameCubeInstanceData* instance, const RpMaterial* material,
                          const RwTexture* texture);
// As the kit decides per mesh: a material colour or texture with alpha, or pre-lit colours with
// alpha, make the mesh translucent.
bool prelit_alpha(const RxGameCubeInstanceData* instance);
bool mesh_translucent(const RxGameCubeInstanceData* instance, const RpMaterial* material,
                      bool textured);
// The default callback's drawing: vertex, transform, cull and texture-coordinate set-up, then
// each mesh with a material and a display list drawn in one pass. `afterMesh` (when given) runs
// after each such mesh is drawn, for further passes over it.
using MeshPass = void (*)(const RxGameCubeInstanceData* instance, const RpMaterial* material,
                          RwUInt32 mesh);
// `plainMesh` (when given) says which materials draw without the device hooks' texture pass.
using MaterialTest = bool (*)(const RpMaterial* material);
void draw_instance(const RxGameCubeInstanceData* instance, MeshPass afterMesh = nullptr,
                   MaterialTest plainMesh = nullptr);

// What a material plug-in of the game adds to the GameCube device: the device part of the world
// plug-in's attach, and each mesh pass's texture binding. A pass hook binds the texture as map 0
// with whatever the plug-in keeps with the material and sets the alpha compare; it returns
// nonzero when it set up TEV stages beyond the kit's, after which the kit calls `cleanup` and
// sets its default stages again.
struct DeviceHooks {
    RwBool (*worldAttach)();
    RwBool (*firstPass)(const RpMaterial* material, const RwTexture* texture,
                        const RxGameCubeLighting* lighting);
    RwBool (*secondPass)(const RpMaterial* material, const RwTexture* texture,
                         const RxGameCubeLighting* lighting);
    void (*cleanup)(const RxGameCubeLighting* lighting);
};
// Installs the hooks (0: none); the table must outlive the engine.
void set_device_hooks(const DeviceHooks* hooks);
const DeviceHooks* device_hooks();
// The lighting state as the mesh's passes see it: channel 1 only for lit geometry with such lights.
RxGameCubeLighting pass_lighting(const RxGameCubeInstanceData* instance);
// A pipeline of the all-in-one node drawing with `render`; its node through `node`. 0 on failure.
RxPipeline* all_in_one_pipeline(RxGameCubeAllInOneRenderCallBack render, RxPipelineNode** node);
void pipelines_start();
void pipelines_stop();
} // namespace kit

// The device part of attaching the world plug-in: the device hooks' attach, or TRUE.
RwBool _rxWorldDevicePluginAttach();
