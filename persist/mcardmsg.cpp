#include "persist/mcardmsg.h"

u32 f_writing_to_memcard = 0;

#include "render/fonts.h"
#include "render/image.h"

qxlist msg_obj_list = nullptr;
u32 mcard_msg_active = 0;

void move_screen_obj_to_msg_list(screen_obj* obj) {
    if (!obj) return;
    pull_screen_obj(obj);
    qx_append(&obj->header, &msg_obj_list);
}

void move_string_obj_to_msg_list(string_obj* obj) {
    if (!obj) return;
    pull_string_obj(obj);
    qx_append(&obj->header, &msg_obj_list);
}

namespace {
u32 g_del_oid;
s32 del_matching(qxhdr* obj, u32) {
    if (obj->vtbl == &vtbl_qxpdata_screen_obj) {
        if (reinterpret_cast<screen_obj*>(obj)->oid == g_del_oid) qxhdr_destroy(obj);
    } else if (obj->vtbl == &vtbl_qxpdata_string_obj) {
        if (reinterpret_cast<string_obj*>(obj)->oid == g_del_oid) qxhdr_destroy(obj);
    }
    return 0;
}
} // namespace

void del_msg_by_id(u32 oid) {
    g_del_oid = oid;
    apply_to_qxlist(del_matching, &msg_obj_list);
}

s32 ck_mcard_msg() {
    return 0;
}

void mcard_msg_handler() {}

void render_msg_objs() {}
