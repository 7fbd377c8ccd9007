/*
 * Supplies empty bodies and fixed results so that start-up can run through its whole sequence: the
 * attach calls report success and the image calls return null. start_obj_proc does act: it empties
 * both particle render lists before it creates p_obj's process.
 */
#include "kernel/main_pending_glue.h"

#include "pfx/qx_particle.h"

u8 loading_image[LOADING_IMAGE_SIZE] = {};

void tile_image(u8*) {}
void gc_native_display_init() {}
void gc_native_display_shutdown() {}
void gc_native_display_render_image() {}
void gc_native_display_render_text(const char*) {}

void start_obj_proc() {
    pfx_render_list = nullptr;
    pfx_clone_render_list = nullptr;
    create_qxproc_generic_nostack(0x5001, 13, p_obj, 0, nullptr);
}

f32 p_obj() {
    return 1.0f;
}

void delete_light_lists() {}

RwBool RpClumpQxobjPluginAttach() {
    return TRUE;
}
RwBool RpAtomicQxsobjPluginAttach() {
    return TRUE;
}
RwBool RpMaterialQxmaterialPluginAttach() {
    return TRUE;
}

void init_transl_system() {}

RwImage* ImageReadTGA(const RwChar*) {
    return nullptr;
}
RwImage* ImageWriteTGA(RwImage*, const RwChar*) {
    return nullptr;
}
