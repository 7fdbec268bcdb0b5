// A loaded library's read-only segments are mapped ahead for the object that
// holds the address given, and nothing is done for an address no loaded
// object holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/loader/code_ahead.h"

namespace {

TEST(code_ahead, maps_the_holder_of_an_address_and_nothing_for_other_memory) {
  // The platform library's code, and the C library's.
  EXPECT_TRUE(plat_map_code_ahead(reinterpret_cast<const void*>(&plat_map_code_ahead)));
  EXPECT_TRUE(plat_map_code_ahead(reinterpret_cast<const void*>(&std::abort)));
  // Memory of no loaded object.
  auto heap = std::make_unique<char[]>(1 << 20);
  EXPECT_FALSE(plat_map_code_ahead(heap.get() + (1 << 19)));
  EXPECT_FALSE(plat_map_code_ahead(nullptr));
}

}  // namespace
