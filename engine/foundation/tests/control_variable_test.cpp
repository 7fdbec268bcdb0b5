// Control variables made one at a time: the group with its comment, the
// units entry they share, number and reference equations, the clear flag.
#include <gtest/gtest.h>

#include "engine/foundation/control_variables.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"

namespace {

TEST(ControlVariable, MembersOfTheGroupShareTheirUnitsEntry) {
  // The group's comment comes from the language file, which goes again
  // when this test loaded it.
  const bool language_loaded = lang_file_loaded();
  model_db m = model_create("controls", 1);
  ASSERT_NE(m, 0u);
  const int32_t step = add_control_variable("TIME STEP", nullptr, "the step", 0.5f, 0, 0, m);
  const int32_t group = symtab_lookup(m, ".Control");
  ASSERT_GT(step, 0);
  ASSERT_GT(group, 0);
  EXPECT_EQ(var_kind_of(m, group), KIND_GROUP);
  EXPECT_STREQ(hblock_at(model_word_of(m, MDB_COMMENTS), var_record(m, group)[VR_COMMENT]), message_text(1904));
  EXPECT_EQ(var_kind_of(m, step), KIND_CONSTANT);

  // A reference stands in for an NA value; the clear flag clears the word
  // after the comment.
  const int32_t saveper = symtab_insert(m, "SAVEPER");
  var_record(m, saveper)[VR_COMMENT + 1] = 77;
  EXPECT_EQ(add_control_variable("SAVEPER", "Month", "how often", na_value(), step, 1, m), saveper);
  EXPECT_EQ(var_kind_of(m, saveper), KIND_AUXILIARY);
  EXPECT_EQ(var_record(m, saveper)[VR_COMMENT + 1], 0u);
  EXPECT_STREQ(hblock_at(model_word_of(m, MDB_COMMENTS), var_record(m, saveper)[VR_COMMENT]), "how often");
  for (int32_t v : {step, saveper}) {
    EXPECT_EQ(var_record(m, v)[VR_GROUP], static_cast<uint32_t>(group));
    EXPECT_EQ(token_store_text(m, var_record(m, v)[VR_TOKENS]), "Month");
  }
  EXPECT_EQ(var_record(m, step)[VR_UNITS], var_record(m, saveper)[VR_UNITS]) << "one units entry for the group";

  // Other units get an entry of their own.
  const int32_t final_time = add_control_variable("FINAL TIME", "Year", "the end", 10, 0, 0, m);
  EXPECT_EQ(token_store_text(m, var_record(m, final_time)[VR_TOKENS]), "Year");
  EXPECT_NE(var_record(m, final_time)[VR_UNITS], var_record(m, step)[VR_UNITS]);
  EXPECT_EQ(var_kind_of(m, symtab_lookup(m, "-Year")), KIND_UNIT_NAME);
  model_free(m);
  if (!language_loaded) lang_file_load(1, nullptr);
}

}  // namespace
