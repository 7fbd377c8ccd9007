#pragma once
// Animated textures: flipbook controls over the textures of an art section's animated-texture
// block, swapping the texture (and alpha map) of up to three materials of a model, or of one
// screen object.
#include "kernel/qx_struct.h"
#include "platform/kit3d/RpClump.h"

struct screen_obj;

inline constexpr s32 ANI_TEXTURE_MAX_FRAMES = 25;

// Flag bits.
inline constexpr u16 ATC_ALPHA_FRAMES = 0x8000;
inline constexpr u16 ATC_APPEND = 0x4000;
inline constexpr u16 ATC_TARGET_SHIFT = 12; // bits 13..12: the number of target materials
inline constexpr u16 ATC_TARGET_MASK = 0x3000;
inline constexpr u16 ATC_ID_SHIFT = 4; // bits 11..4: the game material id to match (0: by name)
inline constexpr u16 ATC_ID_MASK = 0x0FF0;

struct ani_texture_control {
    qxhdr header;
    s32 frame; // the integer part of the position
    u16 flags;
    f32 position;
    s32 frame_count;
    f32 rate; // frames per tick at game speed 1
    const char* texture_name;
    RpMaterial* targets[3];
    qxitem screen_obj;
    RwTexture* textures[ANI_TEXTURE_MAX_FRAMES];
    RwTexture* alpha_maps[ANI_TEXTURE_MAX_FRAMES];
};

extern const qxvtbl vtbl_ani_texture_control;

// A control for the block of that art id (rate 1.0), or 0: no such block, no frames or more
// than 25, a frame without its texture.
ani_texture_control* get_wiff_atc_block(s32 slot, u32 art_id);
// A new zeroed control (position and rate 0); 0 when the heap is full.
ani_texture_control* get_ani_texture_control();

// Attaching: the control (listed for the updater and owned by the model's game object), or 0.
ani_texture_control* attach_wiff_to_atomic_material(s32 slot, u32 art_id, RpAtomic* atomic,
                                                    const char* texture_name);
ani_texture_control* attach_wiff_to_clump_material(s32 slot, u32 art_id, RpClump* clump,
                                                   const char* texture_name);
ani_texture_control* attach_wiff_to_clump_material_id(s32 slot, u32 art_id, RpClump* clump, u32 id);
// Up to three matching materials; their own texture becomes frame 0 of the frames (at most 24
// in the block), the rate is 0 and the caller picks frames.
ani_texture_control* append_wiff_to_clump_material(s32 slot, u32 art_id, RpClump* clump,
                                                   const char* texture_name);
// A screen object showing frame 0, animated by a control listed for the updater only.
screen_obj* load_wiff_screen_pfxobj(s32 slot, u32 art_id, u32 oid, ani_texture_control** control,
                                    u32 flags);

// Matching: the material as the control's next target (its alpha map cleared); 0 ends a search.
RpMaterial* MaterialFindAniTexture(RpMaterial* material, void* control);
RpAtomic* AtomicFindAniTexture(RpAtomic* atomic, void* control);

void set_ani_texture_framerate(ani_texture_control* control, f32 rate);
void set_ani_texture_frame(ani_texture_control* control, s32 n);
s32 get_ani_texture_frame(const ani_texture_control* control);
void set_ani_texture_numframes(ani_texture_control* control, s32 n);
s32 get_ani_texture_numframes(const ani_texture_control* control);
void set_ani_texture_rwtexture(ani_texture_control* control, s32 n, RwTexture* texture);
void set_ani_texture_rwtexture_a(ani_texture_control* control, s32 n, RwTexture* texture);
RwTexture* get_ani_texture_rwtexture(const ani_texture_control* control, s32 n);
void ani_texture_has_alpha_frames(ani_texture_control* control);
void insert_ani_texture_control_item(ani_texture_control* control, qxitem* item);
ani_texture_control* ck_ani_texture_control_item(const qxitem* item);
void destroy_ani_texture_control(ani_texture_control* control);
void vdestroy_ani_texture_control(qxhdr* control);
s32 is_raster_power_of_two(const RwRaster* raster);

// One tick of a control: advance, wrap at the frame count, show the frame.
void update_atc_block(ani_texture_control* control);
