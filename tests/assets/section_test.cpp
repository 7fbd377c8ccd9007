/*
 * Checks how section data gets into a slot, is turned into a directory of rows, is looked up by
 * art identifier and is removed again. Some tests build sections in memory and hand them straight
 * to process_section_buffer; others go through load_ssf and load_section, where a request is
 * queued, driven by async_run, processed when complete and released on unload. Slots, section
 * heap, animation queue, language and load counters are global, so a slot must be emptied before
 * it can be filled again. Damaged data, drive faults, cancelled reads and waits inside processes
 * are covered too.
 */
#include "assets/section.h"

#include "AssetsTestUtil.h"
#include "assets/async.h"
#include "content/section_writer.h"
#include "kernel/gcutils.h"
#include "kernel/qx_proc.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSTime.h"
#include "platform/os/ResetButton.h"
#include "platform/vi/ViRetrace.h"
#include "sound/sound.h"
#include "platform/gx/GXEnum.h"
#include "platform/gx/GXTexDecode.h"

#include <cstring>
#include <random>

namespace {

using content::bytes;
using content::section_entry;
using content::texture_desc;

// Reads a big-endian word whatever the byte order of the host: 00 00 03 E8 gives 1000. The first
// byte is widened to unsigned before the shift, since a value of 0x80 or more would otherwise run
// into the sign bit of an int.
u32 be32_at(const u8* p) {
    return u32(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

class Section : public AssetsTest {
  protected:
    // Puts section bytes into a slot's buffer (section heap) and processes them there.
    s32 process_in_slot(u32 slot, const bytes& section) {
        section_table_entry& ste = section_slots[slot].ste;
        // The buffer is 16 bytes larger than the section. Only the true length is passed on for
        // processing, so the spare bytes do not count as data.
        ste.size = static_cast<u32>(section.size()) + 16;
        // The slot owns this block from here on, and unloading the slot gives it back. Calling
        // this on a slot that is still filled would lose the earlier block.
        ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
        std::memcpy(ste.buffer, section.data(), section.size());
        ste.length = static_cast<u32>(section.size());
        return process_section_buffer(&ste, ste.buffer, ste.length);
    }
    // Sets the original size apart from the size of the stored picture: the entry says 640 by 480
    // while the texture made from it is 8 texels wide.
    static texture_desc tex(const char* name, u8 r = 200, u8 g = 100, u8 b = 40) {
        texture_desc t;
        t.name = name;
        t.r = r, t.g = g, t.b = b;
        t.original_width = 640;
        t.original_height = 480;
        return t;
    }
    // Two models, then a flip-book block, raw data and textures.
    static bytes sample_section(u32 id) {
        // Rows 0 and 1 are the models, 2 the flip-book block, 3 the raw data, 4 "plain", 5
        // "colour", 6 "alpha" and 7 "third". Tests below use these numbers directly, so an entry
        // inserted here shifts their expectations.
        std::vector<section_entry> e = {content::empty_model_entry(), content::empty_model_entry(),
                                        content::anim_texture_entry(2, 1, false),
                                        content::raw_entry(bytes{1, 2, 3, 4, 5, 6, 7, 8}),
                                        content::texture_entry(tex("plain"), SEC_TYPE_TEXTURE2)};
        texture_desc with_alpha = tex("colour");
        // The flag says that the next row is the alpha map of this one, so "alpha" has to be added
        // directly after "colour".
        with_alpha.alpha_map_follows = true;
        e.push_back(content::texture_entry(with_alpha));
        e.push_back(content::texture_entry(tex("alpha", 255, 255, 255)));
        e.push_back(content::texture_entry(tex("third")));
        return content::write_section(id, e);
    }
};

TEST_F(Section, ModelEntriesStayAndTexturesAreMadeFromTheirEntries) {
    const bytes s =
        content::write_section(0x12, {content::empty_model_entry(), content::empty_model_entry(),
                                      content::texture_entry(tex("first")),
                                      content::texture_entry(tex("second", 10, 250, 90))});
    ASSERT_EQ(process_in_slot(14, s), 1);
    const section_table_entry& ste = section_slots[14].ste;
    EXPECT_EQ(ste.id, 0x12u);
    ASSERT_EQ(ste.count, 4u);
    for (u32 row = 0; row < 2; ++row) {
        EXPECT_EQ(ste.directory[row].texture, nullptr);
        // A directory row takes 12 bytes in the file with its offset at byte 4. Model rows keep
        // that offset as a number, while texture rows get a pointer to the texture made from them.
        EXPECT_EQ(ste.directory[row].offset, be32_at(&s[SEC_OFFSET_DIRECTORY + row * 12 + 4]));
    }
    const sec_texture* t = ste.directory[3].texture;
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "second");
    EXPECT_EQ(t->original_width, 640u);
    EXPECT_EQ(t->original_height, 480u);
    EXPECT_EQ(t->width, 8u);
    EXPECT_EQ(t->filter_mode, SEC_FILTER_LINEAR);
    // The graphics processor takes texture data from addresses that are multiples of 32.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t->pixels) % 32, 0u);
    // The texels stay inside the slot's buffer instead of being copied out, so a texture is usable
    // only as long as its section is loaded.
    EXPECT_GE(t->pixels, ste.buffer);
    EXPECT_LE(t->pixels + t->pixel_size, ste.buffer + ste.length);

    // The texels are the graphics processor's: the first texel is the entry's colour.
    std::vector<u8> rgba(t->width * t->height * 4);
    ASSERT_TRUE(gx::decode_texture(GX_TF_RGB5A3, t->pixels, t->pixel_size, t->width, t->height,
                                   nullptr, 0, 0, rgba.data()));
    // An opaque texel of this format keeps 5 bits a channel, which makes steps of about 8: 250 can
    // come back as 255 and 10 as 8. The alpha of an opaque texel has no such loss and is compared
    // exactly.
    EXPECT_NEAR(rgba[0], 10, 8);
    EXPECT_NEAR(rgba[1], 250, 8);
    EXPECT_NEAR(rgba[2], 90, 8);
    EXPECT_EQ(rgba[3], 255);
}

// A damaged section may type a row after its first texture as something else while the row
// still holds texture data: the texture made for it goes with the section (the sanitizer build
// reports it otherwise).
TEST_F(Section, ArtIdLookups) {
    ASSERT_EQ(process_in_slot(14, sample_section(0x12)), 1);
    const section_table_entry& ste = section_slots[14].ste;
    // An art identifier has the section identifier in its upper 16 bits and the row in its lower
    // 16, so row 3 of section 0x12 is 0x120003.
    const u32 id3 = 0x12 << 16 | 3;
    EXPECT_EQ(get_dir_entry_for_artid(id3), &ste.directory[3]);
    EXPECT_EQ(is_artid_in_section_slot(14, id3), 1);
    EXPECT_EQ(is_artid_in_section_slot(15, id3), 0);
    EXPECT_EQ(is_artid_in_section_slot(14, 0x12), 0);            // below 0x10000
    EXPECT_EQ(get_dir_entry_for_artid(0x12 << 16 | 8), nullptr); // past the entry count
    EXPECT_EQ(get_dir_entry_for_artid(3), nullptr);              // section 0
    EXPECT_EQ(get_ste_at_slot_with_id(ANY_SECTION_SLOT, 0x12), &ste);
    EXPECT_EQ(get_ste_at_slot_with_id(14, 0x12), &ste);
    EXPECT_EQ(get_ste_at_slot_with_id(13, 0x12), nullptr);
    // A slot number of -1 is simply invalid; it is not the value that asks for a search of the
    // slots.
    EXPECT_EQ(get_ste_at_slot_with_id(-1, 0x12), nullptr);
    // Empty slots carry identifier 0, so a search for 0 has to be refused or it would match one of
    // them.
    EXPECT_EQ(get_ste_at_slot_with_id(ANY_SECTION_SLOT, 0), nullptr);

    // Textures, raw data and the alpha flag.
    EXPECT_EQ(load_tga(14, 0x12 << 16 | 0), nullptr); // a model
    RwTexture* colour = load_tga(14, 0x12 << 16 | 5);
    ASSERT_NE(colour, nullptr);
    EXPECT_STREQ(colour->name, "colour");
    // Making the texture accounts for one reference and load_tga adds the second. The texture seen
    // through get_sec_texture shows the same count, so that lookup adds none.
    EXPECT_EQ(colour->refCount, 2);
    EXPECT_EQ(get_sec_texture(14, 0x12 << 16 | 5)->ref_count, 2);
    EXPECT_EQ(load_tga(15, 0x12 << 16 | 5), nullptr);
    EXPECT_EQ(load_tga(ANY_SECTION_SLOT, 0x12 << 16 | 4)->name, std::string("plain"));
    EXPECT_EQ(does_artid_have_gcalpha_flag(0x12 << 16 | 5), 1);
    EXPECT_EQ(does_artid_have_gcalpha_flag(0x12 << 16 | 4), 0);
    EXPECT_EQ(does_artid_have_gcalpha_flag(0x99 << 16 | 5), 0);
    const u8* raw = get_cdf_data(14, 0x12 << 16 | 3);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw[7], 8);
    EXPECT_EQ(get_bloodpath_data(2, 0x12 << 16 | 3), nullptr);
    // Counts the rows of one type from 0. This type has rows 5, 6 and 7, so number 1 is row 6 and
    // number 3 does not exist. The answer 0 can mean "none" because no valid art identifier has
    // section 0.
    EXPECT_EQ(get_nth_art_type_in_section_slot(14, SEC_TYPE_TEXTURE3, 1), 0x12u << 16 | 6);
    EXPECT_EQ(get_nth_art_type_in_section_slot(14, SEC_TYPE_TEXTURE3, 3), 0u);
    EXPECT_EQ(get_nth_art_type_in_section_slot(14, SEC_TYPE_STREAM_MODEL, 0), 0x12u << 16);

    // The flip-book block counts its frames from the first type-3 row (row 5).
    sec_anim_texture_block block;
    ASSERT_EQ(get_anim_texture_block(14, 0x12 << 16 | 2, &block), 1);
    EXPECT_EQ(block.frames, 2u);
    // The block was built with a first frame of 1, and 5 + 1 = 6. Its two frames are rows 6 and 7,
    // the last rows of the section.
    EXPECT_EQ(block.first_row, 6u);
    EXPECT_EQ(get_anim_texture_block(14, 0x12 << 16 | 3, &block), 0);
}

TEST_F(Section, AnimatedTextureBlocksOutsideTheirLimitsAreRefused) {
    // Three textures follow the block. Three frames just fit and four do not. With alpha a frame
    // takes two rows, so two frames from 0 need four rows and are refused, while one frame from 1
    // uses the second and third row and is accepted. No frames at all, or 26, are refused as well.
    struct Case {
        u32 frames, first, alpha;
        s32 ok;
    } cases[] = {{0, 0, 0, 0}, {26, 0, 0, 0}, {3, 0, 0, 1},
                 {4, 0, 0, 0}, {2, 0, 1, 0},  {1, 1, 1, 1}};
    for (const Case& c : cases) {
        std::vector<section_entry> e = {content::anim_texture_entry(c.frames, c.first, c.alpha)};
        for (int i = 0; i < 3; ++i)
            e.push_back(content::texture_entry(tex("t")));
        ASSERT_EQ(process_in_slot(15, content::write_section(0x40, e)), 1);
        sec_anim_texture_block block;
        EXPECT_EQ(get_anim_texture_block(15, 0x40 << 16, &block), c.ok)
            << c.frames << " " << c.first << " " << c.alpha;
        // Empties the slot for the next case, which puts a new buffer into it.
        unload_section(15);
    }
}

TEST_F(Section, PlayerSlotListsAndBitFifteenSections) {
    ASSERT_EQ(process_in_slot(9, sample_section(0x31)), 1);
    // Slot 9 is in the list of player 1 and slot 3 in that of player 0. Art that is loaded, but in
    // a slot outside the given player's list, counts as not found.
    EXPECT_EQ(get_section_slot_for_player_art(0x31 << 16 | 1, 1), 9);
    EXPECT_EQ(get_section_slot_for_player_art(0x31 << 16 | 1, 0), -1);
    ASSERT_EQ(process_in_slot(3, sample_section(0x32)), 1);
    EXPECT_EQ(get_section_slot_for_player_art(0x32 << 16 | 1, 1), -1);
    EXPECT_EQ(get_section_slot_for_player_art(0x32 << 16 | 1, 0), 3);
    EXPECT_EQ(get_section_slot_for_player_art(0x32 << 16 | 1, 2), -1);

    ASSERT_EQ(process_in_slot(2, sample_section(0x807E)), 1);
    // The unsigned suffix matters: 0x807E shifted left by 16 does not fit into a signed int. Bit
    // 15 is set in this section identifier, and such a section is found only when its slot is
    // named, not by a search over the slots.
    const u32 art = 0x807Eu << 16 | 3;
    EXPECT_EQ(get_ste_at_slot_with_id(ANY_SECTION_SLOT, 0x807E), nullptr);
    EXPECT_NE(get_ste_at_slot_with_id(2, 0x807E), nullptr);
    EXPECT_NE(get_cdf_data(2, art), nullptr);
    EXPECT_EQ(get_cdf_data(ANY_SECTION_SLOT, art), nullptr);
}

TEST_F(Section, DamagedSectionsAreRefused) {
    const bytes good = sample_section(0x12);
    struct Case {
        const char* what;
        bytes data;
    };
    std::vector<Case> cases;
    bytes bad_magic = good;
    bad_magic[3] = 'X';
    cases.push_back({"bad magic", bad_magic});
    bytes huge_count = good;
    // The count is big-endian, so this changes 8 entries into 0x10000008, whose rows of 12 bytes
    // reach far beyond the data.
    huge_count[SEC_OFFSET_COUNT] = 0x10;
    cases.push_back({"truncated directory", huge_count});
    cases.push_back({"cut inside the directory", bytes(good.begin(), good.begin() + 40)});
    cases.push_back({"cut inside the header", bytes(good.begin(), good.begin() + 10)});
    bytes past_end = good;
    // Sets the top byte of the offset in row 3, which moves that entry to 0x7F000000 or beyond.
    past_end[SEC_OFFSET_DIRECTORY + 3 * 12 + 4] = 0x7F;
    cases.push_back({"entry past the end", past_end});
    bytes layout = good;
    layout[SEC_OFFSET_LAYOUT + 3] = 1;
    cases.push_back({"other layout", layout});
    // Cut inside the last header word, after the count: no directory is read at all.
    for (u32 cut = 20; cut < SEC_OFFSET_DIRECTORY; ++cut) {
        // Taking the directory's offset from such a short length would wrap to a huge unsigned
        // number, and the 12000 bytes of 1000 rows would seem to fit. The length has to be
        // compared with the header size before any such subtraction.
        for (u32 count : {1000u, 0x00FFFFFFu}) {
            bytes header(good.begin(), good.begin() + cut);
            for (int i = 0; i < 4; ++i) header[SEC_OFFSET_COUNT + i] = u8(count >> (24 - 8 * i));
            cases.push_back({"cut inside the header after the count", header});
        }
    }
    for (const Case& c : cases) {
        // Starts from an entry of zeros, so the checks after the call show that a refused section
        // leaves no identifier and no processed mark behind.
        section_table_entry ste{};
        // Processing works on the buffer in place and the case is constant, so it gets a copy.
        bytes copy = c.data;
        EXPECT_EQ(process_section_buffer(&ste, copy.data(), static_cast<u32>(copy.size())), 0)
            << c.what;
        EXPECT_EQ(ste.processed, 0u) << c.what;
        EXPECT_EQ(ste.id, 0u) << c.what;
    }
    // A texture entry that does not parse leaves its row without a texture; the rest loads.
    bytes bad_texture = good;
    // The offset in row 6 leads to the first byte of the "alpha" entry, where its name begins.
    const u32 at = be32_at(&good[SEC_OFFSET_DIRECTORY + 6 * 12 + 4]);
    bad_texture[at] = 0; // the name shrinks: the chunk header is read from the wrong place
    ASSERT_EQ(process_in_slot(14, bad_texture), 1);
    EXPECT_EQ(section_slots[14].ste.directory[6].texture, nullptr);
    EXPECT_NE(section_slots[14].ste.directory[5].texture, nullptr);
}

TEST_F(Section, ASideBlockThatCannotBeMadeSaysWhy) {
    // Take the section heap's room, then process a section of 8 entries.
    std::vector<void*> hog;
    // Halving the size takes the large pieces first and then the gaps between them, until not even
    // 16 bytes can be had.
    for (u32 size = 1u << 20; size >= 16; size /= 2)
        while (void* p = _jqMemMalloc(section_heap, size, jqMEM_ALIGN_16)) hog.push_back(p);
    // The section itself lies outside the section heap, so the allocation that fails is the one
    // made while processing.
    bytes s = sample_section(0x12);
    section_table_entry ste{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(process_section_buffer(&ste, s.data(), static_cast<u32>(s.size())), 0);
    // The report prints the identifier in decimal: 0x12 is 18.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("section 18: no memory for its directory (8 entries"), std::string::npos)
        << said;
    EXPECT_EQ(ste.processed, 0u);
    // The heap is shared with the tests that follow, so its room must be returned.
    for (void* p : hog) _jqMemFree(p);
}

TEST_F(Section, AnAnimationSectionShorterThanItsHeaderIsRefused) {
    const auto disc = own_disc();
    for (u32 cut = 20; cut < SEC_OFFSET_DIRECTORY; ++cut) {
        // The animation reader meets the same wrap as above: the data ends before the directory
        // begins, yet the count claims 1000 rows.
        bytes section(cut, 0);
        const u8 head[] = {'S', 'E', 'C', ' '};
        std::memcpy(section.data(), head, 4);
        section[SEC_OFFSET_COUNT + 2] = 0x03; // 1000 entries
        section[SEC_OFFSET_COUNT + 3] = 0xE8;
        write_file(disc / "short.sec", section);
        alignas(64) static u8 dest[64];
        async_handle* h = async_open("short.sec", "rb");
        async_request* r = async_read(h, 0, dest, cut, nullptr);
        ASSERT_NE(r, nullptr);
        async_wait_for_completion(r);
        ASSERT_EQ(r->result, ASYNC_OK);
        // The read succeeds with the full length asked for, so the refusal below comes from
        // processing and not from a failed read.
        ASSERT_EQ(r->bytes_done, static_cast<s32>(cut));
        // Every entry points at a known address, so a single entry written by a refused section
        // would show.
        void* entries[4] = {dest, dest, dest, dest};
        anim_table table = {entries, 4};
        // The read was started without a callback, so the test calls the processing step by hand.
        // That step learns from these two fields where the section lies and which table it fills.
        r->owner_section = dest;
        r->owner_table = &table;
        testing::internal::CaptureStderr();
        process_anim_data(nullptr, r);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("animation section: refused"), std::string::npos) << cut;
        for (void* e : entries) EXPECT_EQ(e, dest) << cut;
        async_close(h);
    }
}

TEST_F(Section, ShortFuzzRunOverTheReader) {
    const bytes good = sample_section(0x12);
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    u32 processed = 0;
    for (int round = 0; round < 3000; ++round) {
        bytes s = good;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const u32 at = rng() % s.size();
            switch (rng() % 3) {
            case 0:
                s[at] = static_cast<u8>(rng());
                break;
            case 1:
                s[at] ^= static_cast<u8>(1u << (rng() % 8));
                break;
            default:
                // Cuts the section at the chosen place but leaves at least one byte, because the
                // next edit takes a remainder by the size and an empty section would divide by
                // zero.
                s.resize(at ? at : 1);
                break;
            }
        }
        // Header words are often hit: steer a share of rounds at them.
        if (round % 4 == 0) s[SEC_OFFSET_COUNT + 3 - (rng() % 2)] = static_cast<u8>(rng());
        section_table_entry& ste = section_slots[14].ste;
        // No spare bytes this time: the buffer ends where the damaged section ends, and the texel
        // checks below measure against that end.
        ste.size = static_cast<u32>(s.size());
        ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
        std::memcpy(ste.buffer, s.data(), s.size());
        if (process_section_buffer(&ste, ste.buffer, ste.size)) {
            ++processed;
            // Goes two rows past the count on purpose, since lookups have to refuse rows that do
            // not exist.
            for (u32 row = 0; row < ste.count + 2; ++row) {
                const u32 art = ste.id << 16 | row;
                load_tga(14, art);
                get_cdf_data(14, art);
                sec_anim_texture_block block;
                if (get_anim_texture_block(14, art, &block)) {
                    // Checks the last row the block would use. With 2 frames from row 6 and no
                    // alpha that is 6 + 2 - 1 = 7, which is inside 8 entries; with alpha the
                    // frames take twice as many rows.
                    ASSERT_LT(block.first_row + block.frames * (block.alpha ? 2 : 1) - 1,
                              ste.count);
                }
                if (row < ste.count && ste.directory[row].texture) {
                    const sec_texture* t = ste.directory[row].texture;
                    ASSERT_GE(t->pixels, ste.buffer);
                    ASSERT_LE(t->pixels + t->pixel_size, ste.buffer + ste.size);
                }
            }
        }
        // Runs for refused sections too, because the buffer was allocated before processing.
        // Otherwise the rounds would use up the heap.
        unload_section_at_tbl_entry(&ste);
    }
    // Makes sure that enough damaged sections got past the header checks for the lookups to be
    // tried at all.
    EXPECT_GT(processed, 100u);
}

TEST_F(Section, GameArtLoadsInItsLanguage) {
    set_language(OS_LANG_GERMAN);
    load_ssf(dir("gameart.ssf"));
    // The caller passes the base record; the slot then holds the record of the German variant.
    load_section_language(0, rec("gameart.sec"));
    const section_table_entry& ste = section_slots[0].ste;
    ASSERT_EQ(ste.processed, 1u);
    EXPECT_STREQ(section_slots[0].file->name, "gameart_ger.sec");
    // Row 0xA6, which is 166, holds the file's own name as raw data, so it proves that the German
    // bytes were read and not merely the German record chosen.
    EXPECT_STREQ(reinterpret_cast<const char*>(get_cdf_data(0, 0x100A6)), "gameart_ger.sec");
    EXPECT_EQ(ste.id, 1u);
    EXPECT_EQ(ste.count, 190u); // with the wall crack's 21 frames after the last row
    EXPECT_EQ(ste.size % SSF_BLOCK_SIZE, 0u);
    EXPECT_STREQ(load_tga(0, 0x10086)->name, "fadebox");
    EXPECT_STREQ(load_tga(0, 0x10012)->name, "SHADOWBOX");
    EXPECT_NE(load_tga(0, 0x10000 | 164), nullptr);
    // The language query translates the base record to the current variant before comparing. The
    // plain query compares the base record itself with the German one in the slot and so answers
    // no.
    EXPECT_EQ(is_section_loading_or_loaded_language(0, rec("gameart.sec")), 1);
    EXPECT_EQ(is_section_loading_or_loaded(0, rec("gameart.sec")), 0);
}

TEST_F(Section, LoadSectionReadsOnceAndLeavesAnOccupiedSlotAlone) {
    load_ssf(dir("gameart.ssf"));
    load_section(15, rec("gameart.sec"));
    ASSERT_EQ(section_slots[15].ste.processed, 1u);
    EXPECT_EQ(num_files_loaded, 1u);
    u8* buffer = section_slots[15].ste.buffer;
    load_section(15, rec("gameart.sec"));
    EXPECT_EQ(num_files_loaded, 1u);
    EXPECT_EQ(section_slots[15].ste.buffer, buffer);
    // Asking for another file does not replace the one in the slot: nothing is read until the slot
    // has been unloaded.
    load_section(15, rec("language_menu.sec"));
    EXPECT_EQ(section_slots[15].file, rec("gameart.sec"));
    EXPECT_EQ(num_files_loaded, 1u);
    unload_section(15);
    EXPECT_EQ(section_slots[15].file, nullptr);
    EXPECT_EQ(section_slots[15].ste.buffer, nullptr);
    EXPECT_EQ(get_dir_entry_for_artid(0x10001), nullptr);
}

TEST_F(Section, SlotBuffersKeepTheirMinimumSizes) {
    load_ssf(dir("vezhrak.ssf"));
    load_section(2, rec("vezhrak.sec"));
    load_section(3, rec("sh_vezhrak.sec"));
    load_section(4, rec("style_hapkido.sec"));
    // Slots 2 and 3 have fixed minimum sizes, 716800 and 409600 bytes. Slot 4 has none, so the
    // same kind of load shows plain rounding there.
    EXPECT_EQ(section_slots[2].ste.size, 0xAF000u);
    EXPECT_EQ(section_slots[3].ste.size, 0x64000u);
    // Any other slot: the section's own length in whole blocks.
    const u32 own = section_slots[4].ste.length;
    // Adding one less than a block before dividing rounds up: a length of one block and one byte
    // gives two blocks, and an exact block stays one.
    EXPECT_EQ(section_slots[4].ste.size,
              (own + SSF_BLOCK_SIZE - 1) / SSF_BLOCK_SIZE * SSF_BLOCK_SIZE);
    EXPECT_LT(section_slots[4].ste.size, 0x64000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(section_slots[2].ste.buffer) % 128, 0u);
    EXPECT_EQ(section_slots[2].ste.id, 0x807Eu);
    EXPECT_EQ(section_slots[3].ste.id, 0x8082u);
    EXPECT_EQ(get_section_slot_for_player_art(0x8082u << 16 | 1, 0), 3);
}

// Sections that arrive damaged or short: the slot is emptied and a later load reads again.
TEST_F(Section, FailedShortOrDamagedReadsAreNotProcessed) {
    const auto disc = own_disc();
    static const qx_file_info ssf_t = {"t.ssf", nullptr, QX_KIND_CONTAINER};
    static const qx_file_info good = {"good.sec", nullptr, QX_KIND_SECTION};
    static const qx_file_info damaged = {"damaged.sec", nullptr, QX_KIND_SECTION};
    static const qx_file_info cut = {"cut.sec", nullptr, QX_KIND_SECTION};
    const bytes s = sample_section(0x12);
    const u32 n = static_cast<u32>(s.size());
    // The length is known only at run time, so the rows are filled in here. Members start 2048
    // bytes apart, which holds only while the sample section is no longer than that.
    static ssf_dir_entry dir_t[5];
    dir_t[0] = {&ssf_t, 0, 0};
    dir_t[1] = {&good, 2048, n};
    dir_t[2] = {&damaged, 4096, n};
    dir_t[3] = {&cut, 6144, n};
    dir_t[4] = {};
    // The file ends halfway through the last member, although its row promises the full length, so
    // that read comes up short.
    bytes file(6144 + n / 2, 0);
    std::memcpy(&file[2048], s.data(), n);
    std::memcpy(&file[4096], s.data(), n);
    // Spoils the first byte of the magic, so this member is read completely and then refused by
    // processing.
    file[4096] = 'X';
    std::memcpy(&file[6144], s.data(), n / 2);
    write_file(disc / "artgc" / "t.ssf", file);
    load_ssf(dir_t);

    testing::internal::CaptureStderr();
    for (const qx_file_info* r : {&damaged, &cut}) {
        // Both bad files use the same slot. The second could not be loaded at all if the first had
        // left the slot occupied.
        load_section(16, r);
        EXPECT_EQ(section_slots[16].file, nullptr) << r->name;
        EXPECT_EQ(section_slots[16].request, nullptr) << r->name;
        EXPECT_EQ(section_slots[16].ste.buffer, nullptr) << r->name;
        EXPECT_EQ(section_slots[16].ste.processed, 0u) << r->name;
    }
    // A second try reads again rather than processing nothing.
    const u32 before = num_files_loaded;
    load_section(16, &damaged);
    // The count goes up even though the data is refused again, which shows that a real read took
    // place.
    EXPECT_EQ(num_files_loaded, before + 1);
    testing::internal::GetCapturedStderr();
    load_section(16, &good);
    EXPECT_EQ(section_slots[16].ste.processed, 1u);
    EXPECT_EQ(section_slots[16].ste.id, 0x12u);
}

// Faults of the drive on the way through the file library: the read ends short and the section is
// not taken; the queue goes on and the next load reads it whole.
TEST_F(Section, DriveRefusalsAndShortReadsAreRefusedCleanly) {
    const auto disc = own_disc();
    static const qx_file_info ssf_t = {"t.ssf", nullptr, QX_KIND_CONTAINER};
    static const qx_file_info sec = {"s.sec", nullptr, QX_KIND_SECTION};
    const bytes s = sample_section(0x12);
    const u32 n = static_cast<u32>(s.size());
    static ssf_dir_entry dir_t[3];
    dir_t[0] = {&ssf_t, 0, 0};
    dir_t[1] = {&sec, 2048, n};
    dir_t[2] = {};
    // Rounds the member up to whole blocks of 2048, for instance 3000 bytes to 4096, so nothing is
    // missing from the file and the only shortage is the fault set below.
    bytes file(2048 + (n + 2047) / 2048 * 2048, 0);
    std::memcpy(&file[2048], s.data(), n);
    write_file(disc / "artgc" / "t.ssf", file);
    load_ssf(dir_t);

    struct Case {
        const char* what;
        dvd::ReadFault kind;
        u32 bytes;
    } cases[] = {{"refused by the drive", dvd::ReadFault::refuse, 0},
                 {"short", dvd::ReadFault::short_read, 64},
                 {"one byte short of the section", dvd::ReadFault::short_read, n - 1}};
    for (const Case& c : cases) {
        // The fault is set anew before each load. None is set for the load after the loop, which
        // has to succeed in the same slot.
        dvd::disc_fail_read(1, c.kind, c.bytes);
        testing::internal::CaptureStderr();
        load_section(16, &sec);
        const std::string report = testing::internal::GetCapturedStderr();
        // A refusal, a few bytes and all but one byte are reported alike: less than the whole
        // section counts as a failed read.
        EXPECT_NE(report.find("s.sec: read failed (3)"), std::string::npos) << c.what;
        EXPECT_EQ(section_slots[16].file, nullptr) << c.what;
        EXPECT_EQ(section_slots[16].request, nullptr) << c.what;
        EXPECT_EQ(section_slots[16].ste.buffer, nullptr) << c.what;
        EXPECT_EQ(section_slots[16].ste.processed, 0u) << c.what;
        EXPECT_EQ(get_dir_entry_for_artid(0x12 << 16), nullptr) << c.what;
        // Nothing may be left in the queue, or the next load would wait behind a dead request.
        EXPECT_EQ(async_get_current_request(), nullptr) << c.what;
    }
    load_section(16, &sec);
    EXPECT_EQ(section_slots[16].ste.processed, 1u);
    EXPECT_EQ(section_slots[16].ste.id, 0x12u);
}

TEST_F(Section, UnloadingASlotCancelsItsPendingRead) {
    load_ssf(dir("gameart.ssf"));
    // Clears the drive's counters, so that the reads counted below belong to this load.
    dvd::disc_reset_counters();
    async_request* r = load_section_async(15, rec("gameart.sec"));
    ASSERT_NE(r, nullptr);
    // Two chunks of 32768 and 12288 bytes: cancel while the first is in flight.
    for (int pass = 0; pass < 20 && dvd::disc_reads_issued() == 0; ++pass)
        async_run();
    // This is the moment the test needs: one chunk handed to the drive, the other outstanding, the
    // request unfinished.
    ASSERT_EQ(dvd::disc_reads_issued(), 1u);
    ASSERT_FALSE(async_request_is_finished(r));
    // The chunk in flight is aimed at the slot's buffer, so the request must be settled before
    // that buffer is given back.
    unload_section(15);
    EXPECT_EQ(dvd::disc_reads_issued(), 1u) << "the second chunk is never read";
    EXPECT_EQ(async_get_current_request(), nullptr);
    EXPECT_EQ(section_slots[15].file, nullptr);
    EXPECT_EQ(section_slots[15].request, nullptr);
    EXPECT_EQ(section_slots[15].ste.buffer, nullptr);

    // The slot and the queue have to be usable again after the cancel, and the whole section is
    // read from the start.
    load_section(15, rec("gameart.sec"));
    EXPECT_EQ(section_slots[15].ste.processed, 1u);
    EXPECT_EQ(section_slots[15].ste.count, 190u);
}

// Loads waited for inside processes: a process with a stack sleeps one tick per poll while the
// main loop's passes drive the reads; one without a stack drives them itself.
struct LoaderRun {
    bool done;
} loader_run;

// The wait for the read happens inside load_section, so the flag is set only after the section has
// been read and processed, however many passes that takes.
f32 p_load_gameart() {
    load_ssf(ssf_dir_gameart);
    load_section(16, &sec_gameart);
    loader_run.done = true;
    return -1.0f;
}

class SectionInProcess : public Section {
  protected:
    // The process system and its trace are brought to a known state after the base fixture is
    // ready. The done flag is global and must be cleared, or a second test would stop before its
    // first pass.
    void SetUp() override {
        Section::SetUp();
        global_instance_ctr = 0;
        renew_global_instance_ctr();
        init_free_qxptrs();
        init_qxproc();
        qxproc_trace_enable(true);
        qxproc_trace_clear();
        loader_run = {};
    }
    void TearDown() override {
        // Processes are destroyed before the base class tears down, so a loader that never
        // finished is gone by then.
        destroy_all_qxprocs();
        init_qxproc();
        qxproc_trace_enable(false);
        Section::TearDown();
    }
    // Main-loop passes until the loader is done: the number of passes.
    static u32 run_passes() {
        u32 passes = 0;
        // The limit turns a load that never ends into a failed check instead of a hang.
        while (!loader_run.done && passes < 200) {
            // Processes run before the queue advances. A read completed in one pass is therefore
            // noticed by its waiting process in the next, which is why the final run does not
            // sleep.
            qxproc_dispatch();
            async_run();
            ++passes;
        }
        return passes;
    }
};

TEST_F(SectionInProcess, BigStackProcessSleepsOneTickPerPoll) {
    ASSERT_NE(create_qxproc_generic_bigstack(0x2001, 27, p_load_gameart, 0, nullptr), nullptr);
    const u32 passes = run_passes();
    ASSERT_TRUE(loader_run.done);
    EXPECT_EQ(section_slots[16].ste.processed, 1u);
    // Open, seek and two chunks take several passes.
    EXPECT_GE(passes, 4u);
    std::vector<u32> sleeps(passes, 0);
    ASSERT_GT(qxproc_trace_count(), 0u);
    // Trace ticks are absolute, so they are counted from the first entry to give an index from 0
    // for each pass.
    const u32 first = qxproc_trace_entry(0)->tick;
    for (u32 i = 0; i < qxproc_trace_count(); ++i) {
        const qxtrace_entry* e = qxproc_trace_entry(i);
        if (e->pid != 0x2001 || e->event != QXTRACE_SLEPT) continue;
        EXPECT_EQ(e->ticks, 1.0f);
        // Stops the test before a tick outside the counted passes could write beyond the vector.
        ASSERT_LT(e->tick - first, passes);
        ++sleeps[e->tick - first];
    }
    // Each pass but the last must show exactly one sleep. Writing the limit as walk + 1 avoids an
    // unsigned wrap if there were no passes.
    for (u32 walk = 0; walk + 1 < passes; ++walk)
        EXPECT_EQ(sleeps[walk], 1u) << walk;
    EXPECT_EQ(sleeps[passes - 1], 0u) << "the last run finds the read done";
}

TEST_F(SectionInProcess, ProcessWithoutStackDrivesTheReadsItself) {
    ASSERT_NE(create_qxproc_generic_nostack(0x2002, 27, p_load_gameart, 0, nullptr), nullptr);
    // A process without a stack cannot be suspended in the middle of load_section, so the wait
    // runs the queue itself and the load is over within the first dispatch.
    EXPECT_EQ(run_passes(), 1u);
    ASSERT_TRUE(loader_run.done);
    EXPECT_EQ(section_slots[16].ste.processed, 1u);
}

TEST_F(Section, StartUpLoadsTheGameArtAndTheNameEntryArt) {
    // Starts from 0 so that the 1 found after the profile load was set during the phases.
    current_sound_shuffle_state = 0;
    set_language(OS_LANG_ITALIAN);
    EXPECT_EQ(load_gameart_phase_1(), 1);
    ASSERT_NE(section_slots[0].request, nullptr);
    EXPECT_TRUE(async_request_is_finished(section_slots[0].request));
    // The first phase ends with the data read but not processed. The request therefore stays in
    // the slot for the second phase, and the name entry art can be read in between.
    EXPECT_EQ(section_slots[0].ste.processed, 0u);
    EXPECT_EQ(load_player_profile_phase_1(), 1);
    EXPECT_STREQ(section_slots[17].file->name, "nameentryart_ita.sec");
    EXPECT_TRUE(async_request_is_finished(section_slots[17].request));
    EXPECT_EQ(current_sound_shuffle_state, 1);
    testing::internal::CaptureStderr();
    // Processes the finished read and lets go of its request. It also writes a report to the error
    // stream, which is captured to check language, section and count.
    EXPECT_EQ(load_gameart_phase_2(), 1);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(section_slots[0].ste.processed, 1u);
    EXPECT_EQ(section_slots[0].request, nullptr);
    EXPECT_STREQ(section_slots[0].file->name, "gameart_ita.sec");
    EXPECT_NE(report.find("game art: gameart_ita.sec, section 1, 190 entries"), std::string::npos);
}

// A reset pressed while the game art is read at start-up leaves through the reset path from the
// wait (the test records the request, so the wait goes on and ends).
TEST_F(Section, GameArtWaitWatchesTheResetButton) {
    // With a clock set by hand, time passes only through the advances below and the periodic check
    // of the button runs when the test wants it.
    OSClockSetManual(123456);
    OSResetRecordRequests(true);
    vi_test_reset();
    VIInit();
    OSResetButtonTestHold(FALSE);
    gc_start_reset_watch();
    // Sixteen milliseconds in clock ticks.
    constexpr OSTime kPeriod = OS_TIMER_CLOCK / 1000 * 16;
    OSResetButtonTestHold(TRUE);
    OSClockAdvance(kPeriod);
    OSResetButtonTestHold(FALSE);
    OSClockAdvance(kPeriod);
    // The button has been pressed for one period and released for the next, but noticing that does
    // not reset anything by itself: a wait has to act on it.
    EXPECT_EQ(OSResetLastRequest().count, 0u);
    EXPECT_EQ(load_gameart_phase_1(), 1);
    // The wait goes on after the recorded request, and however often it polls, one press makes one
    // request.
    EXPECT_EQ(OSResetLastRequest().count, 1u);
    EXPECT_TRUE(async_request_is_finished(section_slots[0].request));
    // The watch, the button, the recording and the clock are global, so they are put back for the
    // tests that follow.
    gc_reset_watch_test_clear();
    OSResetButtonTestRelease();
    OSResetRecordRequests(false);
    OSClockUseReal();
}

// An animation record begins with its index, so comparing it with the table position shows whether
// the right record was stored there. The pointer must not be null.
u32 record_index(void* record) {
    return be32_at(static_cast<const u8*>(record));
}

TEST_F(Section, PlayerAnimationSectionsFillTheirTablesInRowOrder) {
    load_ssf(dir("vezhrak.ssf"));
    void* own[32] = {};
    void* style[100] = {};
    anim_table own_table = {own, 32}, style_table = {style, 100};
    // Queued in the other order: the container's row order decides the buffer order.
    add_file_to_load_queue(rec("pi_gua_anims.sec"), 7, &style_table);
    add_file_to_load_queue(rec("vezhrak_anims.sec"), 7, &own_table);
    // With 0 as the second argument the call returns when the sections are read and their tables
    // filled; with 1 it only starts the reads.
    load_player_anim_sections(7, 0);
    // Several sections share this one buffer, so the slot carries the identifier of the buffer and
    // not that of a section in it.
    EXPECT_EQ(section_slots[7].ste.id, PLAYER1_ANIM_BUFFER_ID);
    for (u32 i = 0; i < 32; ++i)
        ASSERT_EQ(record_index(own[i]), i);
    for (u32 i = 0; i < 100; ++i)
        ASSERT_EQ(record_index(style[i]), i);
    const u8* buffer = section_slots[7].ste.buffer;
    EXPECT_GE(static_cast<u8*>(own[0]), buffer);
    // The fighter's own section was queued second but comes first in the container, so its last
    // record lies before the first record of the style.
    EXPECT_GT(static_cast<u8*>(style[0]), static_cast<u8*>(own[31]));
    EXPECT_EQ(anim_section_slots[0].request, nullptr);
    EXPECT_EQ(anim_section_slots[1].request, nullptr);
    EXPECT_EQ(async_get_current_request(), nullptr);
}

TEST_F(Section, StartedAnimationReadsAreFinishedByTheNextLoad) {
    load_ssf(dir("vezhrak.ssf"));
    void* own[32] = {};
    anim_table table = {own, 32};
    add_file_to_load_queue(rec("vezhrak_anims.sec"), 13, &table);
    load_player_anim_sections(13, 1);
    // The rows of the first player are 0 to 3, so a file queued for slot 13 appears in row 4, the
    // first of the second player.
    ASSERT_NE(anim_section_slots[4].request, nullptr);
    // A table is filled by processing, not by the read, so it is untouched while the request is
    // only started.
    EXPECT_EQ(own[0], nullptr);
    // Nothing is queued in between: this call finds the started request, waits for it and fills
    // the table.
    load_player_anim_sections(13, 0);
    EXPECT_EQ(anim_section_slots[4].request, nullptr);
    for (u32 i = 0; i < 32; ++i)
        ASSERT_EQ(record_index(own[i]), i);
}

TEST_F(Section, UnloadingAnAnimationSlotCancelsItsPendingReads) {
    load_ssf(dir("vezhrak.ssf"));
    void* own[32] = {};
    void* style[100] = {};
    anim_table own_table = {own, 32}, style_table = {style, 100};
    add_file_to_load_queue(rec("vezhrak_anims.sec"), 7, &own_table);
    add_file_to_load_queue(rec("hapkido_anims.sec"), 7, &style_table);
    dvd::disc_reset_counters();
    load_player_anim_sections(7, 1);
    ASSERT_NE(anim_section_slots[0].request, nullptr);
    ASSERT_NE(anim_section_slots[1].request, nullptr);
    // Requests are served in order: the first is current and the second waits behind it. The
    // unload has to remove both kinds.
    EXPECT_EQ(async_get_current_request(), anim_section_slots[0].request);
    EXPECT_FALSE(async_request_is_finished(anim_section_slots[1].request));
    unload_section(7);
    EXPECT_EQ(async_get_current_request(), nullptr);
    EXPECT_EQ(dvd::disc_reads_issued(), 0u) << "both were cancelled before their first read";
    EXPECT_EQ(p1_num_anim_sections, 0u);
    for (u32 i = 0; i < ANIM_SECTIONS_PER_PLAYER; ++i) {
        EXPECT_EQ(anim_section_slots[i].file, nullptr);
        EXPECT_EQ(anim_section_slots[i].request, nullptr);
        // A slot number of -1 marks a row as free for the next file.
        EXPECT_EQ(anim_section_slots[i].slot, -1);
    }
    EXPECT_EQ(section_slots[7].ste.buffer, nullptr);
    EXPECT_EQ(section_slots[7].ste.id, 0u);
    // Cancelled sections were never processed, so the tables still hold their nulls.
    EXPECT_EQ(own[0], nullptr);
    EXPECT_EQ(style[0], nullptr);
}

TEST_F(Section, AnimationQueueKeepsOneRowPerRecordAndFourPerPlayer) {
    anim_table first = {}, second = {};
    add_file_to_load_queue(rec("vezhrak_anims.sec"), 7, &first);
    // Queuing a record again takes no second row; it replaces the table in the row it already has.
    add_file_to_load_queue(rec("vezhrak_anims.sec"), 7, &second);
    EXPECT_EQ(p1_num_anim_sections, 1u);
    EXPECT_EQ(anim_section_slots[0].table, &second);
    for (const char* name :
         {"hapkido_anims.sec", "pi_gua_anims.sec", "ninsword_anims.sec", "hgv_vezhrak_anims.sec"})
        add_file_to_load_queue(rec(name), 7, &first);
    // One row is in use, so three of these four files fit. The last is dropped and must not spill
    // into row 4, which belongs to the other player.
    EXPECT_EQ(p1_num_anim_sections, 4u);
    EXPECT_EQ(anim_section_slots[4].slot, -1);
    // Slot 9 holds no player's animations, so the request is ignored instead of being counted for
    // the second player.
    add_file_to_load_queue(rec("hapkido_anims.sec"), 9, &first);
    EXPECT_EQ(p2_num_anim_sections, 0u);
}

TEST_F(Section, ArenaAnimationsRespectTheTableAndTheArena) {
    load_ssf(dir("vezhrak.ssf"));
    void* small[11];
    // The array's own address serves as a marker that no record can have. The array has one
    // element more than the table is told, to catch a write just past the capacity.
    for (void*& e : small)
        e = &small;
    anim_table table = {small, 10};
    testing::internal::CaptureStderr();
    // The section has 32 records and the table takes 10: the first ten are stored and the others
    // left out.
    load_anim_section(rec("vezhrak_anims.sec"), &table);
    testing::internal::GetCapturedStderr();
    for (u32 i = 0; i < 10; ++i)
        EXPECT_EQ(record_index(small[i]), i);
    EXPECT_EQ(small[10], &small); // past the table's capacity
    // The arena is used up in whole blocks, so the next section starts on a block boundary too.
    EXPECT_EQ((ani_data_space - _ani_data_space) % SSF_BLOCK_SIZE, 0);

    // A section that does not fit into what is left of the arena is not loaded.
    void* more[32] = {};
    anim_table more_table = {more, 32};
    // Leaves 1024 bytes of the arena. The section does not fit, and the refusal must change
    // neither the table nor the position of the free space.
    ani_data_space = ani_data_spacex - 1024;
    load_anim_section(rec("vezhrak_anims.sec"), &more_table);
    EXPECT_EQ(more[0], nullptr);
    EXPECT_EQ(ani_data_space, ani_data_spacex - 1024);
}

} // namespace
