#pragma once
// The card file's icon: the disc file "title.tpl", a 64-byte header and one 32 x 32 RGB5A3
// picture of 2048 bytes, read once at boot.
#include "platform/os/OSTypes.h"

inline constexpr u32 ICON_BUFFER_BYTES = 4160;
inline constexpr u32 ICON_FILE_BYTES = 2112;
inline constexpr u32 ICON_HEADER_BYTES = 64;

extern u8 icon_buffer[ICON_BUFFER_BYTES];
// The length of the icon file when it was last opened, 0 when it could not be.
extern u32 icon_length;

// Reads "title.tpl" of the current container into icon_buffer unless it is longer than the
// buffer; the file is closed in either case.
void load_icon_data();

// The picture the card file carries: the 2048 bytes after the header when a whole icon file of
// exactly 2112 bytes was read, else null (the card file then gets a blank icon).
const u8* card_icon_picture();
