// The built-in table holds together: names are found however a text writes
// them, argument counts agree with the forms, keyword rows name their nodes.
#include <gtest/gtest.h>

#include <set>

#include "engine/foundation/expr.h"
#include "tests/support/model_builder/builtin_table.h"
#include "tests/support/model_builder/mdl_lexer.h"

namespace model_builder {
namespace {

TEST(builtin_table, rows_are_consistent) {
  size_t count = 0;
  const builtin_def* rows = builtin_rows(&count);
  std::set<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    const builtin_def& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(names.insert(row.name).second);
    // Written in small letters with underscores, the name still finds its row.
    std::string written = row.name;
    for (char& c : written) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(find_builtin(written), &row);
    EXPECT_LE(row.min_args, row.max_args);
    EXPECT_LE(row.unit_rule, 40);
    switch (row.form) {
      case BF_CALL:
      case BF_VECTOR:
        EXPECT_TRUE(row.node == 143 || row.node == 144 || row.node == 162);
        EXPECT_EQ(row.min_args, row.max_args);
        EXPECT_EQ(row.arg_count, row.max_args);
        EXPECT_LE(row.address_args + row.vector_args, row.arg_count);
        // A function that fills the left side's dimensions takes a vector.
        EXPECT_EQ(row.root == 65, row.word11 > 0);
        if (row.root == 65) {
          EXPECT_GE(row.vector_args, 1);
        }
        break;
      case BF_CASCADE:
        EXPECT_EQ(row.node, 159);
        EXPECT_TRUE(row.operation == 135 || row.operation == 145);
        EXPECT_EQ(row.arg_count, 2);
        EXPECT_EQ(row.word11, 2);
        EXPECT_EQ(row.max_args, 2 + (row.init_given ? 1 : 0) + (row.order == 0 ? 1 : 0));
        break;
      case BF_STATEFUL:
        // A Level's or an Auxiliary's whole right side; the address and
        // vector arguments lie within their list.
        EXPECT_EQ(row.root, row.node == 159 ? 8 : 17);
        EXPECT_TRUE(row.node == 159 || row.node == 160);
        EXPECT_EQ(row.min_args, row.max_args);
        EXPECT_EQ(row.arg_count + row.word11, row.max_args);
        EXPECT_LE(row.address_args + (row.vector_args >> 4), row.word11);
        EXPECT_LE(row.word10 + (row.vector_args & 7), row.arg_count);
        break;
      case BF_KEYWORD:
      case BF_ROOT:
        EXPECT_STREQ(node_code_text(row.node), row.name);
        break;
      case BF_EXPAND:
        EXPECT_NE(row.expansion, BX_NONE);
        break;
      case BF_DATA:
        // Read when the model is compiled; byte 54 holds the argument count.
        EXPECT_TRUE(row.node == 147 || row.node == 148 || row.node == 161 || row.node == 163);
        EXPECT_EQ(row.min_args, row.max_args);
        EXPECT_EQ(row.vector_args, row.max_args);
        break;
    }
  }
  EXPECT_EQ(find_builtin("no such function"), nullptr);
}

}  // namespace
}  // namespace model_builder
