#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace glitchmill {
namespace crc32_detail {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
inline constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

// Slicing by eight: table k holds the CRC of a byte followed by k zero bytes, so that eight bytes
// fold into the register with eight independent look-ups instead of eight dependent ones.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeSlices() {
  std::array<std::array<std::uint32_t, 256>, 8> slices{};
  slices[0] = MakeTable();
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::uint32_t n = 0; n < 256; ++n) {
      const std::uint32_t previous = slices[k - 1][n];
      slices[k][n] = slices[0][previous & 0xFF] ^ (previous >> 8);
    }
  }
  return slices;
}
inline constexpr std::array<std::array<std::uint32_t, 256>, 8> kSlices = MakeSlices();

}  // namespace crc32_detail

// CRC-32 as zip, PNG and BPS patches use it (reflected polynomial EDB88320), fed in pieces:
// Crc32 crc; crc.Add(a, n); crc.Add(b, m); crc.Value().
class Crc32 {
 public:
  void Add(const std::uint8_t* bytes, std::size_t length) {
    const auto& t = crc32_detail::kSlices;
    std::uint32_t crc = state_;
    std::size_t k = 0;
    for (; k + 8 <= length; k += 8) {
      // Little-endian by construction, whatever the machine's order.
      const std::uint32_t low =
          crc ^ (std::uint32_t{bytes[k]} | std::uint32_t{bytes[k + 1]} << 8 |
                 std::uint32_t{bytes[k + 2]} << 16 | std::uint32_t{bytes[k + 3]} << 24);
      crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^
            t[4][low >> 24] ^ t[3][bytes[k + 4]] ^ t[2][bytes[k + 5]] ^ t[1][bytes[k + 6]] ^
            t[0][bytes[k + 7]];
    }
    for (; k < length; ++k) crc = t[0][(crc ^ bytes[k]) & 0xFF] ^ (crc >> 8);
    state_ = crc;
  }
  void Add(std::uint8_t byte) { Add(&byte, 1); }

  // `count` zero bytes, in steps that double: the gigabytes of a sparse file's holes cost
  // nothing like their size.
  void AddZeros(std::uint64_t count) {
    // Zero bytes change the register linearly; the operator for one zero bit, squared up.
    std::uint32_t odd[32];
    std::uint32_t even[32];
    odd[0] = 0xEDB88320u;
    for (int n = 1; n < 32; ++n) odd[n] = std::uint32_t{1} << (n - 1);
    Square(even, odd);  // two zero bits
    Square(odd, even);  // four
    while (count != 0) {
      Square(even, odd);
      if ((count & 1) != 0) state_ = Times(even, state_);
      count >>= 1;
      if (count == 0) break;
      Square(odd, even);
      if ((count & 1) != 0) state_ = Times(odd, state_);
      count >>= 1;
    }
  }

  // A piece of a file: all zeros (a hole) goes the quick way.
  void AddPiece(const std::uint8_t* bytes, std::size_t length) {
    static constexpr std::uint8_t kZeros[4096] = {};
    std::size_t zeros = 0;
    while (zeros < length) {
      const std::size_t step = std::min(sizeof kZeros, length - zeros);
      if (std::memcmp(bytes + zeros, kZeros, step) != 0) break;
      zeros += step;
    }
    if (zeros == length) {
      AddZeros(length);
    } else {
      Add(bytes, length);
    }
  }

  std::uint32_t Value() const { return ~state_; }

 private:
  static std::uint32_t Times(const std::uint32_t* matrix, std::uint32_t vector) {
    std::uint32_t sum = 0;
    for (; vector != 0; vector >>= 1, ++matrix) {
      if ((vector & 1) != 0) sum ^= *matrix;
    }
    return sum;
  }
  static void Square(std::uint32_t* square, const std::uint32_t* matrix) {
    for (int n = 0; n < 32; ++n) square[n] = Times(matrix, matrix[n]);
  }

  std::uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace glitchmill
