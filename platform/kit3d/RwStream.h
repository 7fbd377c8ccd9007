#pragma once
// Streams: memory buffers and host files, read or written in chunks.
//
// A chunk is a 12-byte little-endian header {u32 type, u32 body length, u32 library version}
// followed by its body. Readers check every length against what the stream (and the chunk it
// is in) still holds: a read never runs past the chunk the reader is inside.
#include "platform/kit3d/rwcore.h"

#include <cstdio>

enum RwStreamType : RwInt32 {
    rwNASTREAM = 0,
    rwSTREAMFILE = 1,     // data: a FILE* opened by the caller
    rwSTREAMFILENAME = 2, // data: a path; the stream opens and closes the file
    rwSTREAMMEMORY = 3,   // data: an RwMemory
};

enum RwStreamAccessType : RwInt32 {
    rwNASTREAMACCESS = 0,
    rwSTREAMREAD = 1,
    rwSTREAMWRITE = 2,
    rwSTREAMAPPEND = 3,
};

// A memory block. Opened for reading, the stream reads [start, start + length). Opened for
// writing with start 0, the stream allocates and grows its own block, which RwStreamClose
// hands back through its data argument (an RwMemory*); the caller then frees it with RwFree.
struct RwMemory {
    RwUInt8* start;
    RwUInt32 length;
};

struct RwStreamMemory {
    RwUInt32 position;
    RwUInt32 nSize;
    RwUInt8* memBlock;
};

struct RwStreamFile {
    void* fpFile; // a stream of the kit's file interface (RwOsGetFileInterface)
};

struct RwStream {
    RwStreamType type;
    RwStreamAccessType accessType;
    RwInt32 position; // bytes read or written since the stream was opened
    union {
        RwStreamMemory memory;
        RwStreamFile file;
    } Type;
    RwBool rwOwned;     // the stream record came from the kit (always, here)
    RwBool ownsBlock;   // a write stream's grown block, or a file the stream opened
    RwUInt32 capacity;  // of a grown block
    RwUInt32 limit;     // reads stop here (position units); 0xFFFFFFFF when unlimited
    // A memory read stream whose block outlives everything read from it: readers may leave
    // their arrays in the block rather than copy them (set by in-place loaders).
    RwBool inPlace;
};

RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType accessType, const void* pData);
// A memory write stream gives its block to pData (an RwMemory*) when that is not 0; otherwise
// the block is freed.
RwBool RwStreamClose(RwStream* stream, void* pData);
// Bytes read (fewer at the end of the data or of the current chunk).
RwUInt32 RwStreamRead(RwStream* stream, void* buffer, RwUInt32 length);
RwStream* RwStreamWrite(RwStream* stream, const void* buffer, RwUInt32 length);
// 0 when fewer than offset bytes are left.
RwStream* RwStreamSkip(RwStream* stream, RwUInt32 offset);

// Little-endian words; numBytes is the byte count (a multiple of 4). 0 when short.
RwStream* RwStreamReadInt32(RwStream* stream, RwInt32* ints, RwUInt32 numBytes);
RwStream* RwStreamReadInt16(RwStream* stream, RwInt16* ints, RwUInt32 numBytes);
RwStream* RwStreamReadReal(RwStream* stream, RwReal* reals, RwUInt32 numBytes);
RwStream* RwStreamWriteInt32(RwStream* stream, const RwInt32* ints, RwUInt32 numBytes);
RwStream* RwStreamWriteInt16(RwStream* stream, const RwInt16* ints, RwUInt32 numBytes);
RwStream* RwStreamWriteReal(RwStream* stream, const RwReal* reals, RwUInt32 numBytes);

struct RwChunkHeaderInfo {
    RwUInt32 type;
    RwUInt32 length;
    RwUInt32 version;
    RwBool isComplex;
};

// Skips chunks until one of the type; reports its body length and library version (either
// pointer may be 0). FALSE (error E_RW_READ) when no such chunk is found.
RwBool RwStreamFindChunk(RwStream* stream, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut);
RwStream* RwStreamReadChunkHeaderInfo(RwStream* stream, RwChunkHeaderInfo* chunkHeaderInfo);
// Writes a header of the current library version.
RwStream* RwStreamWriteChunkHeader(RwStream* stream, RwUInt32 type, RwUInt32 size);

// Bytes the stream may still read before its data or its current limit ends.
RwUInt32 _rwStreamRemaining(const RwStream* stream);
// Narrows reads to the next length bytes (a chunk body); returns the previous limit, or
// 0xFFFFFFFE when length does not fit in what is left (the limit is then unchanged).
RwUInt32 _rwStreamPushLimit(RwStream* stream, RwUInt32 length);
void _rwStreamPopLimit(RwStream* stream, RwUInt32 previous);
