#pragma once
// The file catalogue held in the program, the current container and the files in it, the load
// statistics, and the loaders of the shared, arena and mini-game animation tables.
#include "assets/section_format.h"
#include "assets/vfile.h"
#include "platform/os/OSTypes.h"

struct ssf_dir_entry;
struct qxpdata_plyr;

// A file of the catalogue; identified by its address, never by its name.
struct qx_file_info {
    const char* name;          // with its extension: "gameart.sec"
    const ssf_dir_entry* home; // the first container directory listing it
    u32 kind;                  // QX_KIND_*
};

// A container directory row. Row 0 is the container itself {its record, 0, 0}; a row with no
// record ends the directory.
struct ssf_dir_entry {
    const qx_file_info* info;
    u32 offset; // of the member's first byte in the container, a multiple of SSF_BLOCK_SIZE
    u32 size;
};

struct current_ssf_record {
    const ssf_dir_entry* directory;
    vfile* file;
};
extern current_ssf_record current_ssf;

inline constexpr u32 FILE_LOADING_ROWS = 36;
// The millisecond stopwatch that times qx_file_read.
inline constexpr s32 QX_FILE_READ_MSEC_TIMER = 9;
struct file_loading_row {
    u32 kind;
    u32 bytes;
    u32 msec;
};
extern file_loading_row file_loading_table[FILE_LOADING_ROWS];
extern u32 num_files_loaded;
extern u32 size_files_loaded;
extern u32 time_files_loaded;
extern u32 f_loading;

// The current container.
void init_ssf_system();
void load_ssf(const ssf_dir_entry* directory);
void unload_current_ssf();
// Member i (row i + 1) of the current directory; 0 past its last member.
const qx_file_info* get_qx_file_info_from_current_ssf(u32 i);
const ssf_dir_entry* get_ssf_dir_entry(const qx_file_info* record);
// The record's row number minus 1, or -1 when the current directory does not list it (0 would
// be its first member).
s32 get_ssf_dir_index(const qx_file_info* record);
// The record `language` rows after the given one (its language variant); 0 when the record is not
// listed or the row lies past the directory's end.
const qx_file_info* offset_qx_file_info(const qx_file_info* record, s32 language);
u32 get_num_anim_secs();
const ssf_dir_entry* get_ptr_to_first_anim_sec();

// Files in the current container. A handle is the member's directory row.
const ssf_dir_entry* qx_file_open(const qx_file_info* record, const char* mode, u32 kind);
const ssf_dir_entry* qx_file_open_language(const qx_file_info* record, const char* mode, u32 kind);
u32 qx_file_length(const ssf_dir_entry* handle);
// Items read; 0 after a failed read.
u32 qx_file_read(void* destination, u32 item_size, u32 item_count, const ssf_dir_entry* handle);
// Reads at the container's position, which it does not move; the request's owner file is the
// container. 0 when no request could be queued.
async_request* qx_file_read_async(void* destination, u32 item_size, u32 item_count,
                                  const ssf_dir_entry* handle, async_callback callback);
void qx_file_close(const ssf_dir_entry* handle);
void close_qx_file_callback(async_request* request, s32 result);
void init_file_loading_table();

// Forwards to the virtual files.
vfile* qxfs_open(const char* name, const char* mode);
vfile* qx_hwfile_open(const char* name, const char* mode);
s32 qxfs_read(vfile* file, void* destination, u32 n);
s32 qxfs_seek(vfile* file, s32 offset, s32 origin);
s32 qxfs_tell(vfile* file);
s32 qxfs_close(vfile* file);

// Switches the 3D kit's own file access off: every model reaches the kit from memory.
void disable_default_filesystem();
s32 init_pakfile_system();

// Animation tables filled from animation sections; each call reads one section of the current
// container into the animation arena.
struct anim_table {
    void** entries;
    u32 capacity;
};
inline constexpr u32 SHARED_ANI_ENTRIES = 254;
inline constexpr u32 SHARED_ANI_HAND_FIRST = 204;
inline constexpr u32 BGND_ANIMATION_ENTRIES = 64;
extern void* shared_ani[SHARED_ANI_ENTRIES];
extern void* bgnd_animations[BGND_ANIMATION_ENTRIES];
void load_bgnd_animations(const qx_file_info* record);
void load_hand_anims();
// The strength-test animations of the record's fighter into table; nothing for a fighter id
// outside the table or a row without them.
void load_hagvorn_animations(const qxpdata_plyr* record, anim_table* table);
void load_shared_and_hand_anims();
