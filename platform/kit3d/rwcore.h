#pragma once
// Basic types of the 3D kit.
#include "platform/mtx/MtxTypes.h"
#include "platform/os/OSTypes.h"

using RwReal = f32;
using RwInt32 = s32;
using RwUInt32 = u32;
using RwBool = s32;

// The kit's vector is the vector library's record, so either library takes it as it is.
using RwV3d = Vec;

// How an operation's own matrix meets the matrix it is given.
enum RwOpCombineType : RwInt32 {
    rwCOMBINEREPLACE = 0,    // the matrix becomes the operation's own
    rwCOMBINEPRECONCAT = 1,  // the operation's matrix is applied first, then the old one
    rwCOMBINEPOSTCONCAT = 2, // the old matrix is applied first, then the operation's
};

// The kit's own file access: eleven entries that the game may replace. This kit reads no file of
// its own; models reach it from memory.
using RwFsFunction = RwInt32 (*)();
struct RwFileFunctions {
    RwFsFunction entries[11];
};
inline RwFileFunctions* RwOsGetFileInterface() {
    static RwFileFunctions functions{};
    return &functions;
}
