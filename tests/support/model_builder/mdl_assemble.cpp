// Putting a parsed model into a model database: symbols, groups, entries and
// macros.
#include "tests/support/model_builder/mdl_assemble.h"

#include <cstring>

#include "engine/equations/compile_model.h"
#include "engine/windows/spreadsheet_readers.h"
#include "engine/foundation/declared_range.h"
#include "tests/support/model_builder/model_builder.h"

#include "tests/support/model_builder/builtin_table.h"
#include "tests/support/model_builder/mdl_lexer.h"
#include "tests/support/model_builder/mdl_sketch.h"

namespace model_builder {

namespace {

void put_u16(model_db model, int32_t index, uint32_t byte, uint16_t value) {
  uint8_t* record = reinterpret_cast<uint8_t*>(var_record(model, index));
  record[byte] = static_cast<uint8_t>(value);
  record[byte + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

uint8_t kind_of_root(uint16_t root) {
  switch (root) {
    case 8:
    case 87:
      return KIND_LEVEL;
    case 12:
    case 5:
      return KIND_DATA;
    case 22:
    case 74:
      return KIND_INITIAL;
    case 65:
    case 70:
    case 77:
      return KIND_AUXILIARY;
    case 153:
      return KIND_RANGE;
    default:
      return static_cast<uint8_t>(root);
  }
}

// A later equation of a variable defined element by element: a Level stays
// one, an Auxiliary or Initial part makes an Auxiliary, a data part turns a
// Constant into Data. Conflicts are the compile pass's to report.
uint8_t merged_kind(uint8_t old_kind, uint8_t added) {
  if (old_kind == 0) return added;
  if (old_kind == added) return old_kind;
  if (old_kind == KIND_LEVEL || added == KIND_LEVEL) return KIND_LEVEL;
  if (added == KIND_AUXILIARY || added == KIND_INITIAL) return KIND_AUXILIARY;
  if (added == KIND_DATA && old_kind == KIND_CONSTANT) return KIND_DATA;
  return old_kind;
}

int32_t model_assembler::variable(const std::string& name) {
  auto found = names_.find(name);
  if (found != names_.end()) return found->second;
  int32_t index = symtab_insert(model_, name.c_str());
  if (index == 0) {
    error(0, "the model declined the name \"" + name + "\"");
    failed_ = true;
  }
  names_[name] = index;
  return index;
}

int32_t model_assembler::builtin(const std::string& name) {
  const builtin_def* row = find_builtin(name);
  if (!row || (row->form != BF_CALL && row->form != BF_VECTOR && row->form != BF_CASCADE &&
               row->form != BF_STATEFUL && row->form != BF_DATA))
    return 0;
  int32_t index = variable(row->name);
  if (index == 0 || var_kind_of(model_, index) != 0) return index;
  uint32_t* record = var_record(model_, index);
  record[VR_COMMENT] = row->address_args;  // word 5
  record[VR_RANGE] = row->arg_count;       // word 6
  record[VR_INCREMENT] = row->unit_rule;   // word 7
  record[VR_SLOT] = row->operation;        // word 9
  record[VR_GROUP] = row->word10;          // word 10
  record[VR_WORD_11] = row->word11;
  put_u16(model_, index, VR_CLASS_BYTE, row->fclass);
  reinterpret_cast<uint8_t*>(var_record(model_, index))[VR_ARG_COUNT_BYTE] = row->vector_args;
  var_kind_of(model_, index) = static_cast<uint8_t>(row->node);
  return index;
}

int32_t model_assembler::unit(const std::string& symbol_name) {
  int32_t index = variable(symbol_name);
  if (index) var_kind_of(model_, index) = KIND_UNIT_NAME;
  return index;
}

int32_t model_assembler::resolve(uint16_t code, const std::string& name, bool used) {
  if (code == 143 || code == 144 || code == 159 || code == 160 || code == 162 || code == 147 || code == 148 ||
      code == 161 || code == 163) {
    int32_t index = builtin(name);
    if (index) return index;
    error(0, "\"" + name + "\" is no built-in function");
    failed_ = true;
    return 0;
  }
  if (code == 135) return unit(name);
  int32_t index = variable(name);
  if (index && used && (code == 149 || code == 150)) used_.emplace(index, std::make_pair(name, line_));
  return index;
}

void model_assembler::add_entry(const parsed_entry& entry, int32_t group) {
  bool in_macro = !entry.macro.empty();
  int32_t root_group = static_cast<int32_t>(model_word_of(model_, MDB_ROOT_GROUP));
  for (const parsed_equation& equation : entry.part.equations) {
    int32_t v = variable(equation.variable);
    if (v == 0) return;
    uint32_t tokens = store_tokens(equation.tokens, equation.line);
    uint32_t record = store_tree(equation.tree, tokens, equation.line);
    if (record == 0) return;
    expr_link_to_variable(model_, v, record);
    uint16_t root = equation.tree.at(equation.tree.root).code;
    var_kind_of(model_, v) =
        in_macro ? static_cast<uint8_t>(KIND_MACRO_LOCAL) : merged_kind(var_kind_of(model_, v), kind_of_root(root));
    var_record(model_, v)[VR_GROUP] = static_cast<uint32_t>(in_macro ? root_group : group);
  }
  int32_t v = variable(entry.part.equations.front().variable);
  var_flags_of(model_, v) |= entry.part.flags;
  uint32_t* record = var_record(model_, v);
  if (!entry.comment.empty() && record[VR_COMMENT] == 0)
    var_record(model_, v)[VR_COMMENT] =
        cblock_add_string(model_word_of(model_, MDB_COMMENTS), entry.comment.c_str(), 0);
  if (entry.units.present && var_record(model_, v)[VR_UNITS] == 0) {
    uint32_t units = store_units(entry.units);
    var_record(model_, v)[VR_UNITS] = units;
  }
  // The declared range goes with the variable into the model file, for the
  // range check of runs.
  if (entry.units.has_range) set_declared_range(model_, v, entry.units.range_min, entry.units.range_max);
  if ((entry.units.present || entry.units.has_range) && var_record(model_, v)[VR_TOKENS] == 0) {
    uint32_t units_text = store_tokens(entry.units.tokens, entry.line);
    var_record(model_, v)[VR_TOKENS] = units_text;
  }
  // Stages of delays and smoothings written out by the builder get the units
  // the written variable implies, so built models check as written.
  for (const parsed_equation& equation : entry.part.equations) {
    if (!equation.hidden || equation.units_from_entry == 0 || !entry.units.present) continue;
    int32_t hidden = variable(equation.variable);
    if (hidden == 0 || var_record(model_, hidden)[VR_UNITS] != 0) continue;
    parsed_units units = entry.units;
    if (equation.units_from_entry == 3) {
      if (time_unit_.empty()) continue;
      units.numerator = {time_unit_};
      units.denominator.clear();
    } else if (equation.units_from_entry == 2) {
      if (time_unit_.empty()) continue;
      units.numerator.push_back(time_unit_);
    }
    var_record(model_, hidden)[VR_UNITS] = store_units(units);
  }
  elements_.insert(elements_.end(), entry.part.elements.begin(), entry.part.elements.end());
}

// A macro is a symbol of its own kind whose one equation is its header: a
// 137 node naming it, its inputs (and, after a 63 node, its outputs) at the
// sibling. Its text as written is its own token string.
void model_assembler::add_macro(const parsed_macro& macro) {
  int32_t m = variable(macro.name);
  if (m == 0) return;
  ptree header;
  std::vector<int32_t> inputs, outputs;
  for (const auto& name : macro.inputs) inputs.push_back(header.add_symbol(149, macro_local_name(macro.name, name)));
  for (const auto& name : macro.outputs)
    outputs.push_back(header.add_symbol(149, macro_local_name(macro.name, name)));
  int32_t in = make_left_list(&header, inputs, 48);
  int32_t arguments = outputs.empty() ? in : header.add_pair(63, in, make_left_list(&header, outputs, 48));
  header.root = header.add_symbol(137, macro.name);
  header.at(header.root).sibling = arguments;
  std::vector<ptoken> text;
  token_text(&text, 187, macro.text);
  std::vector<ptoken> first_line;
  token_text(&first_line, 187, macro.text.substr(0, macro.text.find('\n')));
  uint32_t record = store_tree(header, store_tokens(first_line, macro.line), macro.line);
  if (record) expr_link_to_variable(model_, m, record);
  var_kind_of(model_, m) = KIND_MACRO;
  var_record(model_, m)[VR_TOKENS] = store_tokens(text, macro.line);
  for (int32_t local : inputs) var_kind_of(model_, variable(header.at(local).name)) = KIND_MACRO_LOCAL;
  for (int32_t local : outputs) var_kind_of(model_, variable(header.at(local).name)) = KIND_MACRO_LOCAL;
}

bool model_assembler::assemble(const parsed_model& parsed, bool undefined_names_are_errors) {
  int32_t root_group = static_cast<int32_t>(model_word_of(model_, MDB_ROOT_GROUP));
  int32_t group = root_group;
  for (const parsed_macro& macro : parsed.macros) add_macro(macro);
  for (const parsed_entry& entry : parsed.entries)
    if (entry.kind == ENTRY_EQUATION && !entry.part.equations.empty() &&
        normalized_name(entry.part.equations.front().variable) == "TIME STEP" && !entry.units.numerator.empty())
      time_unit_ = entry.units.numerator.front();
  for (const parsed_entry& entry : parsed.entries) {
    if (entry.kind == ENTRY_GROUP) {
      // Variables defined after a group line belong to that group.
      group = variable(entry.group);
      if (group == 0) return false;
      var_kind_of(model_, group) = KIND_GROUP;
      if (!entry.comment.empty() && var_record(model_, group)[VR_COMMENT] == 0)
        var_record(model_, group)[VR_COMMENT] =
            cblock_add_string(model_word_of(model_, MDB_COMMENTS), entry.comment.c_str(), 0);
      continue;
    }
    add_entry(entry, group);
  }
  // Names that range definitions list and that define nothing themselves are
  // elements; the ranges among them keep their own kind.
  for (const std::string& name : elements_) {
    int32_t e = variable(name);
    if (e && var_kind_of(model_, e) == 0) var_kind_of(model_, e) = KIND_ELEMENT;
  }
  // A name used but defined nowhere would become a data variable that no run
  // can feed: most often a misspelt name.
  for (const auto& [index, use] : used_) {
    if (failed_) break;  // an equation that could not be stored leaves its name undefined
    if (var_kind_of(model_, index) != 0) continue;
    const std::string& name = use.first;
    errors_->push_back({use.second, (name.front() == '"' ? name : "\"" + name + "\"") + " is used but defined nowhere",
                        !undefined_names_are_errors});
    failed_ = failed_ || undefined_names_are_errors;
  }
  return !failed_;
}

model_db build_model(const parsed_model& parsed, const std::string& model_name, std::vector<build_error>* errors,
                     const build_options& options) {
  model_db model = model_create(model_name.c_str(), 1);
  model_assembler assembler(model, errors);
  // The names go into the list's name order once they are all entered.
  symtab_hold_order(model);
  const bool assembled = assembler.assemble(parsed, options.undefined_names_are_errors);
  symtab_release_order(model);
  if (!assembled) {
    model_free(model);
    return 0;
  }
  if (parsed.has_sketch && is_standard_sketch(parsed.sketch)) {
    build_standard_sketch_views(model, parsed.sketch, parsed.sketch_line,
                                sketch_input{options.source_folder, errors, model_name});
  } else if (parsed.has_sketch && !build_sketch_views(model, parsed.sketch, parsed.sketch_line, errors)) {
    model_free(model);
    return 0;
  }
  // The engine's own compile pass fills what the builder leaves out; its
  // messages are shown as the engine shows them, and the compiled byte tells
  // whether it succeeded.
  if (options.compile) {
    // Spreadsheet functions are read as the engine reads them.
    bind_spreadsheet_readers();
    compile_model(model, 1, 0);
  }
  // Stamped as a saved model is: runs of models with the same stamp share
  // one loaded copy of the model, so two built models must not look alike.
  set_model_stamp(model, model_name.c_str());
  return model;
}

model_db build_model_from_text(const std::string& text, const std::string& model_name,
                               std::vector<build_error>* errors, parsed_model* parsed, const build_options& options) {
  parsed_model local;
  parsed_model* target = parsed ? parsed : &local;
  if (!parse_model_text(text, target, errors)) return 0;
  return build_model(*target, model_name, errors, options);
}

int32_t find_variable(model_db model, const std::string& name) { return symtab_lookup(model, name.c_str()); }

}  // namespace model_builder
