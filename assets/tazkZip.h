#pragma once
// Archive members served through the file-call table (mode 2). Present but not enabled: nothing
// creates the archive pools, registers an archive or selects mode 2.
//
// A name is "archive:member" or just "member". An archive's directory rows are sorted by name
// (compared without regard to case); a member record is a file record of its own over the
// archive's disc file, whose length ends at the member's end, so reads through it stop there.
#include "assets/quibSysCalls.h"
#include "assets/tazkFile.h"

inline constexpr u32 TAZK_ZIP_ARCHIVE_POOL_SIZE = 4;
inline constexpr u32 TAZK_ZIP_MEMBER_POOL_SIZE = 10;

struct tazkZipEntry {
    const char* name;
    u32 size;
    u32 offset; // in the archive file
};

struct tazkZipArchive {
    u8 flags; // 0x80 in use
    char name[TAZK_NAME_SIZE];
    tazkFile* file; // the archive's open disc file
    const tazkZipEntry* entries;
    u32 count;
};

struct tazkZipMember {
    tazkFile file; // first: the call table hands this out
    tazkZipArchive* archive;
    u32 offset;
    u32 size;
    u32 position; // in the member
};

// The pools (tazkInitializePools with TAZK_POOL_ARCHIVES).
bool tazkZipPoolsCreate();
void tazkZipPoolsDestroy();
bool tazkZipPoolsExist();
tazkZipArchive* tazkZipArchiveAlloc();
void tazkZipArchiveFree(tazkZipArchive* archive);
tazkZipMember* tazkZipMemberAlloc();
void tazkZipMemberFree(tazkZipMember* member);
tazkZipMember* tazkZipMemberOf(tazkFile* file); // 0 unless a member record in use

// Registers an open archive with its sorted directory; 0 when no archive record is free.
tazkZipArchive* tazkZipRegisterArchive(const char* name, tazkFile* file,
                                       const tazkZipEntry* entries, u32 count);
void tazkZipUnregisterArchive(tazkZipArchive* archive);
void tazkZipForgetArchives(); // when the pools go
// The calls the archive layer reads the archives' disc files through.
void tazkZipSetCallTable(const quibSysCallTable* calls);

// The directory row of a (normalised) member name, or -1.
s32 tazkZipArchiveEntrySearch(const tazkZipArchive* archive, const char* name);

tazkFile* tazkZOpen(const char* name, const char* mode);
s32 tazkZClose(tazkFile* member);
s32 tazkZRead(void* dest, u32 itemSize, u32 itemCount, tazkFile* member);
s32 tazkZSeek(tazkFile* member, s32 offset, s32 origin);
s32 tazkZTell(tazkFile* member);
u32 tazkZSize(const char* name);
tazkFileCommand* tazkZReadAsync(void* dest, u32 itemSize, u32 itemCount, tazkFile* member,
                                s32 priority, tazkCallback callback, std::uintptr_t argument);
tazkFileCommand* tazkZSeekAsync(tazkFile* member, s32 offset, s32 origin, s32 priority,
                                tazkCallback callback, std::uintptr_t argument);
