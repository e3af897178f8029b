// The processor's SIMD extensions, found once. Each folder with SIMD kernels
// fills a table of function pointers from these flags at start-up; a test
// fills a table of its own from any subset to run every path this machine
// has against the plain one.
#pragma once

#include <cstdint>
#include <vector>

namespace base {

enum CpuFlag : uint32_t {
  kCpuSse2 = 1u << 0,
  kCpuAvx2 = 1u << 1,
};

inline uint32_t detect_cpu_flags() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  uint32_t flags = 0;
  if (__builtin_cpu_supports("sse2")) flags |= kCpuSse2;
  if (__builtin_cpu_supports("avx2")) flags |= kCpuAvx2;
  return flags;
#else
  return 0;
#endif
}

// What this processor runs.
inline uint32_t cpu_flags() {
  static const uint32_t flags = detect_cpu_flags();
  return flags;
}

// The flag sets a test runs the tables with to reach every path this
// processor has: none, then each flag it has added in turn.
inline std::vector<uint32_t> cpu_flag_levels() {
  std::vector<uint32_t> levels{0};
  for (uint32_t flag : {kCpuSse2, kCpuAvx2})
    if (cpu_flags() & flag) levels.push_back(levels.back() | flag);
  return levels;
}

}  // namespace base
