// The batch program's heap on huge pages, checked in a program of its own
// (a test program's allocator may be a sanitizer's): the blocks made after
// the reserve begin on memory the kernel was asked to back with huge pages,
// and the heap stays sound through blocks of every size, more than the
// reserve in all. Exit 0 when both hold, 77 when the kernel offers no huge
// pages (the soundness is still checked), 1 with what failed.
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/huge_heap.h"

namespace {

constexpr size_t RESERVE = size_t{16} << 20;
constexpr uintptr_t HUGE = uintptr_t{2} << 20;

bool kernel_offers_huge_pages() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return !modes.empty() && modes.find("[never]") == std::string::npos;
}

// The flags of the mapping holding `at`, from /proc/self/smaps.
std::string mapping_flags(const void* at) {
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool inside = false;
  const auto a = reinterpret_cast<uintptr_t>(at);
  while (std::getline(in, line)) {
    unsigned long from, to;
    char dash;
    if (std::sscanf(line.c_str(), "%lx%c%lx ", &from, &dash, &to) == 3 && dash == '-')
      inside = a >= from && a < to;
    else if (inside && line.rfind("VmFlags:", 0) == 0)
      return line;
  }
  return {};
}

bool heap_stays_sound() {
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  size_t total = 0;
  for (size_t i = 0; total < 2 * RESERVE; ++i) {
    const size_t size = i % 7 == 0 ? (size_t{1} << 20) + i : 16 + (i * 37) % 9000;
    auto* p = static_cast<unsigned char*>(malloc(size));
    if (!p) return false;
    std::memset(p, int(i & 0xff), size);
    blocks.emplace_back(p, size);
    total += size;
  }
  for (size_t i = 0; i < blocks.size(); i += 2) {
    free(blocks[i].first);
    blocks[i].first = static_cast<unsigned char*>(malloc(blocks[i].second));
    if (!blocks[i].first) return false;
    std::memset(blocks[i].first, int(i & 0xff), blocks[i].second);
  }
  bool sound = true;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto [p, size] = blocks[i];
    for (size_t at : {size_t{0}, size / 2, size - 1}) sound = sound && p[at] == (i & 0xff);
    free(p);
  }
  return sound;
}

}  // namespace

int main() {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  reserve_heap_on_huge_pages(RESERVE);
  void* block = malloc(size_t{4} << 20);
  const std::string flags = mapping_flags(block);
  // The address is taken before the block is freed; GCC 12 moves the
  // remainder past the free and then warns of a use after it.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
  const uintptr_t offset = reinterpret_cast<uintptr_t>(block) % HUGE;
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  free(block);
  if (!heap_stays_sound()) {
    std::puts("the heap lost a block's bytes");
    return 1;
  }
  if (!kernel_offers_huge_pages()) {
    std::puts("the kernel offers no huge pages");
    return 77;
  }
  if (flags.find(" hg") == std::string::npos || offset != 16) {
    std::printf("the block after the reserve is not on huge pages: %s, %lu bytes into its 2 MB\n", flags.c_str(),
                static_cast<unsigned long>(offset));
    return 1;
  }
  std::puts("heap on huge pages");
  return 0;
}
