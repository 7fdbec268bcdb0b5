// Watched values over a scripted run: pushes only when time moves forward,
// NA until enough steps have passed, names without regard to case.
#include <gtest/gtest.h>

#include <map>

#include "engine/foundation/na_value.h"
#include "ui/core/value_manager.h"

namespace {

// A run whose values are set by the test.
struct run {
  std::map<std::u16string, float> values;
  CValueManager::value_reader reader() {
    return [this](const std::u16string& name) {
      auto it = values.find(name);
      return it == values.end() ? na_value() : it->second;
    };
  }
};

TEST(ValueManager, RecordsWhenTimeMovesForward) {
  CValueManager manager;
  run r;
  manager.AddVariable(u"Population");
  for (float t : {0.0f, 1.0f, 2.0f}) {
    r.values = {{u"time", t}, {u"Population", 100 + t}};
    manager.Record(r.reader());
  }
  // Watched after three steps: NA at 3 and 4 for two more steps.
  manager.AddVariable(u"Births");
  manager.AddVariable(u"POPULATION");  // already watched
  r.values = {{u"time", 3.0f}, {u"Population", 103}, {u"Births", 7}};
  manager.Record(r.reader());
  manager.Record(r.reader());  // the same time: nothing recorded
  EXPECT_EQ(manager.GetValueAt(0, u"population"), 103.0f);
  EXPECT_EQ(manager.GetValueAt(3, u"Population"), 100.0f);
  EXPECT_TRUE(is_na(manager.GetValueAt(4, u"Population")));
  EXPECT_EQ(manager.GetValueAt(0, u"Births"), 7.0f);
  EXPECT_TRUE(is_na(manager.GetValueAt(1, u"Births")));
  EXPECT_TRUE(is_na(manager.GetValueAt(5, u"Births")));
  EXPECT_TRUE(is_na(manager.GetValueAt(-1, u"Births")));
  EXPECT_TRUE(is_na(manager.GetValueAt(0, u"Deaths")));

  // A rerun from an earlier time: the first call only keeps the time.
  r.values = {{u"time", 0.0f}, {u"Population", 50}, {u"Births", 1}};
  manager.Record(r.reader());
  EXPECT_EQ(manager.GetValueAt(0, u"Population"), 103.0f);
  EXPECT_EQ(manager.GetLastTime(), 0.0f);
  r.values = {{u"time", 1.0f}, {u"Population", 51}, {u"Births", 2}};
  manager.Record(r.reader());
  EXPECT_EQ(manager.GetValueAt(0, u"Population"), 51.0f);
  EXPECT_EQ(manager.GetValueAt(1, u"Population"), 103.0f);

  // A project opened: every name forgotten until watched again.
  manager.RemoveAll();
  EXPECT_TRUE(is_na(manager.GetValueAt(0, u"Population")));
  EXPECT_EQ(manager.GetLastTime(), 1.0f);
  manager.AddVariable(u"Population");
  EXPECT_TRUE(is_na(manager.GetValueAt(0, u"Population")));
}

}  // namespace
