#include "persist/mcardmsg.h"

u32 f_writing_to_memcard = 0;
