/*
 * Manages the 2D objects drawn over the picture, along with fades, a blinking cursor and a
 * counting number. A screen object owns one quad and is drawn by walking its list with depth
 * testing off, so list order decides what covers what. The functions taking an id place their
 * arguments in file globals and then walk a list with a small callback. Fades, the cursor and the
 * counter sleep between steps, so they hold objects through qxitem handles and look them up again
 * after each sleep.
 */
#include "render/image.h"

#include "assets/section.h"
#include "kernel/qx_proc.h"
#include "persist/plyrprofile_menu.h"
#include "persist/mcardmsg.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/kit3d/RwRenderState.h"
#include "render/display.h"
#include "render/fonts.h"
#include "sound/sound.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

qxlist screen_obj_list = nullptr;
qxlist fade_obj_list = nullptr;
// Handle to the fade box in use, shared by all the fades; its lookup fails once the box is gone.
qxitem fade_box_item = {};

const qxvtbl vtbl_qxpdata_screen_obj = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                        vdestroy_screen_obj};

namespace {

screen_obj* as_screen(qxhdr* h) {
    return reinterpret_cast<screen_obj*>(h);
}
string_obj* as_string(qxhdr* h) {
    return reinterpret_cast<string_obj*>(h);
}

void set_quad_alpha(screen_obj* obj, u8 alpha) {
    if (!obj->quad) return;
    for (pfx2d_corner& c : obj->quad->corners)
        c.alpha = alpha;
    // Corner data was changed directly, so the quad is marked for the 2D renderer.
    obj->quad->dirty = 1;
}

u8 alpha_of(f32 f) {
    const f32 a = 255.0f * f;
    // Written as a negated test so that NaN also ends up as 0; the upper limit likewise keeps the
    // cast within u8. 0.5 gives 127.
    if (!(a > 0.0f)) return 0;
    return a >= 255.0f ? 255 : u8(a);
}

// A step of 0 divides by zero and a multiple of 256 moves the alpha by nothing.
s32 fade_step(s32 step) {
    // Within 1..255 the callers' integer division 255 / step lies between 255 and 1, so their
    // volume step stays finite.
    return step < 1 ? 1 : step > 255 ? 255 : step;
}

screen_obj* make_fade_box() {
    screen_obj* box = load_2d_pfxobj(18, FADE_BOX_OID, FADE_BOX_ART, 0);
    if (!box) return nullptr;
    // Loading puts every object on screen_obj_list; the box is taken off again so that the caller
    // can choose its list.
    pull_screen_obj(box);
    box->x = box->y = -50;
    box->flags |= SCREEN_OBJ_FADE_BOX;
    box->scale_x = 50.0f;
    box->scale_y = 40.0f;
    return box;
}

void destroy_live_fade_box() {
    // The handle itself is left as it was, so the callers set or clear it afterwards.
    if (qxhdr* box = qxitem_get(&fade_box_item)) qxhdr_destroy(box);
}

// The arguments of the operations by id, set before each list walk.
u32 g_oid;
s32 g_hide;
s32 g_dx, g_dy;
u8 g_alpha;

s32 destroy_matching(qxhdr* obj, u32) {
    if (as_screen(obj)->oid == g_oid) destroy_screen_obj(as_screen(obj));
    return 0;
}
s32 hide_screen(qxhdr* obj, u32) {
    screen_obj* s = as_screen(obj);
    if (s->oid != g_oid) return 0;
    // Only bit 0 of the argument counts: 1 hides, while 0 and 2 both show.
    s->flags = (s->flags & ~SCREEN_OBJ_HIDDEN) | (g_hide & 1 ? SCREEN_OBJ_HIDDEN : 0);
    return 0;
}
s32 hide_text(qxhdr* obj, u32) {
    string_obj* s = as_string(obj);
    if (s->oid != g_oid) return 0;
    s->flags = (s->flags & ~STRING_OBJ_HIDDEN) | (g_hide & 1 ? STRING_OBJ_HIDDEN : 0);
    return 0;
}
s32 offset_screen(qxhdr* obj, u32) {
    screen_obj* s = as_screen(obj);
    if (s->oid != g_oid) return 0;
    s->x += g_dx;
    s->y += g_dy;
    if (s->quad) s->quad->dirty = 1;
    return 0;
}
s32 offset_text(qxhdr* obj, u32) {
    string_obj* s = as_string(obj);
    if (s->oid != g_oid) return 0;
    s->x += f32(g_dx);
    s->y += f32(g_dy);
    return 0;
}
s32 alpha_screen(qxhdr* obj, u32) {
    if (as_screen(obj)->oid == g_oid) set_quad_alpha(as_screen(obj), g_alpha);
    return 0;
}
s32 alpha_text(qxhdr* obj, u32) {
    if (as_string(obj)->oid == g_oid) as_string(obj)->string.colour[3] = g_alpha;
    return 0;
}
s32 render_one(qxhdr* obj, u32) {
    render_screen_obj(as_screen(obj));
    return 0;
}

void render_list(qxlist* list) {
    // With depth testing and writing off, later entries of the list cover earlier ones.
    set_render_state(rwRENDERSTATEZTESTENABLE, 0);
    set_render_state(rwRENDERSTATEZWRITEENABLE, 0);
    pfx2d_begin_render();
    apply_to_qxlist(render_one, list);
    pfx2d_end_render();
}

} // namespace

screen_obj* load_2d_pfxobj_with_texture(u32 oid, RwTexture* texture, u32 flags) {
    qxhdr* h = get_qxhdr(&vtbl_qxpdata_screen_obj, sizeof(screen_obj));
    if (!h) return nullptr;
    screen_obj* obj = as_screen(h);
    obj->oid = 0;
    obj->flags = 0;
    obj->raster = nullptr;
    obj->x = obj->y = 0;
    obj->scale_x = obj->scale_y = 1.0f;
    // The fields are filled before the first call that can fail, because destroy_screen_obj reads
    // quad on each failure path.
    obj->quad = nullptr;
    // Every object goes on the clean-up list first and on the drawing list only once it is
    // complete.
    if (!qx_insert(h, &master_clean_up_list)) {
        destroy_screen_obj(obj);
        return nullptr;
    }
    obj->oid = oid;
    // SCREEN_OBJ_CLEARED is removed even when the caller passes it in.
    obj->flags = (flags | SCREEN_OBJ_MADE) & ~SCREEN_OBJ_CLEARED;
    obj->raster = texture ? texture->raster : nullptr;
    if (texture) {
        // This changes the texture itself, so anything else drawing with it gets clamped
        // addressing as well.
        RwTextureSetAddressingU(texture, rwTEXTUREADDRESSCLAMP);
        RwTextureSetAddressingV(texture, rwTEXTUREADDRESSCLAMP);
    }
    pfx2d_obj* q = pfx2d_alloc_obj();
    if (!q) {
        destroy_screen_obj(obj);
        return nullptr;
    }
    obj->quad = q;
    q->texture = texture;
    pfx2d_build_default_geometry(q);
    if (obj->flags & SCREEN_OBJ_MIRRORED) {
        // Trading u between corners 0 and 3 and between 1 and 2 mirrors the picture left to right
        // and leaves v alone.
        std::swap(q->corners[0].u, q->corners[3].u);
        std::swap(q->corners[1].u, q->corners[2].u);
    }
    if (!qx_insert(h, &screen_obj_list)) {
        destroy_screen_obj(obj);
        return nullptr;
    }
    return obj;
}

screen_obj* load_2d_pfxobj(s32 slot, u32 oid, u32 art_id, u32 flags) {
    RwTexture* t = load_tga(slot, art_id);
    // A picture that cannot be loaded gives no object, whereas load_2d_pfxobj_with_texture accepts
    // a null texture and makes a plain quad.
    return t ? load_2d_pfxobj_with_texture(oid, t, flags) : nullptr;
}

screen_obj* load_2d_pfxobj_xy(s32 slot, u32 oid, u32 art_id, u32 flags, s32 x, s32 y) {
    screen_obj* obj = load_2d_pfxobj(slot, oid, art_id, flags);
    if (obj) {
        obj->x = x;
        obj->y = y;
    }
    return obj;
}

void insert_screen_obj(screen_obj* obj) {
    qx_insert(&obj->header, &screen_obj_list);
}

void insert_fade_obj(screen_obj* obj) {
    qx_insert(&obj->header, &fade_obj_list);
}

void append_fade_obj(screen_obj* obj) {
    qx_append(&obj->header, &fade_obj_list);
}

void append_msg_obj(qxhdr* obj) {
    qx_append(obj, &msg_obj_list);
}

void pull_screen_obj(screen_obj* obj) {
    qx_pull_discard(&obj->header, &screen_obj_list);
}

void pull_fade_obj(screen_obj* obj) {
    qx_pull_discard(&obj->header, &fade_obj_list);
}

void pull_msg_obj(qxhdr* obj) {
    qx_pull_discard(obj, &msg_obj_list);
}

void screen_obj_to_front(screen_obj* obj) {
    // Pulled first so that it is not listed twice; as the last entry it is then drawn on top.
    pull_screen_obj(obj);
    qx_append(&obj->header, &screen_obj_list);
}

// Places obj directly before or after ref in the drawing order. It returns 0 when ref is not on
// screen_obj_list, and it does not pull obj from its old place as screen_obj_to_front does.
s32 insert_screen_obj_position(screen_obj* obj, screen_obj* ref, s32 before) {
    qxptr* at = find_in_qxlist(&ref->header, &screen_obj_list);
    if (!at) return 0;
    qxptr* n = get_qxptr_owns_qxhdr(&obj->header);
    if (!n) return 0;
    if (before)
        insert_qxptr_before(n, at);
    else
        append_qxptr_after(n, at);
    return 1;
}

void hide_screen_obj(screen_obj* obj) {
    obj->flags |= SCREEN_OBJ_HIDDEN;
}

void unhide_screen_obj(screen_obj* obj) {
    obj->flags &= ~SCREEN_OBJ_HIDDEN;
}

void destroy_screen_obj(screen_obj* obj) {
    if (obj->quad) pfx2d_free_obj(obj->quad);
    obj->quad = nullptr;
    // Reset before the memory is given back, so that a handle carrying the old instance number no
    // longer matches.
    obj->header.instance = 0;
    free_mem(obj);
}

void vdestroy_screen_obj(qxhdr* obj) {
    destroy_screen_obj(as_screen(obj));
}

// Covers the screen and fade lists only; a box on the message list is not reached.
void destroy_screen_objs_oid(u32 oid) {
    g_oid = oid;
    apply_to_qxlist(destroy_matching, &screen_obj_list);
    g_oid = oid;
    apply_to_qxlist(destroy_matching, &fade_obj_list);
}

void render_screen_objs() {
    render_list(&screen_obj_list);
}

void render_fade_objs() {
    // An empty fade list is skipped, which also avoids the render state changes.
    if (fade_obj_list) render_list(&fade_obj_list);
}

void render_screen_obj(screen_obj* obj) {
    if ((obj->flags & SCREEN_OBJ_HIDDEN) || !obj->quad) return;
    pfx2d_obj* q = obj->quad;
    // The object's position and scale are copied to the quad at each draw, so code may change them
    // on the object at any time before it.
    q->x = obj->x;
    q->y = obj->y;
    q->scale_x = obj->scale_x;
    q->scale_y = obj->scale_y;
    pfx2d_render(q);
}

// Drops the list heads without destroying what they hold, so it is meant for a moment when the
// lists own nothing that matters.
void init_2d_obj_lists() {
    screen_obj_list = nullptr;
    fade_obj_list = nullptr;
    string_obj_list = nullptr;
    msg_obj_list = nullptr;
}

void init_2d_rw() {}
void close_2d_rw() {}

// Acts on each object of screen_obj_list with this id, as several may share one; the fade list is
// not searched.
void hide_or_show_2d_pfxobj_by_id(u32 oid, s32 hide) {
    g_oid = oid;
    g_hide = hide;
    apply_to_qxlist(hide_screen, &screen_obj_list);
}

void hide_or_show_font_obj_by_id(u32 oid, s32 hide) {
    g_oid = oid;
    g_hide = hide;
    apply_to_qxlist(hide_text, &string_obj_list);
}

void pfx_2d_obj_offset_position_by_id(u32 oid, s32 dx, s32 dy) {
    g_oid = oid;
    g_dx = dx;
    g_dy = dy;
    apply_to_qxlist(offset_screen, &screen_obj_list);
}

void pfx_2d_font_offset_position_by_id(u32 oid, s32 dx, s32 dy) {
    g_oid = oid;
    g_dx = dx;
    g_dy = dy;
    apply_to_qxlist(offset_text, &string_obj_list);
}

void pfx_2d_obj_set_alpha_by_id(u32 oid, u8 alpha) {
    g_oid = oid;
    g_alpha = alpha;
    apply_to_qxlist(alpha_screen, &screen_obj_list);
}

void pfx_2d_font_set_alpha_by_id(u32 oid, u8 alpha) {
    g_oid = oid;
    g_alpha = alpha;
    apply_to_qxlist(alpha_text, &string_obj_list);
}

void pfx_2d_obj_set_alpha(screen_obj* obj, u8 alpha) {
    set_quad_alpha(obj, alpha);
}

void set_screen_obj_alpha(screen_obj* obj, f32 f) {
    if (obj) set_quad_alpha(obj, alpha_of(f));
}

void set_string_obj_alpha(string_obj* obj, f32 f) {
    if (obj) obj->string.colour[3] = alpha_of(f);
}

s32 create_fade_box() {
    // At most one fade box is tracked, so the old one goes before its handle is overwritten.
    destroy_live_fade_box();
    screen_obj* box = make_fade_box();
    if (!box) {
        qxitem_clear(&fade_box_item);
        return 0;
    }
    insert_fade_obj(box);
    qxitem_set(&fade_box_item, &box->header);
    return 1;
}

void destroy_fade_box() {
    destroy_live_fade_box();
    qxitem_clear(&fade_box_item);
}

// Runs one step per tick inside the calling process and returns when the picture is clear, or
// early if the box disappears.
void fade_from_black(s32 step) {
    step = fade_step(step);
    // Step 10 gives 255 / 10 = 25, so the volume rises by game_volume / 25 per tick. The alpha
    // needs 26 ticks, from 245 down to 5 and then 0, so the sound is back at full level before the
    // box goes.
    const f32 increment = game_volume / f32(255 / step);
    create_fade_box();
    s32 alpha = 255;
    while (alpha != 0) {
        screen_obj* box = as_screen(qxitem_get(&fade_box_item));
        if (!box) return;
        alpha -= step;
        if (alpha < 0) alpha = 0;
        set_quad_alpha(box, u8(alpha));
        const f32 volume = snd_get_game_vol() + increment;
        snd_set_game_vol(volume >= game_volume ? game_volume : volume);
        qxproc_sleep(1.0f);
    }
    destroy_fade_box();
}

void fade_to_black(s32 step) {
    do_fade_to_black(step, 0);
}

void fade_to_black_msg(s32 step) {
    do_fade_to_black(step, 1);
}

// Covers the picture a little more each tick while the sound fades. On success the box stays
// listed and tracked, holding the screen black until another fade or destroy_fade_box removes it.
void do_fade_to_black(s32 step, s32 to_msg) {
    step = fade_step(step);
    // Measured against a full volume of 1 rather than game_volume: step 10 lowers it by 0.04 per
    // tick, and a lower starting volume reaches silence sooner.
    const f32 decrement = 1.0f / f32(255 / step);
    destroy_live_fade_box();
    screen_obj* box = make_fade_box();
    if (!box) {
        qxitem_clear(&fade_box_item);
        return;
    }
    if (to_msg)
        append_msg_obj(&box->header);
    else
        append_fade_obj(box);
    qxitem_set(&fade_box_item, &box->header);
    s32 alpha = 0;
    while (alpha < 255) {
        box = as_screen(qxitem_get(&fade_box_item));
        if (!box) return;
        // Back on top: objects added meanwhile stay underneath.
        if (to_msg) {
            pull_msg_obj(&box->header);
            append_msg_obj(&box->header);
        } else {
            pull_fade_obj(box);
            append_fade_obj(box);
        }
        // Capped so that the last step lands on 255 exactly: with step 10 the values run 10, 20
        // and so on to 250, then 255. Going past it would wrap in the cast to u8.
        alpha = alpha + step > 255 ? 255 : alpha + step;
        set_quad_alpha(box, u8(alpha));
        const f32 volume = snd_get_game_vol() - decrement;
        snd_set_game_vol(volume > 0.0f ? volume : 0.0f);
        qxproc_sleep(1.0f);
    }
    // Reached only when the fade ran to its end, not when the box vanished on the way.
    set_background_color(0, 0, 0, 255);
}

void blink_cursor(screen_obj* obj, u32 pid, s32 show_ticks, s32 hide_ticks) {
    // The new process finds its arguments in the generic data block, so nothing can be passed on
    // when either is missing.
    if (!proc_create(p_blink_cursor, pid) || !zol_generic_pdata) return;
    qxpdata_zol* d = reinterpret_cast<qxpdata_zol*>(zol_generic_pdata);
    d->word[0] = obj;
    // The instance number travels with the pointer so that the process can tell whether the cursor
    // has been destroyed since.
    d->word[1] = reinterpret_cast<void*>(std::uintptr_t(obj ? obj->header.instance : 0));
    d->word[2] = reinterpret_cast<void*>(std::intptr_t(show_ticks));
    d->word[3] = reinterpret_cast<void*>(std::intptr_t(hide_ticks));
}

f32 p_blink_cursor() {
    const qxpdata_zol* d = reinterpret_cast<const qxpdata_zol*>(apdata);
    // Rebuilt from the stored pair instead of being taken from the object now, because the object
    // may have been destroyed before this process first ran.
    qxitem item = {static_cast<qxhdr*>(d->word[0]), u32(std::uintptr_t(d->word[1]))};
    const f32 show = f32(std::intptr_t(d->word[2]));
    const f32 hide = f32(std::intptr_t(d->word[3]));
    if (!item.object) return -1.0f;
    for (;;) {
        screen_obj* obj = as_screen(qxitem_get(&item));
        if (!obj) return -1.0f;
        unhide_screen_obj(obj);
        qxproc_sleep(show);
        // Looked up again after the sleep, during which the cursor may have been destroyed.
        obj = as_screen(qxitem_get(&item));
        if (!obj) return -1.0f;
        hide_screen_obj(obj);
        qxproc_sleep(hide);
    }
}

// Counts the shown number from one value to another, with a step that doubles as time goes on.
// With delta 10 from 0, an update each tick and a doubling every second tick, it shows 1, 2, 4, 6,
// 10. A delta of 0 returns at once and leaves the text as it was.
void display_numerical_change(string_obj* obj, s32 x, s32 font, s32 align, s32 from, s32 delta,
                              s32 ticks_per_update, s32 ticks_per_doubling) {
    if (!obj) return;
    // 0 ticks would never be reached by a count that starts past it.
    if (ticks_per_update < 1) ticks_per_update = 1;
    if (ticks_per_doubling < 1) ticks_per_doubling = 1;
    const s32 target = from + delta;
    s32 step = delta >= 0 ? 1 : -1;
    s32 current = from;
    qxitem item;
    // The text object may be destroyed during a sleep, so later accesses go through this handle.
    qxitem_set(&item, &obj->header);
    s32 update_ticks = 0, doubling_ticks = 0;
    const bool font_ok = font >= 0 && font < FONT_TABLE_SIZE;
    while (current != target) {
        qxproc_sleep(1.0f);
        if (++update_ticks >= ticks_per_update) {
            update_ticks = 0;
            if (!qxitem_get(&item)) return;
            // The last step is cut short to land on the target; the loop ends only on equality and
            // would otherwise run past it.
            if (std::abs(target - current) <= std::abs(step))
                current = target;
            else
                current += step;
            char buffer[32];
            format_value_to_display(buffer, u32(current));
            // An index outside the table gives no record; the width then counts as 0 and the text
            // starts at x.
            const pfxfont_record* r = font_ok ? font_table[font].record : nullptr;
            pfxfont_string_set(&obj->string, r, buffer);
            const s32 w = r ? pfxfont_get_width(&r->metrics, buffer) : 0;
            // Recomputed at each update because the width changes with the digits. For x = 320 and
            // width 50, centred text starts at 295, right-aligned at 270 and left-aligned at 320.
            obj->x = f32(align == 1 ? x - w / 2 : align == 2 ? x - w : x);
        }
        if (++doubling_ticks >= ticks_per_doubling) {
            doubling_ticks = 0;
            // Doubling keeps the sign, so a downward count speeds up in the same way. It has its
            // own tick counter and also runs between updates.
            step *= 2;
        }
    }
}
