#pragma once
// The equation parser's own declarations, shared by its files: the equation
// part and its left side (mdl_parse_equation.cpp), ranges, lookups and
// constant lists (mdl_parse_forms.cpp), expressions and calls
// (mdl_parse_expr.cpp), and hidden variables (mdl_hidden.cpp).
#include <map>
#include <string>
#include <vector>

#include "tests/support/model_builder/builtin_table.h"
#include "tests/support/model_builder/mdl_equation.h"

namespace model_builder {

// Thrown inside the parser; parse_equation_part turns it into a build_error.
struct parse_failure {
  int line;
  std::string message;
};

// A token code that leaves the lexical token out of the token string (the
// sign of a number folded into it).
constexpr uint8_t TOKEN_OMIT = 255;

class equation_parser {
 public:
  equation_parser(std::vector<lex_token> tokens, equation_context* context, parsed_equation_part* out)
      : toks_(std::move(tokens)), context_(context), out_(out) {}

  // The whole equation part: the written equation and its hidden ones.
  void parse();

 private:
  // ---- tokens ----
  const lex_token& peek(size_t ahead = 0) const;
  lex_token& take();
  bool at_op(const char* op, size_t ahead = 0) const;
  bool at_keyword(const char* word) const;
  lex_token& expect_op(const char* op, uint8_t token, const std::string& what);
  [[noreturn]] void fail(const std::string& message) const;
  [[noreturn]] void fail_at(const lex_token& token, const std::string& message) const;
  static void mark(lex_token& token, uint8_t code, const std::string& name = "");
  std::string describe(const lex_token& token) const;

  // ---- left sides (mdl_parse_equation.cpp) and special forms (mdl_parse_forms.cpp) ----
  int32_t parse_left_side(lex_token& name_token);
  int32_t parse_subscripts(bool allow_bang);
  int32_t parse_except_lists();
  void parse_range_definition(int32_t root_name_token);
  int32_t parse_range_element();
  int32_t parse_mapping();
  int32_t parse_lookup_body();
  float parse_signed_number();
  bool rest_is_number_list() const;
  int32_t parse_number_rows();
  bool at_tabbed_array() const;
  // A lookup call that reads its points from a file, `ahead` tokens on.
  bool at_data_lookup_call(int ahead) const;
  int32_t parse_tabbed_array();
  uint16_t root_for(int32_t rhs) const;
  void finish_tokens(parsed_equation* equation);

  // ---- expressions (mdl_parse_expr.cpp) ----
  int32_t parse_expression();
  int32_t parse_or();
  int32_t parse_and();
  int32_t parse_not();
  int32_t parse_comparison();
  int32_t parse_additive();
  int32_t parse_term();
  int32_t parse_power();
  int32_t parse_unary();
  int32_t parse_primary();
  int32_t parse_name_primary();
  std::vector<int32_t> parse_arguments(const std::string& function, size_t min_args, size_t max_args);
  int32_t parse_builtin(lex_token& name_token, const builtin_def& row);
  int32_t parse_keyword_form(const builtin_def& row);
  int32_t parse_macro_call(lex_token& name_token);

  // ---- hidden variables (mdl_hidden.cpp) ----
  // A fresh reference to hidden variable `name` with the left side's subscripts.
  int32_t hidden_reference(const std::string& name);
  // The next hidden name for `label`: "#x LABEL#", then "#x LABEL 2#" ...
  std::string hidden_name(const std::string& label);
  // Moves the value of `node` into a hidden variable whose equation has root
  // `root`, and turns `node` into a reference to it; the hidden name.
  std::string lift_into_hidden(int32_t node, uint16_t root, const std::string& label);
  void lift_into_named(int32_t node, uint16_t root, const std::string& name);
  // Lifts every stateful form below the top of each equation, hidden ones too.
  void lift_nested_forms();
  void lift_in(size_t equation, int32_t node, bool top);
  int32_t expand_trend(const builtin_def& row, std::vector<int32_t> args);
  int32_t expand_chain(const builtin_def& row, std::vector<int32_t> args);
  int32_t shared_argument(int32_t node, const std::string& label);
  int32_t delay_time_argument(int32_t node, const std::string& label);
  int32_t hidden_lookup(int32_t body);

  ptree& tree() { return out_->equations[current_].tree; }

  std::vector<lex_token> toks_;
  size_t pos_ = 0;
  // Levels of expression nesting under way (see parse_expression).
  int nesting_ = 0;
  class nesting_guard {
   public:
    explicit nesting_guard(equation_parser& parser);
    ~nesting_guard();
    nesting_guard(const nesting_guard&) = delete;
    nesting_guard& operator=(const nesting_guard&) = delete;

   private:
    equation_parser& parser_;
  };
  equation_context* context_;
  parsed_equation_part* out_;
  size_t current_ = 0;          // the equation being built or lifted
  std::string variable_;        // the written equation's variable
  int32_t lhs_subscripts_ = -1; // its subscript chain in equation 0, -1 for none
  int32_t except_lists_ = -1;   // its :EXCEPT: lists in equation 0, -1 for none
  std::map<std::string, int> label_counts_;
  bool in_check_ = false;       // inside a test input or a constraint
};

// The name of the variable without its quotes, for hidden names.
std::string plain_variable_name(const std::string& name);

}  // namespace model_builder
