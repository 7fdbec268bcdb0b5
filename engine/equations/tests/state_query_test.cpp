// Queries on the contents of batch queues and conveyors.
#include <cfloat>

#include "engine/equations/tests/state_test_support.h"

namespace {

// Checks the answers query_function_state gives for hand-made records of batch queues and
// conveyors. The table tests place a record, set the clock and then ask by the slot the record
// drives, not by its index. The clock matters because ages count from the current time and
// conveyor positions from the time step.
struct query_case {
  const char* name;
  int query;
  double a, b;
  double expected;
};

class StateQueryTest : public StateRecordTest {};

// A batch queue at time 10 holding (entered 2, 3 units), (5, 4), (8, 0), (9, 2).
const query_case BATCH[] = {
    {"OldestAge", 137, 0, 0, 8},
    {"QuantityAged2To6", 138, 2, 6, 4},
    {"QuantityAgedOpenBounds", 138, double(na_value()), double(na_value()), 9},
    {"AverageAgeFirst5", 139, 5, 0, 6.8},
    {"AverageAgeAll", 139, 0, 0, 10 - 44.0 / 9},
    {"ValueQueriesAreNotForBatches", 140, 0, 0, double(na_value())},
    {"UnknownQuery", 150, 0, 0, double(na_value())},
};

// Ages are the clock minus the entry time: 10 - 2 = 8 for the oldest. The first 5 units are 3 of
// age 8 and 2 of age 5, so their average is (24 + 10) / 5 = 6.8.
TEST_F(StateQueryTest, BatchQueue) {
  record_with(2, 133, 3, {{2, 3}, {5, 4}, {8, 0}, {9, 2}});
  sim_set_clock(10, 1);
  for (const query_case& c : BATCH)
    EXPECT_DOUBLE_EQ(query_function_state(3, c.a, c.b, c.query), c.expected) << c.name;
}

// A conveyor with time step 0.5 holding (carried 1, 2 units), (3, 0), (2, 5),
// (4, 1).
const query_case CONVEYOR[] = {
    {"TransitTime", 137, 0, 0, 2},
    {"QuantityByRemainingTime", 138, 0.6, 1.6, 5},
    {"AverageRemainingFirst3", 139, 3, 0, 5.0 / 3},
    {"SmallestValue", 140, 0, 0, 1},
    {"LargestValue", 141, 0, 0, 4},
    {"AverageValueFirst3", 142, 3, 0, 4.0 / 3},
    {"AverageValueAll", 142, -1, 0, (2 + 10 + 4) / 8.0},
    {"QuantityByValue", 143, 1.5, 3.5, 5},
    {"QuantityByValueOpenAbove", 143, 2, double(na_value()), 6},
    {"BudgetBuys", 144, 5, 0, 3.5},
    {"BudgetOfTheFirstItemExactly", 144, 2, 0, 2},
    {"BudgetAboveTheCost", 144, 100, 0, 8},
    {"NoBudgetBuysAll", 144, 0, 0, 8},
};

// Four entries at a step of 0.5 give a transit time of 2. A budget of 5 buys 2 units at 1 and,
// with the 3 left, 1.5 units at 2, so 3.5 in all.
TEST_F(StateQueryTest, Conveyor) {
  record_with(0, 134, 5, {{1, 2}, {3, 0}, {2, 5}, {4, 1}});
  sim_set_clock(0, 0.5f);
  for (const query_case& c : CONVEYOR)
    EXPECT_DOUBLE_EQ(query_function_state(5, c.a, c.b, c.query), c.expected) << c.name;
}

// An existing but empty queue answers 0, unlike a slot without a queue, which answers NA.
TEST_F(StateQueryTest, EmptyQueueGivesZeros) {
  record_with(1, 133, 2, {});
  sim_set_clock(4, 1);
  for (int query : {137, 138, 139}) EXPECT_EQ(query_function_state(2, 1, 3, query), 0) << query;
}

TEST_F(StateQueryTest, WithoutAQueueTheAnswerIsNA) {
  EXPECT_TRUE(is_na(float(query_function_state(2, 0, 0, 137)))) << "no table";
  record_with(0, 135, 2, {{0, 1}});
  record_with(1, 133, 4, {{0, 1}});
  EXPECT_TRUE(is_na(float(query_function_state(2, 0, 0, 137)))) << "a cascade is no queue";
  EXPECT_TRUE(is_na(float(query_function_state(7, 0, 0, 137)))) << "nothing drives slot 7";
  EXPECT_FALSE(is_na(float(query_function_state(4, 0, 0, 137))));
}

}  // namespace
