/*
 * Turns the texture rows of an art section into flipbook controls, ties each control to materials
 * of a model or to a screen object, and moves it on tick by tick. get_wiff_atc_block fills the
 * frame tables, then the attach functions walk a model with the search callbacks, which record
 * matching materials in the control itself. The flags word carries the target count, the id and
 * the append mode between these steps, so name, id and mode must be set before a walk starts. A
 * finished control goes on the updater's list, and update_atc_block writes its current frame
 * straight into the targets.
 */
#include "render/ani_texture.h"

#include "assets/section.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "render/anitexture.h"
#include "render/gc_2d.h"
#include "render/image.h"
#include "render/qx_plugins.h"
#include "render/texpass.h"

#include <cmath>
#include <cstring>
#include <strings.h>

const qxvtbl vtbl_ani_texture_control = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                         vdestroy_ani_texture_control};

namespace {

// The count has two bits, so it runs from 0 to 3: flags 0xA000 give 0x2000 >> 12 = 2.
s32 targets_of(const ani_texture_control* c) {
    return (c->flags & ATC_TARGET_MASK) >> ATC_TARGET_SHIFT;
}

// The old count is masked out first, so the alpha, append and id bits survive. n must stay within
// 0 to 3, since 4 would shift to 0x4000, the append bit.
void set_targets(ani_texture_control* c, s32 n) {
    c->flags = u16((c->flags & ~ATC_TARGET_MASK) | (u32(n) << ATC_TARGET_SHIFT));
}

// v & (v - 1) drops the lowest set bit: 64 & 63 is 0, while 48 & 47 leaves 32. Zero would pass
// that test too, hence v > 0.
bool power_of_two(RwInt32 v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// Wrapping needs both sides to be powers of two on this hardware, so other sizes are clamped at
// the edge.
void prepare_frame_texture(RwTexture* t) {
    RwTextureSetFilterMode(t, rwFILTERLINEAR);
    RwTextureSetAddressing(t, is_raster_power_of_two(RwTextureGetRaster(t))
                                  ? rwTEXTUREADDRESSWRAP
                                  : rwTEXTUREADDRESSCLAMP);
}

// A row past the table's end and an entry without a texture both give null, on which the block
// loader gives up rather than keep a hole among the frames.
RwTexture* row_texture(const section_table_entry* ste, u32 row) {
    if (row >= ste->count) return nullptr;
    const sec_texture* t = ste->directory[row].texture;
    return t ? t->rwtexture : nullptr;
}

// A negative offset means the object plug-in has no place in the clump, so its data must not be
// read. Null here makes adopt refuse the control.
qxobj* clump_object(RpClump* clump) {
    return clump && QxobjLocalOffset >= 0 ? QXOBJDATA(clump)->obj : nullptr;
}

// Lists the control for the updater and with the object, which it then dies with.
ani_texture_control* adopt(ani_texture_control* c, qxobj* obj) {
    // A control without an owner is refused: its targets are raw material pointers, and the
    // owner's list is what ends the control together with the model.
    if (!obj || !qx_insert(&c->header, &obj->owned_list)) {
        destroy_ani_texture_control(c);
        return nullptr;
    }
    if (!qx_insert(&c->header, &ani_texture_control_list)) {
        destroy_ani_texture_control(c); // the object's node drops it at its next walk
        return nullptr;
    }
    return c;
}

// The first target's texture becomes frame 0's (and its alpha map frame 0's alpha map).
void show_frame_0(ani_texture_control* c) {
    // One target is enough here, because the callers search without append mode and so stop at the
    // first match.
    RpMaterial* m = c->targets[0];
    m->texture = c->textures[0];
    if (c->flags & ATC_ALPHA_FRAMES) texpass::set_alpha_map(m, c->alpha_maps[0]);
}

ani_texture_control* attach_clump(s32 slot, u32 art_id, RpClump* clump, const char* name, u32 id) {
    if (!clump) return nullptr;
    ani_texture_control* c = get_wiff_atc_block(slot, art_id);
    if (!c) return nullptr;
    // At game speed 1 half a frame per tick shows each frame for two ticks.
    c->rate = 0.5f;
    c->texture_name = name;
    // The id takes eight bits above the low four: id 0x12 is stored as 0x0120. A null name makes
    // the search use it.
    c->flags = u16((c->flags & ~ATC_ID_MASK) | ((id & 0xFF) << ATC_ID_SHIFT));
    RpClumpForAllAtomics(clump, AtomicFindAniTexture, c);
    // The walk's result does not tell whether anything matched, so the target count decides. The
    // control is on no list yet and can simply be freed.
    if (!targets_of(c)) {
        destroy_ani_texture_control(c);
        return nullptr;
    }
    show_frame_0(c);
    return adopt(c, clump_object(clump));
}

} // namespace

// A null raster counts as not a power of two, which leads prepare_frame_texture to clamp.
s32 is_raster_power_of_two(const RwRaster* r) {
    return r && power_of_two(r->width) && power_of_two(r->height) ? 1 : 0;
}

// Clearing starts behind the header, which get_qxhdr has already filled in. The zeroes matter: the
// search counts up from no targets, and an empty screen_obj marks a control that drives materials.
ani_texture_control* get_ani_texture_control() {
    auto* c = reinterpret_cast<ani_texture_control*>(
        get_qxhdr(&vtbl_ani_texture_control, sizeof(ani_texture_control)));
    if (!c) return nullptr;
    std::memset(reinterpret_cast<u8*>(c) + sizeof(qxhdr), 0, sizeof(*c) - sizeof(qxhdr));
    return c;
}

ani_texture_control* get_wiff_atc_block(s32 slot, u32 art_id) {
    sec_anim_texture_block block;
    // The block is refused with no frames (the position would wrap by 0) or more than 25.
    if (!get_anim_texture_block(slot, art_id, &block)) return nullptr;
    // The upper half of the art id names the section.
    const section_table_entry* ste = get_ste_at_slot_with_id(slot, art_id >> 16);
    if (!ste) return nullptr;
    ani_texture_control* c = get_ani_texture_control();
    if (!c) return nullptr;
    c->rate = 1.0f;
    // With alpha the rows alternate, colour then alpha map: for first_row 10, frame 3 takes rows
    // 16 and 17. Without alpha it would take row 13.
    u32 row = block.first_row;
    for (u32 f = 0; f < block.frames; ++f) {
        RwTexture* t = row_texture(ste, row++);
        if (!t) {
            destroy_ani_texture_control(c);
            return nullptr;
        }
        c->frame_count = s32(f) + 1;
        prepare_frame_texture(t);
        set_ani_texture_rwtexture(c, s32(f), t);
        if (block.alpha) {
            RwTexture* a = row_texture(ste, row++);
            if (!a) {
                destroy_ani_texture_control(c);
                return nullptr;
            }
            prepare_frame_texture(a);
            set_ani_texture_rwtexture_a(c, s32(f), a);
            ani_texture_has_alpha_frames(c);
        }
    }
    return c;
}

// Called for each material of a geometry; returning the material carries the search on, null ends
// it. The limit of three protects the targets array.
RpMaterial* MaterialFindAniTexture(RpMaterial* material, void* data) {
    auto* c = static_cast<ani_texture_control*>(data);
    const s32 n = targets_of(c);
    if (n >= 3) return nullptr;
    RwTexture* t = material->texture;
    if (!t) return material;
    bool match = false;
    // A name wins over an id and is compared without regard to case.
    if (c->texture_name) {
        match = strcasecmp(RwTextureGetName(t), c->texture_name) == 0;
    } else {
        const u32 id = (c->flags & ATC_ID_MASK) >> ATC_ID_SHIFT;
        // Id 0 matches nothing, so materials without an id are not picked up by accident.
        match = id && QxmaterialLocalOffset >= 0 &&
                (QXMATERIALDATA(material)->word & QX_MATERIAL_ID_MASK) == id;
    }
    if (!match) return material;
    c->targets[n] = material;
    // Drops an alpha map left from before, which would otherwise go on masking frames that bring
    // none of their own.
    texpass::set_alpha_map(material, nullptr);
    set_targets(c, n + 1);
    // Outside append mode the first match ends the search; in it, three do.
    return (c->flags & ATC_APPEND) && n + 1 < 3 ? material : nullptr;
}

// Null from the material callback ends the walk of one geometry only, so the target count is
// tested again here to end the walk over the atomics.
RpAtomic* AtomicFindAniTexture(RpAtomic* atomic, void* data) {
    auto* c = static_cast<ani_texture_control*>(data);
    if (RpGeometry* g = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(g, MaterialFindAniTexture, c);
    const s32 n = targets_of(c);
    const bool done = (c->flags & ATC_APPEND) ? n >= 3 : n >= 1;
    return done ? nullptr : atomic;
}

ani_texture_control* attach_wiff_to_atomic_material(s32 slot, u32 art_id, RpAtomic* atomic,
                                                    const char* texture_name) {
    // Only this atomic is searched, but the control is owned by the object of the clump it belongs
    // to.
    if (!atomic) return nullptr;
    ani_texture_control* c = get_wiff_atc_block(slot, art_id);
    if (!c) return nullptr;
    c->rate = 0.5f;
    c->texture_name = texture_name;
    AtomicFindAniTexture(atomic, c);
    if (!targets_of(c)) {
        destroy_ani_texture_control(c);
        return nullptr;
    }
    show_frame_0(c);
    return adopt(c, clump_object(RpAtomicGetClump(atomic)));
}

ani_texture_control* attach_wiff_to_clump_material(s32 slot, u32 art_id, RpClump* clump,
                                                   const char* texture_name) {
    return attach_clump(slot, art_id, clump, texture_name, 0);
}

ani_texture_control* attach_wiff_to_clump_material_id(s32 slot, u32 art_id, RpClump* clump,
                                                      u32 id) {
    // The id must fit the eight-bit field: 256 would be cut to 0, which matches nothing.
    if (id < 1 || id > 255) return nullptr;
    return attach_clump(slot, art_id, clump, nullptr, id);
}

ani_texture_control* append_wiff_to_clump_material(s32 slot, u32 art_id, RpClump* clump,
                                                   const char* texture_name) {
    if (!clump) return nullptr;
    ani_texture_control* c = get_wiff_atc_block(slot, art_id);
    if (!c) return nullptr;
    // The material's own texture takes a place in front of the frames.
    if (c->frame_count >= ANI_TEXTURE_MAX_FRAMES) {
        destroy_ani_texture_control(c);
        return nullptr;
    }
    // Must be set before the walk, or the search would end at the first match.
    c->flags |= ATC_APPEND;
    // At rate 0 the position stays where set_ani_texture_frame puts it.
    c->rate = 0.0f;
    c->texture_name = texture_name;
    RpClumpForAllAtomics(clump, AtomicFindAniTexture, c);
    if (!targets_of(c)) {
        destroy_ani_texture_control(c);
        return nullptr;
    }
    // The ranges overlap, so this has to be memmove. With 24 frames, slots 0 to 23 move to 1 to 24
    // and slot 0 is free for the first target's own texture, which the updater then shows on all
    // the targets.
    std::memmove(&c->textures[1], &c->textures[0], sizeof(RwTexture*) * size_t(c->frame_count));
    c->textures[0] = c->targets[0]->texture;
    ++c->frame_count;
    return adopt(c, clump_object(clump));
}

screen_obj* load_wiff_screen_pfxobj(s32 slot, u32 art_id, u32 oid, ani_texture_control** out,
                                    u32 flags) {
    // Cleared first, so a caller sees no control after any failure.
    if (out) *out = nullptr;
    ani_texture_control* c = get_wiff_atc_block(slot, art_id);
    if (!c) return nullptr;
    screen_obj* s = load_2d_pfxobj_with_texture(oid, c->textures[0], flags);
    if (!s || !qx_insert(&c->header, &ani_texture_control_list)) {
        destroy_ani_texture_control(c);
        return nullptr;
    }
    if ((c->flags & ATC_ALPHA_FRAMES) && s->quad)
        static_cast<pfx2d_obj*>(s->quad)->alpha_map = c->alpha_maps[0];
    // The handle lets the updater notice that the screen object has gone; no object owns this
    // control, so it then frees itself.
    qxitem_set(&c->screen_obj, &s->header);
    if (out) *out = c;
    return s;
}

void set_ani_texture_framerate(ani_texture_control* c, f32 rate) {
    c->rate = rate;
}

// Only the position changes; the picture follows at the next update, which adds the rate first.
// Setting 3 at rate 0.5 gives 3.5 and shows frame 3, at rate 1 it shows frame 4.
void set_ani_texture_frame(ani_texture_control* c, s32 n) {
    c->position = f32(n);
}

// The frame last shown, which lags behind a position set since then.
s32 get_ani_texture_frame(const ani_texture_control* c) {
    return c->frame;
}

// Moves the wrap point without touching the tables; slots up to the new count should have been
// filled.
void set_ani_texture_numframes(ani_texture_control* c, s32 n) {
    c->frame_count = n;
}

s32 get_ani_texture_numframes(const ani_texture_control* c) {
    return c->frame_count;
}

// An index outside the table is ignored.
void set_ani_texture_rwtexture(ani_texture_control* c, s32 n, RwTexture* t) {
    if (n >= 0 && n < ANI_TEXTURE_MAX_FRAMES) c->textures[n] = t;
}

void set_ani_texture_rwtexture_a(ani_texture_control* c, s32 n, RwTexture* t) {
    if (n >= 0 && n < ANI_TEXTURE_MAX_FRAMES) c->alpha_maps[n] = t;
}

RwTexture* get_ani_texture_rwtexture(const ani_texture_control* c, s32 n) {
    return n >= 0 && n < ANI_TEXTURE_MAX_FRAMES ? c->textures[n] : nullptr;
}

// Holds for the whole control: from now on each update writes an alpha map along with the texture.
void ani_texture_has_alpha_frames(ani_texture_control* c) {
    c->flags |= ATC_ALPHA_FRAMES;
}

void insert_ani_texture_control_item(ani_texture_control* c, qxitem* item) {
    qxitem_set(item, c ? &c->header : nullptr);
}

ani_texture_control* ck_ani_texture_control_item(const qxitem* item) {
    return reinterpret_cast<ani_texture_control*>(qxitem_get(item));
}

// The instance is zeroed while the memory is still ours, so that handles and list nodes can tell
// the control is dead. The targets keep the texture shown last.
void destroy_ani_texture_control(ani_texture_control* c) {
    c->header.instance = 0;
    free_mem(c);
}

// The cast works because the header is the control's first member.
void vdestroy_ani_texture_control(qxhdr* c) {
    destroy_ani_texture_control(reinterpret_cast<ani_texture_control*>(c));
}

void update_atc_block(ani_texture_control* c) {
    c->position += c->rate * game_speed;
    const f32 count = f32(c->frame_count);
    // The remainder keeps the fraction, so the pace stays even over the wrap: with 4 frames, 3.75
    // + 0.5 = 4.25 becomes 0.25 and shows frame 0.
    if (c->position >= count) c->position = std::fmod(c->position, count);
    const s32 frame = s32(c->position);
    // A frame count or position set outside the frames shows nothing new.
    if (frame < 0 || frame >= c->frame_count || frame >= ANI_TEXTURE_MAX_FRAMES) return;
    c->frame = frame;
    RwTexture* t = c->textures[frame];
    const bool alpha = c->flags & ATC_ALPHA_FRAMES;
    // A set handle marks a control made for a screen object, which has no target materials. Once
    // the object is gone the control is freed, so nothing may touch it afterwards.
    if (c->screen_obj.object) {
        auto* s = reinterpret_cast<screen_obj*>(qxitem_get(&c->screen_obj));
        if (!s) {
            destroy_ani_texture_control(c);
            return;
        }
        if (auto* q = static_cast<pfx2d_obj*>(s->quad)) {
            q->texture = t;
            if (alpha) q->alpha_map = c->alpha_maps[frame];
        }
        return;
    }
    for (s32 i = 0; i < targets_of(c); ++i) {
        c->targets[i]->texture = t;
        if (alpha) texpass::set_alpha_map(c->targets[i], c->alpha_maps[frame]);
    }
}
