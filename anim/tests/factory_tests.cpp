// The plug-in's kinds by name, and the base record every kind ends with.
#include <gtest/gtest.h>

#include <memory>

#include "anim/kind_table.h"
#include "anim/kinds/meter.h"
#include "anim/tests/anim_test_support.h"

namespace {

using anim_test::anim_ptr;

TEST(AnimFactory, ListsThirteenKindsAfterWhatTheArrayHeld) {
  CStringArray names;
  names.Add(u"first");
  names.Add(u"second");
  // The result counts the names added, not the array's new size: 2 held before plus 13 makes the
  // 15 checked next.
  EXPECT_EQ(ListAnimationNames(&names), 13);
  ASSERT_EQ(names.GetSize(), 15);
  const char16_t* expected[] = {u"first", u"second", u"Meter", u"Bar", u"Speedo", u"Digital Counter",
                                u"Graphic Triple Trigger", u"Multi-Coloured Bar", u"Compass", u"Histogram",
                                u"Oscilloscope", u"Custom Shaped Bar", u"3D Meter", u"Pie", u"Text"};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(names[i], CString(expected[i])) << i;
}

TEST(AnimFactory, NamesMatchWholeAndWithoutRegardToCase) {
  struct row {
    const char16_t* name;
    bool made;
  } rows[] = {{u"meter", true}, {u"METER", true}, {u"Meter", true}, {u"Meter ", false},
              {u"", false},      {u"Gauge", false}, {nullptr, false}};
  for (const row& r : rows) {
    anim_ptr a(CreateAnimationByName(r.name));
    EXPECT_EQ(a != nullptr, r.made) << (r.name ? CString(r.name).ToUtf8() : "null");
    if (a) {
      // A non-null object is not enough; the name must have made the Meter class itself.
      EXPECT_NE(dynamic_cast<CAnimMeter*>(a.get()), nullptr);
    }
  }
}

// Serialize puts the base record last, so its five 4-byte fields are found by counting 20 bytes
// back from the end, whatever the Meter writes before them.
TEST(AnimBase, TheBaseRecordReadsBackAndItsVersionIsNotLookedAt) {
  CAnimMeter meter;
  meter.m_bUseRunValue = 1;
  meter.m_bTimeFromEngine = 0;
  meter.m_fDisplayTime = 12.5f;
  meter.m_nTimeChoice = 1;
  const std::vector<uint8_t> bytes = anim_test::Store(&meter);
  ASSERT_GE(bytes.size(), 20u);
  // The last twenty bytes: version 1 and the four fields.
  anim_test::record base;
  base.base(1, 0, 12.5f, 1);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 20, bytes.end()), base.bytes);
  // Another version number reads the same fields.
  std::vector<uint8_t> other = bytes;
  // Integers are stored low byte first, so this one byte turns the version from 1 into 9 and
  // leaves the other fields alone.
  other[other.size() - 20] = 9;
  CAnimMeter loaded;
  bool whole = false;
  ASSERT_TRUE(anim_test::Load(&loaded, other, &whole));
  EXPECT_TRUE(whole);
  EXPECT_EQ(loaded.m_bUseRunValue, 1);
  EXPECT_EQ(loaded.m_bTimeFromEngine, 0);
  EXPECT_EQ(loaded.m_fDisplayTime, 12.5f);
  EXPECT_EQ(loaded.m_nTimeChoice, 1);
}

// GetVariableName hands back the very pointer given to SetValue, which is why addresses are
// compared and not texts. A clone copies settings such as m_bUseRunValue but starts with a null
// name pointer.
TEST(AnimBase, ACloneHasNoVariableNameUntilItTakesAValue) {
  CAnimMeter meter;
  meter.m_bUseRunValue = 1;
  CString name = u"Population";
  meter.SetValue(3.0f, &name);
  EXPECT_EQ(meter.GetVariableName(), &name);
  anim_ptr copy(meter.Clone(nullptr));
  EXPECT_EQ(copy->GetVariableName(), nullptr);
  EXPECT_EQ(copy->m_bUseRunValue, 1);
}

}  // namespace
