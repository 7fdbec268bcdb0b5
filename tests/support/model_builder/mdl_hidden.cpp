// Hidden variables. A stateful form (INTEG, the delays, the cascades, SAMPLE
// IF TRUE, ACTIVE INITIAL, SIMULTANEOUS, INITIAL, REINITIAL, GAME) keeps its
// state in the variable whose whole right side it is, so where a text writes
// one inside a larger expression it moves into a variable of its own,
// "#<variable> <FUNCTION>#" with the left side's subscripts, and the
// expression references that variable. WITH LOOKUP keeps its points in a
// hidden lookup "#<variable> LOOKUP#". TREND and FORECAST are written here in
// terms of a smoothing. DELAY1, DELAY3, SMOOTH3 and their forms with an
// initial value are chains of explicit levels (expand_chain).
#include "tests/support/model_builder/mdl_parser.h"

namespace model_builder {

namespace {

// The root a form needs as the whole right side, and its label; 0 for a node
// that is no stateful form.
uint16_t form_root(const pnode& node, std::string* label) {
  static const struct {
    uint16_t code;
    uint16_t root;
    const char* label;
  } FORMS[] = {
      {71, 8, "INTEG"},           {78, 8, "DELAY MATERIAL"}, {79, 8, "DELAY INFORMATION"},
      {80, 8, "DELAY FIXED"},     {83, 87, "SAMPLE IF TRUE"}, {73, 17, "ACTIVE INITIAL"},
      {85, 17, "SIMULTANEOUS"},   {22, 22, "INITIAL"},        {74, 74, "REINITIAL"},
      {70, 70, "GAME"},
  };
  if (node.code == 159) {
    *label = node.name;
    return 8;
  }
  if (node.code == 160) {
    *label = node.name;
    return 17;
  }
  for (const auto& form : FORMS) {
    if (form.code == node.code) {
      *label = form.label;
      return form.root;
    }
  }
  return 0;
}

}  // namespace

int32_t equation_parser::hidden_reference(const std::string& name) {
  int32_t subscripts = lhs_subscripts_ >= 0 ? tree().copy_from(out_->equations[0].tree, lhs_subscripts_) : -1;
  int32_t reference = tree().add_symbol(subscripts >= 0 ? 150 : 149, name);
  tree().at(reference).sibling = subscripts;
  return reference;
}

std::string equation_parser::hidden_name(const std::string& label) {
  int count = ++label_counts_[label];
  return "#" + plain_variable_name(variable_) + " " + label + (count > 1 ? " " + std::to_string(count) : std::string()) +
         "#";
}

std::string equation_parser::lift_into_hidden(int32_t node, uint16_t root, const std::string& label) {
  std::string name = hidden_name(label);
  lift_into_named(node, root, name);
  return name;
}

void equation_parser::lift_into_named(int32_t node, uint16_t root, const std::string& name) {
  parsed_equation hidden;
  hidden.variable = name;
  hidden.hidden = true;
  hidden.line = out_->equations[0].line;
  ptree& h = hidden.tree;
  const ptree& source = out_->equations[current_].tree;
  int32_t lhs = h.add_symbol(lhs_subscripts_ >= 0 ? 150 : 149, name);
  if (lhs_subscripts_ >= 0) h.at(lhs).sibling = h.copy_from(out_->equations[0].tree, lhs_subscripts_);
  // The hidden variable covers the elements the written equation covers.
  if (except_lists_ >= 0) lhs = h.add_pair(68, lhs, h.copy_from(out_->equations[0].tree, except_lists_));
  // INITIAL, REINITIAL and GAME are the root themselves: their argument moves.
  bool keyword_root = source.at(node).code == root && (root == 22 || root == 74 || root == 70);
  int32_t value = h.copy_from(source, keyword_root ? source.at(node).child : node);
  h.root = h.add_pair(root, lhs, value);
  out_->equations.push_back(std::move(hidden));

  // The node itself now references the hidden variable.
  int32_t reference_subscripts =
      lhs_subscripts_ >= 0 ? tree().copy_from(out_->equations[0].tree, lhs_subscripts_) : -1;
  pnode& turned = tree().at(node);
  turned.code = reference_subscripts >= 0 ? 150 : 149;
  turned.name = name;
  turned.child = -1;
  turned.sibling = reference_subscripts;
  turned.text.clear();
}

void equation_parser::lift_in(size_t equation, int32_t node, bool top) {
  while (node >= 0) {
    current_ = equation;
    const pnode& n = tree().at(node);
    std::string label;
    uint16_t root = form_root(n, &label);
    if (!top) {
      if (n.code == 15 || n.code == 77) fail_at(toks_[0], std::string(n.code == 15 ? "TIME BASE" : "A FUNCTION OF") +
                                                              " must be the whole right side of its equation");
      if (n.code == 143) {
        const builtin_def* row = find_builtin(n.name);
        if (row && row->root == 65)
          fail_at(toks_[0], std::string(row->name) + " must be the whole right side of its equation");
      }
      if (root) {
        // The moved value is looked at again as the top of its own equation.
        lift_into_hidden(node, root, label);
        return;
      }
    }
    int32_t child = tree().at(node).child;
    int32_t sibling = tree().at(node).sibling;
    if (child >= 0) lift_in(equation, child, false);
    node = sibling;
    top = false;
  }
}

void equation_parser::lift_nested_forms() {
  // Hidden equations are appended while this runs; each is looked at in turn.
  for (size_t e = 0; e < out_->equations.size(); ++e) {
    current_ = e;
    int32_t root = tree().root;
    if (root < 0) continue;
    uint16_t code = tree().at(root).code;
    if (code == 26 || code == 132 || code == 153 || code == 23 || code == 24 || code == 27) continue;
    int32_t rhs = tree().at(root).sibling;
    // INITIAL, REINITIAL and GAME hold their argument where a right side
    // stands; a stateful form there keeps its state in a variable of its own.
    bool argument = code == 22 || code == 74 || code == 70;
    if (rhs >= 0) lift_in(e, rhs, !argument);
  }
  current_ = 0;
}

int32_t equation_parser::hidden_lookup(int32_t body) {
  std::string base = "#" + plain_variable_name(variable_) + " LOOKUP";
  std::string name = base + "#";
  for (int k = 2; context_->hidden_names.count(normalized_name(name)); ++k) name = base + " " + std::to_string(k) + "#";
  context_->hidden_names.insert(normalized_name(name));
  out_->hidden_lookups.push_back(name);

  parsed_equation hidden;
  hidden.variable = name;
  hidden.hidden = true;
  hidden.line = out_->equations[0].line;
  int32_t lhs = hidden.tree.add_symbol(149, name);
  int32_t points = hidden.tree.copy_from(out_->equations[current_].tree, body);
  hidden.tree.root = hidden.tree.add_pair(26, lhs, points);
  out_->equations.push_back(std::move(hidden));

  // The call keeps the points after the reference, so it shows them.
  int32_t table = tree().add_symbol(149, name);
  tree().at(table).sibling = body;
  return table;
}

int32_t equation_parser::expand_trend(const builtin_def& row, std::vector<int32_t> args) {
  int32_t input = args[0];
  int32_t time = args[1];
  int32_t third = args[2];  // the initial trend, or the horizon
  ptree& t = tree();
  int32_t init;
  if (row.expansion == BX_TREND) {
    int32_t spread = t.add_pair(37, third, t.copy(time));
    int32_t divisor = t.add_pair(2, t.add_pair(35, t.add_number(1), spread), -1);
    init = t.add_pair(39, t.copy(input), divisor);
  } else {
    init = t.copy(input);
  }
  int32_t smooth = t.add_symbol(159, "SMOOTHI");
  int32_t dynamic = t.add_pair(48, t.copy(input), t.copy(time));
  int32_t initial = t.add_pair(48, init, t.add_number(1));
  t.at(smooth).sibling = t.add_pair(82, dynamic, initial);
  std::string smoothed = lift_into_hidden(smooth, 8, row.name);

  int32_t difference = t.add_pair(36, t.copy(input), smooth);
  int32_t absolute = t.add_symbol(143, "ABS");
  t.at(absolute).sibling = hidden_reference(smoothed);
  int32_t scale = t.add_pair(37, time, absolute);
  int32_t trend = t.add_symbol(143, "ZIDZ");
  t.at(trend).sibling = t.add_pair(48, difference, scale);
  if (row.expansion == BX_TREND) return trend;
  int32_t ahead = t.add_pair(2, t.add_pair(35, t.add_number(1), t.add_pair(37, third, trend)), -1);
  return t.add_pair(37, input, ahead);
}

// An argument that a chain uses in several places: a number or a reference
// is copied where it is used; anything else is computed once, in a hidden
// variable of its own, which the chain then references.
int32_t equation_parser::shared_argument(int32_t node, const std::string& label) {
  const pnode& n = tree().at(node);
  if (n.code == 166 || n.code == 149 || n.code == 150) return node;
  std::string form;
  uint16_t root = form_root(n, &form);
  lift_into_hidden(node, root ? root : 17, root ? form : label);
  return node;
}

// The delay time of a chain: a reference is used where it stands; a number
// or an expression is computed once in a hidden variable that holds the
// model's time unit, as the delay functions take a bare number for a time.
// The stages' units (the output's, material also times the time unit) then
// check against it, where a bare number would have no units at all.
int32_t equation_parser::delay_time_argument(int32_t node, const std::string& label) {
  const pnode& n = tree().at(node);
  if (n.code == 149 || n.code == 150) return node;
  std::string form;
  const uint16_t root = form_root(n, &form);
  lift_into_hidden(node, root ? root : 17, root ? form : label);
  if (!root) out_->equations.back().units_from_entry = 3;
  return node;
}

// The delays and smoothings of order 1 and 3 as the levels they mean, each
// stage with the time d/n (n the order):
//   material (DELAY1, DELAY3):  L1 = INTEG(x - L1/t, i*t), Lk = INTEG(L(k-1)/t - Lk/t, i*t),
//                               output Ln/t
//   information (SMOOTH3):      S1 = INTEG((x - S1)/t, i), Sk = INTEG((S(k-1) - Sk)/t, i),
//                               output Sn
// with i the initial value given, or the input. The output divides by the
// current delay, so a delay that changes moves the material out at once.
int32_t equation_parser::expand_chain(const builtin_def& row, std::vector<int32_t> args) {
  const std::string label = row.name;
  int32_t input = shared_argument(args[0], label + " INPUT");
  int32_t delay = delay_time_argument(args[1], label + " TIME");
  int32_t init = row.init_given ? shared_argument(args[2], label + " INITIAL") : input;
  const bool material = row.expansion == BX_MATERIAL_CHAIN;
  ptree& t = tree();
  auto stage_time = [&]() {
    if (row.order == 1) return t.copy(delay);
    return t.add_pair(2, t.add_pair(39, t.copy(delay), t.add_number(row.order)), -1);
  };
  int32_t previous = -1;  // the previous stage's level, as a reference
  for (int k = 0; k < row.order; ++k) {
    std::string name = hidden_name(label);
    int32_t rate;
    int32_t stage_init;
    if (material) {
      int32_t in = k == 0 ? t.copy(input) : t.add_pair(39, previous, stage_time());
      rate = t.add_pair(36, in, t.add_pair(39, hidden_reference(name), stage_time()));
      stage_init = t.add_pair(37, t.copy(init), stage_time());
    } else {
      int32_t in = k == 0 ? t.copy(input) : previous;
      int32_t gap = t.add_pair(2, t.add_pair(36, in, hidden_reference(name)), -1);
      rate = t.add_pair(39, gap, stage_time());
      stage_init = t.copy(init);
    }
    int32_t level = t.add_pair(71, rate, stage_init);
    lift_into_named(level, 8, name);
    // Each stage holds the output's units, material also the time in transit.
    out_->equations.back().units_from_entry = material ? 2 : 1;
    previous = level;  // now the reference to the stage
  }
  if (!material) return previous;
  return t.add_pair(39, previous, stage_time());
}

}  // namespace model_builder
