/*
 * Offers the host's setup calls and the test seams as free functions over pad::mux(). Nearly all
 * just forward; pad_host_load_script also reads the file and reports failures on standard error.
 */
#include "platform/pad/PadHost.h"

#include "platform/pad/PadMux.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

bool pad_host_load_script(const char* path) {
    // Binary mode leaves line endings as they are; the parser strips a trailing '\r' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "error: cannot read input script %s: %s\n", path,
                     std::strerror(errno));
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    // The path doubles as the script's name, so a parse error starts with it.
    if (!pad::mux().set_script(text.str(), path, &error)) {
        std::fprintf(stderr, "error: input script %s\n", error.c_str());
        return false;
    }
    return true;
}

bool pad_host_record_to(const char* path) { return pad::mux().record_to(path); }

void pad_host_set_keyboard_enabled(bool on) { pad::mux().set_keyboard_enabled(on); }

void pad_host_set_controllers_enabled(bool on) { pad::mux().set_controllers_enabled(on); }

void pad_host_shutdown() { pad::mux().shutdown(); }

void pad_test_reset() { pad::mux().clear(); }

// Mind the order: set_script takes the name before the error pointer.
bool pad_test_set_script(std::string_view text, std::string* error, std::string_view name) {
    return pad::mux().set_script(text, name, error);
}

u32 pad_test_last_motor_command(s32 chan) { return pad::mux().last_motor_command(chan); }

u32 pad_test_motor_command_count(s32 chan) { return pad::mux().motor_command_count(chan); }

u32 pad_test_reset_count(s32 chan) { return pad::mux().reset_count(chan); }

u32 pad_test_sampling_rate() { return pad::mux().sampling_rate(); }

u64 pad_test_read_count() { return pad::mux().reads(); }
