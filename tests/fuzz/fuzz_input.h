// Reads a fuzz input front to back: little-endian integers for the
// parameters, then the rest as the payload. Past the end everything reads 0,
// so every input, however short, is a valid case. Seeds are laid out the
// same way (tests/fuzz/make_seeds.py).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  template <typename T>
  T take() {
    T value{};
    const size_t n = sizeof(T) < size_ - at_ ? sizeof(T) : size_ - at_;
    std::memcpy(&value, data_ + at_, n);
    at_ += n;
    return value;
  }
  // An integer in [lo, hi] from the next bytes.
  int32_t in_range(int32_t lo, int32_t hi) {
    const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
    const uint32_t v = take<uint32_t>();
    return span == 0 ? static_cast<int32_t>(v) : lo + static_cast<int32_t>(v % span);
  }
  const uint8_t* rest() const { return data_ + at_; }
  size_t rest_size() const { return size_ - at_; }
  std::string rest_string() const { return std::string(reinterpret_cast<const char*>(rest()), rest_size()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Ends the run with a message libFuzzer records as a crash with its input.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz
