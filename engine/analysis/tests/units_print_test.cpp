// Units values written to documents, on a model made by the builder.
#include <gtest/gtest.h>

#include "engine/analysis/document_output.h"
#include "engine/analysis/units_print.h"
#include "engine/foundation/lang_file.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Checks how units values are written out, first as document lines and then as the text of a
// product of two variables' units. The line break in the first prefix ends an empty line, hence
// the leading "" among the expected lines. Person cancels between 1/(Person*Year) and Person,
// leaving Dimensionless/Year. A variable whose units field is blank, like variable 0, gives
// message 1812 instead of a product.
TEST(UnitsPrint, ValuesAndProducts) {
  ASSERT_EQ(lang_file_load(0, nullptr), 1);
  std::vector<model_builder::build_error> errors;
  model_db model = model_builder::build_model_from_text(
      "per = 1 ~ 1/(Person*Year) ~|\np = 2 ~ Person ~|\nopen = 3 ~|\n", "print.mdl", &errors);
  ASSERT_NE(model, 0u);
  init_units_check(model, 1);
  auto v = [&](const char* name) { return model_builder::find_variable(model, name); };
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  print_units_value("\nUnits: ", model, variable_units(v("per"), model));
  print_units_value("", model, variable_units(v("p"), model));
  EXPECT_EQ(document_lines(), (std::vector<std::string>{"", "Units: Dimensionless/(Person*Year)", "Person"}));
  EXPECT_STREQ(units_product_text(model, v("per"), v("p")), "Dimensionless/Year");
  EXPECT_STREQ(units_product_text(model, v("per"), v("open")), message_text(1812));
  EXPECT_STREQ(units_product_text(model, v("per"), 0), message_text(1812));
  units_release_values();
  model_free(model);
  lang_file_load(1, nullptr);
}

}  // namespace
