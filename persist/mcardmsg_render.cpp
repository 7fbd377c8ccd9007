/*
 * Draws the card message overlay from its own list. Screen objects go in one 2D batch and texts in
 * a second pass, each pass skipping the other kind by its operation table.
 */
#include "persist/mcardmsg_render.h"

#include "persist/mcardmsg.h"
#include "platform/kit3d/RwRenderState.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"

namespace {
s32 screen_batch(qxhdr* obj, u32) {
    render_msg_screen_obj(obj);
    return 0;
}
s32 text_batch(qxhdr* obj, u32) {
    render_msg_string_obj(obj);
    return 0;
}
} // namespace

void render_msg_screen_obj(qxhdr* obj) {
    if (obj->vtbl == &vtbl_qxpdata_screen_obj) render_screen_obj(reinterpret_cast<screen_obj*>(obj));
}

void render_msg_string_obj(qxhdr* obj) {
    if (obj->vtbl == &vtbl_qxpdata_string_obj) render_string_obj(reinterpret_cast<string_obj*>(obj));
}

void render_msg_objs() {
    if (!msg_obj_list) return;
    set_render_state(rwRENDERSTATEZTESTENABLE, 0);
    set_render_state(rwRENDERSTATEZWRITEENABLE, 0);
    pfx2d_begin_render();
    apply_to_qxlist(screen_batch, &msg_obj_list);
    pfx2d_end_render();
    // Runs after the batch is closed, so the texts land on top of the window pieces.
    apply_to_qxlist(text_batch, &msg_obj_list);
}
