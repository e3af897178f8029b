// The three 256-entry tables through which the coverage build counts and
// dilates surface bytes. They are constant, so every overlay in the process
// shares them without any initialisation race.
#pragma once

#include <array>
#include <cstdint>

namespace text {

namespace coverage_tables_detail {

constexpr std::array<uint8_t, 256> make_bit_count() {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int n = 0;
    for (int b = 0; b < 8; ++b) n += (v >> b) & 1;
    table[v] = static_cast<uint8_t>(n);
  }
  return table;
}

// Bit 0 up to and including the highest set bit: (2 << highest) - 1.
constexpr std::array<uint8_t, 256> make_fill_down() {
  std::array<uint8_t, 256> table{};
  for (int v = 1; v < 256; ++v) {
    int highest = 7;
    while (((v >> highest) & 1) == 0) --highest;
    table[v] = static_cast<uint8_t>((2 << highest) - 1);
  }
  return table;
}

// The lowest set bit up to bit 7: (0xFF << lowest) & 0xFF.
constexpr std::array<uint8_t, 256> make_fill_up() {
  std::array<uint8_t, 256> table{};
  for (int v = 1; v < 256; ++v) {
    int lowest = 0;
    while (((v >> lowest) & 1) == 0) ++lowest;
    table[v] = static_cast<uint8_t>((0xFF << lowest) & 0xFF);
  }
  return table;
}

}  // namespace coverage_tables_detail

inline constexpr std::array<uint8_t, 256> bit_count = coverage_tables_detail::make_bit_count();
inline constexpr std::array<uint8_t, 256> fill_down = coverage_tables_detail::make_fill_down();
inline constexpr std::array<uint8_t, 256> fill_up = coverage_tables_detail::make_fill_up();

static_assert(fill_down[0x01] == 0x01 && fill_down[0x05] == 0x07 && fill_down[0x10] == 0x1F && fill_down[0x80] == 0xFF);
static_assert(fill_up[0x01] == 0xFF && fill_up[0x08] == 0xF8 && fill_up[0xA0] == 0xE0 && fill_up[0x80] == 0x80);
static_assert(fill_down[0] == 0 && fill_up[0] == 0 && bit_count[0xFF] == 8);

}  // namespace text
