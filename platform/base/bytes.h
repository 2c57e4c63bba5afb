/*
 * Reads and writes integers in a stated byte order by shifting single bytes, so the host's own
 * order doesn't matter. Reads share one bounds check, Take, whose failure persists: a caller can
 * read a whole record and test Ok() once at the end. The reader only refers to its bytes, which
 * must outlive it, while the writer appends to a vector it owns.
 */
#pragma once
// Little- and big-endian readers and writers over byte buffers. A reader never reads past its
// buffer: a short read sets the failure flag and gives 0.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kbase {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : d_(data) {}
  ByteReader(const void* data, std::size_t size) : d_(static_cast<const std::uint8_t*>(data), size) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Remaining() const { return ok_ ? d_.size() - pos_ : 0; }
  bool Ok() const { return ok_; }
  bool Skip(std::size_t n) { return Take(n) != nullptr; }
  // The end itself is a valid position. A good seek does not clear an earlier failure.
  bool Seek(std::size_t pos) {
    if (pos > d_.size()) { ok_ = false; return false; }
    pos_ = pos;
    return true;
  }

  std::uint8_t U8() { auto p = Take(1); return p ? p[0] : 0; }
  std::uint16_t Le16() { auto p = Take(2); return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0; }
  std::uint16_t Be16() { auto p = Take(2); return p ? static_cast<std::uint16_t>((p[0] << 8) | p[1]) : 0; }
  std::uint32_t Le32() {
    auto p = Take(4);
    // Each byte is widened before shifting, so a high top byte cannot overflow int. Bytes 78 56 34
    // 12 give 0x12345678.
    return p ? (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24) : 0;
  }
  std::uint32_t Be32() {
    auto p = Take(4);
    return p ? (std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[0]) << 24) : 0;
  }
  // Copies n bytes into out; on a short buffer copies nothing and fails.
  bool Bytes(void* out, std::size_t n) {
    auto p = Take(n);
    if (!p) return false;
    if (n) std::memcpy(out, p, n);
    return true;
  }

 private:
  const std::uint8_t* Take(std::size_t n) {
    // Comparing n with the remainder avoids a pos_ + n that could wrap. The subtraction holds
    // because Seek and Take keep pos_ within the size.
    if (!ok_ || n > d_.size() - pos_) { ok_ = false; return nullptr; }
    const std::uint8_t* p = d_.data() + pos_;
    pos_ += n;
    return p;
  }
  std::span<const std::uint8_t> d_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  void U8(std::uint8_t v) { b_.push_back(v); }
  void Le16(std::uint16_t v) { U8(v & 0xFF); U8(v >> 8); }
  void Be16(std::uint16_t v) { U8(v >> 8); U8(v & 0xFF); }
  // The low half goes first: 0x12345678 is written as 78 56 34 12.
  void Le32(std::uint32_t v) { Le16(v & 0xFFFF); Le16(v >> 16); }
  void Be32(std::uint32_t v) { Be16(v >> 16); Be16(v & 0xFFFF); }
  void Bytes(const void* p, std::size_t n) {
    auto c = static_cast<const std::uint8_t*>(p);
    // The source must not lie in this writer's own vector, since insert does not allow that.
    b_.insert(b_.end(), c, c + n);
  }
  void Zeros(std::size_t n) { b_.insert(b_.end(), n, 0); }
  std::size_t Size() const { return b_.size(); }
  const std::vector<std::uint8_t>& Data() const { return b_; }
  std::vector<std::uint8_t>& Data() { return b_; }

 private:
  std::vector<std::uint8_t> b_;
};

}  // namespace kbase
