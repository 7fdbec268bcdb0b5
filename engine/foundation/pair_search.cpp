// Binary search in tables of integer pairs.
#include "engine/foundation/pair_search.h"

// An empty table returns -1 at once. If several pairs share the key, whichever is probed first is
// returned.
int pair_binary_search(const int_pair* pairs, int count, int32_t key) {
  int low = 0, high = count - 1;
  while (low <= high) {
    int mid = low + (high - low) / 2;
    if (pairs[mid].second == key) return mid;
    if (pairs[mid].second < key)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return -1;
}
