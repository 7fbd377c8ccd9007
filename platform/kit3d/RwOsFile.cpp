/*
 * Supplies the kit's default file functions by forwarding each one to the C standard library, with
 * FILE pointers travelling as void*.
 */
#include "platform/kit3d/RwOsFile.h"

#include <cstdio>

namespace {

FILE* stream(void* fp) { return static_cast<FILE*>(fp); }

// Tests existence by opening for reading, so a file that cannot be read counts as missing.
RwBool std_fexist(const RwChar* name) {
    FILE* f = name ? std::fopen(name, "r") : nullptr;
    if (!f) return 0;
    std::fclose(f);
    return 1;
}
void* std_fopen(const RwChar* name, const RwChar* access) { return std::fopen(name, access); }
// A null handle reports failure without reaching the library.
int std_fclose(void* fp) { return fp ? std::fclose(stream(fp)) : -1; }
size_t std_fread(void* addr, size_t size, size_t count, void* fp) {
    return std::fread(addr, size, count, stream(fp));
}
size_t std_fwrite(const void* addr, size_t size, size_t count, void* fp) {
    return std::fwrite(addr, size, count, stream(fp));
}
RwChar* std_fgets(RwChar* buffer, int maxLen, void* fp) { return std::fgets(buffer, maxLen, stream(fp)); }
int std_fputs(const RwChar* buffer, void* fp) { return std::fputs(buffer, stream(fp)); }
int std_feof(void* fp) { return std::feof(stream(fp)); }
int std_fseek(void* fp, long offset, int origin) { return std::fseek(stream(fp), offset, origin); }
int std_fflush(void* fp) { return std::fflush(stream(fp)); }
long std_ftell(void* fp) { return std::ftell(stream(fp)); }

// Filled by position, so the order must follow the struct's members. It is not const because
// callers may replace entries through the returned pointer, which affects everyone using this
// record.
RwFileFunctions g_file_interface = {std_fexist, std_fopen,  std_fclose, std_fread,
                                    std_fwrite, std_fgets,  std_fputs,  std_feof,
                                    std_fseek,  std_fflush, std_ftell};

} // namespace

RwFileFunctions* RwOsGetFileInterface() { return &g_file_interface; }
