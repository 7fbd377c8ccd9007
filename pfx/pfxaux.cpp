/*
 * Makes a texture's raster current with clamped addressing; a null texture sets a null raster
 * instead of being dereferenced.
 */
#include "pfx/pfxaux.h"

#include "platform/kit3d/RwRenderState.h"

#include <cstdint>

void pfxaux_upload_texture(RwTexture* texture) {
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS,
                     reinterpret_cast<void*>(std::intptr_t(rwTEXTUREADDRESSCLAMP)));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture ? texture->raster : nullptr);
}
