// The blood art of the built-in disc: each shared art section's entry map against the fighter
// table, no entry claimed twice, and each entry holding what its reader loads.
#include "assets/section_format.h"
#include "content/blood_art.h"
#include "content/disc_builder.h"
#include "content/manifest.h"
#include "effects/blood.h"
#include "kernel/jqMem.h"
#include "rig/plyr_table.h"
#include "tests/support/GameHeaps.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Reads a big-endian word; the caller makes sure that at + 3 lies inside b. The top byte is
// widened to u32 before the shift, as a signed int could not hold values from 0x80 up moved by 24
// bits.
u32 be32(const content::bytes& b, u32 at) {
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}

// The built shared section of a section id.
content::bytes shared_section(u32 id) {
    // rfind with position 0 tests for the prefix sh_. If no member matches, the empty result fails
    // the caller's size check.
    for (const content::manifest_container& c : content::disc_manifest())
        for (const content::manifest_member& m : c.members)
            if (m.recipe.section_id == id && m.name.rfind("sh_", 0) == 0) return content::build_member(m);
    return {};
}

TEST(BloodArt, EveryEntryIsClaimedOnceAndTheFighterTableNamesTheSameOnes) {
    ASSERT_EQ(content::shared_art_maps().size(), 24u);
    for (const content::shared_art_map& m : content::shared_art_maps()) {
        SCOPED_TRACE(m.fighter);
        std::set<u32> seen;
        for (const content::shared_entry& e : m.entries) {
            EXPECT_TRUE(seen.insert(e.entry).second) << "entry " << e.entry << " claimed twice";
        }
        const plyr_table_row& row = plyr_table[m.fighter];
        std::set<u32> data;
        // A costume whose low 16 bits are zero names no blood data. Costumes sharing one id
        // collapse in the set.
        for (const plyr_costume& c : row.costume)
            if (c.blood_artid & 0xFFFF) data.insert(c.blood_artid);
        std::set<u32> mapped;
        for (const content::shared_entry& e : m.entries) {
            // Joins section and entry into one id, the form in which the fighter table stores
            // them.
            const u32 art = sec_art_id(m.section_id, e.entry);
            if (e.what == content::shared_claim::blood_data) mapped.insert(art);
            if (e.what == content::shared_claim::blood_texture) {
                EXPECT_EQ(row.blood_type[e.detail], art) << "kind " << e.detail;
            }
        }
        // Equality works both ways: a costume without a mapped entry fails, and so does a mapped
        // entry that no costume names.
        EXPECT_EQ(mapped, data);
    }
}

TEST(BloodArt, EachEntryHoldsWhatItsReaderLoads) {
    ASSERT_TRUE(start_game_heaps()); // the blocks are parsed into the permanent heap
    s32 blocks = 0;
    for (const content::shared_art_map& m : content::shared_art_maps()) {
        SCOPED_TRACE(m.fighter);
        const content::bytes s = shared_section(m.section_id);
        ASSERT_GE(s.size(), SEC_OFFSET_DIRECTORY);
        const u32 count = be32(s, SEC_OFFSET_COUNT);
        for (const content::shared_entry& e : m.entries) {
            ASSERT_LT(e.entry, count);
            // A directory row holds the type word first and the offset 4 bytes later; the offset
            // counts from the start of the section.
            const u32 row = SEC_OFFSET_DIRECTORY + e.entry * SEC_DIRECTORY_ROW_SIZE;
            const u32 type = sec_entry_type(be32(s, row)), offset = be32(s, row + 4);
            switch (e.what) {
            case content::shared_claim::blood_data: {
                ASSERT_EQ(type, SEC_TYPE_RAW_DATA) << e.entry;
                char why[96] = "";
                // The length passed runs to the end of the section, not of the entry, so the
                // parser finds the block's extent itself. On failure, why holds the reason that
                // the assertion prints.
                bld_block* b = bld_parse_block(s.data() + offset, u32(s.size() - offset), why, sizeof why);
                ASSERT_NE(b, nullptr) << why;
                const bld_source_set set = bld_block_set(b);
                // The set is read while the block is still allocated; bld_free_block comes after
                // the last use.
                for (s32 p = 0; p < NUM_BLOOD_REGIONS; ++p)
                    EXPECT_EQ(set.paths[p].num_targets, content::kBloodPathTargets[size_t(p)]);
                bld_free_block(b);
                ++blocks;
                break;
            }
            case content::shared_claim::blood_texture:
                EXPECT_TRUE(sec_is_texture_type(type)) << e.entry;
                break;
            case content::shared_claim::weapon_model:
                // Weapons may be stored in either model form.
                EXPECT_TRUE(type == SEC_TYPE_STREAM_MODEL || type == SEC_TYPE_PACKED_MODEL) << e.entry;
                break;
            }
        }
    }
    EXPECT_EQ(blocks, 19) << "one block per costume that names one";
    // Undoes start_game_heaps, so later tests begin without these heaps.
    jqMemSystemResetForTest();
}

} // namespace
