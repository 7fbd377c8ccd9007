/*
 * Loads the vault's cell records and texts into two heap blocks and answers lookups by cell
 * number. The loader reads the whole language file into a temporary buffer, and the parser turns
 * it into native records and a zero-ended text block. The lookups go through get_coffin_record,
 * which checks the loaded flag and the range. Pointers they return point into the blocks and die
 * with the next unload or parse.
 */
#include "persist/zentharo_data.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "frontend/text.h"
#include "kernel/jqMemHeap.h"

#include <cstring>

extern const qx_file_info sec_keldrossdata;

u32 keldross_data_loaded = 0;
coffin_record* coffin_data = nullptr;
char* prize_description_block = nullptr;
u32 prize_description_size = 0;

namespace {

// Puts the bytes together by value, so the host's byte order does not matter: 00 00 01 2C gives
// 300.
u32 be_word(const u8* p) {
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]);
}

// The records from their big-endian form, word by word.
void read_records(const u8* file, coffin_record* out) {
    for (s32 n = 0; n < KELDROSS_CELLS; ++n) {
        const u8* r = file + n * KELDROSS_RECORD_BYTES;
        u32 w[10];
        for (s32 i = 0; i < 10; ++i) w[i] = be_word(r + 4 * i);
        // The ten words fill the fields in declaration order, so coffin_record must keep the order
        // of the file.
        out[n] = {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]};
    }
}

// Both blocks, the text block with room for the zero that always ends it.
bool allocate_blocks(u32 text_size) {
    prize_description_block =
        static_cast<char*>(_jqMemMalloc(wave_heap, text_size + 1, jqMEM_ALIGN_16, "prize texts"));
    coffin_data = static_cast<coffin_record*>(
        _jqMemMalloc(wave_heap, sizeof(coffin_record) * KELDROSS_CELLS, jqMEM_ALIGN_16, "coffin_data"));
    if (prize_description_block && coffin_data) return true;
    // Frees whichever block was obtained, so a failure leaves neither behind.
    unload_keldross_data();
    return false;
}

} // namespace

s32 parse_keldross_data(const u8* file, u32 size) {
    // The old blocks go first, so a file that is then refused leaves no data loaded at all.
    unload_keldross_data();
    if (!file || size < KELDROSS_RECORDS_BYTES) return 0;
    // A file of exactly 27040 bytes has no texts: the text size is 0 and the block holds just its
    // closing zero.
    const u32 text_size = size - KELDROSS_RECORDS_BYTES;
    if (!allocate_blocks(text_size)) return 0;
    read_records(file, coffin_data);
    std::memcpy(prize_description_block, file + KELDROSS_RECORDS_BYTES, text_size);
    prize_description_block[text_size] = 0;
    prize_description_size = text_size;
    // Set last, since the lookups take this flag as proof that both blocks are filled.
    keldross_data_loaded = 1;
    return 1;
}

s32 load_keldross_data() {
    if (keldross_data_loaded) return 1;
    if (get_ssf_dir_index(&sec_keldrossdata) < 0) load_ssf(sec_keldrossdata.home);
    // The language index picks the file, counted from the info record of the first language.
    const ssf_dir_entry* h =
        qx_file_open(offset_qx_file_info(&sec_keldrossdata, get_language_index()), "rb", QX_KIND_SECTION);
    if (!h) return 0;
    const u32 size = qx_file_length(h);
    u8* file = size ? static_cast<u8*>(_jqMemMalloc(wave_heap, size, jqMEM_ALIGN_16, "keldross file"))
                    : nullptr;
    // A short read counts as a failure, so a partly filled buffer is not parsed.
    const bool read = file && qx_file_read(file, 1, size, h) == size;
    qx_file_close(h);
    const s32 ok = read ? parse_keldross_data(file, size) : 0;
    // The parser has copied all it needs, so the buffer goes whether or not parsing worked.
    if (file) _jqMemFree(file);
    return ok;
}

void unload_keldross_data() {
    if (coffin_data) _jqMemFree(coffin_data);
    if (prize_description_block) _jqMemFree(prize_description_block);
    coffin_data = nullptr;
    prize_description_block = nullptr;
    prize_description_size = 0;
    keldross_data_loaded = 0;
}

const coffin_record* get_coffin_record(s32 n) {
    if (!keldross_data_loaded || n < 0 || n >= KELDROSS_CELLS) return nullptr;
    return &coffin_data[n];
}

const char* keldross_text(u32 offset) {
    // An offset equal to the size is refused too, although the closing zero stands there.
    if (!keldross_data_loaded || offset >= prize_description_size) return nullptr;
    return prize_description_block + offset;
}

u32 get_prize_category(s32 n) {
    const coffin_record* r = get_coffin_record(n);
    return r ? r->category : 0;
}

const char* get_coffin_prize_description(s32 n) {
    const coffin_record* r = get_coffin_record(n);
    return r ? keldross_text(r->short_text) : nullptr;
}

const char* get_long_prize_description(s32 n) {
    const coffin_record* r = get_coffin_record(n);
    return r ? keldross_text(r->long_text) : nullptr;
}

s32 get_movie_number(s32 n) {
    const coffin_record* r = get_coffin_record(n);
    if (!r) return 0;
    return r->prize_kind == PRIZE_MOVIE ? s32(r->prize_value) : -1;
}

s32 is_coffin_character(s32 n, s32* value, s32* alternate) {
    const coffin_record* r = get_coffin_record(n);
    // Categories 0 and 1 are fighter and costume; for others the outputs stay untouched.
    if (!r || r->category > 1) return 0;
    if (value) *value = s32(r->prize_value);
    if (alternate) *alternate = r->category == 1;
    return 1;
}

u32 get_artid_for_thumbnail(s32 n) {
    const coffin_record* r = get_coffin_record(n);
    return r ? KELDROSS_THUMBS_SECTION << 16 | (r->picture & 0xFFFF) : 0;
}

u32 load_section_for_fullscreen_pix(s32 slot, s32 n) {
    const coffin_record* r = get_coffin_record(n);
    if (!r) return 0;
    const qx_file_info* picture = get_qx_file_info_from_current_ssf(r->picture);
    if (!picture || picture->kind != QX_KIND_SECTION) return 0;
    // The slot is reloaded only for a different picture.
    if (!is_section_loading_or_loaded(u32(slot), picture)) {
        unload_section(u32(slot));
        load_section(u32(slot), picture);
    }
    // Picture 5 gives section 1007 and the id 0x03EF0001.
    return (r->picture + KELDROSS_PICTURE_SECTION_BASE) << 16 | 1;
}
