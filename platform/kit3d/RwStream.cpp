/*
 * Gives memory blocks and host files one read and write interface, and builds little-endian words
 * and chunk headers on top of it. Reads pass through raw_read, which cuts a request to what
 * _rwStreamRemaining allows; writes do not consult the limit. The position field counts bytes for
 * either kind of stream, and limits are expressed in the same units, so the two must stay in step.
 * A chunk reader finds a header, pushes a limit for the body, reads, and then restores the
 * previous limit.
 */
#include "platform/kit3d/RwStream.h"

#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwOsFile.h"
#include "platform/kit3d/StreamFormat.h"

#include <bit>
#include <cstring>

namespace {

constexpr RwUInt32 kNoLimit = 0xFFFFFFFFu;

bool readable(const RwStream* s) { return s && s->accessType == rwSTREAMREAD; }

// The subtraction cannot wrap on a read stream, because raw_read never moves position past nSize.
RwUInt32 data_left(const RwStream* s) {
    if (s->type == rwSTREAMMEMORY) return s->Type.memory.nSize - s->Type.memory.position;
    return kNoLimit; // a file ends where fread says
}

// Reads or, with a null buffer, skips up to length bytes and returns how many were consumed. With
// 10 bytes left, a request for 16 returns 10.
RwUInt32 raw_read(RwStream* s, void* buffer, RwUInt32 length) {
    RwUInt32 n = length;
    const RwUInt32 left = _rwStreamRemaining(s);
    if (n > left) n = left;
    if (!n) return 0;
    if (s->type == rwSTREAMMEMORY) {
        if (buffer) std::memcpy(buffer, s->Type.memory.memBlock + s->Type.memory.position, n);
        s->Type.memory.position += n;
    } else {
        if (buffer) {
            // fread may deliver less than asked, so n becomes the real count before position is
            // advanced.
            n = RwUInt32(RwOsGetFileInterface()->fread(buffer, 1, n, s->Type.file.fpFile));
        } else if (RwOsGetFileInterface()->fseek(s->Type.file.fpFile, long(n), SEEK_CUR) != 0) {
            return 0;
        }
    }
    s->position += RwInt32(n);
    return n;
}

// Makes room for need bytes by doubling, starting from 256: a need of 1000 goes 256, 512, 1024.
// The block and capacity change only after the reallocation succeeds, so a failure leaves the
// written data intact.
bool grow(RwStream* s, RwUInt32 need) {
    if (need <= s->capacity) return true;
    RwUInt32 cap = s->capacity ? s->capacity : 256;
    while (cap < need) {
        // Stops growth at 0x80000000 bytes. One more doubling would wrap cap to 0 and the loop
        // would never end.
        if (cap > 0x40000000u) return false;
        cap *= 2;
    }
    auto* p = static_cast<RwUInt8*>(RwRealloc(s->Type.memory.memBlock, cap));
    if (!p) return false;
    s->Type.memory.memBlock = p;
    s->capacity = cap;
    return true;
}

} // namespace

RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType accessType, const void* pData) {
    if (accessType < rwSTREAMREAD || accessType > rwSTREAMAPPEND) return nullptr;
    auto* s = static_cast<RwStream*>(RwMalloc(sizeof(RwStream)));
    if (!s) {
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    // Zeroing gives position 0, a null block and capacity 0, which grow takes as the sign to start
    // at its first size.
    std::memset(s, 0, sizeof(*s));
    s->type = type;
    s->accessType = accessType;
    s->rwOwned = TRUE;
    // Left at zero, the limit would make _rwStreamRemaining report nothing to read.
    s->limit = kNoLimit;
    switch (type) {
    case rwSTREAMMEMORY:
        if (accessType == rwSTREAMREAD) {
            const auto* m = static_cast<const RwMemory*>(pData);
            // A null start is accepted only with length 0. The block is borrowed, not copied, so
            // it must outlive the stream.
            if (!m || (!m->start && m->length)) break;
            s->Type.memory.memBlock = m->start;
            s->Type.memory.nSize = m->length;
            return s;
        }
        // pData is not read for write or append; the block stays null until the first write
        // allocates it.
        s->ownsBlock = TRUE;
        return s;
    case rwSTREAMFILE:
        if (!pData) break;
        // ownsBlock stays FALSE, so RwStreamClose leaves the caller's file open.
        s->Type.file.fpFile = const_cast<void*>(pData);
        return s;
    case rwSTREAMFILENAME: {
        if (!pData) break;
        const char* mode = accessType == rwSTREAMREAD ? "rb" : accessType == rwSTREAMWRITE ? "wb" : "ab";
        s->Type.file.fpFile = RwOsGetFileInterface()->fopen(static_cast<const char*>(pData), mode);
        if (!s->Type.file.fpFile) break;
        s->ownsBlock = TRUE;
        return s;
    }
    default:
        break;
    }
    // The cases that break out end here, none of them with an open file of the stream's own.
    RwFree(s);
    return nullptr;
}

// The record is freed even when FALSE comes back for a failed fclose, so the stream must not be
// used again after either result.
RwBool RwStreamClose(RwStream* stream, void* pData) {
    if (!stream) return FALSE;
    bool ok = true;
    if (stream->type == rwSTREAMMEMORY && stream->accessType != rwSTREAMREAD) {
        auto* out = static_cast<RwMemory*>(pData);
        if (out) {
            // Ownership of the block passes to the caller. The length is the bytes written, not
            // the larger capacity; with nothing written, start is null.
            out->start = stream->Type.memory.memBlock;
            out->length = stream->Type.memory.nSize;
        } else {
            RwFree(stream->Type.memory.memBlock);
        }
    } else if (stream->type == rwSTREAMFILENAME && stream->ownsBlock) {
        ok = RwOsGetFileInterface()->fclose(stream->Type.file.fpFile) == 0;
    }
    RwFree(stream);
    return ok ? TRUE : FALSE;
}

RwUInt32 RwStreamRead(RwStream* stream, void* buffer, RwUInt32 length) {
    // A null buffer is refused here because raw_read would treat it as a skip.
    if (!readable(stream) || !buffer) return 0;
    return raw_read(stream, buffer, length);
}

RwStream* RwStreamWrite(RwStream* stream, const void* buffer, RwUInt32 length) {
    if (!stream || stream->accessType == rwSTREAMREAD || (!buffer && length)) return nullptr;
    if (!length) return stream;
    if (stream->type == rwSTREAMMEMORY) {
        RwStreamMemory& m = stream->Type.memory;
        // The overflow test must come before the sum: position 0xFFFFFFF0 plus length 0x20 would
        // wrap to 0x10, grow would accept it, and the copy would overrun the block.
        if (length > 0xFFFFFFFFu - m.position || !grow(stream, m.position + length)) {
            _rwErrorSet(E_RW_NOMEM);
            return nullptr;
        }
        std::memcpy(m.memBlock + m.position, buffer, length);
        m.position += length;
        if (m.position > m.nSize) m.nSize = m.position;
    } else if (RwOsGetFileInterface()->fwrite(buffer, 1, length, stream->Type.file.fpFile) != length) {
        _rwErrorSet(E_RW_WRITE);
        return nullptr;
    }
    stream->position += RwInt32(length);
    return stream;
}

// Unlike RwStreamRead, which returns a partial count, this refuses an offset larger than the
// remaining bytes and leaves the position alone.
RwStream* RwStreamSkip(RwStream* stream, RwUInt32 offset) {
    if (!readable(stream)) return nullptr;
    if (!offset) return stream;
    if (offset > _rwStreamRemaining(stream)) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    if (stream->type != rwSTREAMMEMORY) {
        if (RwOsGetFileInterface()->fseek(stream->Type.file.fpFile, long(offset), SEEK_CUR) != 0) return nullptr;
        stream->position += RwInt32(offset);
        return stream;
    }
    return raw_read(stream, nullptr, offset) == offset ? stream : nullptr;
}

namespace {

// Reads whole words of 2 or 4 bytes and swaps them in place on a big-endian host. A short read
// returns null but has already consumed the bytes it got.
template <class T>
RwStream* read_words(RwStream* stream, T* out, RwUInt32 numBytes) {
    if (!out || numBytes % sizeof(T)) return nullptr;
    if (RwStreamRead(stream, out, numBytes) != numBytes) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    if constexpr (std::endian::native == std::endian::big) {
        for (RwUInt32 i = 0; i < numBytes / sizeof(T); ++i) {
            if constexpr (sizeof(T) == 4) {
                RwUInt32 v;
                // The swap goes through an unsigned integer by memcpy, so a float's bits are never
                // handled as a float value while reversed.
                std::memcpy(&v, &out[i], 4);
                v = __builtin_bswap32(v);
                std::memcpy(&out[i], &v, 4);
            } else {
                RwUInt16 v;
                std::memcpy(&v, &out[i], 2);
                v = __builtin_bswap16(v);
                std::memcpy(&out[i], &v, 2);
            }
        }
    }
    return stream;
}

// The input is const, so a big-endian host swaps a copy of each word and writes it singly; a
// failure midway leaves the earlier words written.
template <class T>
RwStream* write_words(RwStream* stream, const T* in, RwUInt32 numBytes) {
    if (!in || numBytes % sizeof(T)) return nullptr;
    if constexpr (std::endian::native == std::endian::big) {
        for (RwUInt32 i = 0; i < numBytes / sizeof(T); ++i) {
            T v = in[i];
            if constexpr (sizeof(T) == 4) {
                RwUInt32 w;
                std::memcpy(&w, &v, 4);
                w = __builtin_bswap32(w);
                if (!RwStreamWrite(stream, &w, 4)) return nullptr;
            } else {
                RwUInt16 w;
                std::memcpy(&w, &v, 2);
                w = __builtin_bswap16(w);
                if (!RwStreamWrite(stream, &w, 2)) return nullptr;
            }
        }
        return stream;
    }
    return RwStreamWrite(stream, in, numBytes);
}

} // namespace

RwStream* RwStreamReadInt32(RwStream* stream, RwInt32* ints, RwUInt32 numBytes) {
    return read_words(stream, ints, numBytes);
}
RwStream* RwStreamReadInt16(RwStream* stream, RwInt16* ints, RwUInt32 numBytes) {
    return read_words(stream, ints, numBytes);
}
RwStream* RwStreamReadReal(RwStream* stream, RwReal* reals, RwUInt32 numBytes) {
    return read_words(stream, reals, numBytes);
}
RwStream* RwStreamWriteInt32(RwStream* stream, const RwInt32* ints, RwUInt32 numBytes) {
    return write_words(stream, ints, numBytes);
}
RwStream* RwStreamWriteInt16(RwStream* stream, const RwInt16* ints, RwUInt32 numBytes) {
    return write_words(stream, ints, numBytes);
}
RwStream* RwStreamWriteReal(RwStream* stream, const RwReal* reals, RwUInt32 numBytes) {
    return write_words(stream, reals, numBytes);
}

RwStream* RwStreamReadChunkHeaderInfo(RwStream* stream, RwChunkHeaderInfo* info) {
    RwInt32 w[3];
    if (!info || !RwStreamReadInt32(stream, w, sizeof(w))) {
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    info->type = RwUInt32(w[0]);
    info->length = RwUInt32(w[1]);
    info->version = RwUInt32(w[2]);
    // Anything other than a struct or string chunk counts as complex.
    info->isComplex = info->type != rwID_STRUCT && info->type != rwID_STRING;
    return stream;
}

// On success the stream stands at the first byte of the body. A chunk of another type with length
// 20 is passed over as 12 + 20 bytes. A failed search does not rewind.
RwBool RwStreamFindChunk(RwStream* stream, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut) {
    if (!readable(stream)) return FALSE;
    for (;;) {
        RwChunkHeaderInfo h;
        if (_rwStreamRemaining(stream) < rwCHUNKHEADERSIZE || !RwStreamReadChunkHeaderInfo(stream, &h)) break;
        if (h.length > _rwStreamRemaining(stream)) break; // a body longer than what is left
        if (h.type == type) {
            if (lengthOut) *lengthOut = h.length;
            if (versionOut) *versionOut = h.version;
            return TRUE;
        }
        if (!RwStreamSkip(stream, h.length)) break;
    }
    _rwErrorSet(E_RW_READ);
    return FALSE;
}

// The size must be known before the body is written, since nothing here goes back to patch a
// header.
RwStream* RwStreamWriteChunkHeader(RwStream* stream, RwUInt32 type, RwUInt32 size) {
    const RwInt32 w[3] = {RwInt32(type), RwInt32(size), RwInt32(rwLIBRARYCURRENTVERSION)};
    return RwStreamWriteInt32(stream, w, sizeof(w));
}

// Takes the smaller of the data left and the distance to the limit. In a 100-byte block at
// position 40 with limit 64, that is min(60, 24) = 24. A limit already passed counts as 0 instead
// of wrapping.
RwUInt32 _rwStreamRemaining(const RwStream* stream) {
    RwUInt32 left = data_left(stream);
    if (stream->limit != kNoLimit) {
        const RwUInt32 pos = RwUInt32(stream->position);
        const RwUInt32 toLimit = stream->limit > pos ? stream->limit - pos : 0;
        if (toLimit < left) left = toLimit;
    }
    return left;
}

// At position 40 a length of 24 sets the limit to 64. Checking against the remaining bytes first
// means a nested limit cannot reach beyond the outer one. The failure value differs from kNoLimit,
// which is a normal previous limit for an outermost chunk.
RwUInt32 _rwStreamPushLimit(RwStream* stream, RwUInt32 length) {
    if (length > _rwStreamRemaining(stream)) return 0xFFFFFFFEu;
    const RwUInt32 previous = stream->limit;
    stream->limit = RwUInt32(stream->position) + length;
    return previous;
}

// Limits must be restored in reverse order of pushing. The position does not move, so unread body
// bytes have to be skipped before this call.
void _rwStreamPopLimit(RwStream* stream, RwUInt32 previous) { stream->limit = previous; }
