/*
 * Turns a list of samples and a list of effects into the four little-endian byte blocks of a
 * sample group. Each block opens with a magic and a size field that stays zero until finish fills
 * it in, so finish has to run after the block's last append. The samples and directory blocks grow
 * together: one pass appends a sample's data to the first and its offset, length and playback
 * details to the second.
 */
#include "content/sample_group_writer.h"

#include "content/dsp_adpcm_encoder.h"
#include "platform/soundkit/SndGroup.h"

namespace content {
namespace {

void le16(std::vector<u8>& b, u16 v) {
    b.push_back(u8(v));
    b.push_back(u8(v >> 8));
}
void le32(std::vector<u8>& b, u32 v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(u8(v >> (8 * i)));
}
std::vector<u8> header(u32 magic) {
    std::vector<u8> b;
    le32(b, magic);
    le32(b, 0); // the size, set by finish
    return b;
}
// Writes the block's whole length, its 8 header bytes included, over bytes 4 to 7: the pool, a
// header and one zero word, gets 12.
void finish(std::vector<u8>& b) {
    const u32 n = static_cast<u32>(b.size());
    for (int i = 0; i < 4; ++i)
        b[4 + i] = u8(n >> (8 * i));
}

} // namespace

sample_group write_sample_group(u16 group_id, const std::vector<group_sample>& samples,
                                const std::vector<group_effect>& effects) {
    sample_group g;
    g.project = header(SND_GROUP_PROJECT_MAGIC);
    le16(g.project, group_id);
    le16(g.project, static_cast<u16>(effects.size()));
    for (const group_effect& e : effects) {
        le16(g.project, e.number);
        le16(g.project, e.sample);
        g.project.push_back(e.volume);
        g.project.push_back(e.volume_group);
        le16(g.project, 0);
    }
    finish(g.project);

    g.pool = header(SND_GROUP_POOL_MAGIC);
    le32(g.pool, 0);
    finish(g.pool);

    g.samples = header(SND_GROUP_SAMPLES_MAGIC);
    g.directory = header(SND_GROUP_DIR_MAGIC);
    le32(g.directory, static_cast<u32>(samples.size()));
    for (const group_sample& s : samples) {
        // Sample data starts at a multiple of 32 from the block's start: the first sample lands at
        // 32, and if it takes 10 bytes the next lands at 64. Padding before the offset is read
        // keeps it out of the stored lengths.
        while (g.samples.size() % 32)
            g.samples.push_back(0);
        const u32 offset = static_cast<u32>(g.samples.size());
        const u32 count = s.encoded ? s.encoded->samples : static_cast<u32>(s.pcm.size());
        // Stays all zero for PCM, so that every directory entry has the same 64 bytes.
        s16 coefs[16] = {};
        if (s.adpcm) {
            const dsp_adpcm e = s.encoded ? *s.encoded : dsp_adpcm_encode(s.pcm.data(), count);
            for (int i = 0; i < 16; ++i)
                coefs[i] = e.coefs[i];
            g.samples.insert(g.samples.end(), e.frames.begin(), e.frames.end());
        } else {
            for (s16 v : s.pcm)
                le16(g.samples, static_cast<u16>(v));
        }
        le32(g.directory, offset);
        le32(g.directory, static_cast<u32>(g.samples.size()) - offset);
        le32(g.directory, count);
        le32(g.directory, s.rate);
        g.directory.push_back(s.adpcm ? SND_SAMPLE_ADPCM : SND_SAMPLE_PCM16);
        g.directory.push_back(s.loops ? SND_SAMPLE_LOOPS : 0);
        le16(g.directory, 0);
        le32(g.directory, s.loops ? s.loop_start : 0);
        le32(g.directory, s.loops ? (s.loop_end ? s.loop_end : count) : 0);
        for (s16 c : coefs)
            le16(g.directory, static_cast<u16>(c));
        le16(g.directory, 0); // the history before the first frame
        le16(g.directory, 0);
    }
    finish(g.directory);
    finish(g.samples);
    return g;
}

} // namespace content
