/*
 * Keeps each slot as a host folder and reads, lists, replaces and removes the files in it. Reads
 * go through read_open, which tells missing, overlong and unreadable files apart. Replacements go
 * through replace_file_in, which writes and flushes a temporary file before renaming it. Slot
 * paths hang on one shared root, so set_root must come before the slots are used. A shared count
 * of watches lets other threads see that a change is under way.
 */
#include "platform/card/CardFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace card {
namespace {

std::string g_root;
std::atomic<s32> g_writes{0};
BeforeRenameHook g_before_rename = nullptr;

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::string path_in(s32 chan, const std::string& name) {
    return slot_dir(chan) + "/" + name;
}

bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// write may take only part of the bytes, say 100 of 128; the loop then goes on with the other 28.
bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

// Reads up to max + 1 bytes, so that a file longer than max is told apart.
FileRead read_open(s32 chan, const std::string& name, size_t max, std::string* out, bool head) {
    // O_NOFOLLOW makes a link fail with ELOOP, which counts as missing. O_NONBLOCK keeps the open
    // from waiting on a named pipe, which the S_ISREG test below then turns away.
    Fd f(::open(path_in(chan, name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (f.fd < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? FileRead::missing
                                                                     : FileRead::io_error;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return FileRead::io_error;
    if (!S_ISREG(st.st_mode)) return FileRead::missing;
    // With max 64, a file of 70 bytes is read up to 65, and 65 > 64 gives too_long. A head read
    // stops at max, so a longer file is no error there.
    const size_t want = head ? max : max + 1;
    std::string bytes(std::min<u64>(u64(st.st_size), want), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t k = ::read(f.fd, bytes.data() + got, bytes.size() - got);
        if (k < 0) {
            if (errno == EINTR) continue;
            return FileRead::io_error;
        }
        // The file can shrink between fstat and here; what was read so far is then the result.
        if (k == 0) break;
        got += size_t(k);
    }
    bytes.resize(got);
    if (!head && bytes.size() > max) return FileRead::too_long;
    *out = std::move(bytes);
    return FileRead::ok;
}

} // namespace

void set_root(const std::string& dir) {
    g_root = dir;
}
const std::string& root() {
    return g_root;
}

// Any chan but 0 gives "card-b", so a wrong number has to be stopped before it gets here.
std::string slot_dir(s32 chan) {
    std::string dir = g_root.empty() ? std::string(".") : g_root;
    if (dir.back() != '/') dir.push_back('/');
    return dir + (chan == 0 ? "card-a" : "card-b");
}

Presence slot_presence(s32 chan) {
    // slot_dir falls back to the current folder when the root is empty, so that case must be
    // settled first: no root, no card.
    if (g_root.empty()) return Presence::none;
    struct stat st {};
    if (::stat(slot_dir(chan).c_str(), &st) != 0) return Presence::none;
    return S_ISDIR(st.st_mode) ? Presence::card : Presence::other_device;
}

HeaderState load_header(s32 chan, Header* out) {
    std::string bytes;
    // A header file of the wrong length counts as damaged, not missing: a longer one is too_long
    // here, and a shorter one is turned down by read_header.
    switch (read_open(chan, kHeaderName, kHeaderSize, &bytes, false)) {
    case FileRead::missing:
        return HeaderState::missing;
    case FileRead::io_error:
        return HeaderState::io_error;
    case FileRead::too_long:
        return HeaderState::damaged;
    case FileRead::ok:
        break;
    }
    return read_header({reinterpret_cast<const u8*>(bytes.data()), bytes.size()}, out)
               ? HeaderState::ok
               : HeaderState::damaged;
}

FileRead read_slot_file(s32 chan, const std::string& name, size_t max, std::string* out) {
    return read_open(chan, name, max, out, false);
}

FileRead read_slot_file_head(s32 chan, const std::string& name, size_t n, std::string* out) {
    return read_open(chan, name, n, out, true);
}

bool slot_file_size(s32 chan, const std::string& name, u64* size) {
    struct stat st {};
    // lstat does not follow a link, in keeping with O_NOFOLLOW in read_open.
    if (::lstat(path_in(chan, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = u64(st.st_size);
    return true;
}

std::vector<std::string> list_card_files(s32 chan) {
    std::vector<std::string> names;
    DIR* d = ::opendir(slot_dir(chan).c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name[0] != '.' && ends_with(name, kFileSuffix)) names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool replace_slot_file(s32 chan, const std::string& name, std::string_view bytes) {
    return replace_file_in(slot_dir(chan), name, bytes);
}

bool replace_file_in(const std::string& dir, const std::string& name, std::string_view bytes) {
    WriteWatch watch;
    const std::string temp = dir + "/" + kTempPrefix + name + "-" + std::to_string(::getpid());
    {
        Fd f(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (f.fd < 0) return false;
        // The flush must come before the rename, or a crash could leave the name on a file whose
        // bytes never reached the disk.
        if (!write_all(f.fd, bytes.data(), bytes.size()) || ::fsync(f.fd) != 0) {
            ::unlink(temp.c_str());
            return false;
        }
    }
    // The temporary file stays in the folder here, as after a crash, for remove_temp_files to
    // find.
    if (g_before_rename && !g_before_rename(temp.c_str())) return false;
    if (::rename(temp.c_str(), (dir + "/" + name).c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is flushed.
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failed flush is not reported, since the new file has already taken the name.
    if (d.fd >= 0) ::fsync(d.fd);
    return true;
}

bool remove_slot_file(s32 chan, const std::string& name) {
    WriteWatch watch;
    if (::unlink(path_in(chan, name).c_str()) != 0 && errno != ENOENT) return false;
    Fd d(::open(slot_dir(chan).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0) ::fsync(d.fd);
    return true;
}

void remove_temp_files(s32 chan) {
    DIR* d = ::opendir(slot_dir(chan).c_str());
    if (!d) return;
    // Names are gathered first and unlinked once the folder is closed, so the listing does not
    // change while readdir walks it.
    std::vector<std::string> temps;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind(kTempPrefix, 0) == 0) temps.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : temps)
        ::unlink(path_in(chan, name).c_str());
}

WriteWatch::WriteWatch() {
    // A count rather than a flag, so that watches can nest: with one held around replace_file_in
    // it goes 1, 2, 1, 0.
    g_writes.fetch_add(1, std::memory_order_acq_rel);
}
WriteWatch::~WriteWatch() {
    g_writes.fetch_sub(1, std::memory_order_acq_rel);
}

bool write_under_way() {
    return g_writes.load(std::memory_order_acquire) != 0;
}

void set_before_rename_hook(BeforeRenameHook hook) {
    g_before_rename = hook;
}

} // namespace card
