#pragma once
// A batch program's heap on huge pages.
#include <cstddef>

// Grows the heap's top by `bytes`, asks the kernel for huge pages over its
// whole 2 MB pages and leaves it free, so that the blocks the program makes
// next are carved from it. Where the kernel gives no huge pages, or the heap
// is not the C library's own, nothing changes. For a program that fills a
// few megabytes once and ends: where every page first touched is dear (a
// machine under shadow paging pays about as much for one 4 KB page as for a
// whole huge page), a model's blocks, a run's arena and a table's buffers
// faulting in 4 KB at a time cost more than the work done in them. The
// caller has the C library take blocks of `bytes` from the heap and keep
// freed space there (its mapping and trim thresholds above `bytes`).
void reserve_heap_on_huge_pages(size_t bytes);
