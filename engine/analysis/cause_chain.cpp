/*
 * Puts the variable an equation defines at the head of a list, lets the tree build's reference
 * walk append the variables the equation mentions, then prints the units of the unflagged entries.
 * The list grows through the shared tree_build state. Its model and expanding fields are put back
 * afterwards, while first and last still point into this list.
 */
#include "engine/analysis/cause_chain.h"

#include "engine/analysis/cause_trees.h"
#include "engine/analysis/document_output.h"
#include "engine/equations/render_names.h"
#include "engine/foundation/model_display.h"

void print_cause_chain(model_db model, const expr_span& span, const expr_node* equation) {
  if (!equation) return;
  const model_db saved_model = tree_build.model;
  tree_build.model = model;
  clear_tree_marks();
  const expr_node* left = node_first_child_in(span, equation);
  if (left && node_code(left) == NC_EXCEPT) left = node_first_child_in(span, left);
  const int32_t defined = left && node_code(left) >= NODE_FIRST_OPERAND_CODE ? node_symbol(left) : 0;
  tree_node* head = new_tree_node(defined);
  const int32_t saved_expanding = tree_build.expanding;
  tree_build.first = tree_build.last = head;
  // Makes collect() pass over the defined variable, which already heads the list.
  tree_build.expanding = defined;
  collect_equation_references(span, equation);
  tree_build.expanding = saved_expanding;
  for (const tree_node* node = head; node; node = node->next) {
    if (node->duplicate || !model_valid_index(model, node->variable)) continue;
    docprintf("%s  --> ", variable_display_name(model, node->variable, NAME_QUOTES_KEEP));
    print_units(model, var_record(model, node->variable)[VR_UNITS]);
    docprintf("\n");
  }
  tree_build.model = saved_model;
}
