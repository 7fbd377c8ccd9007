#include "frontend/text.h"

#include "platform/os/OSSettings.h"

s32 get_language_index() {
  switch (OSGetLanguage()) {
    case OS_LANG_SPANISH: return 1;
    case OS_LANG_GERMAN: return 2;
    case OS_LANG_FRENCH: return 3;
    case OS_LANG_ITALIAN: return 4;
    default: return 0;
  }
}

const char* get_string_ext(const lang_string_row* table, s32 row_count, s32 id) {
  if (!table || id < 0 || id >= row_count) return " ";
  return table[id].text[get_language_index()];
}
