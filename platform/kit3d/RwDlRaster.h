#pragma once
// The kit's display-list texture machinery for loaders and 2D drawing.
#include "platform/kit3d/RwRaster.h"

// Prepares a texture raster whose pixels a loader places (cpPixels, and palette for
// palettised formats, set afterwards) for drawing with numMipLevels - 1 levels below the
// first (only the first is drawn here). FALSE (error set) for a raster that is not a texture,
// a format GX cannot draw, or a mip count outside 1..11.
RwBool _rwDlCreateRaster(RwRaster* raster, RwInt32 numMipLevels);
// Forgets what the kit knows of the current texture raster's pixels (the render state's), so
// pixels written without a lock are taken again at its next use; invalidates GX's texture cache.
void _rwDlTextureRasterFlush();
