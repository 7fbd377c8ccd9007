#pragma once
// Packed skinned models: a raster list and a clump block of fixed big-endian records, written
// by the content tools. The console fixed their "filled" words up into pointers; here the
// records are parsed into native kit objects and the block is never written to. Every offset,
// gap, count and size is checked against the bytes the entry holds first: a damaged model is
// refused with a message.
//
// What a packed model owns (its copy of the clump block, its rasters and textures, its
// records) is freed when its clump is destroyed.
#include "assets/packed_model_format.h"
#include "platform/kit3d/RpClump.h"

struct RpHAnimHierarchy;

// The object record of a packed model.
struct skin_object_record {
    RpClump* clump;
    void* header; // the model's copy of the clump block
    u32 unused;
    u32 loaded;
};

struct skin_model_record {
    skin_object_record* object;
    RpHAnimHierarchy* hierarchy; // found below the clump's frame, or 0
    s32 node_count;
    u32 loaded;
};

// `data` is the raster list (the entry + 8), `available` the bytes the section holds from it.
skin_model_record* SkinLoad(const u8* data, u32 clump_offset, u32 clump_length, u32 available);

// The first frame below `frame` (depth first) that carries a hierarchy, or 0.
RpHAnimHierarchy* GetChildFrameHierarchy(RwFrame* frame, RpHAnimHierarchy** out);
// The atomic's skin is posed by the hierarchy, which starts in the skin's bind pose.
RpAtomic* SetHierarchyForSkinAtomic(RpAtomic* atomic, RpHAnimHierarchy* hierarchy);

// Attaches the owner plug-in that frees a packed model with its clump (before the kit opens).
RwBool RpClumpPackedModelPluginAttach();
// Packed models alive (tests).
s32 packed_models_alive();
