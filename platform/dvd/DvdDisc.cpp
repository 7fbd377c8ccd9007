#include "platform/dvd/DvdDisc.h"

#include "platform/host/HostPaths.h"
#include "platform/os/OSCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

namespace dvd {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string host_path;
  int fd = -1;
  u32 users = 0;
  u32 length = 0;
};

struct Disc {
  bool root_set = false;
  std::string root;
  fs::path canonical_root;  // empty when the folder does not exist
  bool canonical_known = false;
  std::vector<Entry> entries;
  std::unordered_map<std::string, s32> by_path;
  // Host path as asked -> the name found for it in its folder by a scan, kept until the disc
  // changes: the disc is read-only while the game runs, and a scan costs a whole folder listing.
  std::unordered_map<std::string, std::string> case_names;
  std::map<u32, ReadFaultSpec> faults;  // by the number of the read, counted from reads_seen
  u32 reads_seen = 0;
  std::vector<ReadRecord> log;  // the latest reads only
  u32 reads_issued = 0;
};

Disc& disc() {
  static Disc d;
  return d;
}

void close_all(Disc& d) {
  for (Entry& e : d.entries)
    if (e.fd >= 0) ::close(e.fd);
  d.entries.clear();
  d.by_path.clear();
  d.case_names.clear();
}

const fs::path& canonical_root(Disc& d) {
  if (!d.canonical_known) {
    std::error_code ec;
    d.canonical_root = fs::canonical(disc_root(), ec);
    if (ec) d.canonical_root.clear();
    d.canonical_known = true;
  }
  return d.canonical_root;
}

// The path's components below the root, with "." and ".." taken away; false when ".." would
// climb above the root or nothing is left.
bool relative_components(const char* path, std::string* out) {
  std::vector<std::string> parts;
  const char* p = path;
  while (*p) {
    const char* start = p;
    while (*p && *p != '/') ++p;
    std::string part(start, p);
    if (*p == '/') ++p;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  if (parts.empty()) return false;
  out->clear();
  for (const std::string& part : parts) {
    if (!out->empty()) *out += '/';
    *out += part;
  }
  return true;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The disc's names are matched without regard to case, as the console's disc does (the file
// library lower-cases every name it opens). An exact match wins; among others the first in
// name order, so that the choice does not depend on the host's directory order. A name found
// by a scan is remembered (and checked to be there still before it is used again).
fs::path resolve_ignoring_case(Disc& d, const fs::path& root, const std::string& rel) {
  fs::path at = root;
  std::error_code ec;
  for (const fs::path& part : fs::path(rel)) {
    const std::string name = part.string();
    if (fs::exists(at / name, ec)) {
      at /= name;
      continue;
    }
    const std::string asked = (at / name).string();
    auto known = d.case_names.find(asked);
    if (known != d.case_names.end() && fs::exists(at / known->second, ec)) {
      at /= known->second;
      continue;
    }
    std::string best;
    for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string candidate = it->path().filename().string();
      if (same_ignoring_case(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    if (best.empty()) return at / name;
    d.case_names[asked] = best;
    at /= best;
  }
  return at;
}

bool inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q)
    if (q == p.end() || *r != *q) return false;
  return q != p.end();
}

// Opens real (a canonical path inside root) one component at a time from the root, following
// no link at any step: whatever was changed in the folder since the lookup, the file opened is
// the one found inside it then, or none.
int open_confined(const fs::path& root, const fs::path& real) {
  const fs::path rel = real.lexically_relative(root);
  std::vector<std::string> parts;
  for (const fs::path& part : rel) parts.push_back(part.string());
  if (parts.empty()) return -1;
  int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t i = 0; dir >= 0 && i < parts.size(); ++i) {
    if (parts[i] == ".." || parts[i] == ".") {
      ::close(dir);
      return -1;
    }
    const bool last = i + 1 == parts.size();
    // Not blocking on a special file put in its place; it is refused as not regular.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (last ? O_NONBLOCK : O_DIRECTORY);
    const int next = ::openat(dir, parts[i].c_str(), flags);
    ::close(dir);
    dir = next;
  }
  return dir;
}

}  // namespace

void disc_set_root(const std::string& dir) {
  Disc& d = disc();
  close_all(d);
  d.root = dir;
  d.root_set = !dir.empty();
  d.canonical_known = false;
}

const std::string& disc_root() {
  Disc& d = disc();
  if (!d.root_set) {
    d.root = host::default_disc_dir();
    d.root_set = true;
  }
  return d.root;
}

s32 disc_lookup(const char* path) {
  if (!path) return -1;
  Disc& d = disc();
  std::string rel;
  if (!relative_components(path, &rel)) return -1;
  const fs::path& root = canonical_root(d);
  if (root.empty()) return -1;
  std::error_code ec;
  fs::path real = fs::canonical(resolve_ignoring_case(d, root, rel), ec);
  if (ec || !inside(root, real) || !fs::is_regular_file(real, ec)) return -1;
  auto it = d.by_path.find(rel);
  if (it != d.by_path.end()) {
    d.entries[it->second].host_path = real.string();
    return it->second;
  }
  s32 n = static_cast<s32>(d.entries.size());
  d.entries.push_back(Entry{real.string()});
  d.by_path.emplace(rel, n);
  return n;
}

static Entry* entry_at(s32 entry) {
  Disc& d = disc();
  if (entry < 0 || entry >= static_cast<s32>(d.entries.size())) return nullptr;
  return &d.entries[entry];
}

bool disc_acquire(s32 entry) {
  Entry* e = entry_at(entry);
  if (!e) return false;
  if (e->fd < 0) {
    const fs::path& root = canonical_root(disc());
    if (root.empty()) return false;
    int fd = open_confined(root, e->host_path);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFE0) {
      ::close(fd);
      return false;
    }
    e->fd = fd;
    e->length = static_cast<u32>(st.st_size);
  }
  ++e->users;
  return true;
}

void disc_release(s32 entry) {
  Entry* e = entry_at(entry);
  if (!e || e->users == 0) return;
  if (--e->users == 0) {
    ::close(e->fd);
    e->fd = -1;
  }
}

u32 disc_length(s32 entry) {
  Entry* e = entry_at(entry);
  return e ? e->length : 0;
}

s32 disc_read(s32 entry, void* dst, u32 length, u32 offset) {
  Entry* e = entry_at(entry);
  if (!e || e->fd < 0) return -1;
  u8* out = static_cast<u8*>(dst);
  u32 done = 0;
  while (done < length) {
    ssize_t n = ::pread(e->fd, out + done, length - done, static_cast<off_t>(offset) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<u32>(n);
  }
  if (done < length) std::memset(out + done, 0, length - done);
  os::note_memory_written(dst, length); // the drive's transfer, as the console's DMA
  return static_cast<s32>(length);
}

void disc_fail_read(u32 nth, ReadFault kind, u32 bytes) {
  if (nth == 0) return;
  Disc& d = disc();
  d.faults[d.reads_seen + nth] = ReadFaultSpec{kind, bytes};
}

void disc_clear_faults() { disc().faults.clear(); }

ReadFaultSpec disc_take_fault() {
  Disc& d = disc();
  ++d.reads_seen;
  auto it = d.faults.find(d.reads_seen);
  if (it == d.faults.end()) return {};
  ReadFaultSpec f = it->second;
  d.faults.erase(it);
  return f;
}

const std::vector<ReadRecord>& disc_read_log() { return disc().log; }
u32 disc_reads_issued() { return disc().reads_issued; }
void disc_log_read(u32 offset, u32 length) {
  Disc& d = disc();
  if (d.log.size() >= 4096) d.log.erase(d.log.begin(), d.log.begin() + 2048);
  d.log.push_back({offset, length});
  ++d.reads_issued;
}
void disc_reset_counters() {
  disc().log.clear();
  disc().reads_issued = 0;
}

}  // namespace dvd
