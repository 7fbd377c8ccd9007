#pragma once
// Text lookups in six-column tables (English, Spanish, German, French, Italian, spare English),
// in the language the console is set to. Texts are Latin-1.
#include "platform/os/OSTypes.h"

struct lang_string_row {
  const char* text[6];
};

// The game's language index from the console's setting: 0 English, 1 Spanish, 2 German,
// 3 French, 4 Italian; any other language 0.
s32 get_language_index();

// The text of row id in the current language; an id outside the table gives " ".
const char* get_string_ext(const lang_string_row* table, s32 row_count, s32 id);
