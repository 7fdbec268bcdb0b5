// Mapping a library's read-only segments ahead of their first use.
#include "platform/loader/code_ahead.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#ifndef MADV_POPULATE_READ
// Asks the kernel to map ahead the read-only segments of the loaded object that holds an address.
// plat_map_code_ahead passes a search through dl_iterate_phdr to map_if_holder, which skips
// objects until holds() accepts one, then advises on its segments and sets `found`.
#define MADV_POPULATE_READ 22
#endif

namespace {

struct search {
  uintptr_t address;
  bool found;
};

bool holds(const dl_phdr_info& info, uintptr_t address) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info.dlpi_phdr[i];
    const uintptr_t start = info.dlpi_addr + p.p_vaddr;
    if (p.p_type == PT_LOAD && address >= start && address - start < p.p_memsz) return true;
  }
  return false;
}

int map_if_holder(dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<search*>(data);
  if (!holds(*info, s->address)) return 0;
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    // Writable segments are left alone: the loader's relocations copy
    // their pages anyway.
    if (p.p_type != PT_LOAD || (p.p_flags & PF_W) || p.p_filesz == 0) continue;
    // madvise needs a page-aligned start, so the range grows outwards to whole pages: with
    // 4096-byte pages, 0x1234 to 0x2100 becomes 0x1000 to 0x3000.
    const uintptr_t start = (info->dlpi_addr + p.p_vaddr) & ~(page - 1);
    const uintptr_t end = (info->dlpi_addr + p.p_vaddr + p.p_filesz + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
  }
  s->found = true;
  // Nonzero ends the walk over loaded objects.
  return 1;
}

}  // namespace

bool plat_map_code_ahead(const void* address) {
  if (!address) return false;
  search s{reinterpret_cast<uintptr_t>(address), false};
  dl_iterate_phdr(map_if_holder, &s);
  return s.found;
}
