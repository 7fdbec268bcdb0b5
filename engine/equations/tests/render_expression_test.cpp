// The expression renderer: line layout, numbers, literals, indentation and
// trees that cannot be trusted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/document_output.h"
#include "engine/equations/render_expression.h"
#include "engine/equations/render_output.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// EXPECT_NE records a failed build but does not stop the caller, which goes on with model 0. The
// first build error is printed when there is one, and the check for an empty list keeps errors[0]
// from being read out of range.
model_db build(const std::string& text) {
  std::vector<model_builder::build_error> errors;
  model_db model = model_builder::build_model_from_text(text, "render.mdl", &errors);
  EXPECT_NE(model, 0u) << (errors.empty() ? "" : errors[0].message);
  return model;
}

// Goes from the name to the variable's index, from there to its record, and hands the VR_EQUATION
// word to print_equation_record. The text is read while the capture is still in scope. The
// printer's result is dropped here, so callers judge by the text alone.
std::string render_variable(model_db model, const char* name) {
  int32_t v = model_builder::find_variable(model, name);
  render_capture capture;
  print_equation_record(model, var_record(model, v)[VR_EQUATION]);
  return capture.text();
}

struct layout_case {
  const char* text;
  const char* variable;
  const char* rendered;
};

TEST(RenderExpressionTest, EquationLayout) {
  const layout_case cases[] = {
      // A constant stays on one line, an auxiliary starts its right side on a new one.
      {"x = 5 ~ ~ |", "x", "x  = 5"},
      {"x = a ~ ~ |", "x", "x  = \n        a "},
      {"x = :NA: ~ ~ |", "x", "x  = :NA:"},
      // Every operator starts a new line, nested ones 5 blanks further in.
      {"x = a + b * c ~ ~ |", "x", "x  = \n        a \n             + b \n                  * c "},
      {"x :IS: 'it\\'s' ~ ~ |", "x", "x \n     :IS: 'it\\'s'"},
      {"x == 5 ~ ~ |", "x", "x  == \n        5"},
      {"s = INTEG(a, 1) ~ ~ |", "s", "s  = \n        INTEG( a , \n             1) "},
      {"x = INITIAL(a) ~ ~ |", "x", "x  = \n        INITIAL( a  )"},
      {"tab([(0,0)-(2,1)],(0,0.5),(2,1)) ~ ~ |", "tab", "tab  ( \n            [(0,0)-(2,1)],(0,0.5),(2,1) )"},
  };
  // Each case builds and frees its own model, so names such as x can be defined again without
  // clashing.
  for (const auto& c : cases) {
    model_db model = build(c.text);
    EXPECT_EQ(render_variable(model, c.variable), c.rendered) << c.text;
    model_free(model);
  }
}

TEST(RenderExpressionTest, IndentationComesBackAfterAnEquation) {
  // x indents inside INITIAL and y inside its parentheses, so both equations move the indentation
  // while they are printed.
  model_db model = build("x = INITIAL(a + b) ~ ~ |\ny = a * (b - c) ~ ~ |");
  for (const char* name : {"x", "y"}) {
    render_capture capture;
    // The starting value is 3 and not 0, so a renderer that reset the indentation to zero instead
    // of restoring it would fail too.
    render_indent_set(3);
    int32_t v = model_builder::find_variable(model, name);
    print_equation_record(model, var_record(model, v)[VR_EQUATION]);
    EXPECT_EQ(render_indentation(), 3) << name;
  }
  model_free(model);
}

TEST(RenderExpressionTest, CommentsShowOnlyWhileTheStoreIsSet) {
  // x = a with a comment node in front of the right side.
  model_db model = build("a = 1 ~ ~ |");
  int32_t a = model_builder::find_variable(model, "a");
  expr_build b;
  // The left side hangs below the root as its child, while the right side is reached through the
  // root's sibling chain: root, then comment, then right.
  int32_t root = expr_add_node(&b, NC_AUXILIARY_ROOT, 0);
  int32_t left = expr_add_symbol(&b, NC_REFERENCE, a);
  // The operand 4 is a byte offset into the comment store: in "....{why}ignored" it falls on the
  // opening brace, and the text printed ends with the closing one.
  int32_t comment = expr_add_node(&b, NC_COMMENT, 4);
  int32_t right = expr_add_symbol(&b, NC_REFERENCE, a);
  expr_set_child(&b, root, left);
  expr_set_sibling(&b, root, comment);
  expr_set_sibling(&b, comment, right);
  std::vector<uint32_t> words = expr_build_words(&b, 0);
  // The span counts bytes, hence the factor 4, and points into words, which must stay alive and
  // unchanged in size for both renderings.
  expr_span span{words.data(), static_cast<uint32_t>(words.size() * 4)};
  {
    // Without a store the comment node prints nothing, and the right side behind it must still be
    // reached.
    render_capture capture;
    print_expression(model, span, expr_root(words.data()));
    EXPECT_EQ(capture.text(), "a  = \n        a ");
  }
  const char store[] = "....{why}ignored";
  render_comment_store = store;
  render_comment_store_bytes = sizeof store;
  {
    render_capture capture;
    print_expression(model, span, expr_root(words.data()));
    EXPECT_EQ(capture.text(), "a  = \n        {why}a ");
  }
  // The store is a local array, so the global pointer has to be cleared before the test returns,
  // or later renderings in this process would read dead stack memory.
  render_comment_store = nullptr;
  render_comment_store_bytes = 0;
  model_free(model);
}

TEST(RenderExpressionTest, MacroDefinitionWithItsEquations) {
  model_db model = build(
      ":MACRO: TWICE(input : result)\n"
      "TWICE = 2 * input ~ widget ~ doubled |\n"
      ":END OF MACRO:\n"
      "x = 1 ~ ~ |\n");
  int32_t m = model_builder::find_variable(model, "TWICE");
  ASSERT_NE(m, 0);
  std::string text;
  {
    render_capture capture;
    EXPECT_TRUE(print_equation_record(model, var_record(model, m)[VR_EQUATION]));
    text = capture.text();
  }
  // rfind with position 0 can match at the start only, so this is a test for a prefix. The checks
  // after it look for the separators and the closing line wherever they stand.
  EXPECT_EQ(text.rfind(":MACRO: TWICE( ", 0), 0u) << text;
  EXPECT_NE(text.find("\t~\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\t|\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":END OF MACRO:\n"), std::string::npos) << text;
  // Rendering a macro must leave both globals at 0, since a mode left on would carry over into the
  // next rendering.
  EXPECT_EQ(render_macro_flag, 0);
  EXPECT_EQ(document_join_mode, 0);
  model_free(model);
}

// ---- records that cannot be trusted ----

std::string render_words(model_db model, std::vector<uint32_t> words, bool* sound) {
  // The words come in by value, so the span refers to a copy that lives until this function
  // returns. The printer's verdict goes out through sound, the text as the result.
  render_capture capture;
  *sound = print_expression(model, expr_span{words.data(), static_cast<uint32_t>(words.size() * 4)},
                            expr_root(words.data()));
  return capture.text();
}

TEST(RenderExpressionTest, HostileTreesRenderAsFarAsTheyAreSound) {
  model_db model = build("a = 1 ~ ~ |");
  int32_t a = model_builder::find_variable(model, "a");
  // A node is two words: the code in the low half of the first, the signed distance to the sibling
  // in the high half, then the field. The cast through uint16_t keeps a sibling of -1 as 0xFFFF in
  // the high half; widened directly, its sign bits would be handled as a full 32-bit value.
  auto node = [](uint32_t code, int16_t sibling, uint32_t field) {
    return std::vector<uint32_t>{code | static_cast<uint32_t>(static_cast<uint16_t>(sibling)) << 16, field};
  };
  // Four zero words stand in front of the nodes, so a record of two nodes has 8 words, or 32
  // bytes. A child at 40 or a text at 4000 therefore lies outside it.
  auto record = [](std::vector<std::vector<uint32_t>> nodes) {
    std::vector<uint32_t> words{0, 0, 0, 0};
    for (auto& n : nodes) words.insert(words.end(), n.begin(), n.end());
    return words;
  };
  struct hostile_case {
    const char* what;
    std::vector<uint32_t> words;
    const char* rendered;
    bool sound;
  };
  // Links and offsets that leave the record or run backwards make the result false, yet what can
  // be reached is still printed: with the left child out of range, the right side "a " appears
  // after the equals sign. Unknown codes and a symbol past the model do not count as damage; the
  // symbol prints as "error ".
  const hostile_case cases[] = {
      {"child past the record", record({node(NC_AUXILIARY_ROOT, 1, 40), node(NC_REFERENCE, 0, static_cast<uint32_t>(a))}),
       " = \n        a ", false},
      {"sibling pointing back", record({node(NC_ADD, 0, 1), node(NC_REFERENCE, -1, static_cast<uint32_t>(a))}),
       "a \n     + ", false},
      {"unknown codes", record({node(99, 1, 0), node(250, 0, 0x3F800000u)}), " 1", true},
      {"symbol past the model", record({node(NC_REFERENCE, 0, 0x7FFFFFF0u)}), "error ", true},
      {"text literal past the record", record({node(NC_TEXT, 0, 4000)}), "", false},
  };
  for (const auto& c : cases) {
    // Messages left from the case before would otherwise satisfy the search for a damage report
    // below.
    clear_shown_messages();
    bool sound = true;
    EXPECT_EQ(render_words(model, c.words, &sound), c.rendered) << c.what;
    EXPECT_EQ(sound, c.sound) << c.what;
    if (!c.sound) {
      bool reported = false;
      for (const auto& m : shown_messages()) reported |= m.text.find("Damaged equation tree") != std::string::npos;
      EXPECT_TRUE(reported) << c.what;
    }
  }
  model_free(model);
}

}  // namespace
