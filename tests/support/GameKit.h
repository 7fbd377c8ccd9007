#pragma once
// The 3D kit started with the game's plug-ins, as the display start-up attaches them, without
// a display device.
#include "assets/gcinstance.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RwEngine.h"
#include "render/qx_plugins.h"

#include <gtest/gtest.h>

inline bool start_game_kit(const RwMemoryFunctions* memory = nullptr) {
    if (!RwEngineInit(memory, 0, 0x100000)) return false;
    if (!RpSkinPluginAttach() || !RpHAnimPluginAttach() || !RpMatFXPluginAttach() ||
        !RpClumpQxobjPluginAttach() || !RpAtomicQxsobjPluginAttach() ||
        !RpMaterialQxmaterialPluginAttach() || !RpClumpPackedModelPluginAttach() ||
        !RwEngineOpen(nullptr) || !RwEngineStart()) {
        RwEngineTerm();
        return false;
    }
    return true;
}

inline void stop_game_kit() {
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
}
