#pragma once
// Deterministic mutation runs for the readers' tests: a seeded mutator over byte strings,
// exact-size heap copies (so that the sanitizer build sees any read past the end), and the built
// disc's own members as seeds.
#include "assets/qx_catalogue.h"
#include "assets/section_format.h"
#include "kernel/jqMem.h"
#include "platform/kit3d/RwEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

using bytes = std::vector<u8>;

// The same run on every machine: mt19937 with a fixed seed, and its own integer draws (the standard
// distributions are not the same across libraries).
class Mutator {
  public:
    explicit Mutator(u32 seed) : rng_(seed) {}

    u32 below(u32 n) { return n ? static_cast<u32>(rng_() % n) : 0; }
    bool chance(u32 percent) { return below(100) < percent; }

    // One to `max_edits` edits: byte and bit changes, interesting words at 4-byte boundaries,
    // cuts, duplicated or dropped spans, and spans copied from elsewhere in the data.
    void mutate(bytes* b, u32 max_edits = 8) {
        const u32 edits = 1 + below(max_edits);
        for (u32 e = 0; e < edits && !b->empty(); ++e) {
            const u32 n = static_cast<u32>(b->size());
            const u32 at = below(n);
            switch (below(8)) {
            case 0:
                (*b)[at] = static_cast<u8>(rng_());
                break;
            case 1:
                (*b)[at] ^= static_cast<u8>(1u << below(8));
                break;
            case 2: {
                static const u32 words[] = {0,          1,       0x7F,       0x80,       0xFF,
                                            0xFFFF,     0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                            0xFFFFFFFE, n,       n - 1,      n + 1};
                const u32 w = words[below(sizeof words / sizeof words[0])];
                const u32 p = at & ~3u;
                for (u32 i = 0; i < 4 && p + i < n; ++i)
                    (*b)[p + i] = static_cast<u8>(below(2) ? w >> (24 - 8 * i) : w >> (8 * i));
                break;
            }
            case 3: // cuts, often inside a header
                b->resize(below(4) ? at : below(std::min<u32>(n, 64)));
                break;
            case 4: {
                const u32 len = 1 + below(std::min<u32>(64, n - at));
                b->erase(b->begin() + at, b->begin() + at + len);
                break;
            }
            case 5: {
                const u32 len = 1 + below(std::min<u32>(64, n - at));
                bytes span(b->begin() + at, b->begin() + at + len);
                b->insert(b->begin() + below(n), span.begin(), span.end());
                break;
            }
            case 6: {
                const u32 from = below(n), len = 1 + below(16);
                for (u32 i = 0; i < len && at + i < n && from + i < n; ++i)
                    (*b)[at + i] = (*b)[from + i];
                break;
            }
            default:
                (*b)[at] = static_cast<u8>((*b)[at] + 1 + below(4));
                break;
            }
        }
    }

    std::mt19937& rng() { return rng_; }

  private:
    std::mt19937 rng_;
};

// Retypes one to three directory rows of an art section to another type, a texture type among
// them; the rows' data stays as it is. The count of rows changed (0 when there is no directory).
inline u32 retype_section_rows(Mutator* m, bytes* s) {
    static const u32 types[] = {SEC_TYPE_ANIMATION,    SEC_TYPE_ANIM_TEXTURE, SEC_TYPE_TEXTURE2,
                                SEC_TYPE_TEXTURE3,     SEC_TYPE_STREAM_MODEL, SEC_TYPE_RAW_DATA,
                                SEC_TYPE_PACKED_MODEL, SEC_TYPE_ALPHA_FLAG | SEC_TYPE_TEXTURE3,
                                SEC_TYPE_ALPHA_FLAG | SEC_TYPE_ANIM_TEXTURE, 0xFFFFFFFF};
    if (s->size() < SEC_OFFSET_DIRECTORY) return 0;
    const u8* c = s->data() + SEC_OFFSET_COUNT;
    const u32 count = u32(c[0]) << 24 | u32(c[1]) << 16 | u32(c[2]) << 8 | c[3];
    const u32 rows =
        std::min<u32>(count, u32((s->size() - SEC_OFFSET_DIRECTORY) / SEC_DIRECTORY_ROW_SIZE));
    if (!rows) return 0;
    const u32 n = 1 + m->below(3);
    for (u32 k = 0; k < n; ++k) {
        const u32 at = SEC_OFFSET_DIRECTORY + SEC_DIRECTORY_ROW_SIZE * m->below(rows);
        const u32 t = types[m->below(sizeof types / sizeof types[0])];
        for (u32 i = 0; i < 4; ++i)
            (*s)[at + i] = static_cast<u8>(t >> (24 - 8 * i));
    }
    return n;
}

// A heap copy of exactly the data's size, aligned as readers of disc buffers expect.
struct ExactBuffer {
    explicit ExactBuffer(const bytes& data, std::size_t align = 128)
        : size(data.size()), align_(align),
          data_(static_cast<u8*>(::operator new[](size ? size : 1, std::align_val_t(align)))) {
        if (size) std::memcpy(data_, data.data(), size);
    }
    ~ExactBuffer() { ::operator delete[](data_, std::align_val_t(align_)); }
    ExactBuffer(const ExactBuffer&) = delete;
    ExactBuffer& operator=(const ExactBuffer&) = delete;
    u8* data() const { return data_; }
    bool holds(const void* p, std::size_t n = 1) const {
        const u8* q = static_cast<const u8*>(p);
        return q >= data_ && q + n <= data_ + size;
    }
    std::size_t size;

  private:
    std::size_t align_;
    u8* data_;
};

// The kit's allocations counted, for runs that check what a refused input left behind: the
// blocks alive and the largest single request since the last reset.
struct KitBlocks {
    long live = 0;
    std::size_t largest = 0;
};
inline KitBlocks& kit_blocks() {
    static KitBlocks k;
    return k;
}
inline void note_request(std::size_t n) {
    kit_blocks().largest = std::max(kit_blocks().largest, n);
}
inline void* kit_malloc(std::size_t n, RwUInt32) {
    note_request(n);
    void* p = std::malloc(n ? n : 1);
    if (p) ++kit_blocks().live;
    return p;
}
inline void kit_free(void* p) {
    if (p) --kit_blocks().live;
    std::free(p);
}
inline void* kit_realloc(void* p, std::size_t n, RwUInt32) {
    note_request(n);
    void* q = std::realloc(p, n ? n : 1);
    if (q && !p) ++kit_blocks().live;
    return q;
}
inline void* kit_calloc(std::size_t count, std::size_t size, RwUInt32) {
    note_request(count * size);
    void* p = std::calloc(count ? count : 1, size ? size : 1);
    if (p) ++kit_blocks().live;
    return p;
}
inline const RwMemoryFunctions kCountingKitMemory = {kit_malloc, kit_free, kit_realloc, kit_calloc};

// Blocks in use on a game heap.
inline u32 heap_blocks(_jqMemHeap* heap) {
    _jqMemHeapInfo info{};
    jqMemHeapGetInfo(heap, &info);
    return info.blocksInUse;
}

inline std::filesystem::path disc_artgc() {
    return std::filesystem::path(GAME_BUILD_DIR) / "disc" / "artgc";
}

inline bytes read_host_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A member of a container of the built disc, as the container holds it.
inline bytes disc_member(const char* container, const char* member) {
    const ssf_dir_entry* dir = qx_catalogue_find_directory(container);
    EXPECT_NE(dir, nullptr) << container;
    if (!dir) return {};
    const bytes file = read_host_file(disc_artgc() / container);
    for (const ssf_dir_entry* row = dir + 1; row->info; ++row) {
        if (std::strcmp(row->info->name, member) != 0) continue;
        EXPECT_LE(row->offset + row->size, file.size()) << member;
        if (row->offset + row->size > file.size()) return {};
        return bytes(file.begin() + row->offset, file.begin() + row->offset + row->size);
    }
    ADD_FAILURE() << member << " is not in " << container;
    return {};
}

} // namespace fuzz
