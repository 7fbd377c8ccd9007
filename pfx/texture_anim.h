#pragma once
// Effect textures and flip-books (a square sheet of equal cells shown one after another over a
// particle's age), and the two texture operations the 2D drawing shares.
#include "pfx/particle.h"
#include "platform/kit3d/RwTexture.h"

void pfx_set_texture(pfx_instance* inst, RwTexture* texture);
// Loads the art id's texture from the slot, and art id + 1 as the alpha texture when the art id
// has the alpha flag. 1 when an alpha texture was set, else 0.
s32 set_pfx_texture(pfx_instance* inst, s32 slot, u32 art_id);
// The same from the shared-art slot.
void zol_pfx_set_texture(pfx_instance* inst, u32 art_id);

void pfx_texture_animate(pfx_instance* inst, s32 sheet, s32 cell_w, s32 cell_h, s32 cells,
                         f32 ticks_per_cell);
// The cell a particle of that age shows.
s32 pfx_texture_getframe(const pfx_flipbook* flipbook, f32 age);

void pfxaux_get_texture_size(RwTexture* texture, f32* width, f32* height);
// The texture's raster as the kit's current texture, clamped in u and v.
void pfxaux_upload_texture(RwTexture* texture);
