#pragma once
// Least forms of the particle layer's helpers that the text layer calls, until the particle
// engine brings its own.
#include "platform/kit3d/RwTexture.h"

// Prints "PFX HALT:<message>" and returns; the caller goes on.
void pfx_halt(const char* message);
// The texture's raster as the kit's current texture, clamped in u and v.
void pfxaux_upload_texture(RwTexture* texture);
