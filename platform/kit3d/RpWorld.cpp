/*
 * Keeps clumps, lights and cameras in three intrusive lists per world: the link node sits inside
 * the member, so joining a world allocates nothing. Each member also points back to its world, and
 * the add and remove functions change link and pointer together. Removal and destruction depend on
 * the two agreeing. Worlds take their memory and plug-in data from one shared registry.
 */
#include "platform/kit3d/RpWorld.h"

#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/StreamFormat.h"

namespace kit {
// A const at namespace scope is private to its file by default; extern lets other files link to
// it.
extern const RwInt32 kWorldSize = sizeof(RpWorld);
}

namespace {
RwInt32 g_worldPluginOffset = -1;
}

RwBool RpWorldPluginAttach() {
    // The world needs no engine data of its own; its registration marks it attached.
    g_worldPluginOffset = RwEngineRegisterPlugin(0, rwID_WORLDPLUGIN, nullptr, nullptr);
    return g_worldPluginOffset >= 0 && _rxWorldDevicePluginAttach();
}

RpWorld* RpWorldCreate(RwBBox* boundingBox) {
    auto* w = static_cast<RpWorld*>(kit::plugin_alloc(kit::g_worldRegistry));
    if (!w) return nullptr;
    w->object.type = rpWORLDTYPE;
    // The lists are made valid before the plug-in constructors run, since the world is handed on
    // to them.
    rwLinkListInitialize(&w->clumpList);
    rwLinkListInitialize(&w->lightList);
    rwLinkListInitialize(&w->cameraList);
    if (boundingBox) w->boundingBox = *boundingBox;
    if (!kit::plugin_construct(kit::g_worldRegistry, w)) {
        RwFree(w);
        return nullptr;
    }
    return w;
}

// Each removal unlinks the first member and clears its world pointer, so the loops end with empty
// lists. The plug-in data is destructed after that, while the world's memory is still there.
RwBool RpWorldDestroy(RpWorld* world) {
    if (!world) return FALSE;
    while (!rwLinkListEmpty(&world->clumpList))
        RpWorldRemoveClump(world, rwLLLinkGetData(rwLinkListGetFirstLLLink(&world->clumpList), RpClump, inWorldLink));
    while (!rwLinkListEmpty(&world->lightList))
        RpWorldRemoveLight(world, rwLLLinkGetData(rwLinkListGetFirstLLLink(&world->lightList), RpLight, inWorld));
    while (!rwLinkListEmpty(&world->cameraList))
        RpWorldRemoveCamera(world, rwLLLinkGetData(rwLinkListGetFirstLLLink(&world->cameraList), RwCamera, inWorld));
    kit::plugin_destruct(kit::g_worldRegistry, world);
    RwFree(world);
    return TRUE;
}

RpWorld* RpWorldAddClump(RpWorld* world, RpClump* clump) {
    if (!world || !clump) return nullptr;
    // A clump has one link node and can sit in one list only, so it leaves its old world first.
    // Adding it to the world it is already in unlinks it and links it again.
    if (clump->world) RpWorldRemoveClump(clump->world, clump);
    rwLinkListAddLLLink(&world->clumpList, &clump->inWorldLink);
    clump->world = world;
    return world;
}

RpWorld* RpWorldRemoveClump(RpWorld* world, RpClump* clump) {
    // A clump of another world is refused before its link is touched; unlinking it here would
    // alter the other world's list.
    if (!world || !clump || clump->world != world) return nullptr;
    rwLinkListRemoveLLLink(&clump->inWorldLink);
    clump->world = nullptr;
    return world;
}

RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light) {
    if (!world || !light) return nullptr;
    if (light->world) RpWorldRemoveLight(light->world, light);
    rwLinkListAddLLLink(&world->lightList, &light->inWorld);
    light->world = world;
    return world;
}

RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light) {
    if (!world || !light || light->world != world) return nullptr;
    rwLinkListRemoveLLLink(&light->inWorld);
    light->world = nullptr;
    return world;
}

RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera) {
    if (!world || !camera) return nullptr;
    if (camera->world) RpWorldRemoveCamera(camera->world, camera);
    rwLinkListAddLLLink(&world->cameraList, &camera->inWorld);
    camera->world = world;
    return world;
}

RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera) {
    if (!world || !camera || camera->world != world) return nullptr;
    rwLinkListRemoveLLLink(&camera->inWorld);
    camera->world = nullptr;
    return world;
}

RpWorld* RpWorldForAllLights(RpWorld* world, RpLightCallBack callBack, void* data) {
    RwLLLink* term = rwLinkListGetTerminator(&world->lightList);
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&world->lightList); l != term;) {
        // The next link is read before the callback, which may unlink the current light. The
        // callback must not remove the following light, because the walk goes on from this saved
        // link.
        RwLLLink* next = l->next;
        if (!callBack(rwLLLinkGetData(l, RpLight, inWorld), data)) break;
        l = next;
    }
    return world;
}

RpWorld* RpWorldForAllClumps(RpWorld* world, RpClumpCallBack callBack, void* data) {
    RwLLLink* term = rwLinkListGetTerminator(&world->clumpList);
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&world->clumpList); l != term;) {
        RwLLLink* next = l->next;
        if (!callBack(rwLLLinkGetData(l, RpClump, inWorldLink), data)) break;
        l = next;
    }
    return world;
}

// Null once the clump has been removed from its world.
RpWorld* RpClumpGetWorld(const RpClump* clump) { return clump->world; }
RpWorld* RwCameraGetWorld(const RwCamera* camera) { return camera->world; }

RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB) {
    return kit::plugin_register(kit::g_worldRegistry, size, pluginID, constructCB, destructCB, copyCB);
}
