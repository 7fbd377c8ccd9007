#include "platform/kit3d/EngineModules.h"

#include "platform/gx/GX.h"
#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RwTexture.h"

namespace kit {

void modules_start() {
    // The kit takes the graphics processor over from whatever drew before it.
    GXInit(nullptr, 0);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    renderstate_reset();
    textures_start();
    pipelines_start();
}

void modules_stop() {
    pipelines_stop();
    textures_stop();
    images_stop();
    rasters_shutdown();
}

} // namespace kit
