#pragma once
// Binary search in tables of integer pairs.
#include <cstdint>

struct int_pair {
  int32_t first;
  int32_t second;
};

// Index of the pair whose second member is `key`, in `pairs` sorted by their
// second members; -1 when there is none.
int pair_binary_search(const int_pair* pairs, int count, int32_t key);
