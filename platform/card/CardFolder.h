#pragma once
// The host side of the cards: the slot folders and their files (the bytes: CardFormat.h).
// Names given here are names inside one slot folder, made by CardFormat (never a path).
#include "platform/card/CardFormat.h"
#include "platform/os/OSTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace card {

// The folder that holds the slots' folders "card-a" and "card-b".
void set_root(const std::string& dir);
const std::string& root();
std::string slot_dir(s32 chan);

enum class Presence { none, other_device, card };
Presence slot_presence(s32 chan);

enum class HeaderState { missing, damaged, ok, io_error };
HeaderState load_header(s32 chan, Header* out);

enum class FileRead { ok, missing, too_long, io_error };
// The whole file, when it is a regular file of at most max bytes.
FileRead read_slot_file(s32 chan, const std::string& name, size_t max, std::string* out);
// At most the first n bytes (fewer when the file is shorter).
FileRead read_slot_file_head(s32 chan, const std::string& name, size_t n, std::string* out);
// The size of a regular file in the folder; false when there is none.
bool slot_file_size(s32 chan, const std::string& name, u64* size);

// The card files' host names in the folder, sorted.
std::vector<std::string> list_card_files(s32 chan);

// Replaces (or makes) the file: the bytes go to a temporary file in the same folder, are
// flushed, and take the name by a rename. False on a host error (the old file is untouched).
bool replace_slot_file(s32 chan, const std::string& name, std::string_view bytes);
// False on a host error; a file that is not there is no error.
bool remove_slot_file(s32 chan, const std::string& name);
// Temporary files a crash left behind.
void remove_temp_files(s32 chan);

// Replaces (or makes) a file in any folder, as above.
bool replace_file_in(const std::string& dir, const std::string& name, std::string_view bytes);

// True while a call is changing a card's files (any thread may ask). A watch held around a
// change of several files keeps it true from the first to the last.
bool write_under_way();
class WriteWatch {
  public:
    WriteWatch();
    ~WriteWatch();
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;
};

// Test seam: called after the temporary file is complete and flushed, before the rename. A hook
// that returns false stops the write there, as a crash would (the call then fails with an
// input/output error). Null: none.
using BeforeRenameHook = bool (*)(const char* temp_path);
void set_before_rename_hook(BeforeRenameHook hook);

} // namespace card
