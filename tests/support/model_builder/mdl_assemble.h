#pragma once
// Putting a parsed model into a model database: symbols (mdl_assemble.cpp),
// and the stored forms of trees, token lists and units (mdl_store.cpp).
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"
#include "tests/support/model_builder/mdl_reader.h"

namespace model_builder {

class model_assembler {
 public:
  model_assembler(model_db model, std::vector<build_error>* errors) : model_(model), errors_(errors) {}

  // ---- symbols ----
  // The variable of that name, inserted when new; 0 when the model declined it.
  int32_t variable(const std::string& name);
  // The symbol of a built-in (by its name in the table), with its fields set
  // when it is new; 0 for a name that is no built-in of that call code.
  int32_t builtin(const std::string& name);
  // A unit name's symbol ("-" and the name), kind 135.
  int32_t unit(const std::string& symbol_name);

  // ---- stored forms (mdl_store.cpp) ----
  // Stores the tree as a new expression record with the token string; 0 and
  // an error of line `line` when it does not fit a record.
  uint32_t store_tree(const ptree& tree, uint32_t tokens, int line);
  // Stores a token list; 0 for an empty one.
  uint32_t store_tokens(const std::vector<ptoken>& tokens, int line);
  // Stores a units entry; its index in the units store.
  uint32_t store_units(const parsed_units& units);

  // ---- the whole model ----
  bool assemble(const parsed_model& parsed, bool undefined_names_are_errors = false);

 private:
  // `used`: a reference whose variable must be defined somewhere.
  int32_t resolve(uint16_t code, const std::string& name, bool used = false);
  int32_t emit(const ptree& tree, int32_t node, expr_build* build);
  void add_entry(const parsed_entry& entry, int32_t group);
  void add_macro(const parsed_macro& macro);
  void error(int line, const std::string& message) { errors_->push_back({line, message}); }

  model_db model_;
  std::vector<build_error>* errors_;
  std::map<std::string, int32_t> names_;  // names already resolved, as written
  std::vector<std::string> elements_;
  std::vector<std::string> macro_locals_;
  bool failed_ = false;
  std::string time_unit_;  // the first unit of TIME STEP as written, "" when none
  int line_ = 0;           // the line of the equation being stored
  std::map<int32_t, std::pair<std::string, int>> used_;  // variables referred to: name, first line
};

// The kind a root gives its variable.
uint8_t kind_of_root(uint16_t root);
// The kind of a variable that a further equation with kind `added` defines.
uint8_t merged_kind(uint8_t old_kind, uint8_t added);

}  // namespace model_builder
