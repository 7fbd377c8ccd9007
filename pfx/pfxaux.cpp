#include "pfx/pfxaux.h"

#include "platform/kit3d/RwRenderState.h"
#include "platform/os/OSReport.h"

#include <cstdint>

void pfx_halt(const char* message) {
    OSReport("PFX HALT:%s\n", message);
}

void pfxaux_upload_texture(RwTexture* texture) {
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS,
                     reinterpret_cast<void*>(std::intptr_t(rwTEXTUREADDRESSCLAMP)));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture ? texture->raster : nullptr);
}
