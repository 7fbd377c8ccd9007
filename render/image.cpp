#include "render/image.h"

#include "render/fonts.h"

qxlist screen_obj_list = nullptr;

const qxvtbl vtbl_qxpdata_screen_obj = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                        vdestroy_screen_obj};

screen_obj* load_2d_pfxobj(s32, u32 oid, u32, u32 flags) {
    // No art sections are loaded yet: the object is made without its texture.
    qxhdr* h = get_qxhdr(&vtbl_qxpdata_screen_obj, sizeof(screen_obj));
    if (!h) return nullptr;
    screen_obj* obj = reinterpret_cast<screen_obj*>(h);
    obj->oid = oid;
    obj->flags = (flags | SCREEN_OBJ_MADE) & ~0x40000000u;
    obj->raster = nullptr;
    obj->x = obj->y = 0;
    obj->scale_x = obj->scale_y = 1.0f;
    obj->quad = nullptr;
    obj->alpha = 255;
    if (!qx_insert(h, &master_clean_up_list) || !qx_insert(h, &screen_obj_list)) {
        destroy_screen_obj(obj);
        return nullptr;
    }
    return obj;
}

void pull_screen_obj(screen_obj* obj) {
    qx_pull_discard(&obj->header, &screen_obj_list);
}

void destroy_screen_obj(screen_obj* obj) {
    obj->header.instance = 0;
    free_mem(obj);
}

void vdestroy_screen_obj(qxhdr* obj) {
    destroy_screen_obj(reinterpret_cast<screen_obj*>(obj));
}

void pfx_2d_obj_set_alpha(screen_obj* obj, u8 alpha) {
    obj->alpha = alpha;
}

namespace {
u32 g_alpha_oid;
u8 g_alpha;
s32 set_font_alpha(qxhdr* obj, u32) {
    string_obj* s = reinterpret_cast<string_obj*>(obj);
    if (s->oid == g_alpha_oid) s->string.colour[3] = g_alpha;
    return 0;
}
} // namespace

void pfx_2d_font_set_alpha_by_id(u32 oid, u8 alpha) {
    g_alpha_oid = oid;
    g_alpha = alpha;
    apply_to_qxlist(set_font_alpha, &string_obj_list);
}

qxlist fade_obj_list = nullptr;
qxitem fade_box_item = {};

void init_2d_obj_lists() {
    screen_obj_list = nullptr;
    fade_obj_list = nullptr;
}

void render_screen_objs() {}
void render_fade_objs() {}
void close_2d_rw() {}
void create_fade_box() {}
void destroy_fade_box() {}

screen_obj* load_2d_pfxobj_with_texture(u32 oid, RwTexture*, u32 flags) {
    return load_2d_pfxobj(18, oid, 0, flags);
}

void pfx2d_free_obj(void*) {}
