/*
 * Gives a test its own disc root and brings the shared disc state to a known start. The read
 * queue, root, faults and drive status are global, so both constructor and destructor reset them,
 * and the lifetimes of two such objects must not overlap.
 */
#pragma once
// A disc folder in a temporary directory, removed again with the object.
#include "platform/dvd/DVD.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/DvdReadQueue.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TempDisc {
  std::filesystem::path dir;

  TempDisc() {
    std::string templ = (std::filesystem::temp_directory_path() / "discXXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the writable string.
    dir = mkdtemp(templ.data());
    dvd::read_queue_clear();
    dvd::disc_set_root((dir / "disc").string());
    std::filesystem::create_directories(dir / "disc");
    dvd::disc_clear_faults();
    dvd::disc_reset_counters();
    dvd_test_set_drive_status(0);
  }
  ~TempDisc() {
    dvd::read_queue_clear();
    dvd::disc_set_root("");
    dvd::disc_clear_faults();
    dvd_test_set_drive_status(0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path root() const { return dir / "disc"; }

  // A file of n bytes whose byte i is pattern(i); returns the bytes.
  std::vector<unsigned char> file(const std::string& rel, std::size_t n) const {
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = pattern(i);
    auto path = root() / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(n));
    return bytes;
  }

  // The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0, byte 256 is 1.
  static unsigned char pattern(std::size_t i) {
    return static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
  }
};
