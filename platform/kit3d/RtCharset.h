#pragma once
// The kit's debug character set: fixed 8 x 8 cells (a 5 x 7 font for digits, letters, which are
// shown as capitals, and common punctuation) drawn in a foreground colour on a background
// colour through immediate 2D drawing into the current camera.
#include "platform/kit3d/RwRaster.h"

struct RtCharsetDesc {
    RwInt32 width;  // of a cell, in pixels
    RwInt32 height;
    RwInt32 count;  // characters in the set
    RwInt32 tileWidth, tileHeight; // cells per row and column of the raster
};

struct RtCharset {
    RwRaster* raster;
    RtCharsetDesc desc;
};

RwBool RtCharsetOpen();
void RtCharsetClose();
RtCharset* RtCharsetCreate(const RwRGBA* foreground, const RwRGBA* background);
RwBool RtCharsetDestroy(RtCharset* charSet);
RtCharset* RtCharsetGetDesc(RtCharset* charSet, RtCharsetDesc* desc);
// Draws at once; (x, y) is the top-left corner in pixels.
RtCharset* RtCharsetPrint(RtCharset* charSet, const RwChar* string, RwInt32 x, RwInt32 y);
// Queues the text; RtCharsetBufferFlush draws every queued text. With hideSpaces, spaces leave
// the background undrawn.
RtCharset* RtCharsetPrintBuffered(RtCharset* charSet, const RwChar* string, RwInt32 x, RwInt32 y, RwBool hideSpaces);
RwBool RtCharsetBufferFlush();
