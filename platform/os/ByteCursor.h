#pragma once
// Bounds-checked readers and writers over byte buffers, with explicit byte order.
//
// A cursor never touches memory outside its buffer. An access that does not fit sets the
// error flag, reads as 0 (writes nothing at all, not even part of the value) and leaves the
// position where it was. The flag is sticky: after the first failure every later access
// fails too, so a format reader can read a run of fields and check ok() once at the end.
#include <bit>
#include <cstring>
#include <span>

#include "platform/os/OSTypes.h"

namespace os {

namespace bytes {
template <class T> inline T fromBig(T v) {
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof(T) == 2) return __builtin_bswap16(v);
    else if constexpr (sizeof(T) == 4) return __builtin_bswap32(v);
    else return __builtin_bswap64(v);
  } else {
    return v;
  }
}
template <class T> inline T fromLittle(T v) {
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof(T) == 2) return __builtin_bswap16(v);
    else if constexpr (sizeof(T) == 4) return __builtin_bswap32(v);
    else return __builtin_bswap64(v);
  } else {
    return v;
  }
}
}  // namespace bytes

// Reads from a const byte buffer. The member functions are named after the field they read
// (`r.be32()`, `r.u8()`); inside the class the std names stand in for the short type names.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, std::size_t size) : p_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  explicit ByteReader(std::span<const std::uint8_t> s) : p_(s.data()), size_(s.size()) {}

  std::uint8_t u8() { return fits(1) ? p_[pos_++] : 0; }
  std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
  std::uint16_t be16() { return get<std::uint16_t, true>(); }
  std::uint32_t be32() { return get<std::uint32_t, true>(); }
  std::uint64_t be64() { return get<std::uint64_t, true>(); }
  std::int16_t bes16() { return static_cast<std::int16_t>(be16()); }
  std::int32_t bes32() { return static_cast<std::int32_t>(be32()); }
  float bef32() { return std::bit_cast<float>(be32()); }
  std::uint16_t le16() { return get<std::uint16_t, false>(); }
  std::uint32_t le32() { return get<std::uint32_t, false>(); }
  std::uint64_t le64() { return get<std::uint64_t, false>(); }
  std::int16_t les16() { return static_cast<std::int16_t>(le16()); }
  std::int32_t les32() { return static_cast<std::int32_t>(le32()); }
  float lef32() { return std::bit_cast<float>(le32()); }

  // Copies n bytes to out; on failure out is left untouched.
  bool bytes(void* out, std::size_t n) {
    if (!fits(n)) return false;
    if (n) std::memcpy(out, p_ + pos_, n);
    pos_ += n;
    return true;
  }
  // The next n bytes in place (empty on failure), and a reader over them.
  std::span<const std::uint8_t> view(std::size_t n) {
    if (!fits(n)) return {};
    std::span<const std::uint8_t> s(p_ + pos_, n);
    pos_ += n;
    return s;
  }
  ByteReader sub(std::size_t n) {
    auto s = view(n);
    ByteReader r(s);
    if (failed_) r.failed_ = true;
    return r;
  }
  bool skip(std::size_t n) {
    if (!fits(n)) return false;
    pos_ += n;
    return true;
  }
  // Any position from 0 to size() inclusive.
  bool seek(std::size_t pos) {
    if (failed_ || pos > size_) return fail();
    pos_ = pos;
    return true;
  }

  std::size_t pos() const { return pos_; }
  std::size_t size() const { return size_; }
  std::size_t remaining() const { return size_ - pos_; }
  bool atEnd() const { return pos_ == size_; }
  bool ok() const { return !failed_; }
  bool failed() const { return failed_; }
  const std::uint8_t* data() const { return p_; }

 private:
  bool fail() { failed_ = true; return false; }
  bool fits(std::size_t n) {
    if (failed_ || n > size_ - pos_) return fail();
    return true;
  }
  template <class T, bool Big> T get() {
    if (!fits(sizeof(T))) return 0;
    T v;
    std::memcpy(&v, p_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return Big ? bytes::fromBig(v) : bytes::fromLittle(v);
  }

  const std::uint8_t* p_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// Writes into a fixed byte buffer. The setters return false when the value did not fit.
class ByteWriter {
 public:
  ByteWriter() = default;
  ByteWriter(void* data, std::size_t size) : p_(static_cast<std::uint8_t*>(data)), size_(size) {}
  explicit ByteWriter(std::span<std::uint8_t> s) : p_(s.data()), size_(s.size()) {}

  bool u8(std::uint8_t v) {
    if (!fits(1)) return false;
    p_[pos_++] = v;
    return true;
  }
  bool s8(std::int8_t v) { return u8(static_cast<std::uint8_t>(v)); }
  bool be16(std::uint16_t v) { return put<std::uint16_t, true>(v); }
  bool be32(std::uint32_t v) { return put<std::uint32_t, true>(v); }
  bool be64(std::uint64_t v) { return put<std::uint64_t, true>(v); }
  bool bef32(float v) { return be32(std::bit_cast<std::uint32_t>(v)); }
  bool le16(std::uint16_t v) { return put<std::uint16_t, false>(v); }
  bool le32(std::uint32_t v) { return put<std::uint32_t, false>(v); }
  bool le64(std::uint64_t v) { return put<std::uint64_t, false>(v); }
  bool lef32(float v) { return le32(std::bit_cast<std::uint32_t>(v)); }

  bool bytes(const void* in, std::size_t n) {
    if (!fits(n)) return false;
    if (n) std::memcpy(p_ + pos_, in, n);
    pos_ += n;
    return true;
  }
  bool fill(std::uint8_t v, std::size_t n) {
    if (!fits(n)) return false;
    if (n) std::memset(p_ + pos_, v, n);
    pos_ += n;
    return true;
  }
  // Moves past n bytes, leaving them as they are.
  bool skip(std::size_t n) {
    if (!fits(n)) return false;
    pos_ += n;
    return true;
  }
  bool seek(std::size_t pos) {
    if (failed_ || pos > size_) return fail();
    pos_ = pos;
    return true;
  }

  std::size_t pos() const { return pos_; }
  std::size_t size() const { return size_; }
  std::size_t remaining() const { return size_ - pos_; }
  bool ok() const { return !failed_; }
  bool failed() const { return failed_; }
  std::uint8_t* data() const { return p_; }

 private:
  bool fail() { failed_ = true; return false; }
  bool fits(std::size_t n) {
    if (failed_ || n > size_ - pos_) return fail();
    return true;
  }
  template <class T, bool Big> bool put(T v) {
    if (!fits(sizeof(T))) return false;
    if constexpr (Big) v = bytes::fromBig(v);
    else v = bytes::fromLittle(v);
    std::memcpy(p_ + pos_, &v, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }

  std::uint8_t* p_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace os
