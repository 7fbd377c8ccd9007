#pragma once
// Deterministic mutation runs for the readers' tests: a seeded mutator over byte strings,
// exact-size heap copies (so that the sanitizer build sees any read past the end), and the built
// disc's own members as seeds.
#include "assets/qx_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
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
