#include "persist/mcardmsg_render.h"

#include "persist/mcardmsg.h"
#include "platform/kit3d/RwRenderState.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"

namespace {
s32 render_screen(qxhdr* obj, u32) {
    if (obj->vtbl == &vtbl_qxpdata_screen_obj)
        render_screen_obj(reinterpret_cast<screen_obj*>(obj));
    return 0;
}
s32 render_text(qxhdr* obj, u32) {
    if (obj->vtbl == &vtbl_qxpdata_string_obj)
        render_string_obj(reinterpret_cast<string_obj*>(obj));
    return 0;
}
} // namespace

void render_msg_objs() {
    if (!msg_obj_list) return;
    set_render_state(rwRENDERSTATEZTESTENABLE, 0);
    set_render_state(rwRENDERSTATEZWRITEENABLE, 0);
    pfx2d_begin_render();
    apply_to_qxlist(render_screen, &msg_obj_list);
    pfx2d_end_render();
    apply_to_qxlist(render_text, &msg_obj_list);
}
