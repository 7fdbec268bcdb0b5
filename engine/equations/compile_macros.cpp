// Macro calls. A macro is a symbol whose one equation is its header (the
// macro's name with its inputs and, after a ":", its outputs); its variables
// are the local symbols "#macro.name#", whose equations the compile pass
// leaves alone. Before anything else is compiled, every call of a macro
// (a node 155 naming it) gets its own copy of the macro's variables, named
// "#macro:n.name#" and subscripted like the calling equation's left side;
// the call node then names the copy of the macro's result, and its element
// offsets are implied by the calling equation's loops. Inputs that are plain
// names stand for themselves in the copy; any other input becomes a variable
// of the copy that computes it. Outputs after the ":" are the caller's own
// variables, which take the copied equations of the macro's outputs. Calls
// inside a macro are expanded in the copies, so macros may call macros, in
// any order of definition; a call that cannot be expanded is reported, and
// the call node keeps naming the macro, which no later step reads as a value.
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "engine/equations/compile_internal.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

namespace {

constexpr int MSG_MACRO_ARGUMENTS = 468;
constexpr int MSG_NOT_A_MACRO = 469;
constexpr int MSG_MACRO_NESTING = 470;
// How deep calls may nest, and how many copies one model may make, before a
// macro that calls itself is taken for what it is.
constexpr int MAX_NESTING = 64;
constexpr int MAX_COPIES = 20000;
constexpr int MAX_TREE_DEPTH = 4096;

struct macro_definition {
  int32_t macro = 0;
  std::string name;
  std::vector<int32_t> inputs, outputs;  // local symbols, in header order
  int32_t result = 0;                    // the local that bears the macro's name
  std::vector<int32_t> locals;           // every local symbol with equations
};

// The items of a left-nested "," list, in order.
void list_items(const expr_span& span, const expr_node* list, std::vector<const expr_node*>* out, int depth = 0) {
  if (!list || depth > MAX_TREE_DEPTH) return;
  uint16_t code = node_code(list);
  if (code == NC_LIST || code == NC_LIST_49) {
    list_items(span, node_first_child_in(span, list), out, depth + 1);
    if (const expr_node* last = node_next_sibling_in(span, list)) out->push_back(last);
    return;
  }
  out->push_back(list);
}

// Splits a call's or a header's arguments into inputs and outputs.
void split_arguments(const expr_span& span, const expr_node* arguments, std::vector<const expr_node*>* inputs,
                     std::vector<const expr_node*>* outputs) {
  if (arguments && node_code(arguments) == NC_COLON) {
    list_items(span, node_first_child_in(span, arguments), inputs);
    list_items(span, node_next_sibling_in(span, arguments), outputs);
  } else {
    list_items(span, arguments, inputs);
  }
}

bool starts_with_nocase(const char* text, const std::string& prefix) {
  return text && strncasecmp(text, prefix.c_str(), prefix.size()) == 0;
}

bool read_macro(model_db model, int32_t macro, macro_definition* out) {
  *out = macro_definition{};
  out->macro = macro;
  out->name = var_name(model, macro);
  uint32_t record = var_record(model, macro)[VR_EQUATION];
  if (!record || !expr_check_store_record(model, record)) return false;
  expr_span span{expr_record(model, record), expr_record_bytes(model, record)};
  const expr_node* root = skip_passthrough_nodes_in(span, expr_root(span.record));
  if (!root || node_code(root) != NC_MACRO || node_symbol(root) != macro) return false;
  std::vector<const expr_node*> inputs, outputs;
  split_arguments(span, node_next_sibling_in(span, root), &inputs, &outputs);
  auto local = [&](const expr_node* item, std::vector<int32_t>* into) {
    if (node_code(item) != NC_REFERENCE || !model_valid_index(model, node_symbol(item))) return false;
    into->push_back(node_symbol(item));
    return true;
  };
  for (const expr_node* item : inputs)
    if (!local(item, &out->inputs)) return false;
  for (const expr_node* item : outputs)
    if (!local(item, &out->outputs)) return false;
  std::string prefix = "#" + out->name + ".";
  std::string result_name = prefix + out->name + "#";
  out->result = symtab_lookup(model, result_name.c_str());
  for_each_variable(model, [&](int32_t v) {
    if (var_kind_of(model, v) == KIND_MACRO_LOCAL && starts_with_nocase(var_name(model, v), prefix) &&
        variable_has_equations(model, v))
      out->locals.push_back(v);
  });
  return out->result != 0 && variable_has_equations(model, out->result);
}

bool is_range_symbol(model_db model, int32_t symbol) {
  if (var_kind_of(model, symbol) == KIND_RANGE) return true;
  expr_span span{};
  const expr_node* root = variable_definition(model, symbol, &span);
  return root && (node_code(root) == NC_RANGE_DEFINITION || node_code(root) == NC_RANGE_EQUIVALENCE);
}

// One copy of a macro, made for one call.
struct macro_copy {
  const macro_definition* definition = nullptr;
  std::map<int32_t, int32_t> image;  // local symbol -> the copy's symbol
  std::map<int32_t, int32_t> named;  // input local -> the plain name the call passes
  std::vector<int32_t> ranges;       // the ranges of the calling equation's left side
};

// Copies a tree node by node; references to the macro's locals become
// references to the copy, subscripted by the caller's ranges.
struct tree_copier {
  model_db model;
  expr_span span;
  expr_build* build;
  const macro_copy* copy;  // null: the tree is copied as it is

  int32_t node(const expr_node* n, int depth) {
    if (depth > MAX_TREE_DEPTH) {
      build->failed = true;
      return expr_add_number(build, 0);
    }
    const uint16_t code = node_code(n);
    const expr_node* sibling = node_next_sibling_in(span, n);
    int32_t made = -1;
    if (copy && (code == NC_REFERENCE || code == NC_SUBSCRIPTED)) {
      int32_t symbol = node_symbol(n);
      auto named = copy->named.find(symbol);
      auto image = copy->image.find(symbol);
      if (named != copy->named.end()) {
        made = expr_add_symbol(build, code, named->second);
      } else if (image != copy->image.end() && !copy->ranges.empty()) {
        made = expr_add_symbol(build, NC_SUBSCRIPTED, image->second);
        int32_t last = made;
        for (int32_t range : copy->ranges) {
          int32_t r = expr_add_symbol(build, NC_REFERENCE, range);
          expr_set_sibling(build, last, r);
          last = r;
        }
        // The macro's own subscripts follow the caller's.
        if (sibling) expr_set_sibling(build, last, node(sibling, depth + 1));
        return made;
      } else if (image != copy->image.end()) {
        made = expr_add_symbol(build, code, image->second);
      }
    }
    if (made < 0) {
      if (code == NC_TEXT)
        made = expr_add_text(build, node_text(n));
      else
        made = expr_add_node(build, code, code < NODE_FIRST_OPERAND_CODE ? 0 : node_field(n));
      if (code < NODE_FIRST_OPERAND_CODE)
        if (const expr_node* child = node_first_child_in(span, n))
          expr_set_child(build, made, node(child, depth + 1));
    }
    if (sibling) expr_set_sibling(build, made, node(sibling, depth + 1));
    return made;
  }
};

// A token string with the macro's locals renamed as in the copy.
uint32_t copy_token_string(model_db model, uint32_t index, const macro_copy& copy) {
  uint32_t length = 0;
  const uint8_t* bytes = token_string_bytes(model, index, &length);
  if (!bytes) return 0;
  std::string out;
  token_cursor cursor{bytes, length, 0};
  expr_token t;
  while (token_next(&cursor, &t)) {
    switch (t.form) {
      case TOKEN_INDEX:
      case TOKEN_MARKED_INDEX: {
        int32_t symbol = static_cast<int32_t>(t.operand);
        if (auto named = copy.named.find(symbol); named != copy.named.end()) symbol = named->second;
        else if (auto image = copy.image.find(symbol); image != copy.image.end()) symbol = image->second;
        token_add_index(&out, t.code, symbol);
        break;
      }
      case TOKEN_NUMBER:
      case TOKEN_OPERAND:
        token_add_index(&out, t.code, static_cast<int32_t>(t.operand));
        break;
      case TOKEN_COMMENT:
      case TOKEN_LITERAL:
      case TOKEN_LINES:
        token_add_text(&out, t.code, t.text);
        break;
      case TOKEN_CHAR:
      case TOKEN_BLANKS:
        token_add_byte(&out, t.code, static_cast<uint8_t>(t.operand));
        break;
      default:
        token_add_code(&out, t.code);
        break;
    }
  }
  return token_store(model, out);
}

class macro_expander {
 public:
  explicit macro_expander(model_db model) : model_(model) {}

  void run() {
    std::deque<int32_t> work;
    for_each_variable(model_, [&](int32_t v) {
      uint8_t kind = var_kind_of(model_, v);
      if (kind == KIND_MACRO || kind == KIND_MACRO_LOCAL || kind == KIND_DELETED) return;
      if (variable_has_equations(model_, v)) work.push_back(v);
    });
    while (!work.empty() && !stopped_) {
      int32_t v = work.front();
      work.pop_front();
      for (int32_t made : expand_variable(v)) work.push_back(made);
    }
  }

 private:
  struct call_site {
    uint32_t record;
    size_t word;  // the call node's first word in the record
  };

  // The calls of macros in one variable's equations; the copies made for them.
  std::vector<int32_t> expand_variable(int32_t v) {
    std::vector<call_site> calls;
    for (const equation_view& eq : variable_equations(model_, v)) {
      if (!eq.right) continue;
      find_calls(eq, eq.right, 0, &calls);
    }
    std::vector<int32_t> made;
    for (const call_site& call : calls) {
      if (stopped_) break;
      expand_call(v, call, &made);
    }
    return made;
  }

  void find_calls(const equation_view& eq, const expr_node* n, int depth, std::vector<call_site>* out) {
    for (; n && depth < MAX_TREE_DEPTH; n = node_next_sibling_in(eq.span, n), ++depth) {
      uint16_t code = node_code(n);
      if (code == NC_SPLIT_CALL && var_kind_of(model_, node_symbol(n)) == KIND_MACRO) {
        // Calls among its arguments are expanded where the copy computes them.
        out->push_back({eq.record, static_cast<size_t>(n - eq.span.record)});
        return;
      }
      if (code < NODE_FIRST_OPERAND_CODE) find_calls(eq, node_first_child_in(eq.span, n), depth + 1, out);
    }
  }

  const macro_definition* definition(int32_t macro) {
    auto found = definitions_.find(macro);
    if (found == definitions_.end()) {
      macro_definition d;
      bool sound = read_macro(model_, macro, &d);
      found = definitions_.emplace(macro, sound ? d : macro_definition{}).first;
    }
    return found->second.macro ? &found->second : nullptr;
  }

  // The view of a variable's equation by its record (the store may have moved).
  bool equation_of(int32_t variable, uint32_t record, equation_view* out) {
    for (const equation_view& eq : variable_equations(model_, variable))
      if (eq.record == record) {
        *out = eq;
        return true;
      }
    return false;
  }

  void refuse(int32_t caller, uint32_t record, int message, const char* macro) {
    report_numbered(LEVEL_ERROR, message, var_name(model_, caller), macro);
    log_equation(model_, record);
  }

  void expand_call(int32_t caller, const call_site& call, std::vector<int32_t>* made) {
    equation_view eq;
    if (!equation_of(caller, call.record, &eq)) return;
    const expr_node* node = eq.span.record + call.word;
    const int32_t macro = node_symbol(node);
    const std::string macro_name = var_name(model_, macro);
    const macro_definition* def = definition(macro);
    if (!def) {
      refuse(caller, call.record, MSG_NOT_A_MACRO, macro_name.c_str());
      return;
    }
    const int depth = depth_of(caller) + 1;
    if (depth > MAX_NESTING || copies_ >= MAX_COPIES) {
      report_numbered(LEVEL_ERROR, MSG_MACRO_NESTING, macro_name.c_str());
      log_equation(model_, call.record);
      stopped_ = true;
      return;
    }
    std::vector<const expr_node*> inputs, outputs;
    split_arguments(eq.span, node_next_sibling_in(eq.span, node), &inputs, &outputs);
    if (inputs.size() != def->inputs.size() || outputs.size() > def->outputs.size()) {
      refuse(caller, call.record, MSG_MACRO_ARGUMENTS, macro_name.c_str());
      return;
    }

    macro_copy copy;
    copy.definition = def;
    int32_t symbols[8] = {};
    int32_t count = left_side_symbols(model_, eq, symbols);
    for (int32_t i = 0; i < count; ++i)
      if (is_range_symbol(model_, symbols[i])) copy.ranges.push_back(symbols[i]);

    // Which inputs are passed as plain names, which need a variable of the
    // copy; which outputs the caller names.
    std::vector<std::pair<int32_t, size_t>> computed_inputs;  // (local, argument index)
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (node_code(inputs[i]) == NC_REFERENCE)
        copy.named[def->inputs[i]] = node_symbol(inputs[i]);
      else
        computed_inputs.emplace_back(def->inputs[i], i);
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
      uint16_t code = node_code(outputs[i]);
      if (code != NC_REFERENCE && code != NC_SUBSCRIPTED) {
        refuse(caller, call.record, MSG_MACRO_ARGUMENTS, macro_name.c_str());
        return;
      }
      int32_t target = node_symbol(outputs[i]);
      copy.image[def->outputs[i]] = target;
      depths_[target] = depth;
      made->push_back(target);
    }
    const int number = next_number(def->name);
    auto copy_symbol = [&](int32_t local) {
      const char* local_name = var_name(model_, local);
      std::string bare = std::strlen(local_name) > def->name.size() + 2 ? local_name + def->name.size() + 2 : "";
      if (!bare.empty() && bare.back() == '#') bare.pop_back();
      std::string name = "#" + def->name + ":" + std::to_string(number) + "." + bare + "#";
      int32_t v = symtab_insert(model_, name.c_str());
      if (v) {
        uint32_t* to = var_record(model_, v);
        const uint32_t* from = var_record(model_, local);
        to[VR_UNITS] = from[VR_UNITS];
        to[VR_COMMENT] = from[VR_COMMENT];
        to[VR_TOKENS] = from[VR_TOKENS];
        to[VR_GROUP] = var_record(model_, caller)[VR_GROUP];
        depths_[v] = depth;
        made->push_back(v);
      }
      return v;
    };
    for (const auto& input : computed_inputs)
      if (int32_t v = copy_symbol(input.first)) copy.image[input.first] = v;
    for (int32_t local : def->locals)
      if (!copy.named.count(local) && !copy.image.count(local))
        if (int32_t v = copy_symbol(local)) copy.image[local] = v;
    ++copies_;

    // The inputs computed by the copy: the argument as the caller wrote it.
    for (const auto& [local, index] : computed_inputs) {
      auto image = copy.image.find(local);
      if (image == copy.image.end() || !equation_of(caller, call.record, &eq)) continue;
      std::vector<const expr_node*> now_inputs, now_outputs;
      split_arguments(eq.span, node_next_sibling_in(eq.span, eq.span.record + call.word), &now_inputs, &now_outputs);
      expr_build build;
      int32_t root = expr_add_node(&build, NC_AUXILIARY_ROOT, 0);
      int32_t left = left_side(&build, image->second, copy.ranges);
      expr_set_child(&build, root, left);
      tree_copier plain{model_, eq.span, &build, nullptr};
      expr_set_sibling(&build, root, plain.node(now_inputs[index], 0));
      if (!store(image->second, build, 0)) refuse(caller, call.record, MSG_NOT_A_MACRO, macro_name.c_str());
    }
    // The macro's equations, copied.
    for (const auto& [local, target] : copy.image) {
      if (copy.named.count(local)) continue;
      std::vector<uint32_t> records;
      for (const equation_view& source : variable_equations(model_, local)) records.push_back(source.record);
      for (uint32_t record : records) {
        // Each copy is stored before the next is read: views go stale as the store grows.
        equation_view source;
        if (!equation_of(local, record, &source)) continue;
        expr_build build;
        tree_copier copier{model_, source.span, &build, &copy};
        copier.node(source.root, 0);
        uint32_t tokens = copy_token_string(model_, expr_token_string(source.span.record), copy);
        if (!store(target, build, tokens)) refuse(caller, call.record, MSG_NOT_A_MACRO, macro_name.c_str());
      }
    }
    // The call now names the copy of the macro's result.
    if (auto result = copy.image.find(def->result); result != copy.image.end())
      if (uint32_t* words = expr_record_mut(model_, call.record)) {
        words[call.word + 1] = uint32_t(result->second);
        expr_store_changed();
      }
  }

  int32_t left_side(expr_build* build, int32_t variable, const std::vector<int32_t>& ranges) {
    if (ranges.empty()) return expr_add_symbol(build, NC_REFERENCE, variable);
    int32_t ref = expr_add_symbol(build, NC_SUBSCRIPTED, variable);
    int32_t last = ref;
    for (int32_t range : ranges) {
      int32_t r = expr_add_symbol(build, NC_REFERENCE, range);
      expr_set_sibling(build, last, r);
      last = r;
    }
    return ref;
  }

  // False when the copy could not be made (a tree too large for its links).
  bool store(int32_t variable, const expr_build& build, uint32_t tokens) {
    uint32_t record = build.failed ? 0 : expr_store(model_, &build, tokens);
    if (record) expr_link_to_variable(model_, variable, record);
    return record != 0;
  }

  int depth_of(int32_t v) const {
    auto found = depths_.find(v);
    return found == depths_.end() ? 0 : found->second;
  }

  // The first number n for which the copy "#macro:n. ...#" is still free.
  int next_number(const std::string& macro) {
    int& n = numbers_[macro];
    for (;;) {
      ++n;
      std::string probe = "#" + macro + ":" + std::to_string(n) + "." + macro + "#";
      if (!symtab_lookup(model_, probe.c_str())) return n;
    }
  }

  model_db model_;
  std::map<int32_t, macro_definition> definitions_;
  std::map<int32_t, int> depths_;
  std::map<std::string, int> numbers_;
  int copies_ = 0;
  bool stopped_ = false;
};

}  // namespace

void expand_macro_calls(model_db model) {
  // The copies are the engine's own names: nobody is asked before they are made.
  int32_t saved = symbol_creation_setting;
  symbol_creation_setting = 0;
  macro_expander(model).run();
  symbol_creation_setting = saved;
}
