// The module resource table the dialog functions look templates up in.
#include <gtest/gtest.h>

#include "platform/resources/resource_table.h"

namespace {

// Exercises the table that maps a module, a resource type and a number or name to bytes. Modules
// are plain numbers cast to handles, used only as keys. The table outlives a single test, so each
// test uses its own module numbers and removes what it registered.
HMODULE fake_module(uintptr_t n) { return reinterpret_cast<HMODULE>(n); }

TEST(ResourceTable, LooksUpByModuleTypeAndNumberOrName) {
  const LPCWSTR dialog = MAKEINTRESOURCEW(PLAT_RT_DIALOG);
  ASSERT_TRUE(plat_resource_register(fake_module(0x10), dialog, MAKEINTRESOURCEW(148), {1}));
  ASSERT_TRUE(plat_resource_register(fake_module(0x20), dialog, MAKEINTRESOURCEW(148), {2}));
  ASSERT_TRUE(plat_resource_register(fake_module(0x10), dialog, u"Setup", {3}));
  struct find_case {
    const char* what;
    HMODULE module;
    LPCWSTR type;
    LPCWSTR name;
    int first_byte;  // -1: not found
  };
  // Each registered entry holds a different single byte, so the byte found tells which entry
  // answered: 148 gives 1 in module 0x10 and 2 in module 0x20.
  const find_case cases[] = {
      {"colliding numbers stay per module", fake_module(0x10), dialog, MAKEINTRESOURCEW(148), 1},
      {"the other module's", fake_module(0x20), dialog, MAKEINTRESOURCEW(148), 2},
      {"names without case", fake_module(0x10), dialog, u"SETUP", 3},
      {"another type", fake_module(0x10), MAKEINTRESOURCEW(PLAT_RT_STRING), MAKEINTRESOURCEW(148), -1},
      {"a number that is not there", fake_module(0x10), dialog, MAKEINTRESOURCEW(149), -1},
      {"no name", fake_module(0x10), dialog, nullptr, -1},
      {"an empty name", fake_module(0x10), dialog, u"", -1},
  };
  for (const find_case& c : cases) {
    SCOPED_TRACE(c.what);
    plat_resource_bytes b = plat_resource_find(c.module, c.type, c.name);
    EXPECT_EQ(b ? int((*b)[0]) : -1, c.first_byte);
  }
  // An empty name is refused at registration too, which matches the failed lookup above.
  EXPECT_FALSE(plat_resource_register(fake_module(0x10), dialog, u"", {4}));
  plat_resource_forget_module(fake_module(0x10));
  plat_resource_forget_module(fake_module(0x20));
}

// A found result must keep its bytes alive by itself: the caller may still be reading them when
// the entry is replaced or removed. The held result therefore stays {1, 2} while a new lookup
// gives {9}.
TEST(ResourceTable, HeldBytesOutliveReplacementAndRemoval) {
  const LPCWSTR dialog = MAKEINTRESOURCEW(PLAT_RT_DIALOG);
  ASSERT_TRUE(plat_resource_register(fake_module(0x30), dialog, MAKEINTRESOURCEW(5), {1, 2}));
  plat_resource_bytes held = plat_resource_find(fake_module(0x30), dialog, MAKEINTRESOURCEW(5));
  ASSERT_TRUE(held);
  ASSERT_TRUE(plat_resource_register(fake_module(0x30), dialog, MAKEINTRESOURCEW(5), {9}));
  EXPECT_EQ(*held, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(*plat_resource_find(fake_module(0x30), dialog, MAKEINTRESOURCEW(5)), std::vector<uint8_t>{9});
  EXPECT_TRUE(plat_resource_unregister(fake_module(0x30), dialog, MAKEINTRESOURCEW(5)));
  // The second removal finds nothing and says so, which shows that replacing had not stacked a
  // second entry under the key.
  EXPECT_FALSE(plat_resource_unregister(fake_module(0x30), dialog, MAKEINTRESOURCEW(5)));
  EXPECT_EQ(plat_resource_find(fake_module(0x30), dialog, MAKEINTRESOURCEW(5)), nullptr);
  EXPECT_EQ(*held, (std::vector<uint8_t>{1, 2}));
}

}  // namespace
