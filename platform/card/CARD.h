#pragma once
// The memory-card library: two card slots (0 = A, 1 = B), files by name, all calls synchronous.
//
// A card must be mounted before its files can be used; a mount that finds the card
// unformatted or damaged (broken) or formatted for another market (encoding) still attaches
// the card, so that it can be checked, formatted or unmounted. A format also takes a card that
// is in the slot but not mounted, and leaves it mounted. A card taken out while mounted is
// detached at the next call that looks at it: that call answers no card and the detach
// callback given at the mount runs (inside that call, with the no-card result).
//
// A card file whose bytes do not hold together (cut short, changed, copied under another name)
// is never read: the calls on it answer broken, and a check or a mount finds the whole card
// broken, as a damaged directory is, until it is formatted or the file is taken away.
//
// Where the cards live on the PC, and the test seams: CardHost.h.
#include "platform/os/OSTypes.h"

inline constexpr s32 CARD_RESULT_READY = 0;
inline constexpr s32 CARD_RESULT_BUSY = -1;
inline constexpr s32 CARD_RESULT_WRONGDEVICE = -2;
inline constexpr s32 CARD_RESULT_NOCARD = -3;
inline constexpr s32 CARD_RESULT_NOFILE = -4;
inline constexpr s32 CARD_RESULT_IOERROR = -5;
inline constexpr s32 CARD_RESULT_BROKEN = -6;
inline constexpr s32 CARD_RESULT_EXIST = -7;
inline constexpr s32 CARD_RESULT_NOENT = -8;
inline constexpr s32 CARD_RESULT_INSSPACE = -9;
inline constexpr s32 CARD_RESULT_NOPERM = -10;
inline constexpr s32 CARD_RESULT_LIMIT = -11;
inline constexpr s32 CARD_RESULT_NAMETOOLONG = -12;
inline constexpr s32 CARD_RESULT_ENCODING = -13;
inline constexpr s32 CARD_RESULT_CANCELED = -14;
inline constexpr s32 CARD_RESULT_FATAL_ERROR = -128;

inline constexpr s32 CARD_SLOT_A = 0;
inline constexpr s32 CARD_SLOT_B = 1;
inline constexpr s32 CARD_NUM_SLOTS = 2;

inline constexpr u32 CARD_WORKAREA_SIZE = 40960; // what a mount needs, per slot
inline constexpr u32 CARD_FILENAME_MAX = 32;     // bytes of a file name
inline constexpr u32 CARD_MAX_FILE = 127;        // directory entries of a card
inline constexpr u32 CARD_COMMENT_SIZE = 64;     // the two 32-byte comment lines
inline constexpr u32 CARD_ICON_MAX = 8;
inline constexpr u32 CARD_READ_SIZE = 512;

// Picture formats of the banner and the icons (2 bits per icon in icon_format).
inline constexpr u32 CARD_STAT_ICON_NONE = 0;
inline constexpr u32 CARD_STAT_ICON_C8 = 1;
inline constexpr u32 CARD_STAT_ICON_RGB5A3 = 2;
inline constexpr u32 CARD_STAT_BANNER_NONE = 0;
inline constexpr u32 CARD_STAT_BANNER_C8 = 1;
inline constexpr u32 CARD_STAT_BANNER_RGB5A3 = 2;
// Icon animation: play the icons round (loop) or forth and back (bounce).
inline constexpr u32 CARD_STAT_ANIM_LOOP = 0x00;
inline constexpr u32 CARD_STAT_ANIM_BOUNCE = 0x04;
// Icon speeds (2 bits per icon in icon_speed); the first icon at "end" ends the icon list.
inline constexpr u32 CARD_STAT_SPEED_END = 0;
inline constexpr u32 CARD_STAT_SPEED_FAST = 1;
inline constexpr u32 CARD_STAT_SPEED_MIDDLE = 2;
inline constexpr u32 CARD_STAT_SPEED_SLOW = 3;

inline constexpr u32 CARD_NO_ADDRESS = 0xFFFFFFFFu; // no icon or no comment in the file

// An open file. Plain data: it holds nothing that needs closing when it is dropped.
struct CARDFileInfo {
    s32 chan = -1;   // the slot; -1 when not open
    s32 fileNo = -1; // directory entry
    u32 mount = 0;   // the mount it was opened under
};

// A file's status. The fields from file_name to comment_addr are the file's own (set by
// CARDSetStatus, except the name, codes and length); the offsets are worked out from them by
// CARDGetStatus: the file holds its pictures at icon_addr (the banner, then the icons in
// order up to the first at "end" speed, then one shared colour table when some picture is C8),
// and its own data begins after the comments and the pictures.
struct CARDStat {
    char file_name[CARD_FILENAME_MAX]; // zero-padded; not terminated at 32 bytes
    u32 length;                        // bytes
    u32 time;                          // last change, seconds since 2000-01-01
    u8 game_name[4];
    u8 company[2];
    u8 banner_format; // CARD_STAT_BANNER_* | CARD_STAT_ANIM_*
    u32 icon_addr;    // or CARD_NO_ADDRESS
    u16 icon_format;  // 2 bits per icon, icon 0 lowest
    u16 icon_speed;   // 2 bits per icon, icon 0 lowest
    u32 comment_addr; // or CARD_NO_ADDRESS

    u32 offset_banner;              // CARD_NO_ADDRESS without a banner
    u32 offset_banner_tlut;         // CARD_NO_ADDRESS unless the banner is C8
    u32 offset_icon[CARD_ICON_MAX]; // CARD_NO_ADDRESS for an icon that is not there
    u32 offset_icon_tlut;           // CARD_NO_ADDRESS unless some icon is C8
    u32 offset_data;
};

inline u32 CARDGetIconFormat(const CARDStat* stat, u32 n) {
    return (stat->icon_format >> (2 * n)) & 3;
}
inline u32 CARDGetIconSpeed(const CARDStat* stat, u32 n) {
    return (stat->icon_speed >> (2 * n)) & 3;
}
inline u32 CARDGetBannerFormat(const CARDStat* stat) {
    return stat->banner_format & 3;
}
inline u32 CARDGetIconAnim(const CARDStat* stat) {
    return stat->banner_format & CARD_STAT_ANIM_BOUNCE;
}
inline void CARDSetIconFormat(CARDStat* stat, u32 n, u32 f) {
    stat->icon_format = u16((stat->icon_format & ~(3u << (2 * n))) | ((f & 3) << (2 * n)));
}
inline void CARDSetIconSpeed(CARDStat* stat, u32 n, u32 s) {
    stat->icon_speed = u16((stat->icon_speed & ~(3u << (2 * n))) | ((s & 3) << (2 * n)));
}
inline void CARDSetBannerFormat(CARDStat* stat, u32 f) {
    stat->banner_format = u8((stat->banner_format & ~3u) | (f & 3));
}
inline void CARDSetIconAnim(CARDStat* stat, u32 anim) {
    stat->banner_format =
        u8((stat->banner_format & ~CARD_STAT_ANIM_BOUNCE) | (anim & CARD_STAT_ANIM_BOUNCE));
}

using CARDCallback = void (*)(s32 chan, s32 result);

void CARDInit();
// Non-zero while something is in the slot (a card, or a device that is not one); mounts nothing.
s32 CARDProbe(s32 chan);
// Ready with the card's size in megabits and its sector size in bytes (either may be 0),
// no card, or wrong device.
s32 CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize);
s32 CARDMount(s32 chan, void* workArea, CARDCallback detachCallback);
s32 CARDCheck(s32 chan);
s32 CARDUnmount(s32 chan);
s32 CARDFormat(s32 chan);
s32 CARDFreeBlocks(s32 chan, s32* byteNotUsed, s32* filesNotUsed);

s32 CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo);
// Makes the file (size: whole sectors) filled with zeros and leaves it open.
s32 CARDCreate(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo);
s32 CARDClose(CARDFileInfo* fileInfo);
s32 CARDRead(CARDFileInfo* fileInfo, void* buffer, s32 length, s32 offset);
// Replaces the bytes in one step: after a crash the file holds the old bytes or the new ones.
s32 CARDWrite(CARDFileInfo* fileInfo, const void* buffer, s32 length, s32 offset);
s32 CARDDelete(s32 chan, const char* fileName);

s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat);
s32 CARDSetStatus(s32 chan, s32 fileNo, CARDStat* stat);
s32 CARDSetAttributes(s32 chan, s32 fileNo, u8 attr);
