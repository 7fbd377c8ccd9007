/*
 * Works on descriptor 2 itself, so output that bypasses stdio is caught too; each query rereads
 * the whole file.
 */
#pragma once
// Standard error into a temporary file while the object lives, readable at any time.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class StderrFile {
  public:
    explicit StderrFile(const std::string& stem)
        : path_(std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(getpid()) + ".log")) {
        // Text buffered so far must reach the old target before the switch.
        std::fflush(stderr);
        saved_ = dup(2);
        std::FILE* f = std::fopen(path_.c_str(), "w");
        dup2(fileno(f), 2);
        // Descriptor 2 is a duplicate and keeps the file open after this.
        std::fclose(f);
    }
    ~StderrFile() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::filesystem::remove(path_);
    }
    StderrFile(const StderrFile&) = delete;
    StderrFile& operator=(const StderrFile&) = delete;

    std::string text() const {
        std::fflush(stderr);
        std::ifstream in(path_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The last n characters.
    std::string tail(size_t n = 2500) const {
        const std::string s = text();
        // With 3000 characters and n = 2500 the copy starts at 500; shorter text comes back whole.
        return s.substr(s.size() > n ? s.size() - n : 0);
    }
    // An offset from beyond the end of the text gives false.
    bool has(const std::string& line, size_t from = 0) const { return text().find(line, from) != std::string::npos; }

  private:
    std::filesystem::path path_;
    int saved_ = -1;
};
