#include "platform/kit3d/RwDlRaster.h"

#include "platform/gx/GX.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwRenderState.h"

RwBool _rwDlCreateRaster(RwRaster* raster, RwInt32 numMipLevels) {
    if (!raster || (raster->cType & rwRASTERTYPEMASK) != rwRASTERTYPETEXTURE || numMipLevels < 1 ||
        numMipLevels > 11 || raster->width < 1 || raster->height < 1 || raster->width > 1024 ||
        raster->height > 1024) {
        _rwErrorSet(E_RW_BADPARAM);
        return FALSE;
    }
    // The texture object is made from the pixels at first use; a stale one must not survive.
    raster->texObj.image = nullptr;
    return TRUE;
}

void _rwDlTextureRasterFlush() {
    if (RwRaster* r = kit::renderstate_values().raster) {
        r->texObj.image = nullptr;
        kit::renderstate_apply_texture();
    }
    GXInvalidateTexAll();
}
