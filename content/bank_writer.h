#pragma once
// The writer of sound banks: the big-endian ".gsb" the sound library loads (layout in
// sound/vorqBankFile.h) and, for a bank with samples, the ".dsp" holding its kit sample block.
// Each bank takes a kit group number and a range of kit effect numbers of its own: the kit finds
// an effect through the newest pushed group that has it.
#include <string>
#include <vector>

#include "content/sample_group_writer.h"
#include "platform/os/OSTypes.h"

namespace content {

struct bank_event {
    u16 kind = 0;
    u16 index = 0;
    u8 vol = 127;
    u8 pan = 63;
    u16 pitch = 8192;
    u32 param = 0; // flags in its last byte
    u32 time = 0;  // ms after the previous event
    u32 value1 = 0;
    u32 value2 = 0;
};

struct bank_sample {
    u32 flags = 0; // 0x1 a pair, 0x2 streamed
    u32 fx = 0;    // kit effect, or stream record number
    u32 fx2 = 0;
};

struct bank_stream {
    u32 flags = 0;
    std::string name;
    u32 offset1 = 0, offset2 = 0;
};

struct bank_desc {
    u16 group = 0;
    std::vector<bank_sample> samples;
    std::vector<bank_stream> streams; // none: the bank has no stream table
    std::vector<s16> entry_map;       // per sound number: the entry, or -1
    std::vector<std::vector<bank_event>> programs; // one per sound entry, each ending at kind 7
    const sample_group* kit = nullptr; // with it, the bank has a sample file
};

struct bank_files {
    std::vector<u8> gsb;
    std::vector<u8> dsp; // empty without samples
};

bank_files write_bank(const bank_desc& bank);

} // namespace content
