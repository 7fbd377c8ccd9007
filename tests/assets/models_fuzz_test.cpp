// Damaged models: the stream and packed readers, and the kit's readers under them, seeded from
// the models of the built-in disc. Whatever they accept must lie inside the bytes they were given.
#include "AssetsTestUtil.h"
#include "assets/gcinstance.h"
#include "platform/kit3d/RpSkin.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

// One undamaged model to derive damaged ones from. The type is the whole word of its directory
// row, which put writes back unchanged.
struct model_seed {
    u32 type;
    std::vector<u8> bytes; // the entry
};

// Returning the atomic keeps RpClumpForAllAtomics going; a null would end the walk early.
RpAtomic* collect(RpAtomic* a, void* data) {
    static_cast<std::vector<RpAtomic*>*>(data)->push_back(a);
    return a;
}

// Gathers undamaged models and wraps damaged copies as sections. Both methods work in section slot
// 15, so a caller must have emptied the slot before using either.
class ModelsFuzz : public AssetsTest {
  public:
    // The model entries of a fighter's model section and of a plain art section.
    std::vector<model_seed> seeds() {
        std::vector<model_seed> out;
        for (const char* container : {"wedrix.ssf", "cruins.ssf"}) {
            const ssf_dir_entry* d = dir(container);
            if (!d) continue;
            load_ssf(d);
            load_section(15, d[1].info);
            const section_table_entry& ste = section_slots[15].ste;
            for (u32 i = 0; i < ste.count; ++i) {
                const sec_dir_entry& e = ste.directory[i];
                const u32 t = sec_entry_type(e.type);
                if (e.type != SEC_TYPE_PACKED_MODEL && t != SEC_TYPE_STREAM_MODEL) continue;
                // An entry has no length of its own here: it runs to the next row's offset, or to
                // the end of the section for the last row. This relies on rows standing in order
                // of offset.
                const u32 end = i + 1 < ste.count ? ste.directory[i + 1].offset : ste.length;
                // Copied, because the buffer belongs to the slot and goes with the unload below.
                out.push_back({e.type, std::vector<u8>(ste.buffer + e.offset, ste.buffer + end)});
            }
            unload_section(15);
        }
        return out;
    }

    // A section of the one (damaged) model entry, processed in slot 15.
    section_table_entry* put(const model_seed& s, const std::vector<u8>& entry) {
        // A null return can still leave the buffer in the slot. Callers therefore unload
        // section_slots[15].ste whatever comes back, not the returned pointer.
        section_table_entry& ste = section_slots[15].ste;
        // The header takes bytes 0 to 23 and the single row 24 to 31. The entry starts at 64, and
        // the gap between stays zero.
        const u32 at = 64;
        ste.length = at + static_cast<u32>(entry.size());
        ste.size = ste.length;
        ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
        if (!ste.buffer) return nullptr;
        std::memset(ste.buffer, 0, at);
        // Six words stored high byte first, so 0x77 becomes 00 00 00 77 at byte 12.
        const u32 words[6] = {SEC_MAGIC, 0, 0, 0x77, 1, 0};
        for (u32 w = 0; w < 6; ++w)
            for (u32 b = 0; b < 4; ++b)
                ste.buffer[w * 4 + b] = static_cast<u8>(words[w] >> (24 - 8 * b));
        const u32 row[2] = {s.type, at};
        for (u32 w = 0; w < 2; ++w)
            for (u32 b = 0; b < 4; ++b)
                ste.buffer[24 + w * 4 + b] = static_cast<u8>(row[w] >> (24 - 8 * b));
        // An entry cut to nothing is a valid case, and its data pointer may be null, which memcpy
        // must not be given.
        if (!entry.empty()) std::memcpy(ste.buffer + at, entry.data(), entry.size());
        return process_section_buffer(&ste, ste.buffer, ste.length) ? &ste : nullptr;
    }
};

// Where the first geometry row of a packed entry lies: its words {native size, format,
// triangles, vertices, morph targets}, found from the geometries the undamaged entry loads to.
// 0 when the entry is not packed.
std::size_t first_geometry_row(ModelsFuzz& f, const model_seed& s);
void put_be(std::vector<u8>& b, std::size_t at, u32 v);

// The end is exclusive, so an array may finish exactly at the section's last byte. A null pointer
// counts as outside; arrays that may be absent are tested for null first.
bool inside(const void* p, std::size_t n, const section_table_entry* ste) {
    const u8* b = static_cast<const u8*>(p);
    return b >= ste->buffer && b + n <= ste->buffer + ste->length;
}

TEST_F(ModelsFuzz, DamagedModelsAreRefusedOrLieInsideTheirBytes) {
    const std::vector<model_seed> all = seeds();
    ASSERT_GE(all.size(), 3u); // the fighter, its packed reflection, a prop
    // Found before the block counts below are taken, since finding them loads and unloads the
    // models.
    std::vector<std::size_t> geometry_rows;
    for (const model_seed& s : all)
        geometry_rows.push_back(first_geometry_row(*this, s));
    const long kit_blocks = fuzz::kit_blocks().live;
    const u32 heap_blocks = fuzz::heap_blocks(section_heap);
    // A fixed seed, and mt19937 gives the same sequence everywhere, so a failing round can be
    // repeated.
    std::mt19937 rng(20);
    u32 loaded = 0, refused = 0, kit_loaded = 0, large_counts = 0;
    for (u32 round = 0; round < 1500; ++round) {
        // Seed and kind of damage are both picked from the round number. With a number of seeds
        // divisible by five, each seed would meet a single kind of damage.
        const model_seed& s = all[round % all.size()];
        const std::size_t geometry_row = geometry_rows[round % all.size()];
        std::vector<u8> e = s.bytes;
        switch (round % 5) {
        case 0: // a few random bytes
            // The bound is drawn again before every pass. One byte is always written, a second
            // follows three times in four, a third two in four and a fourth one in four, so there
            // are one to four writes.
            for (int k = 0; k < 1 + int(rng() % 4); ++k)
                e[rng() % e.size()] = static_cast<u8>(rng());
            break;
        case 1: // cut short
            // The new size is below the old one, so at least one byte goes and the entry may end
            // up empty.
            e.resize(rng() % e.size());
            break;
        case 2: { // a word made small, large or negative
            const std::size_t at = (rng() % (e.size() / 4)) * 4;
            const u32 v[] = {0u,       1u,   0xFFFFFFFFu, 0x7FFFFFFFu,
                             0x10000u, 255u, 256u,        static_cast<u32>(rng())};
            const u32 x = v[rng() % 8];
            // Low byte first, so a 1 is stored as 01 00 00 00. A packed entry's words are read
            // high byte first, and there the same bytes mean 0x01000000.
            for (int b = 0; b < 4; ++b)
                e[at + b] = static_cast<u8>(x >> (8 * b));
            break;
        }
        case 3: // a byte inside the first kilobyte, where the counts and gaps are
            // Flips exactly one bit, so the byte is sure to change, unlike a random overwrite that
            // may hit the same value.
            e[rng() % std::min<std::size_t>(e.size(), 1024)] ^= static_cast<u8>(1u << (rng() % 8));
            break;
        default: // untouched
            break;
        }
        // A packed geometry row's native size, triangle, vertex or morph-target count made large.
        if (geometry_row && round % 5 != 4 && rng() % 3 == 0) {
            static const u32 large[] = {0x7FFFFFFF, 0x3F000000, 0x08000000, 0x00100000, 0x10001};
            put_be(e, geometry_row + 4 * (rng() % 5 == 0 ? 0 : 2 + rng() % 3), large[rng() % 5]);
            ++large_counts;
        }
        testing::internal::CaptureStderr();
        section_table_entry* ste = put(s, e);
        RpClump* c = ste ? build_model_clump(ste, 0) : nullptr;
        testing::internal::GetCapturedStderr();
        // Kind 4 gets neither the switch's damage nor a large count, so a refusal here means the
        // readers reject a good model.
        if (round % 5 == 4) {
            ASSERT_NE(c, nullptr) << "an undamaged model is refused";
        }
        if (c) {
            ++loaded;
            std::vector<RpAtomic*> atomics;
            RpClumpForAllAtomics(c, collect, &atomics);
            for (RpAtomic* a : atomics) {
                RpGeometry* g = RpAtomicGetGeometry(a);
                if (!g) continue;
                const std::size_t v = std::size_t(g->numVertices);
                // A triangle index at or above the vertex count would make any user of the mesh
                // read past its vertex arrays.
                for (s32 i = 0; i < g->numTriangles; ++i)
                    for (u16 k : g->triangles[i].vertIndex)
                        ASSERT_LT(k, v);
                if (s.type != SEC_TYPE_PACKED_MODEL) {
                    // In place: every array the geometry points at is the section's.
                    const auto check = [&](const void* p, std::size_t n) {
                        // Absent arrays are allowed. Sizes are 8 bytes for a triangle or a texture
                        // coordinate pair and 12 for a position or normal, so 100 vertices need
                        // 1200 bytes of positions.
                        return !p || inside(p, n, ste);
                    };
                    ASSERT_TRUE(check(g->triangles, 8 * std::size_t(g->numTriangles)));
                    for (s32 t = 0; t < g->numTexCoordSets; ++t)
                        ASSERT_TRUE(check(g->texCoords[t], 8 * v));
                    for (s32 m = 0; m < g->numMorphTargets; ++m) {
                        ASSERT_TRUE(check(g->morphTarget[m].verts, 12 * v));
                        ASSERT_TRUE(check(g->morphTarget[m].normals, 12 * v));
                    }
                }
                if (const RpSkin* skin = RpSkinGeometryGetSkin(g)) {
                    ASSERT_EQ(skin->numVertices, v);
                    ASSERT_LE(RpSkinGetNumBones(skin), rpSKINMAXBONES);
                    if (s.type != SEC_TYPE_PACKED_MODEL) {
                        // The skin's per-vertex arrays are the section's too.
                        ASSERT_TRUE(inside(skin->vertexBoneIndices, 4 * v, ste));
                        // Sixteen bytes a vertex are four 4-byte weights, matching the four
                        // one-byte bone indices.
                        ASSERT_TRUE(inside(skin->vertexBoneWeights, 16 * v, ste));
                        ASSERT_TRUE(!skin->vertexPositions ||
                                    inside(skin->vertexPositions, 12 * v, ste));
                        ASSERT_TRUE(!skin->vertexNormals ||
                                    inside(skin->vertexNormals, 12 * v, ste));
                    }
                }
            }
            // Goes before the section is unloaded, because a stream model's geometry points into
            // the section's buffer.
            RpClumpDestroy(c);
        } else {
            ++refused;
        }
        // The kit's own clump reader (copying) over the same stream.
        if (ste && s.type != SEC_TYPE_PACKED_MODEL && e.size() > 8) {
            // The kit is given the entry without its first 8 bytes. The size test above keeps the
            // subtraction from wrapping. This runs even when build_model_clump refused the model,
            // as long as the section itself was accepted.
            RwMemory mem = {ste->buffer + 64 + 8, static_cast<RwUInt32>(e.size() - 8)};
            RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
            if (RpClump* k = RpClumpStreamRead(stream)) {
                ++kit_loaded;
                std::vector<RpAtomic*> atomics;
                RpClumpForAllAtomics(k, collect, &atomics);
                for (RpAtomic* a : atomics)
                    if (RpGeometry* g = RpAtomicGetGeometry(a)) {
                        for (s32 i = 0; i < g->numTriangles; ++i)
                            for (u16 v : g->triangles[i].vertIndex) {
                                ASSERT_LT(v, u16(g->numVertices));
                            }
                        if (const RpSkin* skin = RpSkinGeometryGetSkin(g)) {
                            ASSERT_EQ(skin->numVertices, u32(g->numVertices));
                            // A plain memory stream is copied from.
                            ASSERT_FALSE(skin->numVertices &&
                                         inside(skin->vertexBoneWeights, 16, ste));
                        }
                    }
                RpClumpDestroy(k);
            }
            RwStreamClose(stream, nullptr);
        }
        unload_section_at_tbl_entry(&section_slots[15].ste);
        // put fills in just the length, size and buffer, so the other fields must not carry over
        // from this round.
        section_slots[15].ste = {};
        ASSERT_EQ(packed_models_alive(), 0);
        // Checked after every round, refused or loaded, so a leak is reported in the round that
        // made it.
        ASSERT_EQ(fuzz::kit_blocks().live, kit_blocks) << "round " << round;
        ASSERT_EQ(fuzz::heap_blocks(section_heap), heap_blocks) << "round " << round;
    }
    EXPECT_GT(large_counts, 50u);
    // The untouched rounds alone give 1500 / 5 = 300 loads, so passing needs some damaged models
    // to load as well. These minimums keep the checks above from passing without having been
    // exercised.
    EXPECT_GT(loaded, 300u);
    EXPECT_GT(refused, 300u);
    EXPECT_GT(kit_loaded, 100u);
}

// Reads a word stored high byte first: 00 00 01 02 gives 258. Four bytes must remain from at
// onward.
u32 be_at(const std::vector<u8>& b, std::size_t at) {
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}
// The reverse of be_at: 0x00010001 is stored as 00 01 00 01.
void put_be(std::vector<u8>& b, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<u8>(v >> (24 - 8 * i));
}

// Loads the undamaged entry, takes each geometry's triangle, vertex and morph target counts, and
// searches the raw bytes for those three words in a row. The load replaces what is in slot 15 and
// leaves the slot empty.
std::size_t first_geometry_row(ModelsFuzz& f, const model_seed& s) {
    if (s.type != SEC_TYPE_PACKED_MODEL) return 0;
    section_table_entry* ste = f.put(s, s.bytes);
    RpClump* c = ste ? build_model_clump(ste, 0) : nullptr;
    std::size_t first = 0;
    std::vector<RpAtomic*> atomics;
    if (c) RpClumpForAllAtomics(c, collect, &atomics);
    for (RpAtomic* a : atomics) {
        const RpGeometry* g = RpAtomicGetGeometry(a);
        // A row is five words, so at + 20 keeps its last word inside the entry. With at = 40 the
        // counts are compared with the words at 48, 52 and 56.
        for (std::size_t at = 8; g && at + 20 <= s.bytes.size(); at += 4)
            if (be_at(s.bytes, at + 8) == u32(g->numTriangles) &&
                be_at(s.bytes, at + 12) == u32(g->numVertices) &&
                be_at(s.bytes, at + 16) == u32(g->numMorphTargets)) {
                // Atomics need not come in the order of their rows, so the lowest offset is kept.
                // The search starts at 8, which leaves 0 free to mean that nothing was found.
                if (!first || at < first) first = at;
                break;
            }
    }
    if (c) RpClumpDestroy(c);
    unload_section_at_tbl_entry(&section_slots[15].ste);
    section_slots[15].ste = {};
    return first;
}

// A damaged triangle or vertex count is refused from the bytes that would describe it, before the
// kit allocates for it: no request near the count's size, nothing of the kit's left behind.
TEST_F(ModelsFuzz, PackedGeometryCountsAreBoundedBeforeAnythingIsAllocated) {
    std::vector<model_seed> all = seeds();
    const auto fighter = std::find_if(all.begin(), all.end(), [](const model_seed& s) {
        return s.type == SEC_TYPE_PACKED_MODEL;
    });
    ASSERT_NE(fighter, all.end());
    const std::size_t row = first_geometry_row(*this, *fighter);
    // With a row of 0 the counts would be written near the start of the entry, and a refusal would
    // prove nothing about geometry counts.
    ASSERT_NE(row, 0u);
    const struct {
        u32 word; // 8 triangles, 12 vertices
        // At 8 bytes a triangle, 0x3F000000 needs more than 32 bits can hold, and 0x00100000 needs
        // 8 MiB. 0x00010001 is 65537 vertices, one more than 16-bit indices can reach.
        u32 value;
    } cases[] = {{8, 0x3F000000}, {8, 0x08000000}, {8, 0x00100000}, {12, 0x7FFFFFFF},
                 {12, 0x00100000}, {12, 0x00010001}};
    for (const auto& k : cases) {
        std::vector<u8> e = fighter->bytes;
        put_be(e, row + k.word, k.value);
        const long blocks = fuzz::kit_blocks().live;
        const u32 heap_blocks = fuzz::heap_blocks(section_heap);
        // Reset after the earlier loads, so the peak measured below belongs to this damaged model
        // alone.
        fuzz::kit_blocks().largest = 0;
        testing::internal::CaptureStderr();
        section_table_entry* ste = put(*fighter, e);
        RpClump* c = ste ? build_model_clump(ste, 0) : nullptr;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c, nullptr) << k.word << " " << k.value;
        // A null clump alone could come from some other check. The message shows that the counts
        // themselves were the ground for refusal.
        EXPECT_NE(said.find("packed model refused: geometry counts"), std::string::npos) << said;
        // The model's own copy of its clump block is the largest thing it makes.
        EXPECT_LT(fuzz::kit_blocks().largest, e.size() + 4096) << k.word << " " << k.value;
        // The expectations above do not stop the test, so a model wrongly accepted is still
        // released and the next case starts from an empty slot.
        if (c) RpClumpDestroy(c);
        unload_section_at_tbl_entry(&section_slots[15].ste);
        section_slots[15].ste = {};
        EXPECT_EQ(fuzz::kit_blocks().live, blocks);
        EXPECT_EQ(fuzz::heap_blocks(section_heap), heap_blocks);
    }
}

} // namespace
