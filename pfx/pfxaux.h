#pragma once
// Least forms of the particle layer's helpers that the text layer calls, until the particle
// engine brings its own. pfx_halt comes from the particle instance.
#include "pfx/particle.h"
#include "platform/kit3d/RwTexture.h"

// The texture's raster as the kit's current texture, clamped in u and v.
void pfxaux_upload_texture(RwTexture* texture);
