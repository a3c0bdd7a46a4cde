#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/failure.h"

namespace glitchmill {

// Reads a patch front to back, for the IPS and the BPS reader alike: every part it takes must be
// there, or the patch is refused saying what it ends inside. Refusals are kPatchErrorKind
// failures, "This is not {format}: {why}.".
class PatchReader {
 public:
  // Reads `patch` from `at` up to `end`; `format` names what the patch should be ("a whole IPS
  // patch").
  PatchReader(std::span<const std::uint8_t> patch, std::size_t at, std::size_t end,
              const char* format)
      : patch_(patch), at_(at), end_(end), format_(format) {}

  [[noreturn]] void Refuse(const std::string& why) const {
    throw Failure(kPatchErrorKind, std::string("This is not ") + format_ + ": " + why + ".");
  }

  std::size_t Left() const { return end_ - at_; }
  bool AtEnd() const { return at_ >= end_; }
  // Whether the next bytes are `expected`.
  bool Sees(std::span<const std::uint8_t> expected) const {
    return Left() >= expected.size() &&
           std::equal(expected.begin(), expected.end(), patch_.begin() + at_);
  }

  void Need(std::size_t count, const std::string& part) const {
    if (Left() < count) Refuse("it ends inside " + part);
  }
  // The next `count` bytes, which must be there.
  const std::uint8_t* Take(std::size_t count, const std::string& part) {
    Need(count, part);
    const std::uint8_t* taken = patch_.data() + at_;
    at_ += count;
    return taken;
  }
  // A number of `bytes` bytes, the highest first.
  std::uint64_t BigEndian(int bytes, const std::string& part) {
    const std::uint8_t* taken = Take(static_cast<std::size_t>(bytes), part);
    std::uint64_t value = 0;
    for (int k = 0; k < bytes; ++k) value = value << 8 | taken[k];
    return value;
  }
  // A BPS number: seven bits a byte, low first, the last byte marked by its high bit, each
  // continuation counting one more. Nine bytes at the most, which already pass any size a file
  // can have.
  std::uint64_t BpsNumber() {
    std::uint64_t value = 0;
    std::uint64_t shift = 1;
    for (int bytes = 0;; ++bytes) {
      if (AtEnd()) Refuse("it ends inside a number");
      if (bytes == 9) Refuse("a number is too long");
      const std::uint8_t x = patch_[at_++];
      value += (x & 0x7F) * shift;
      if ((x & 0x80) != 0) return value;
      shift <<= 7;
      value += shift;
    }
  }

 private:
  std::span<const std::uint8_t> patch_;
  std::size_t at_;
  std::size_t end_;
  const char* format_;
};

}  // namespace glitchmill
