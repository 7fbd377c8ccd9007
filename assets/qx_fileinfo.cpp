/*
 * Finds files by record in the directory of one current container and reads them through that
 * container's single open file. load_ssf selects the directory and opens the file; qx_file_open
 * then moves the shared position to a member, and a read starts wherever that position stands. An
 * open must therefore come directly before its own read, as another open in between redirects it.
 * Reads add to the statistics row numbered num_files_loaded, and qx_file_close moves on to the
 * next row.
 */
#include "assets/qx_fileinfo.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "kernel/gcutils.h"
#include "kernel/main.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "platform/kit3d/RwOsFile.h"

#include <cstring>

current_ssf_record current_ssf = {nullptr, nullptr};

file_loading_row file_loading_table[FILE_LOADING_ROWS];
u32 num_files_loaded = 0;
u32 size_files_loaded = 0;
u32 time_files_loaded = 0;
u32 f_loading = 0;

void* shared_ani[SHARED_ANI_ENTRIES];
void* bgnd_animations[BGND_ANIMATION_ENTRIES];

namespace {

u32 member_hashtable[10];

// Once the 36 rows are used up this answers null, and only the running totals go on growing.
file_loading_row* current_row() {
    return num_files_loaded < FILE_LOADING_ROWS ? &file_loading_table[num_files_loaded] : nullptr;
}

// The refusing file functions: each does nothing and answers 0.
RwBool fs_refuse_exist(const RwChar*) { return 0; }
void* fs_refuse_open(const RwChar*, const RwChar*) { return nullptr; }
int fs_refuse_close(void*) { return 0; }
size_t fs_refuse_read(void*, size_t, size_t, void*) { return 0; }
size_t fs_refuse_write(const void*, size_t, size_t, void*) { return 0; }
RwChar* fs_refuse_gets(RwChar*, int, void*) { return nullptr; }
int fs_refuse_puts(const RwChar*, void*) { return 0; }
int fs_refuse_eof(void*) { return 0; }
int fs_refuse_seek(void*, long, int) { return 0; }
int fs_refuse_flush(void*) { return 0; }
long fs_refuse_tell(void*) { return 0; }

} // namespace

void init_ssf_system() { current_ssf = {nullptr, nullptr}; }

// Closes the old container even when the same directory is given again. If the new file does not
// open, the directory stays current with a null file: lookups still work, while reads give 0 or a
// null request.
void load_ssf(const ssf_dir_entry* directory) {
    if (current_ssf.file) qxfs_close(current_ssf.file);
    current_ssf.file = nullptr;
    current_ssf.directory = directory;
    if (!directory || !directory[0].info) return;
    const qx_path path = pathname_create(directory[0].info->name, 1);
    current_ssf.file = qxfs_open(path.c_str(), "rb");
}

// The directory is kept, so records can still be looked up after the file is closed.
void unload_current_ssf() {
    if (current_ssf.file) qxfs_close(current_ssf.file);
    current_ssf.file = nullptr;
}

const qx_file_info* get_qx_file_info_from_current_ssf(u32 i) {
    const ssf_dir_entry* dir = current_ssf.directory;
    if (!dir) return nullptr;
    // Walking the rows instead of indexing stops at the end marker, however large i is. Member 2
    // is found at row 3.
    for (u32 row = 1; dir[row].info; ++row)
        if (row == i + 1) return dir[row].info;
    return nullptr;
}

const ssf_dir_entry* get_ssf_dir_entry(const qx_file_info* record) {
    const ssf_dir_entry* dir = current_ssf.directory;
    if (!dir || !record) return nullptr;
    for (u32 row = 1; dir[row].info; ++row)
        if (dir[row].info == record) return &dir[row];
    return nullptr;
}

s32 get_ssf_dir_index(const qx_file_info* record) {
    const ssf_dir_entry* row = get_ssf_dir_entry(record);
    // Undoes the offset of the container's own row: a record found at row 3 gives 3 - 0 - 1 = 2.
    return row ? static_cast<s32>(row - current_ssf.directory) - 1 : -1;
}

const qx_file_info* offset_qx_file_info(const qx_file_info* record, s32 language) {
    const s32 index = get_ssf_dir_index(record);
    if (index < 0 || language < 0) return nullptr;
    // Adding 1 turns the index back into a row number. With index 4 and language 2 the walk starts
    // at row 5 and ends at row 7, checking each step for the end marker.
    const ssf_dir_entry* row = current_ssf.directory + index + 1;
    for (s32 i = 0; i < language; ++i)
        if (!(++row)->info) return nullptr;
    return row->info;
}

u32 get_num_anim_secs() {
    u32 n = 0;
    if (current_ssf.directory)
        for (const ssf_dir_entry* row = current_ssf.directory + 1; row->info; ++row)
            n += row->info->kind == QX_KIND_ANIM_SECTION;
    return n;
}

const ssf_dir_entry* get_ptr_to_first_anim_sec() {
    if (current_ssf.directory)
        for (const ssf_dir_entry* row = current_ssf.directory + 1; row->info; ++row)
            if (row->info->kind == QX_KIND_ANIM_SECTION) return row;
    return nullptr;
}

// The mode is ignored and kind goes into the statistics alone. The returned row holds no position
// of its own.
const ssf_dir_entry* qx_file_open(const qx_file_info* record, const char*, u32 kind) {
    const u32 start = debug_get_msec_timer();
    const ssf_dir_entry* row = get_ssf_dir_entry(record);
    if (!row) return nullptr;
    qxfs_seek(current_ssf.file, static_cast<s32>(row->offset), 0);
    if (file_loading_row* r = current_row()) {
        r->kind = kind;
        r->msec += debug_get_msec_timer() - start;
    }
    return row;
}

const ssf_dir_entry* qx_file_open_language(const qx_file_info* record, const char* mode, u32 kind) {
    return qx_file_open(offset_qx_file_info(record, static_cast<s32>(get_language())), mode, kind);
}

u32 qx_file_length(const ssf_dir_entry* handle) { return handle ? handle->size : 0; }

u32 qx_file_read(void* destination, u32 item_size, u32 item_count, const ssf_dir_entry* handle) {
    if (!handle || item_size == 0) return 0;
    // The product is taken in 64 bits because 0x10000 items of 0x10000 bytes would wrap to 0 in
    // 32. The limit is the largest signed 32-bit value, as byte counts come back signed.
    const u64 n = static_cast<u64>(item_size) * item_count;
    if (n > 0x7FFFFFFF) return 0;
    start_msec_timer(QX_FILE_READ_MSEC_TIMER);
    const s32 got = qxfs_read(current_ssf.file, destination, static_cast<u32>(n));
    const u32 msec = stop_msec_timer(QX_FILE_READ_MSEC_TIMER);
    size_files_loaded += static_cast<u32>(n);
    time_files_loaded += msec;
    if (file_loading_row* r = current_row()) {
        r->bytes += static_cast<u32>(n);
        r->msec += msec;
    }
    // Whole items count: 5000 bytes read as items of 2048 give 2, and a short read of one large
    // item gives 0.
    return got > 0 ? static_cast<u32>(got) / item_size : 0;
}

async_request* qx_file_read_async(void* destination, u32 item_size, u32 item_count,
                                  const ssf_dir_entry* handle, async_callback callback) {
    vfile* file = current_ssf.file;
    if (!handle || !file) return nullptr;
    const u64 n = static_cast<u64>(item_size) * item_count;
    if (n > 0x7FFFFFFF) return nullptr;
    // The position is taken now and stored with the request, so a later qx_file_open may move the
    // container while the read is pending. The null file was refused above because qxfs_tell
    // answers 0 for it, which is also a valid position.
    const s32 position = qxfs_tell(file);
    if (position < 0) return nullptr;
    async_request* request = async_read(file->handle, static_cast<u32>(position), destination,
                                        static_cast<u32>(n), callback);
    if (!request) return nullptr;
    request->owner_file = file;
    size_files_loaded += static_cast<u32>(n);
    if (file_loading_row* r = current_row()) r->bytes += static_cast<u32>(n);
    return request;
}

void qx_file_close(const ssf_dir_entry*) {
    // Closes nothing: the container stays open. Its time is negligible and not measured.
    if (num_files_loaded < FILE_LOADING_ROWS) ++num_files_loaded;
}

// Stands in for the close of an asynchronous read, moving the statistics to the next row when the
// request reports back.
void close_qx_file_callback(async_request*, s32) { qx_file_close(nullptr); }

void init_file_loading_table() {
    for (file_loading_row& r : file_loading_table) r = {};
    num_files_loaded = size_files_loaded = time_files_loaded = f_loading = 0;
}

vfile* qxfs_open(const char* name, const char* mode) { return qx_hwfile_open(name, mode); }

vfile* qx_hwfile_open(const char* name, const char* mode) {
    return name && mode ? vfile_open(name, mode) : nullptr;
}

s32 qxfs_read(vfile* file, void* destination, u32 n) {
    if (!file || !destination || !n) return 0;
    return vfile_read(file, destination, n);
}

s32 qxfs_seek(vfile* file, s32 offset, s32 origin) {
    return file ? vfile_seek(file, offset, origin) : 0;
}

s32 qxfs_tell(vfile* file) { return file ? vfile_tell(file) : 0; }

s32 qxfs_close(vfile* file) {
    if (file) vfile_close(file);
    return 0;
}

// The list is positional, so it must keep the order of the interface's members.
void disable_default_filesystem() {
    *RwOsGetFileInterface() = {fs_refuse_exist, fs_refuse_open,  fs_refuse_close, fs_refuse_read,
                               fs_refuse_write, fs_refuse_gets,  fs_refuse_puts,  fs_refuse_eof,
                               fs_refuse_seek,  fs_refuse_flush, fs_refuse_tell};
}

s32 init_pakfile_system() {
    member_hashtable[0] = 0;
    return 1;
}

void load_bgnd_animations(const qx_file_info* record) {
    // A local table is enough here, because load_anim_section waits for the read and fills the
    // entries before it returns.
    anim_table table = {bgnd_animations, BGND_ANIMATION_ENTRIES};
    load_anim_section(record, &table);
}

void load_hagvorn_animations(const qxpdata_plyr* record, anim_table* table) {
    const plyr_table_row* row = record ? plyr_table_row_of(record->fighter_id) : nullptr;
    if (row && row->minigame_anims) load_anim_section(row->minigame_anims, table);
}

void load_hand_anims() {
    load_ssf(ssf_dir_misc_anims_list);
    // The hand animations take entries 204 to 253, which is 50 entries; the shared ones take 0 to
    // 203.
    anim_table hand = {shared_ani + SHARED_ANI_HAND_FIRST, SHARED_ANI_ENTRIES - SHARED_ANI_HAND_FIRST};
    load_anim_section(&sec_hand_anims, &hand);
}

void load_shared_and_hand_anims() {
    load_ssf(ssf_dir_misc_anims_list);
    anim_table shared = {shared_ani, SHARED_ANI_HAND_FIRST};
    load_anim_section(&sec_shared_anims, &shared);
    anim_table hand = {shared_ani + SHARED_ANI_HAND_FIRST, SHARED_ANI_ENTRIES - SHARED_ANI_HAND_FIRST};
    load_anim_section(&sec_hand_anims, &hand);
}

const qx_file_info* qx_catalogue_find(const char* name) {
    if (!name) return nullptr;
    for (u32 i = 0; i < qx_catalogue_num_files; ++i)
        if (!std::strcmp(qx_catalogue_files[i]->name, name)) return qx_catalogue_files[i];
    return nullptr;
}

const ssf_dir_entry* qx_catalogue_find_directory(const char* name) {
    const qx_file_info* record = qx_catalogue_find(name);
    // Row 0 of a container's directory lists the container itself, so the home of its record
    // serves as its own directory.
    return record && record->kind == QX_KIND_CONTAINER ? record->home : nullptr;
}
