/*
 * Loads section files into heap buffers and hands out the textures, raw data and models inside
 * them. A slot goes through load_section_async, a wait, and process_section_data, which checks the
 * bytes and builds the directory; unload_section undoes it all. Lookups take an art id, with the
 * section id in its high 16 bits and the row in its low 16. Animation sections go another way:
 * they are queued per player into one shared buffer, or read into a static arena, and fill tables
 * of pointers. Textures and data point into the buffer, so their users must be finished before the
 * unload.
 */
#include "assets/section.h"

#include "render/uvscrollgcn.h"

#include "assets/gcinstance.h"
#include "assets/instance.h"
#include "assets/qx_catalogue.h"
#include "assets/section_format.h"
#include "kernel/gcutils.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "render/display.h"
#include "render/qx_plugins.h"
#include "render/qx_transl.h"
#include "rig/anim_record.h"
#include "rig/plyr.h"
#include "sound/sound.h"
#include "platform/os/ByteCursor.h"
#include "platform/os/OSReport.h"

#include <cstdint>
#include <cstring>

section_slot section_slots[NUM_SECTION_SLOTS];
// Both players' queues lie in one array: player 1 has the first half, player 2 the half from
// ANIM_SECTIONS_PER_PLAYER on.
anim_section_slot anim_section_slots[2 * ANIM_SECTIONS_PER_PLAYER];
u32 p1_num_anim_sections = 0;
u32 p2_num_anim_sections = 0;

// A linear arena: ani_data_space is the next free byte and ani_data_spacex the fixed end. Sections
// are not freed singly. The alignment matches the 64-byte boundary on which load_anim_data_async
// starts each one.
alignas(64) u8 _ani_data_space[ANI_DATA_SPACE_SIZE];
u8* ani_data_space = _ani_data_space;
u8* ani_data_spacex = _ani_data_space + ANI_DATA_SPACE_SIZE;

namespace {

constexpr u32 kTextureMaxSide = 1024;

// The unit need not be a power of two. 65 with unit 64 gives 128 / 64 * 64 = 128, while 64 and 0
// stay as they are.
u32 round_up(u32 n, u32 unit) { return (n + unit - 1) / unit * unit; }

u8* round_up_ptr(u8* p, u32 unit) {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    // The outer remainder makes an aligned pointer move by 0 instead of a whole unit. An address
    // ending in 0x50 with unit 64 is 16 past a boundary, so 48 is added.
    return p + (unit - a % unit) % unit;
}

const char* file_name(const qx_file_info* file) { return file ? file->name : "(memory)"; }

// Waits for a read. A process with a stack sleeps one tick per poll while the main loop drives the
// reads; anything else drives them here. A sleep that did not happen (no walk went by, as in a
// process's hook) falls back to driving them, rather than polling for ever.
void wait_for_request(async_request* request) {
    if (!request) return;
    while (!async_request_is_finished(request)) {
        if (!aproc || !aproc->stack_top) break;
        const u32 walk = qxproc_trace_tick();
        qxproc_sleep(1.0f);
        if (qxproc_trace_tick() == walk) break;
    }
    async_wait_for_completion(request);
}

s32 current_language() { return static_cast<s32>(get_language()); }

// Leaves id, count and directory alone; the unload clears those itself, and after a refused
// section they were not yet set.
void free_buffer(section_table_entry* ste) {
    if (ste->buffer) _jqMemFree(ste->buffer);
    ste->buffer = nullptr;
    ste->size = 0;
    ste->length = 0;
}

// Cancels a read that has not finished, waits for it and frees it.
void finish_request(async_request* request) {
    if (!request) return;
    if (!async_request_is_finished(request)) async_cancel(request);
    // The wait is needed after a cancel too: the caller frees the destination buffer next, and the
    // read must have stopped writing to it.
    async_wait_for_completion(request);
    async_free_request(request);
}

// Parses a texture entry: name length, name and original size, the sizes big-endian, then a
// little-endian struct chunk. Pixels and palette are recorded as pointers into the buffer; the
// name is copied. On false the record may be half filled, so the caller must not attach it to a
// row.
bool read_texture(const u8* buffer, u32 length, u32 offset, sec_texture* t) {
    os::ByteReader r(buffer + offset, length - offset);
    *t = sec_texture{};
    const u32 name_length = r.u8();
    const auto name = r.view(name_length);
    t->original_width = r.be32();
    t->original_height = r.be32();
    const u32 chunk_id = r.le32();
    const u32 chunk_size = r.le32();
    const u32 version = r.le32();
    if (!r.ok() || chunk_id != rwID_STRUCT || version < RW_LIBRARY_VERSION_MIN ||
        version > RW_LIBRARY_VERSION_MAX || chunk_size > r.remaining())
        return false;
    // Kept because the body reader counts from its own start, while the padding below depends on
    // the absolute address.
    const std::size_t body_at = r.pos();
    os::ByteReader body = r.sub(chunk_size);
    if (body.le32() != SEC_TEXTURE_PLATFORM) return false;
    t->filtering = body.le32();
    // The two names inside the chunk are passed over; the name at the head of the entry is used.
    body.skip(2 * SEC_TEXTURE_NAME_SIZE);
    t->raster_format = body.le32();
    t->raster_flag = body.le32();
    t->width = body.le16();
    t->height = body.le16();
    t->depth = body.u8();
    t->mip_levels = body.u8();
    t->raster_type = body.u8();
    t->display_list = body.u8();
    const u32 pixel_size = body.le32();
    if (!body.ok() || t->width == 0 || t->height == 0 || t->width > kTextureMaxSide ||
        t->height > kTextureMaxSide)
        return false;
    // The pixels start on the next 32-byte boundary of the buffer; the padding counts in the size.
    const std::uintptr_t at =
        reinterpret_cast<std::uintptr_t>(buffer + offset + body_at + body.pos());
    // An address 20 past a 32-byte boundary needs 12 bytes of padding, so a stored size of 524
    // leaves 512 bytes of pixels. An aligned address needs 0.
    const u32 pad = static_cast<u32>((SEC_TEXTURE_PIXEL_ALIGN - at % SEC_TEXTURE_PIXEL_ALIGN) %
                                     SEC_TEXTURE_PIXEL_ALIGN);
    // Without the first test the subtraction below would wrap to a huge size.
    if (pixel_size < pad || !body.skip(pad)) return false;
    const auto pixels = body.view(pixel_size - pad);
    if (!body.ok() || pixels.empty()) return false;
    t->pixels = pixels.data();
    t->pixel_size = static_cast<u32>(pixels.size());
    if (t->raster_format & SEC_RASTER_FORMAT_PAL_MASK) {
        if (t->depth == 0 || t->depth > 8) return false;
        // Two bytes for each of 2^depth colours: 32 bytes at depth 4, 512 at depth 8. The depth is
        // limited to 8 first, so the shift stays small.
        const auto palette = body.view(2u << t->depth);
        if (!body.ok()) return false;
        t->palette = palette.data();
        t->palette_size = static_cast<u32>(palette.size());
    }
    // A name that does not fit is cut to leave room for the terminating 0.
    const u32 copy = name_length < sizeof t->name ? name_length : sizeof t->name - 1;
    std::memcpy(t->name, name.data(), copy);
    t->name[copy] = 0;
    t->filter_mode = SEC_FILTER_LINEAR;
    t->ref_count = 1;
    return true;
}

// The kit's texture of an entry read by read_texture, its pixels used in place.
RwTexture* make_kit_texture(u8* buffer, u32 length, u32 offset, const sec_texture& t) {
    RwMemory memory = {buffer, length};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) return nullptr;
    RwTexture* texture = nullptr;
    // The stream covers the whole buffer, so the skip counts from its start: one length byte, the
    // name and two 4-byte sizes lie before the chunk. Offset 64 with a 10-byte name gives 64 + 1 +
    // 10 + 8 = 83.
    const u32 chunk_at = offset + 1 + buffer[offset] + 8;
    if (RwStreamSkip(stream, chunk_at) && InPlaceNativeTextureRead(stream, &texture)) {
        // Name, filter and original size are set from the entry once the kit has accepted the
        // chunk; for a refused chunk the texture stays null.
        RwTextureSetName(texture, t.name);
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
        texture->raster->originalWidth = static_cast<RwInt32>(t.original_width);
        texture->raster->originalHeight = static_cast<RwInt32>(t.original_height);
    }
    RwStreamClose(stream, nullptr);
    return texture;
}

// The table entry of a slot for an art id (slot 18 and up: any slot), and the row; 0 otherwise.
const sec_dir_entry* entry_for(s32 slot, u32 art_id, section_table_entry** ste_out = nullptr) {
    section_table_entry* ste = get_ste_at_slot_with_id(slot, art_id >> 16);
    // Id 0 has to be refused here because an empty slot also has id 0 and would match. The
    // processed test keeps out player animation buffers, which carry an id but no directory.
    if (!ste || (art_id >> 16) == 0 || !ste->processed) return nullptr;
    const u32 row = art_id & 0xFFFF;
    if (row >= ste->count) return nullptr;
    if (ste_out) *ste_out = ste;
    return &ste->directory[row];
}

void clear_slot(section_slot* s) {
    s->file = nullptr;
    s->request = nullptr;
}

// The count pointer is set only when a queue is returned, so callers must test the result before
// using it.
anim_section_slot* player_queue(u32 slot, u32** count) {
    if (slot == PLAYER1_ANIM_SLOT) {
        *count = &p1_num_anim_sections;
        return &anim_section_slots[0];
    }
    if (slot == PLAYER2_ANIM_SLOT) {
        *count = &p2_num_anim_sections;
        return &anim_section_slots[ANIM_SECTIONS_PER_PLAYER];
    }
    return nullptr;
}

anim_section_slot* queued_row(u32 slot, const qx_file_info* record) {
    u32* count;
    anim_section_slot* rows = player_queue(slot, &count);
    if (!rows) return nullptr;
    for (u32 i = 0; i < *count; ++i)
        if (rows[i].file == record) return &rows[i];
    return nullptr;
}

// Slot -1 marks an unused row; load_player_anim_sections looks for it in row 0 to recognise an
// empty queue.
void empty_queue_row(anim_section_slot* row) { *row = {nullptr, nullptr, -1, nullptr}; }

} // namespace

// Releases the whole arena at once. Animation tables filled from it are not cleared, so they must
// be loaded again before they are used.
void reset_ani_data_space() { ani_data_space = _ani_data_space; }

// Forgets buffers and requests without freeing them, so it may run only while the slots hold
// nothing.
void init_art_sections() {
    for (section_slot& s : section_slots) s = {};
    for (anim_section_slot& row : anim_section_slots) empty_queue_row(&row);
    p1_num_anim_sections = p2_num_anim_sections = 0;
    init_ssf_system();
}

// The smallest buffer a slot allocates, whatever the section's size: a 300000-byte section in slot
// 2 still takes 0xAF000 = 716800 bytes. The paired case labels give both players equal room.
u32 section_slot_min_size(u32 slot) {
    switch (slot) {
    case 2: case 8: return 0xAF000;
    case 3: case 9: return 0x64000;
    case 7: case 13: return 0xAC000;
    case 14: return 0x27D800;
    default: return 0;
    }
}

// Queues the read and fills the slot only once the request exists, so a failed start leaves the
// slot unchanged. What the slot held before is not released here: it must have been unloaded, a
// rule that load_section checks for its callers.
async_request* load_section_async(u32 slot, const qx_file_info* record) {
    if (slot >= NUM_SECTION_SLOTS) return nullptr;
    const ssf_dir_entry* handle = qx_file_open(record, "rb", QX_KIND_SECTION);
    if (!handle) return nullptr;
    const u32 length = qx_file_length(handle);
    // The read covers whole container blocks, so the buffer must hold the rounded size; the true
    // length is kept apart in ste.length.
    const u32 rounded = round_up(length, SSF_BLOCK_SIZE);
    const u32 min_size = section_slot_min_size(slot);
    const u32 size = rounded > min_size ? rounded : min_size;
    if (size == 0) return nullptr;
    // read_texture derives its padding from memory addresses, so the buffer must start on a
    // boundary that keeps file offsets and addresses in step modulo 32.
    u8* buffer = static_cast<u8*>(_jqMemMalloc(section_heap, size, jqMEM_ALIGN_128, record->name));
    if (!buffer) return nullptr;
    async_request* request =
        qx_file_read_async(buffer, rounded, 1, handle, close_qx_file_callback);
    if (!request) {
        _jqMemFree(buffer);
        return nullptr;
    }
    section_slot& s = section_slots[slot];
    s.file = record;
    s.request = request;
    s.ste.buffer = buffer;
    s.ste.size = size;
    s.ste.length = length;
    return request;
}

async_request* load_section_async_language(u32 slot, const qx_file_info* record) {
    return load_section_async(slot, offset_qx_file_info(record, current_language()));
}

void wait_for_section_load(u32 slot) {
    if (slot < NUM_SECTION_SLOTS && section_slots[slot].request)
        wait_for_request(section_slots[slot].request);
}

// May be polled: it answers 0 while the read is pending and leaves the slot alone. A failure also
// gives 0, but then the slot's file is cleared as well.
s32 process_section_data(u32 slot) {
    if (slot >= NUM_SECTION_SLOTS) return 0;
    section_slot& s = section_slots[slot];
    async_request* request = s.request;
    if (!request || !async_request_is_finished(request)) return 0;
    // Both values are copied out because the request is freed before they are used.
    const s32 result = request->result;
    const s32 done = request->bytes_done;
    async_free_request(request);
    s.request = nullptr;
    // A failed or short read is no section: forget it, so that the next load reads it again.
    const u32 length = done < 0 ? 0 : static_cast<u32>(done) < s.ste.length ? done : s.ste.length;
    // A rounded read can bring in bytes past the member, so the count is capped: with a length of
    // 5000, 8192 bytes read are taken as 5000, while 4096 are too few and the section is refused.
    if (result != ASYNC_OK || length < s.ste.length ||
        !process_section_buffer(&s.ste, s.ste.buffer, length)) {
        if (result != ASYNC_OK || length < s.ste.length)
            OSReport("section %s: read failed (%d)\n", file_name(s.file), result);
        free_buffer(&s.ste);
        clear_slot(&s);
        return 0;
    }
    return 1;
}

// Works in two passes: the first checks the header and the directory offsets and counts the
// textures, the second allocates and fills. The entry is not touched until both are done, so a
// refusal leaves nothing to undo in it.
s32 process_section_buffer(section_table_entry* ste, u8* buffer, u32 length) {
    os::ByteReader r(buffer, length);
    const u32 magic = r.be32();
    r.skip(4);
    const u32 layout = r.be32();
    const u32 id = r.be32();
    const u32 count = r.be32();
    if (length < SEC_OFFSET_DIRECTORY) {
        OSReport("section: %u bytes, shorter than its header\n", length);
        return 0;
    }
    if (!r.ok() || magic != SEC_MAGIC) {
        OSReport("section: bad magic\n");
        return 0;
    }
    if (layout != 0) {
        OSReport("section %u: layout %u is not supported\n", id, layout);
        return 0;
    }
    // The 64-bit product keeps a huge count from wrapping below the limit, and the length test
    // above keeps the subtraction from going negative.
    if (static_cast<u64>(count) * SEC_DIRECTORY_ROW_SIZE > length - SEC_OFFSET_DIRECTORY) {
        OSReport("section %u: directory of %u entries is truncated\n", id, count);
        return 0;
    }
    u32 textures = 0;
    for (u32 i = 0; i < count; ++i) {
        r.seek(SEC_OFFSET_DIRECTORY + i * SEC_DIRECTORY_ROW_SIZE);
        const u32 type = r.be32();
        const u32 offset = r.be32();
        if (offset >= length) {
            OSReport("section %u: entry %u lies past the end\n", id, i);
            return 0;
        }
        textures += sec_is_texture_type(type);
    }
    // One side block: the rows, then a texture record per texture-typed row. Only those rows
    // become kit textures, as only those are destroyed at the unload.
    const u64 block = static_cast<u64>(count) * sizeof(sec_dir_entry) +
                      static_cast<u64>(textures) * sizeof(sec_texture);
    sec_dir_entry* rows = nullptr;
    // A section without entries is valid: it allocates nothing and ends up processed with a null
    // directory.
    if (block) {
        if (block > 0x7FFFFFFF) {
            OSReport("section %u: its directory of %u entries would need %llu bytes\n", id, count,
                     static_cast<unsigned long long>(block));
            return 0;
        }
        rows = static_cast<sec_dir_entry*>(
            _jqMemMalloc(section_heap, static_cast<u32>(block), jqMEM_ALIGN_16, "section directory"));
        if (!rows) {
            OSReport("section %u: no memory for its directory (%u entries, %u bytes)\n", id, count,
                     static_cast<u32>(block));
            return 0;
        }
    }
    // The texture records start right after the last row, in the same allocation, so freeing the
    // directory frees them too.
    sec_texture* next_texture = reinterpret_cast<sec_texture*>(rows + count);
    for (u32 i = 0; i < count; ++i) {
        r.seek(SEC_OFFSET_DIRECTORY + i * SEC_DIRECTORY_ROW_SIZE);
        sec_dir_entry& row = rows[i];
        row.type = r.be32();
        row.offset = r.be32();
        // Directory rows carry no size, so an entry is taken to reach to the end of the section,
        // not to the next entry.
        row.available = length - row.offset;
        row.texture = nullptr;
        if (sec_is_texture_type(row.type)) {
            // A record is used up even if the texture is then refused. The first pass counted rows
            // by the same test, so the records cannot run out.
            sec_texture* t = next_texture++;
            if (read_texture(buffer, length, row.offset, t)) {
                row.texture = t;
                t->rwtexture = make_kit_texture(buffer, length, row.offset, *t);
                // The row keeps its record without a kit texture: get_sec_texture still finds it,
                // load_tga answers null.
                if (!t->rwtexture) OSReport("section %u: texture %u refused by the kit\n", id, i);
            }
        }
    }
    // Lookups can see the section from here on. The caller provides ste->buffer and ste->length,
    // which later readers combine with the row offsets.
    ste->id = id;
    ste->count = count;
    ste->directory = rows;
    ste->processed = 1;
    return 1;
}

// Brings a section to the processed state from wherever it stands: not begun, being read, or done
// already.
void load_section(u32 slot, const qx_file_info* record) {
    if (slot >= NUM_SECTION_SLOTS || !record) return;
    section_slot& s = section_slots[slot];
    // A slot in use by another file is left alone; it must be unloaded before it can take a new
    // one.
    if (s.file && s.file != record) return;
    if (!s.file && !load_section_async(slot, record)) return;
    if (!s.ste.processed) {
        wait_for_section_load(slot);
        process_section_data(slot);
    }
}

void load_section_language(u32 slot, const qx_file_info* record) {
    load_section(slot, offset_qx_file_info(record, current_language()));
}

// The test for a null record matters: a language variant that does not exist is null, and so is
// the file of an empty slot.
s32 is_section_loading_or_loaded(u32 slot, const qx_file_info* record) {
    return slot < NUM_SECTION_SLOTS && record && section_slots[slot].file == record;
}

s32 is_section_loading_or_loaded_language(u32 slot, const qx_file_info* record) {
    return is_section_loading_or_loaded(slot, offset_qx_file_info(record, current_language()));
}

void unload_section(u32 slot) {
    if (slot >= NUM_SECTION_SLOTS) return;
    section_slot& s = section_slots[slot];
    // Pending reads must end before the buffer they write to is freed at the bottom. For a player
    // slot this covers the queued reads as well, since they share the slot's buffer.
    finish_request(s.request);
    s.request = nullptr;
    s.file = nullptr;
    u32* count;
    if (anim_section_slot* rows = player_queue(slot, &count)) {
        for (u32 i = 0; i < ANIM_SECTIONS_PER_PLAYER; ++i) {
            finish_request(rows[i].request);
            empty_queue_row(&rows[i]);
        }
        *count = 0;
    }
    unload_section_at_tbl_entry(&s.ste);
}

void unload_section_at_tbl_entry(section_table_entry* ste) {
    if (!ste) return;
    if (ste->processed) {
        // Textures go whatever other references they had.
        for (u32 i = 0; i < ste->count; ++i)
            if (ste->directory[i].texture) {
                sec_texture* t = ste->directory[i].texture;
                t->ref_count = 1;
                if (t->rwtexture) {
                    // RwTextureDestroy only lowers a count above 1, so the count is forced to 1 to
                    // make the texture really go. Pointers handed out by load_tga are invalid
                    // afterwards.
                    t->rwtexture->refCount = 1;
                    RwTextureDestroy(t->rwtexture);
                    t->rwtexture = nullptr;
                }
                ste->directory[i].texture = nullptr;
            }
        // Comes after the loop because the texture records lie in this same block.
        if (ste->directory) _jqMemFree(ste->directory);
        ste->directory = nullptr;
        ste->processed = 0;
    }
    // Done for unprocessed entries too: a player animation buffer is recognised by its id, and a
    // stale id would pass for a buffer that is gone.
    ste->id = 0;
    ste->count = 0;
    free_buffer(ste);
}

s32 unload_gameart() {
    unload_section(0);
    return 1;
}

s32 unload_all_but_gameart() {
    for (u32 slot = 1; slot < NUM_SECTION_SLOTS; ++slot) unload_section(slot);
    return 1;
}

s32 unload_player1_art() {
    for (u32 slot = 2; slot <= 7; ++slot) unload_section(slot);
    return 1;
}

s32 unload_player2_art() {
    for (u32 slot = 8; slot <= 13; ++slot) unload_section(slot);
    return 1;
}

// Drives the read to its end while still answering the reset switch, but does not process it.
// Phase 2 finds the same file in slot 0 and finishes the work, or reads it anew if nothing was
// queued here.
s32 load_gameart_phase_1() {
    load_ssf(ssf_dir_gameart);
    async_request* request = load_section_async_language(0, &sec_gameart);
    while (request && !async_request_is_finished(request)) {
        handle_reset_switch();
        async_run();
    }
    return 1;
}

s32 load_player_profile_phase_1() {
    load_ssf(ssf_dir_nameentryart);
    load_section_async_language(17, &sec_nameentryart);
    // The section is only read here; it stays unprocessed until a later load_section or
    // process_section_data call on slot 17.
    wait_for_section_load(17);
    setup_sound_banks(1);
    return 1;
}

s32 load_gameart_phase_2() {
    load_ssf(ssf_dir_gameart);
    load_section_language(0, &sec_gameart);
    const section_table_entry& ste = section_slots[0].ste;
    if (ste.processed)
        OSReport("game art: %s, section %u, %u entries\n", section_slots[0].file->name, ste.id,
                 ste.count);
    else
        OSReport("game art: not loaded\n");
    return 1;
}

// A real slot number tests that slot alone; ANY_SECTION_SLOT and above search them all. The search
// refuses id 0, which empty slots have, and ids with bit 0x8000, so a section with id 0x8001 is
// found only by naming its slot.
section_table_entry* get_ste_at_slot_with_id(s32 slot, u32 id) {
    if (slot < 0) return nullptr;
    if (slot < ANY_SECTION_SLOT)
        return section_slots[slot].ste.id == id ? &section_slots[slot].ste : nullptr;
    if (id == 0 || (id & 0x8000)) return nullptr;
    for (section_slot& s : section_slots)
        if (s.ste.id == id) return &s.ste;
    return nullptr;
}

const sec_dir_entry* get_dir_entry_for_artid(u32 art_id) {
    const u32 id = art_id >> 16;
    if (id == 0) return nullptr;
    for (section_slot& s : section_slots) {
        if (s.ste.id != id) continue;
        const u32 row = art_id & 0xFFFF;
        // The first slot with the id decides: if its section is not yet processed the answer is
        // null, and later slots are not tried.
        return s.ste.processed && row < s.ste.count ? &s.ste.directory[row] : nullptr;
    }
    return nullptr;
}

s32 is_artid_in_section_slot(s32 slot, u32 art_id) {
    if (slot < 0 || slot >= ANY_SECTION_SLOT) return 0;
    // An art id below 0x10000 has section id 0 and would match an empty slot. The row number is
    // not checked.
    return art_id >= 0x10000 && section_slots[slot].ste.id == art_id >> 16;
}

s32 does_artid_have_gcalpha_flag(u32 art_id) {
    const sec_dir_entry* row = get_dir_entry_for_artid(art_id);
    return row && (row->type & SEC_TYPE_ALPHA_FLAG) ? 1 : 0;
}

// n is lowered only on rows of the wanted type. With n = 1 and matches in rows 2 and 5, row 2
// takes n to 0 and row 5 is returned. 0 means there is no such entry.
u32 get_nth_art_type_in_section_slot(s32 slot, u32 type, u32 n) {
    if (slot < 0 || slot >= ANY_SECTION_SLOT) return 0;
    const section_table_entry& ste = section_slots[slot].ste;
    if (!ste.processed) return 0;
    for (u32 i = 0; i < ste.count; ++i)
        if (sec_entry_type(ste.directory[i].type) == type && n-- == 0) return sec_art_id(ste.id, i);
    return 0;
}

// Looks in slot 0 first, then in the player's own two slots. The -1 for no match is what from_slot
// turns into a null model.
s32 get_section_slot_for_player_art(u32 art_id, s32 player) {
    static const s32 lists[2][3] = {{0, 2, 3}, {0, 8, 9}};
    const u32 id = art_id >> 16;
    if (player < 0 || player > 1 || id == 0) return -1;
    for (s32 slot : lists[player])
        if (section_slots[slot].ste.id == id) return slot;
    return -1;
}

s32 get_shared_art_section_for_plyr_pdata(const qxpdata_plyr* record) {
    if (record && record->player_number == 0) return 3;
    if (record && record->player_number == 1) return 9;
    // Not a slot: load_section ignores this value, but the art id lookups take it as a search of
    // all slots.
    return NUM_SECTION_SLOTS;
}

s32 get_shared_art_section_for_player(const qxproc* proc) {
    if (proc && proc->pid == 0x1001) return 3;
    if (proc && proc->pid == 0x1002) return 9;
    return NUM_SECTION_SLOTS;
}

// Gives the entry's bytes where they lie, without checking the entry's type; the pointer holds
// until the section is unloaded.
const u8* get_cdf_data(s32 slot, u32 art_id) {
    section_table_entry* ste;
    const sec_dir_entry* row = entry_for(slot, art_id, &ste);
    return row ? ste->buffer + row->offset : nullptr;
}

const u8* get_bloodpath_data(s32 slot, u32 art_id) { return get_cdf_data(slot, art_id); }

RwTexture* load_tga(s32 slot, u32 art_id) {
    const sec_dir_entry* row = entry_for(slot, art_id);
    if (!row || !row->texture || !row->texture->rwtexture) return nullptr;
    // The counts are set, not raised, so repeated loads leave them at 2. One RwTextureDestroy by
    // the user then brings the kit's count to 1, and the section keeps its texture.
    row->texture->ref_count = 2;
    row->texture->rwtexture->refCount = 2;
    return row->texture->rwtexture;
}

sec_texture* get_sec_texture(s32 slot, u32 art_id) {
    const sec_dir_entry* row = entry_for(slot, art_id);
    return row ? row->texture : nullptr;
}

// Turns an animated texture entry into a range of directory rows, checking that the whole range
// exists before out is written.
s32 get_anim_texture_block(s32 slot, u32 art_id, sec_anim_texture_block* out) {
    section_table_entry* ste;
    const sec_dir_entry* row = entry_for(slot, art_id, &ste);
    if (!row || sec_entry_type(row->type) != SEC_TYPE_ANIM_TEXTURE) return 0;
    os::ByteReader r(ste->buffer + row->offset, row->available);
    const u32 frames = r.be32();
    const u32 first = r.be32();
    const u32 alpha = r.be32();
    if (!r.ok() || frames == 0 || frames > SEC_ANIM_TEXTURE_MAX_FRAMES) return 0;
    // The first frame is counted from the section's first TEXTURE3 row. If there is none, base
    // ends at the entry count and the range test below refuses the block.
    u32 base = 0;
    while (base < ste->count && sec_entry_type(ste->directory[base].type) != SEC_TYPE_TEXTURE3)
        ++base;
    // With alpha there are two rows per frame: base 10, first 4 and 8 frames give 10 + 4 + 16 =
    // 30, so the section needs at least 30 entries. The sum is 64-bit because first comes from the
    // file unchecked.
    const u64 last = static_cast<u64>(base) + first + static_cast<u64>(frames) * (alpha ? 2 : 1);
    if (last > ste->count) return 0;
    *out = {frames, base + first, alpha ? 1u : 0u};
    return 1;
}

// Only notes the record and its table; load_player_anim_sections does the reading. A record queued
// twice keeps its one row and takes the newer table, and a full queue ignores new records.
void add_file_to_load_queue(const qx_file_info* record, u32 slot, anim_table* table) {
    u32* count;
    anim_section_slot* rows = player_queue(slot, &count);
    if (!rows || !record) return;
    if (anim_section_slot* row = queued_row(slot, record)) {
        row->table = table;
        return;
    }
    if (*count >= ANIM_SECTIONS_PER_PLAYER) return;
    rows[(*count)++] = {record, nullptr, static_cast<s32>(slot), table};
}

section_table_entry* initialize_player_anims_section_slot(u32 slot) {
    if (slot != PLAYER1_ANIM_SLOT && slot != PLAYER2_ANIM_SLOT) return nullptr;
    const u32 mark = slot == PLAYER1_ANIM_SLOT ? PLAYER1_ANIM_BUFFER_ID : PLAYER2_ANIM_BUFFER_ID;
    section_table_entry& ste = section_slots[slot].ste;
    // The id doubles as the sign that the buffer exists, so repeated calls return the same buffer.
    if (ste.id == mark) return &ste;
    u8* buffer = static_cast<u8*>(
        _jqMemMalloc(section_heap, PLAYER_ANIM_BUFFER_SIZE, jqMEM_ALIGN_128, "player animations"));
    if (!buffer) return nullptr;
    ste.buffer = buffer;
    ste.size = PLAYER_ANIM_BUFFER_SIZE;
    ste.id = mark;
    return &ste;
}

// Walks the container's directory, not the queue, so sections are read and placed in container
// order whatever order they were queued in.
void load_player_anim_sections(u32 slot, s32 asynchronous) {
    u32* count;
    anim_section_slot* rows = player_queue(slot, &count);
    if (!rows || rows[0].slot != static_cast<s32>(slot)) return;
    section_table_entry* ste = initialize_player_anims_section_slot(slot);
    if (!ste) return;
    u8* fill = ste->buffer;
    u8* const end = ste->buffer + ste->size;
    const ssf_dir_entry* row = get_ptr_to_first_anim_sec();
    for (; row && row->info; ++row) {
        anim_section_slot* queued = queued_row(slot, row->info);
        if (!queued) continue;
        anim_load_context context = {static_cast<s32>(slot), row->info, queued->table, 1, fill,
                                     end, nullptr};
        if (asynchronous) {
            // The request stays on the queue row, to be handed to process_anim_data once it is
            // finished.
            load_anim_data_async(&context);
        } else {
            load_anim_data(&context);
            process_anim_data(queued, context.request);
        }
        // Carries the fill position to the next section; it has not moved if this one could not be
        // loaded.
        fill = context.fill;
    }
}

void load_anim_data_async(anim_load_context* c) {
    const ssf_dir_entry* handle = qx_file_open(c->file, "rb", QX_KIND_ANIM_SECTION);
    if (!handle) return;
    const u32 rounded = round_up(qx_file_length(handle), SSF_BLOCK_SIZE);
    u8* start = round_up_ptr(c->fill, 64);
    // The order of the tests matters: start may pass end after rounding, and the subtraction would
    // then wrap to a large size. On refusal neither the fill position nor the request changes.
    if (start > c->end || rounded > static_cast<u32>(c->end - start) || rounded == 0) return;
    c->fill = start;
    async_request* request =
        qx_file_read_async(start, rounded, 1, handle, close_qx_file_callback);
    if (!request) return;
    // The request carries the section's address and its table to process_anim_data, so the table
    // must stay alive until then.
    request->owner_section = start;
    request->owner_table = c->table;
    if (c->slot == static_cast<s32>(PLAYER1_ANIM_SLOT) ||
        c->slot == static_cast<s32>(PLAYER2_ANIM_SLOT)) {
        if (anim_section_slot* row = queued_row(static_cast<u32>(c->slot), c->file)) {
            // Storing the request in the queue row, or else in the slot, lets unload_section find
            // and cancel it before the buffer goes.
            row->request = request;
        } else {
            section_slots[c->slot].file = c->file;
            section_slots[c->slot].request = request;
        }
    }
    c->request = request;
    c->fill += rounded;
}

void load_anim_data(anim_load_context* c) {
    anim_section_slot* row = c->slot >= 0 ? queued_row(static_cast<u32>(c->slot), c->file) : nullptr;
    // Joins a read that was queued earlier instead of repeating it. The table is refreshed, as it
    // may have been replaced since, and the fill position moves past the data so that the next
    // section does not overwrite it.
    if (row && row->request) {
        c->request = row->request;
        c->request->owner_table = c->table;
        u8* after = c->request->dest + c->request->length;
        if (after > c->fill) c->fill = after;
    } else {
        load_anim_data_async(c);
    }
    if (c->request) wait_for_request(c->request);
}

// Checks a finished animation section and points the table at its records, which stay where they
// were read. The request is freed on success and failure alike.
void process_anim_data(anim_section_slot* row, async_request* request) {
    if (!request) return;
    if (!async_request_is_finished(request)) wait_for_request(request);
    u8* section = static_cast<u8*>(request->owner_section);
    anim_table* table = static_cast<anim_table*>(request->owner_table);
    const s32 done = request->bytes_done;
    const bool read = request->result == ASYNC_OK && done > 0 && section;
    // After a failed read the reader gets length 0, so the checks below fail without looking at
    // the buffer.
    os::ByteReader r(section, read ? static_cast<u32>(done) : 0);
    const u32 magic = r.be32();
    r.seek(SEC_OFFSET_COUNT);
    const u32 count = r.be32();
    bool ok = read && r.size() >= SEC_OFFSET_DIRECTORY && r.ok() && magic == SEC_MAGIC &&
              static_cast<u64>(count) * SEC_DIRECTORY_ROW_SIZE <= r.size() - SEC_OFFSET_DIRECTORY;
    // The records are checked before the table is touched, so a damaged section leaves the old
    // entries in place. Offset 0 is an empty record and passes.
    for (u32 i = 0; ok && i < count; ++i) {
        r.seek(SEC_OFFSET_DIRECTORY + i * SEC_DIRECTORY_ROW_SIZE + 4);
        const u32 offset = r.be32();
        ok = offset < r.size();
        const char* damage =
            ok && offset ? qxa_check(section + offset, r.size() - offset) : nullptr;
        if (damage) {
            OSReport("animation section: record %u: %s\n", i, damage);
            ok = false;
        }
    }
    if (!ok) {
        OSReport("animation section: refused\n");
    } else if (table && table->entries) {
        // Surplus entries are dropped: 60 records for the 50 hand entries store the first 50. With
        // fewer records than room, the remaining entries keep their old values.
        if (count > table->capacity)
            OSReport("animation section: %u entries for a table of %u\n", count, table->capacity);
        for (u32 i = 0; i < count && i < table->capacity; ++i) {
            r.seek(SEC_OFFSET_DIRECTORY + i * SEC_DIRECTORY_ROW_SIZE + 4);
            const u32 offset = r.be32();
            table->entries[i] = offset ? section + offset : nullptr;
        }
    }
    async_free_request(request);
    // Cleared so that unload_section does not finish and free the same request a second time.
    if (row) row->request = nullptr;
}

// Loads one section into the arena from start to finish. Slot -1 keeps it out of the player
// queues, and the arena pointer moves on by what was used.
void load_anim_section(const qx_file_info* record, anim_table* table) {
    anim_load_context context = {-1, record, table, 1, ani_data_space, ani_data_spacex, nullptr};
    load_anim_data(&context);
    process_anim_data(nullptr, context.request);
    ani_data_space = context.fill;
}

// --- Models ---

RwTexture* pull_texture_from_texdict(RwTexture* texture, void*) {
    RwTexDictionaryRemoveTexture(texture);
    return texture;
}

// Reads a model entry: the numbers of the first and last texture it uses, then a clump stream.
// Those textures go into a temporary dictionary, made current so that the kit can find them by
// name while the clump is read.
RpClump* LoadDffFromSecInMemory(section_table_entry* ste, u32 offset) {
    if (!ste || !ste->processed || !ste->buffer || offset >= ste->length) return nullptr;
    os::ByteReader r(ste->buffer + offset, ste->length - offset);
    const s32 first = static_cast<s32>(r.be32());
    const s32 last = static_cast<s32>(r.be32());
    if (!r.ok()) {
        OSReport("section %u: model entry at %u is truncated\n", ste->id, offset);
        return nullptr;
    }
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    RwTexDictionary* dict = nullptr;
    // A count below 1 (last = first - 1 and lower) names no textures.
    const s64 count = static_cast<s64>(last) - first + 1;
    if (count > 0 && first >= 0) {
        dict = RwTexDictionaryCreate();
        if (dict) {
            RwTexDictionarySetCurrent(dict);
            u32 row = 0;
            // The first number counts TEXTURE3 rows, not directory rows. If those begin at row 10,
            // a first of 3 and a last of 5 stop this search at row 13, and rows 13 to 15 are
            // added.
            s64 n = first;
            for (; row < ste->count; ++row)
                if (sec_entry_type(ste->directory[row].type) == SEC_TYPE_TEXTURE3 && n-- == 0) break;
            for (s64 k = 0; k < count && row < ste->count; ++k, ++row)
                if (const sec_texture* t = ste->directory[row].texture)
                    if (t->rwtexture) RwTexDictionaryAddTexture(dict, t->rwtexture);
        }
    }
    RpClump* clump = nullptr;
    bool found = false;
    // The stream ends at the section's true length; the buffer may be larger because of the slot's
    // minimum size.
    RwMemory memory = {ste->buffer, ste->length};
    if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory)) {
        RwUInt32 length = 0;
        if (RwStreamSkip(stream, offset + SEC_STREAM_MODEL_HEADER_SIZE) &&
            RwStreamFindChunk(stream, rwID_CLUMP, &length, nullptr)) {
            found = true;
            const RwUInt32 outer = _rwStreamPushLimit(stream, length);
            // This value means that no limit was set, so the clump is not read and there is none
            // to take off again.
            if (outer != 0xFFFFFFFEu) {
                clump = InPlaceClumpRead(stream);
                _rwStreamPopLimit(stream, outer);
            }
        }
        RwStreamClose(stream, nullptr);
    }
    if (!clump) {
        RwError e;
        RwErrorGet(&e);
        OSReport("section %u: model at %u refused: %s (kit error %x)\n", ste->id, offset,
                 found ? "its clump is damaged" : "no whole clump follows the entry",
                 static_cast<u32>(e.errorCode));
        // RwErrorGet clears the error it reports, so it is put back for the caller.
        _rwErrorSet(e.errorCode);
    }
    if (dict) {
        RwTexDictionarySetCurrent(previous);
        // Destroying a dictionary destroys the textures in it, and these belong to the section, so
        // they are taken out first. The previous dictionary is made current again before this one
        // goes.
        RwTexDictionaryForAllTextures(dict, pull_texture_from_texdict, nullptr);
        RwTexDictionaryDestroy(dict);
    }
    return clump;
}

RpClump* build_model_clump(section_table_entry* ste, u32 row) {
    if (!ste || !ste->processed || row >= ste->count) return nullptr;
    const sec_dir_entry& e = ste->directory[row];
    if (e.type != SEC_TYPE_PACKED_MODEL) return LoadDffFromSecInMemory(ste, e.offset);
    os::ByteReader r(ste->buffer + e.offset, e.available);
    const u32 clump_offset = r.be32();
    const u32 clump_length = r.be32();
    if (!r.ok()) {
        OSReport("section %u: packed model %u is truncated\n", ste->id, row);
        return nullptr;
    }
    // The raster list follows the two words just read, hence 8 bytes further on and 8 fewer
    // available.
    skin_model_record* model = SkinLoad(ste->buffer + e.offset + 8, clump_offset, clump_length,
                                        e.available - 8);
    return model ? model->object->clump : nullptr;
}

namespace {

// RpClumpForAllAtomics stops when its callback returns null, so this result also decides whether
// the walk goes on.
RpAtomic* mark_translucent(RpAtomic* atomic, void*) { return set_transl_callback(atomic); }

// Builds the clump, puts it in the world and wraps it in an object.
qxobj* load_model_in(section_table_entry* ste, u32 art_id, u32 oid, bool translucent) {
    if (!ste || !ste->processed) return nullptr;
    RpClump* clump = build_model_clump(ste, art_id & 0xFFFF);
    if (!clump) return nullptr;
    switch_clump_from_matfx_to_uvscroll(clump);
    add_clump_to_world(World, clump);
    qxobj* obj = get_qxobj(oid, clump);
    if (!obj) {
        // Without an object nobody else would own the clump, so it is destroyed here.
        destroy_clump(clump);
        return nullptr;
    }
    QXOBJDATA(clump)->obj = obj;
    if (translucent) RpClumpForAllAtomics(clump, mark_translucent, nullptr);
    return obj;
}

qxobj* from_slot(u32 art_id, u32 oid, s32 slot, bool translucent) {
    if (slot < 0) return nullptr;
    return load_model_in(get_ste_at_slot_with_id(slot, art_id >> 16), art_id, oid, translucent);
}

// The top bit of an art id is bit 0x8000 of its section id; such art can be loaded only through a
// named slot or a player.
qxobj* any_slot(u32 art_id, u32 oid, bool translucent) {
    if (art_id & 0x80000000u) return nullptr;
    return from_slot(art_id, oid, ANY_SECTION_SLOT, translucent);
}

qxobj* for_player(u32 art_id, u32 oid, s32 player, bool translucent) {
    // For player 1 this tries slots 0, 8 and 9; a player number other than 0 or 1 gives slot -1
    // and so no model.
    return from_slot(art_id, oid, get_section_slot_for_player_art(art_id, player), translucent);
}

} // namespace

// These entry points differ in how the section is found and in whether the atomics are marked
// translucent. Each gives null when the section is not processed or the model is refused.
qxobj* load_model(u32 art_id, u32 oid) { return any_slot(art_id, oid, false); }
qxobj* load_model_transl(u32 art_id, u32 oid) { return any_slot(art_id, oid, true); }
qxobj* load_model_from_slot(u32 art_id, u32 oid, s32 slot) { return from_slot(art_id, oid, slot, false); }
qxobj* load_model_from_slot_transl(u32 art_id, u32 oid, s32 slot) {
    return from_slot(art_id, oid, slot, true);
}
qxobj* load_model_for_plyr(u32 art_id, u32 oid, s32 player) {
    return for_player(art_id, oid, player, false);
}
qxobj* load_model_for_plyr_transl(u32 art_id, u32 oid, s32 player) {
    return for_player(art_id, oid, player, true);
}
