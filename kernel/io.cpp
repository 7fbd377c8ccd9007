/*
 * Forwards file calls to the standard C streams, handing each stream to the caller as an untyped
 * pointer. What usb_fopen returns is passed back into the other calls until usb_fclose ends it.
 */
#include "kernel/io.h"

#include <cstdio>

namespace {
FILE* stream(void* fp) { return static_cast<FILE*>(fp); }
} // namespace

// A null name or a failed open gives 0, so a file that exists but cannot be read counts as
// missing.
RwBool usb_fexist(const RwChar* name) {
    FILE* f = name ? std::fopen(name, "r") : nullptr;
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

void* usb_fopen(const RwChar* name, const RwChar* access) { return std::fopen(name, access); }

int usb_fclose(void* fp) {
    if (!fp) return -1;
    std::fclose(stream(fp));
    return 0;
}

// Returns whole items, not bytes: 10 bytes left, read as 4-byte items, give 2.
size_t usb_fread(void* addr, size_t size, size_t count, void* fp) {
    return std::fread(addr, size, count, stream(fp));
}

size_t usb_fwrite(const void* addr, size_t size, size_t count, void* fp) {
    return std::fwrite(addr, size, count, stream(fp));
}

RwChar* usb_fgets(RwChar* buffer, int maxLen, void* fp) { return std::fgets(buffer, maxLen, stream(fp)); }
int usb_fputs(const RwChar* buffer, void* fp) { return std::fputs(buffer, stream(fp)); }
int usb_feof(void* fp) { return std::feof(stream(fp)); }
int usb_fseek(void* fp, long offset, int origin) { return std::fseek(stream(fp), offset, origin); }
int usb_fflush(void* fp) { return std::fflush(stream(fp)); }
long usb_ftell(void* fp) { return std::ftell(stream(fp)); }
