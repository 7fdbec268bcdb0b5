#pragma once
// Fixture of the code generation tests: a model built and compiled from
// text, code generated into a pool, and the pool run by the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/equations/codegen.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/tests/compile_test_support.h"

class CodegenTest : public CompileTest {
 protected:
  void TearDown() override {
    reset_interp_state();
    interp_arena = run_arena{};
    CompileTest::TearDown();
  }
  // Builds and compiles the control variables and `text`, then starts a
  // generation over the compiled model.
  void build(const std::string& text) {
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(CONTROL_TEXT + text, "test.mdl", &problems, nullptr, options);
    ASSERT_NE(model, 0u) << (problems.empty() ? "" : problems[0].message);
    ASSERT_TRUE(compiled()) << all_errors();
    clear_shown_messages();
    begin_code_generation(model, pool);
  }
  // The records filed for one variable.
  std::vector<equation_code> generate(const std::string& name) {
    size_t before = generated_equations().size();
    generate_variable_code(model, v(name));
    return {generated_equations().begin() + static_cast<long>(before), generated_equations().end()};
  }
  // The text of the variable's only (dynamic) block.
  std::string code_of(const std::string& name) {
    std::vector<equation_code> code = generate(name);
    if (code.size() != 1) return "equations: " + std::to_string(code.size());
    return code_block_text(pool, code[0].block);
  }
  // Runs a block over the pool's arena.
  void run(uint32_t block) {
    ASSERT_NE(block, 0u) << all_errors();
    interp_arena = pool.view();
    interpret_code_block(block);
  }
  // Generates and runs every equation of the variables in order.
  void run_all(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      for (const equation_code& code : generate(name)) run(code.block);
  }
  float cell(const std::string& name, uint32_t element = 0) { return pool.value_cell(slot(name) + element); }

  code_pool pool;
};
