#pragma once
// Art sections: the 18 section slots, reading sections into the section heap, the directory split
// into textures, models and raw blocks, art-id lookups, animation sections, and the start-up load
// of the game art. What the section's offset words would be turned into (texture addresses,
// animation addresses) lives in native side tables beside the loaded bytes, which stay untouched.
#include "assets/qx_fileinfo.h"
#include "platform/kit3d/RpClump.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;
struct qxproc;

struct qxobj;

inline constexpr u32 NUM_SECTION_SLOTS = 18;
inline constexpr s32 ANY_SECTION_SLOT = 18;
inline constexpr u32 PLAYER1_ANIM_SLOT = 7;
inline constexpr u32 PLAYER2_ANIM_SLOT = 13;
inline constexpr u32 PLAYER1_ANIM_BUFFER_ID = 0x4001;
inline constexpr u32 PLAYER2_ANIM_BUFFER_ID = 0x4002;
inline constexpr u32 PLAYER_ANIM_BUFFER_SIZE = 704512;
inline constexpr u32 ANIM_SECTIONS_PER_PLAYER = 4;
inline constexpr u32 ANI_DATA_SPACE_SIZE = 1048576;

// A texture entry as read from its section; its pixels stay in the section buffer, where the
// kit's texture made from it at processing uses them.
struct sec_texture {
    char name[32];
    u32 original_width;
    u32 original_height;
    u32 filtering; // the entry's word: filter mode and addressing
    u32 filter_mode;
    u32 raster_format;
    u32 raster_flag;
    u32 width;
    u32 height;
    u32 depth;
    u32 mip_levels;
    u32 raster_type;
    u32 display_list;
    const u8* pixels;
    u32 pixel_size;
    const u8* palette; // palettised formats only
    u32 palette_size;
    s32 ref_count;
    RwTexture* rwtexture; // 0 when the kit could not make it
};

// A directory row, read and checked.
struct sec_dir_entry {
    u32 type;      // the type word
    u32 offset;    // of the entry's data in the section
    u32 available; // bytes from the entry's data to the end of the section
    sec_texture* texture; // texture rows, after processing; 0 when none could be made
};

// The fields of a slot that describe the section in it.
struct section_table_entry {
    u32 id;                  // 0 until processed (0x4001 and 0x4002 mark animation buffers)
    u32 count;
    sec_dir_entry* directory; // side table on the section heap
    u8* buffer;              // section heap, 128-byte aligned
    u32 size;                // of the buffer
    u32 length;              // of the section that was read
    u32 processed;
};

struct section_slot {
    const qx_file_info* file;
    async_request* request;
    section_table_entry ste;
};
extern section_slot section_slots[NUM_SECTION_SLOTS];

struct anim_section_slot {
    const qx_file_info* file;
    async_request* request;
    s32 slot; // 7, 13, or -1 when the row is empty
    anim_table* table;
};
extern anim_section_slot anim_section_slots[2 * ANIM_SECTIONS_PER_PLAYER];
extern u32 p1_num_anim_sections;
extern u32 p2_num_anim_sections;

// The animation arena: sections one after another, each on a 64-byte boundary.
extern u8 _ani_data_space[ANI_DATA_SPACE_SIZE];
extern u8* ani_data_space;
extern u8* ani_data_spacex;
void reset_ani_data_space();

// Loading and unloading (the file must be listed in the current container).
void init_art_sections();
u32 section_slot_min_size(u32 slot);
async_request* load_section_async(u32 slot, const qx_file_info* record);
async_request* load_section_async_language(u32 slot, const qx_file_info* record);
// Inside a process with a stack the wait sleeps one tick per poll, so the main loop keeps running;
// elsewhere it drives the reads itself.
void wait_for_section_load(u32 slot);
// 1 when the section was read whole and processed; otherwise the slot is emptied again.
s32 process_section_data(u32 slot);
// Splits a section held in memory into the table entry: 1, or 0 for a damaged section (nothing
// kept). `length` bytes of `buffer` are the section.
s32 process_section_buffer(section_table_entry* ste, u8* buffer, u32 length);
void load_section(u32 slot, const qx_file_info* record);
void load_section_language(u32 slot, const qx_file_info* record);
s32 is_section_loading_or_loaded(u32 slot, const qx_file_info* record);
s32 is_section_loading_or_loaded_language(u32 slot, const qx_file_info* record);
void unload_section(u32 slot);
void unload_section_at_tbl_entry(section_table_entry* ste);
s32 unload_gameart();
s32 unload_all_but_gameart();
s32 unload_player1_art();
s32 unload_player2_art();

// Start-up of the game art.
s32 load_gameart_phase_1();
s32 load_player_profile_phase_1();
s32 load_gameart_phase_2();

// Looking art up.
section_table_entry* get_ste_at_slot_with_id(s32 slot, u32 id);
const sec_dir_entry* get_dir_entry_for_artid(u32 art_id);
s32 is_artid_in_section_slot(s32 slot, u32 art_id);
s32 does_artid_have_gcalpha_flag(u32 art_id);
u32 get_nth_art_type_in_section_slot(s32 slot, u32 type, u32 n);
s32 get_section_slot_for_player_art(u32 art_id, s32 player);
// The slot of a fighter's shared art: 3 for the first player's, 9 for the second's, 18 otherwise.
s32 get_shared_art_section_for_plyr_pdata(const qxpdata_plyr* record);
s32 get_shared_art_section_for_player(const qxproc* proc); // by the fighter process's pid
// The entry's data in the section buffer; 0 when the slot does not hold the section.
const u8* get_cdf_data(s32 slot, u32 art_id);
const u8* get_bloodpath_data(s32 slot, u32 art_id);
// The kit texture of a texture entry (reference count set to 2), or 0.
RwTexture* load_tga(s32 slot, u32 art_id);
// The section's record of a texture entry, or 0.
sec_texture* get_sec_texture(s32 slot, u32 art_id);

// Models. The clump's arrays and textures stay in the section: its users destroy it before the
// section is unloaded.
qxobj* load_model(u32 art_id, u32 oid);
qxobj* load_model_from_slot(u32 art_id, u32 oid, s32 slot);
qxobj* load_model_for_plyr(u32 art_id, u32 oid, s32 player);
qxobj* load_model_transl(u32 art_id, u32 oid);
qxobj* load_model_from_slot_transl(u32 art_id, u32 oid, s32 slot);
qxobj* load_model_for_plyr_transl(u32 art_id, u32 oid, s32 player);
// The clump of a model entry (stream or packed), or 0.
RpClump* build_model_clump(section_table_entry* ste, u32 row);
// A stream model entry at `offset` of the section.
RpClump* LoadDffFromSecInMemory(section_table_entry* ste, u32 offset);
RwTexture* pull_texture_from_texdict(RwTexture* texture, void* data);

// An animated-texture block: frame f's texture is texture row `first_row + f * (alpha ? 2 : 1)`,
// its alpha map the row after it.
struct sec_anim_texture_block {
    u32 frames;
    u32 first_row;
    u32 alpha;
};
// 1 and the block, or 0 for no such block, no frames, more than 25, or rows past the directory.
s32 get_anim_texture_block(s32 slot, u32 art_id, sec_anim_texture_block* out);

// Animation sections.
struct anim_load_context {
    s32 slot; // 7, 13, or -1 for the arena
    const qx_file_info* file;
    anim_table* table;
    u32 one;
    u8* fill;
    u8* end;
    async_request* request;
};
void add_file_to_load_queue(const qx_file_info* record, u32 slot, anim_table* table);
void load_player_anim_sections(u32 slot, s32 asynchronous);
section_table_entry* initialize_player_anims_section_slot(u32 slot);
void load_anim_section(const qx_file_info* record, anim_table* table);
void load_anim_data(anim_load_context* context);
void load_anim_data_async(anim_load_context* context);
void process_anim_data(anim_section_slot* row, async_request* request);
