// The compile pass's messages for faulty models, and trees it must refuse.
#include "engine/equations/tests/compile_test_support.h"

namespace {

// Gives the compile pass models it must reject, and a few it must accept with a report or a
// clean-up, then checks the messages shown and whether the model counts as compiled. Faults that
// can be written as text come from one table. Damage that no text can express is made by building
// a sound model, overwriting words of a stored equation and only then calling compile_model.
// Messages are cleared just before that call, so whatever is found afterwards comes from the pass
// and not from the build.
struct fault_case {
  const char* name;
  const char* text;
  const char* message;  // a text the pass must show
};

// Each name also becomes part of a test's name. In "undefined element used" only x[a] has an
// equation while y[r] reads x for both a and b, so the message names x[b]. In "row one number
// short" the second row holds only the 3, although s has two elements.
const fault_case FAULTS[] = {
    {"scalar defined twice", "x = 1 ~ ~ |\nx = 2 ~ ~ |\ny = x ~ ~ |\n", "x has more than one equation"},
    {"lookup used as a value", "tab( (0,0), (1,1) ) ~ ~ |\ny = tab + 1 ~ ~ |\n",
     "tab cannot be used here - it is not the kind of variable this operation needs"},
    {"text used as a value", "t :IS: 'a' ~ ~ |\ny = t ~ ~ |\n",
     "t cannot be used here - it is not the kind of variable this operation needs"},
    {"sampled level mixed with an auxiliary", "x[r] = SAMPLE IF TRUE(1, 2, 3) ~ ~ |\nx[r] = 4 ~ ~ |\nr : a, b ~ ~ |\n",
     "A variable with a SAMPLE IF TRUE equation cannot have equations of another kind"},
    {"lookup mixed with a constant", "tab[r]( (0,0), (1,1) ) ~ ~ |\ntab[b] = 4 ~ ~ |\nr : a, b ~ ~ |\n",
     "A variable has equations of kinds that cannot be combined"},
    {"undefined element used", "r : a, b ~ ~ |\nx[a] = 1 ~ ~ |\ny[r] = x[r] * 2 ~ ~ |\n",
     "x[b] is used but no equation defines it"},
    {"element defined twice", "r : a, b ~ ~ |\nx[r] = 1, 2 ~ ~ |\nx[a] = 3 ~ ~ |\ny[r] = x[r] ~ ~ |\n",
     "x[a] is defined by more than one equation"},
    {"lookup with too few points", "tab( (0,0) ) ~ ~ |\ny = tab(1) ~ ~ |\n",
     "A lookup needs at least two points (four numbers)"},
    {"row one number short", "r : a, b ~ ~ |\ns : c, d ~ ~ |\nx[r, s] = 1, 2; 3; ~ ~ |\ny[r, s] = x[r, s] ~ ~ |\n",
     "A row has 1 numbers but should have 2 for x"},
    {"too many rows", "r : a, b ~ ~ |\ns : c, d ~ ~ |\nx[r, s] = 1, 2; 3, 4; 5, 6; ~ ~ |\ny[r, s] = x[r, s] ~ ~ |\n",
     "3 rows were given but 2 are needed for x"},
    {"range not on the left side", "r : a, b ~ ~ |\nx[r] = 1 ~ ~ |\ny = x[r] ~ ~ |\n",
     "The subscript range r on the right side is neither on the left side nor mapped to a range there"},
    {"time base needs constants", "k = Time ~ ~ |\nclock = TIME BASE(0, k) ~ ~ |\nu = clock ~ ~ |\n",
     "The time base clock needs a number or a constant as its start and as its increment"},
};

class CompileFaults : public CompileTest, public ::testing::WithParamInterface<fault_case> {};

}  // namespace

TEST_P(CompileFaults, ReportsTheFaultAndStaysUncompiled) {
  compile(GetParam().text);
  std::string all = all_errors();
  // Looks for the message anywhere in the shown text, so a fault may bring further messages with
  // it.
  EXPECT_NE(all.find(GetParam().message), std::string::npos) << all;
  EXPECT_FALSE(compiled());
}

INSTANTIATE_TEST_SUITE_P(Faults, CompileFaults, ::testing::ValuesIn(FAULTS),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // GoogleTest allows only letters, digits and underscores here, so
                           // "scalar defined twice" becomes scalar_defined_twice. Two names must
                           // not become equal by this, as test names have to be unique within the
                           // suite.
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(CompileTest, ErrorsBeforeStorageLeaveNoStorage) {
  compile("tab( (0,0), (1,1) ) ~ ~ |\ny = tab + 1 ~ ~ |\n");
  EXPECT_FALSE(compiled());
  // The misuse of tab is found before any cells are laid out, so both the value array and the
  // model's word for it must still be empty.
  EXPECT_TRUE(model_parts_of(model)->values.empty());
  EXPECT_EQ(model_word_of(model, MDB_VALUES), 0u);
}

TEST_F(CompileTest, UnusedVariablesAreReportedOnlyWhenSound) {
  compile("lonely = 3 ~ ~ |\n");
  // An unused variable is worth a message but is no fault: the model still compiles. Once a real
  // fault is added, as in the second text, the report about lonely must not appear.
  EXPECT_NE(all_errors().find("lonely is not used by any other variable"), std::string::npos) << all_errors();
  EXPECT_TRUE(compiled());
  compile("lonely = 3 ~ ~ |\ntab( (0,0), (1,1) ) ~ ~ |\ny = tab + 1 ~ ~ |\n");
  EXPECT_EQ(all_errors().find("lonely is not used"), std::string::npos) << all_errors();
}

TEST_F(CompileTest, UnusedDataWithoutEquationIsDeleted) {
  std::vector<model_builder::build_error> problems;
  model = model_builder::build_model_from_text(std::string(CONTROL_TEXT) + "gone ~ ~ |\n", "d.mdl", &problems);
  ASSERT_NE(model, 0u);
  // Clearing the link by hand leaves a variable with no equation that nothing refers to. The pass
  // must drop it without a message, after which the lookup by name finds 0.
  var_record(model, v("gone"))[VR_EQUATION] = 0;
  clear_shown_messages();
  compile_model(model, 1, 0);
  EXPECT_TRUE(errors().empty()) << all_errors();
  EXPECT_EQ(model_builder::find_variable(model, "gone"), 0);
}

// ---- hostile trees ----

namespace {

// A word of the first equation of `name` to overwrite, and its new value.
struct hostile_case {
  const char* name;
  uint32_t word;  // word index in the record (4 = the root's first word)
  uint32_t value;
};

// Words 4 and 6 hold a node's code in the low 16 bits and an offset in the high 16, which is why
// some values are put together from two halves. Word 5 is the root's child offset and word 7 the
// symbol index of the left side.
const hostile_case HOSTILE[] = {
    {"child offset past the record", 5, 0x7FFF},
    {"backward child offset", 5, 0xFFFFFFFF},
    {"sibling offset past the record", 4, (0x7FFFu << 16) | 17},
    {"unknown root code", 4, (2u << 16) | 200},
    {"unknown inner code", 6, 250},
    {"symbol index past the store", 7, 0x7FFFFFF0},
    {"symbol index inside a record", 7, 45},
    {"root that is no equation root", 4, (2u << 16) | 35},
};

class CompileHostile : public CompileTest, public ::testing::WithParamInterface<hostile_case> {};

}  // namespace

TEST_P(CompileHostile, IsRefusedWithAMessage) {
  std::vector<model_builder::build_error> problems;
  model = model_builder::build_model_from_text(std::string(CONTROL_TEXT) + "y = 2 ~ ~ |\nz = y ~ ~ |\n", "h.mdl",
                                               &problems);
  ASSERT_NE(model, 0u);
  // The record of "z = y": 17(149:z), 149:y. Words: root 4-5, left 6-7, right 8-9.
  uint32_t record = var_record(model, v("z"))[VR_EQUATION];
  uint32_t* words = expr_record_mut(model, record);
  ASSERT_NE(words, nullptr);
  // For words 4 and 6 a value with a nonzero high half replaces the whole word. A smaller one
  // replaces only the code and keeps the high half of word 6: 250 takes the place of code 149
  // while the offset stays, so the code is the only damage. Other words take the value as it is.
  words[GetParam().word] = GetParam().word == 4 || GetParam().word == 6
                               ? (GetParam().value & 0xFFFF0000u ? GetParam().value : (words[6] & 0xFFFF0000u) | GetParam().value)
                               : GetParam().value;
  clear_shown_messages();
  compile_model(model, 1, 0);
  EXPECT_NE(all_errors().find("The model in the file is damaged: the equations of z"), std::string::npos)
      << all_errors();
  // A message alone is not enough: the damaged model must not be marked as compiled either.
  EXPECT_FALSE(compiled());
}

INSTANTIATE_TEST_SUITE_P(Trees, CompileHostile, ::testing::ValuesIn(HOSTILE), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

TEST_F(CompileTest, EquationChainThatLoopsIsRefused) {
  std::vector<model_builder::build_error> problems;
  model = model_builder::build_model_from_text(std::string(CONTROL_TEXT) + "y = 2 ~ ~ |\nz = y ~ ~ |\n", "h.mdl",
                                               &problems);
  ASSERT_NE(model, 0u);
  uint32_t record = var_record(model, v("z"))[VR_EQUATION];
  // The record becomes its own successor, so a walk that only stops at the end of the chain would
  // never return. The pass has to notice the loop and report z as damaged.
  expr_record_mut(model, record)[EXPR_NEXT] = record;
  clear_shown_messages();
  compile_model(model, 1, 0);
  EXPECT_NE(all_errors().find("damaged: the equations of z"), std::string::npos) << all_errors();
  EXPECT_FALSE(compiled());
}
