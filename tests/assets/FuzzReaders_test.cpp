// Mutation runs over the readers of disc bytes in this library, seeded from the built disc's own
// members and containers. Each run is fixed (seeded) and bounded; what a reader accepts is checked
// against the bytes it was given: every pointer inside the buffer, every row read back as stored.
#include "AssetsTestUtil.h"
#include "assets/qx_fileinfo.h"
#include "rig/anim_proc.h"
#include "rig/pose.h"
#include "tests/support/Fuzz.h"

#include <cstring>

namespace {

using fuzz::bytes;
using fuzz::ExactBuffer;

u32 be32(const u8* p) {
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
}

class FuzzReaders : public AssetsTest {};

// What an accepted section must be: the header and every row as stored, data inside the buffer,
// textures whose name, pixels and palette lie in their own entry.
void check_accepted_section(const section_table_entry& ste, const ExactBuffer& buf) {
    const u8* b = buf.data();
    ASSERT_EQ(ste.processed, 1u);
    ASSERT_GE(buf.size, SEC_OFFSET_DIRECTORY);
    EXPECT_EQ(be32(b + SEC_OFFSET_MAGIC), SEC_MAGIC);
    EXPECT_EQ(ste.id, be32(b + SEC_OFFSET_ID));
    ASSERT_EQ(ste.count, be32(b + SEC_OFFSET_COUNT));
    ASSERT_LE(SEC_OFFSET_DIRECTORY + u64(ste.count) * SEC_DIRECTORY_ROW_SIZE, buf.size);
    for (u32 i = 0; i < ste.count; ++i) {
        const sec_dir_entry& row = ste.directory[i];
        const u8* stored = b + SEC_OFFSET_DIRECTORY + i * SEC_DIRECTORY_ROW_SIZE;
        ASSERT_EQ(row.type, be32(stored)) << "row " << i;
        ASSERT_EQ(row.offset, be32(stored + 4)) << "row " << i;
        ASSERT_LT(row.offset, buf.size) << "row " << i;
        ASSERT_EQ(row.available, buf.size - row.offset) << "row " << i;
        const sec_texture* t = row.texture;
        if (!t) continue;
        // Only a texture-typed row is taken as a texture.
        ASSERT_TRUE(sec_is_texture_type(row.type)) << "row " << i;
        ASSERT_TRUE(buf.holds(t->pixels, t->pixel_size)) << "row " << i;
        ASSERT_GT(t->pixel_size, 0u);
        ASSERT_GE(t->pixels, b + row.offset);
        if (t->palette) {
            ASSERT_TRUE(buf.holds(t->palette, t->palette_size)) << "row " << i;
        }
        ASSERT_GE(t->width, 1u);
        ASSERT_LE(t->width, 1024u);
        ASSERT_GE(t->height, 1u);
        ASSERT_LE(t->height, 1024u);
        ASSERT_LT(strnlen(t->name, sizeof t->name), sizeof t->name);
        const u32 name_length = b[row.offset];
        const u32 kept = std::min<u32>(name_length, sizeof t->name - 1);
        ASSERT_EQ(std::strlen(t->name) <= kept, true);
        ASSERT_EQ(std::memcmp(t->name, b + row.offset + 1, std::strlen(t->name)), 0) << "row " << i;
        ASSERT_EQ(t->original_width, be32(b + row.offset + 1 + name_length));
    }
}

TEST_F(FuzzReaders, SectionsOfTheDisc) {
    const std::vector<bytes> seeds = {
        fuzz::disc_member("gameart.ssf", "gameart.sec"),
        fuzz::disc_member("vezhrak.ssf", "vezhrak.sec"),
        fuzz::disc_member("vezhrak.ssf", "style_hapkido.sec"),
        fuzz::disc_member("acidbath.ssf", "acidbath.sec"),
        fuzz::disc_member("keldross_art.ssf", "keldross_prize_001.sec"),
    };
    // The disc's own sections are taken whole. A style section holds its sign alone.
    for (const bytes& s : seeds) {
        const u32 min_textures = &s == &seeds[2] ? 1u : 2u;
        ASSERT_FALSE(s.empty());
        ExactBuffer buf(s);
        section_table_entry ste{};
        ASSERT_EQ(process_section_buffer(&ste, buf.data(), u32(buf.size)), 1);
        check_accepted_section(ste, buf);
        u32 textures = 0;
        for (u32 i = 0; i < ste.count; ++i)
            textures += ste.directory[i].texture != nullptr;
        EXPECT_GE(textures, min_textures);
        unload_section_at_tbl_entry(&ste);
    }
    fuzz::Mutator m(0x5EC7);
    u32 accepted = 0, retyped = 0;
    const long kit_blocks = fuzz::kit_blocks().live;
    const u32 heap_blocks = fuzz::heap_blocks(section_heap);
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2000; ++round) {
        bytes s = seeds[m.below(u32(seeds.size()))];
        // Every third round retypes rows only, so that texture entries sit under other types
        // and other entries under texture types.
        if (round % 3 == 0)
            retyped += fuzz::retype_section_rows(&m, &s);
        else
            m.mutate(&s);
        ExactBuffer buf(s);
        section_table_entry ste{};
        if (process_section_buffer(&ste, buf.data(), u32(buf.size))) {
            ++accepted;
            check_accepted_section(ste, buf);
            if (HasFatalFailure()) break;
        } else {
            ASSERT_EQ(ste.processed, 0u);
            ASSERT_EQ(ste.directory, nullptr);
        }
        unload_section_at_tbl_entry(&ste);
        // Whatever was made goes with the unload (a refusal makes nothing).
        ASSERT_EQ(fuzz::kit_blocks().live, kit_blocks) << "round " << round;
        ASSERT_EQ(fuzz::heap_blocks(section_heap), heap_blocks) << "round " << round;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(accepted, 200u);
    EXPECT_GT(retyped, 300u);
}

// An accepted animation record: every channel's keys inside the section, and a player that
// plays it a few ticks reads nothing else.
void check_accepted_record(const qxa_hdr* a, const ExactBuffer& buf) {
    ASSERT_TRUE(buf.holds(a, qxa_size(a)));
    for (u32 c = 0; c < qxa_channel_count(a); ++c) {
        qxa_channel ch;
        qxa_get_channel(a, c, &ch);
        ASSERT_LE(ch.keys, ch.end) << "channel " << c;
        if (ch.end > ch.keys) {
            ASSERT_TRUE(buf.holds(ch.keys, u32(ch.end - ch.keys))) << "channel " << c;
        }
        if (!ch.stride) continue;
        ASSERT_GE(ch.end - ch.keys, ch.stride);
        ASSERT_EQ((ch.end - ch.keys) % ch.stride, 0);
        // The seek stays on the channel's keys for any frame, from any cursor.
        const f32 n = f32(qxa_frame_count(a));
        for (const u8* from : {ch.keys, ch.end - ch.stride}) {
            for (f32 frame : {-1.0f, 0.0f, 0.5f, n / 2, n, n + 10}) {
                key_seek = {frame, ch.keys, ch.end - ch.stride, ch.stride, qxa_key_frame, {}, 0,
                            {},    0};
                const u8* got = find_frame(from);
                ASSERT_TRUE(got >= ch.keys && got < ch.end) << "channel " << c;
                ASSERT_TRUE(key_seek.before >= ch.keys && key_seek.after < ch.end);
            }
        }
    }
    qxpdata_anim* p = get_qxpdata_anim();
    ASSERT_NE(p, nullptr);
    set_anim_script(p, a, 0);
    for (int t = 0; t < 3; ++t) {
        advance_anim(p);
        _set_frameno(p);
    }
    ASSERT_GE(p->cur.frame, 0.0f);
    ASSERT_LE(p->cur.frame, f32(qxa_frame_count(a)));
    vdestroy_qxpdata_anim(&p->header);
}

// An animation section's table: every row's address inside the section, as stored; nothing past
// the table's capacity; a refused section leaves the table as it was; every record it keeps is
// sound.
TEST_F(FuzzReaders, AnimationSectionsOfTheDisc) {
    const std::vector<bytes> seeds = {
        fuzz::disc_member("vezhrak.ssf", "vezhrak_anims.sec"),
        fuzz::disc_member("vezhrak.ssf", "hgv_vezhrak_anims.sec"),
        fuzz::disc_member("misc_anims_list.ssf", "hand_anims.sec"),
    };
    async_handle* h = async_open("artgc/gameart.ssf", "rb");
    ASSERT_NE(h, nullptr);
    constexpr u32 kCapacity = 64;
    void* entries[kCapacity + 1];
    fuzz::Mutator m(0xA41);
    u32 accepted = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2000; ++round) {
        bytes s = seeds[m.below(u32(seeds.size()))];
        if (round >= 3) m.mutate(&s);
        ExactBuffer buf(s, 64);
        // A finished request from the pool carries the bytes, as a completed read would.
        async_request* r = async_read(h, 0, buf.data(), 0, nullptr);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(async_request_is_finished(r));
        r->result = ASYNC_OK;
        r->bytes_done = s32(buf.size);
        r->owner_section = buf.data();
        anim_table table = {entries, kCapacity};
        r->owner_table = &table;
        for (void*& e : entries)
            e = &table;
        process_anim_data(nullptr, r);

        u32 written = 0;
        for (u32 i = 0; i < kCapacity; ++i)
            written += entries[i] != &table;
        ASSERT_EQ(entries[kCapacity], &table) << "past the table";
        if (written == 0) {
            if (round < 3) ADD_FAILURE() << "the disc's own section " << round << " is refused";
            continue;
        }
        ++accepted;
        const u8* b = buf.data();
        const u32 count = be32(b + SEC_OFFSET_COUNT);
        ASSERT_EQ(be32(b), SEC_MAGIC);
        ASSERT_LE(SEC_OFFSET_DIRECTORY + u64(count) * SEC_DIRECTORY_ROW_SIZE, buf.size);
        for (u32 i = 0; i < kCapacity; ++i) {
            if (i >= count) {
                ASSERT_EQ(entries[i], &table) << "row " << i << " of " << count;
                continue;
            }
            const u32 offset = be32(b + SEC_OFFSET_DIRECTORY + i * SEC_DIRECTORY_ROW_SIZE + 4);
            if (offset == 0) {
                ASSERT_EQ(entries[i], nullptr);
            } else {
                ASSERT_TRUE(buf.holds(entries[i])) << "row " << i;
                ASSERT_EQ(entries[i], b + offset) << "row " << i;
                check_accepted_record(static_cast<const qxa_hdr*>(entries[i]), buf);
                if (HasFatalFailure()) return;
            }
        }
    }
    testing::internal::GetCapturedStderr();
    async_close(h);
    EXPECT_GT(accepted, 200u);
}

// A damaged container file: every member is read as the file holds it, or not at all, and the
// sections in it are processed from what was read.
TEST_F(FuzzReaders, ContainersOfTheDisc) {
    const char* const names[] = {"vezhrak.ssf", "gameart.ssf", "misc_anims_list.ssf"};
    std::vector<bytes> originals;
    for (const char* n : names)
        originals.push_back(fuzz::read_host_file(fuzz::disc_artgc() / n));
    const auto disc = own_disc();
    fuzz::Mutator m(0xC0);
    u32 whole_reads = 0, short_reads = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 90; ++round) {
        const u32 which = u32(round) % 3;
        bytes file = originals[which];
        if (m.chance(60)) file.resize(m.below(u32(file.size())));
        for (u32 e = m.below(6); e > 0 && !file.empty(); --e)
            file[m.below(u32(file.size()))] = u8(m.rng()());
        write_file(disc / "artgc" / names[which], file);
        const ssf_dir_entry* dir = qx_catalogue_find_directory(names[which]);
        load_ssf(dir);
        for (const ssf_dir_entry* row = dir + 1; row->info; ++row) {
            const ssf_dir_entry* handle = qx_file_open(row->info, "rb", row->info->kind);
            ASSERT_EQ(handle, row);
            bytes got(row->size);
            const u32 n = qx_file_read(got.data(), 1, row->size, handle);
            qx_file_close(handle);
            ASSERT_LE(n, row->size);
            if (u64(row->offset) + row->size <= file.size()) {
                ASSERT_EQ(n, row->size) << row->info->name << " lies whole in the file";
                ++whole_reads;
            } else {
                ++short_reads;
            }
            ASSERT_EQ(std::memcmp(got.data(), file.data() + row->offset, n), 0) << row->info->name;
        }
        // The first section of the container through the slot path.
        for (const ssf_dir_entry* row = dir + 1; row->info; ++row) {
            if (row->info->kind != QX_KIND_SECTION || !std::strstr(row->info->name, ".sec"))
                continue;
            load_section(16, row->info);
            const section_table_entry& ste = section_slots[16].ste;
            if (ste.processed) {
                const bool whole = u64(row->offset) + row->size <= file.size();
                ASSERT_TRUE(whole) << "processed from a short read";
                for (u32 i = 0; i < ste.count; ++i)
                    if (const sec_texture* t = ste.directory[i].texture) {
                        ASSERT_GE(t->pixels, ste.buffer);
                        ASSERT_LE(t->pixels + t->pixel_size, ste.buffer + ste.length);
                    }
            }
            unload_section(16);
            break;
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(whole_reads, 100u);
    EXPECT_GT(short_reads, 50u);
}

} // namespace
