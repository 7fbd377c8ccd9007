#pragma once
// The kit's file interface: the eleven functions through which the kit opens, reads and writes
// files. A program replaces entries in the record RwOsGetFileInterface returns.
#include <cstddef>

#include "platform/kit3d/rwcore.h"

using RwChar = char;

struct RwFileFunctions {
    RwBool (*fexist)(const RwChar* name);
    void* (*fopen)(const RwChar* name, const RwChar* access);
    int (*fclose)(void* fp);
    size_t (*fread)(void* addr, size_t size, size_t count, void* fp);
    size_t (*fwrite)(const void* addr, size_t size, size_t count, void* fp);
    RwChar* (*fgets)(RwChar* buffer, int maxLen, void* fp);
    int (*fputs)(const RwChar* buffer, void* fp);
    int (*feof)(void* fp);
    int (*fseek)(void* fp, long offset, int origin);
    int (*fflush)(void* fp);
    long (*ftell)(void* fp);
};

// The kit's own record; its entries start as the standard library's streams.
RwFileFunctions* RwOsGetFileInterface();
