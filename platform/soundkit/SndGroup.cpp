/*
 * Loads sample groups into the kit and removes them again in last-in, first-out order. A push
 * checks four blocks of data, copies the sample block to audio memory, decodes each sample from
 * that copy and then builds the effect table. Group and memory use are entered in the kit only
 * after every check has passed, so a refused push leaves the list of groups and the memory count
 * as they were.
 */
#include "platform/soundkit/SndGroup.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/audio/AR.h"
#include "platform/audio/CallTrace.h"
#include "platform/audio/ARQ.h"
#include "platform/os/OSReport.h"
#include "platform/soundkit/DspAdpcm.h"
#include "platform/soundkit/Mixer.h"

namespace {

// A block of the group, read within the size its header states.
class Block {
  public:
    Block(const void* data, u32 magic) : p_(static_cast<const u8*>(data)) {
        // The magic and size are read before any length is known, so a block that is not null must
        // have at least 8 readable bytes. On a null pointer or wrong magic the size stays 0 and
        // ok() is false.
        if (!p_ || le32_raw(0) != magic) return;
        size_ = le32_raw(4);
        ok_ = size_ >= SND_GROUP_HEADER_BYTES;
    }
    bool ok() const { return ok_; }
    u32 size() const { return size_; }
    // Compares by subtraction because offset + bytes could wrap: 16 + 0xFFFFFFF8 would come out as
    // 8 and seem to fit.
    bool holds(u32 offset, u32 bytes) const { return offset <= size_ && bytes <= size_ - offset; }
    u8 u8at(u32 at) const { return p_[at]; }
    u16 le16(u32 at) const { return u16(p_[at] | p_[at + 1] << 8); }
    s16 les16(u32 at) const { return static_cast<s16>(le16(at)); }
    u32 le32(u32 at) const { return le32_raw(at); }
    const u8* at(u32 offset) const { return p_ + offset; }

  private:
    u32 le32_raw(u32 at) const {
        return u32(p_[at]) | u32(p_[at + 1]) << 8 | u32(p_[at + 2]) << 16 | u32(p_[at + 3]) << 24;
    }
    const u8* p_;
    u32 size_ = 0;
    bool ok_ = false;
};

// Returns FALSE so that a failed check can report and leave in one statement.
BOOL refuse(u16 group, const char* why) {
    OSReport("sndPushGroup: group %u refused: %s\n", group, why);
    return FALSE;
}

bool read_sample(const Block& dir, u32 at, const Block& samples, const u8* aram, snd::Sample* out,
                 const char** why) {
    const u32 offset = dir.le32(at);
    const u32 bytes = dir.le32(at + 4);
    const u32 count = dir.le32(at + 8);
    const u32 rate = dir.le32(at + 12);
    const u8 format = dir.u8at(at + 16);
    const u8 flags = dir.u8at(at + 17);
    const u32 loop_start = dir.le32(at + 20);
    const u32 loop_end = dir.le32(at + 24);
    // Offsets count from the start of the sample block, header included, so one below the header
    // size cannot be sample data.
    if (offset < SND_GROUP_HEADER_BYTES || !samples.holds(offset, bytes)) {
        *why = "a sample's data lies outside the sample block";
        return false;
    }
    if (count == 0 || rate == 0 || rate > 192000) {
        *why = "a sample has no samples or a rate outside 1 to 192000 Hz";
        return false;
    }
    // loop_end is exclusive: a sample of 100 may loop from 0 to 100. An empty loop is refused
    // because the mixer divides by the loop's length.
    if ((flags & SND_SAMPLE_LOOPS) && !(loop_start < loop_end && loop_end <= count)) {
        *why = "a sample's loop lies outside it";
        return false;
    }
    out->rate = rate;
    out->loops = flags & SND_SAMPLE_LOOPS;
    out->loop_start = out->loops ? loop_start : 0;
    out->loop_end = out->loops ? loop_end : count;
    const u8* data = aram + offset;
    if (format == SND_SAMPLE_PCM16) {
        // Halving bytes avoids count * 2, which could overflow for a huge count.
        if (bytes / 2 < count) {
            *why = "a PCM sample is shorter than its count";
            return false;
        }
        out->pcm.resize(count);
        // Building each value from its bytes, low byte first, works for any host byte order and
        // alignment.
        for (u32 i = 0; i < count; ++i)
            out->pcm[i] = static_cast<s16>(data[2 * i] | data[2 * i + 1] << 8);
        return true;
    }
    if (format == SND_SAMPLE_ADPCM) {
        if (dsp_adpcm_bytes(count) > bytes) {
            *why = "an ADPCM sample is shorter than its count";
            return false;
        }
        s16 coefs[16];
        for (u32 i = 0; i < 16; ++i)
            coefs[i] = dir.les16(at + 28 + 2 * i);
        out->pcm.resize(count);
        // Decoding starts from the history stored in the directory entry, after the 16
        // coefficients.
        return dsp_adpcm_decode(data, bytes, count, coefs,
                                DspAdpcmHistory{dir.les16(at + 60), dir.les16(at + 62)},
                                out->pcm.data());
    }
    *why = "a sample has an unknown format";
    return false;
}

} // namespace

BOOL sndPushGroup(const void* project, u16 groupId, const void* samples, const void* sampleDir,
                  const void* pool) {
    snd::Disabled off;
    snd::Kit& k = snd::kit();
    if (!k.installed) return refuse(groupId, "the sound kit is not started");
    const Block pj(project, SND_GROUP_PROJECT_MAGIC);
    const Block pl(pool, SND_GROUP_POOL_MAGIC);
    const Block dir(sampleDir, SND_GROUP_DIR_MAGIC);
    const Block sm(samples, SND_GROUP_SAMPLES_MAGIC);
    if (!pj.ok() || !pl.ok() || !dir.ok() || !sm.ok())
        return refuse(groupId, "a block is missing or is not a sample-group block");
    if (!pj.holds(8, 4) || !pl.holds(8, 4) || !dir.holds(8, 4))
        return refuse(groupId, "a block is shorter than its header");
    if (pj.le16(8) != groupId) return refuse(groupId, "the project data is for another group");
    const u32 effects = pj.le16(10);
    const u32 count = dir.le32(8);
    if (!pj.holds(12, effects * SND_GROUP_EFFECT_BYTES))
        return refuse(groupId, "the effect table runs past the project data");
    // The header check above makes the size at least 12, so the subtraction cannot wrap, and
    // dividing avoids a product that could overflow.
    if (count > (dir.size() - 12) / SND_GROUP_SAMPLE_BYTES)
        return refuse(groupId, "the sample directory runs past its block");

    // Space is taken in steps of 32 bytes: 100 becomes 128, and 64 stays 64.
    const u32 need = (sm.size() + 31u) & ~31u;
    // A size close to 4 GB wraps to a small number when rounded up; the first test catches that.
    if (need < sm.size() || need > k.aram_bytes - k.aram_used)
        return refuse(groupId, "not enough sample memory");
    const u32 aram = k.aram + k.aram_used;
    ARQRequest request;
    ARQPostRequest(&request, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_HIGH,
                   reinterpret_cast<std::uintptr_t>(samples), aram, sm.size(), nullptr);
    // The samples are decoded from this copy, not from the caller's block.
    const u8* copy = ar_host_memory(aram, sm.size());
    if (request.failed || !copy) return refuse(groupId, "audio memory is out of reach");

    auto group = std::make_unique<snd::Group>();
    group->id = groupId;
    group->samples.resize(count);
    for (u32 i = 0; i < count; ++i) {
        const char* why = nullptr;
        if (!read_sample(dir, 12 + i * SND_GROUP_SAMPLE_BYTES, sm, copy, &group->samples[i], &why))
            return refuse(groupId, why);
    }
    group->effects.resize(effects);
    for (u32 i = 0; i < effects; ++i) {
        const u32 at = 12 + i * SND_GROUP_EFFECT_BYTES;
        snd::Effect& e = group->effects[i];
        e = {pj.le16(at), pj.le16(at + 2), pj.u8at(at + 4), pj.u8at(at + 5)};
        // Checked here so that sndFXStartEx can index the samples without a test of its own.
        if (e.sample >= count) return refuse(groupId, "an effect names a sample that is not there");
        if (e.volume > 127) e.volume = 127;
    }
    // A fresh serial ties voices to this push, even if the same group id is pushed again.
    group->serial = k.next_serial++;
    group->aram = aram;
    group->aram_bytes = need;
    k.aram_used += need;
    k.groups.push_back(std::move(group));
    audio::call_trace("sndPushGroup(%u)", groupId);
    return TRUE;
}

BOOL sndPopGroup() {
    snd::Disabled off;
    snd::Kit& k = snd::kit();
    if (!k.installed || k.groups.empty()) return FALSE;
    // Voices hold pointers into the group's samples, so they must stop before pop_back frees them.
    // They are cut off at once, without the fade of a key-off.
    snd::stop_group_voices(k.groups.back()->serial);
    // The newest group lies at the end of the used memory, so lowering the count is enough to free
    // its space.
    k.aram_used -= k.groups.back()->aram_bytes;
    audio::call_trace("sndPopGroup(%u)", k.groups.back()->id);
    k.groups.pop_back();
    return TRUE;
}

u32 sndGroupCount() {
    snd::Disabled off;
    return static_cast<u32>(snd::kit().groups.size());
}
