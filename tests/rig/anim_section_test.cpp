// Animation sections with damaged records are refused at load, with a message naming the record.
#include "content/fighter_anims.h"
#include "rig/anim_record.h"
#include "tests/assets/AssetsTestUtil.h"
#include "tests/support/Fuzz.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Finished section reads are imitated and handed to process_anim_data, whose effect is judged by
// the table entries and the text on stderr. The test first loads eight good records, then spoils
// one and expects the whole section to be refused with the table unchanged.
class AnimSection : public AssetsTest {
  protected:
    // process_anim_data over the bytes, as a finished read of them; what it said.
    std::string Process(const fuzz::bytes& section, anim_table* table) {
        fuzz::ExactBuffer buf(section, 64);
        async_handle* h = async_open("artgc/gameart.ssf", "rb");
        EXPECT_NE(h, nullptr);
        // The request comes from a real handle, but its result, size and owners are overwritten
        // below to describe buf, before it is processed.
        async_request* r = async_read(h, 0, buf.data(), 0, nullptr);
        r->result = ASYNC_OK;
        r->bytes_done = s32(buf.size);
        r->owner_section = buf.data();
        r->owner_table = table;
        testing::internal::CaptureStderr();
        process_anim_data(nullptr, r);
        async_close(h);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(AnimSection, DamagedRecordRefusesTheSection) {
    const std::vector<fuzz::bytes> records = content::generated_anims(content::anim_set::style, 8);
    void* entries[8] = {};
    anim_table table = {entries, 8};
    EXPECT_EQ(Process(content::write_anim_section(0x77, records), &table), "");
    for (void* e : entries)
        ASSERT_NE(e, nullptr);

    std::vector<fuzz::bytes> damaged = records;
    // The count is big-endian, so clearing its two low bytes zeroes any count below 65536.
    damaged[3][QXA_OFFSET_FRAME_COUNT + 3] = 0; // record 3: zero frames
    damaged[3][QXA_OFFSET_FRAME_COUNT + 2] = 0;
    // The table's own address serves as a marker that no load would store, so even a partial
    // update shows.
    for (void*& e : entries)
        e = &table;
    const std::string said = Process(content::write_anim_section(0x77, damaged), &table);
    EXPECT_NE(said.find("animation section: record 3: no frames"), std::string::npos) << said;
    EXPECT_NE(said.find("animation section: refused"), std::string::npos) << said;
    for (void* e : entries)
        EXPECT_EQ(e, &table);
}

} // namespace
