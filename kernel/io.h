#pragma once
// The development host's file functions, over the standard library's streams, in the shape of
// the 3D kit's file interface.
#include <cstddef>

#include "platform/kit3d/RwOsFile.h"

RwBool usb_fexist(const RwChar* name);  // 1 when the file opens for reading
void* usb_fopen(const RwChar* name, const RwChar* access);
int usb_fclose(void* fp);  // -1 for a null stream
size_t usb_fread(void* addr, size_t size, size_t count, void* fp);
size_t usb_fwrite(const void* addr, size_t size, size_t count, void* fp);
RwChar* usb_fgets(RwChar* buffer, int maxLen, void* fp);
int usb_fputs(const RwChar* buffer, void* fp);
int usb_feof(void* fp);
int usb_fseek(void* fp, long offset, int origin);
int usb_fflush(void* fp);
long usb_ftell(void* fp);
