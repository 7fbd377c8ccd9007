#pragma once
// Stand-ins for calls whose real versions are built elsewhere at the same time: the boot display,
// the game object's process, the scene lights, the kit plug-ins of the game, the translucency
// sorter and the TGA image format. Each does the least its caller relies on.
#include "kernel/qx_proc.h"
#include "platform/kit3d/RwImage.h"

// The loading picture: 256 x 256 palette indices.
inline constexpr u32 LOADING_IMAGE_SIZE = 256 * 256;
extern u8 loading_image[LOADING_IMAGE_SIZE];

// Boot display: nothing is drawn before the kit starts.
void tile_image(u8* destination);
void gc_native_display_init();
void gc_native_display_shutdown();
void gc_native_display_render_image();
void gc_native_display_render_text(const char* text);

// The game objects' process (pid 0x5001, priority 13); it has no objects to move.
void start_obj_proc();
f32 p_obj();

// Scene lights.
void delete_light_lists();

// The game's plug-ins to the kit; they attach nothing yet.
RwBool RpClumpQxobjPluginAttach();
RwBool RpAtomicQxsobjPluginAttach();
RwBool RpMaterialQxmaterialPluginAttach();

void init_transl_system();

// The TGA image format: no reader or writer yet.
RwImage* ImageReadTGA(const RwChar* name);
RwImage* ImageWriteTGA(RwImage* image, const RwChar* name);
