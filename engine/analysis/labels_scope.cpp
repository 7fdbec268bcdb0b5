// The variable scope lists of the analysis tools.
#include "engine/analysis/labels_scope.h"

#include <vector>

#include "engine/analysis/cause_trees.h"
#include "engine/analysis/document_output.h"
#include "engine/analysis/labels_elements.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/simulation/workbench.h"

namespace {

constexpr int MSG_SCOPE_SELECTED = 2348;
constexpr int MSG_SCOPE_VIEW = 2349;
constexpr int MSG_SCOPE_ALL = 1703;

// The workbench variable's element names into the root node.
int workbench_names(model_db model, tree_node** root) {
  if (!root) return 0;
  // An existing node is reused and its three fields overwritten. When no names are found it ends
  // up with variable 0, a null array and a count of 0.
  if (!*root) *root = new_tree_node(0);
  char** names = nullptr;
  const int n = workbench.model == model && workbench.variable > 0
                    ? variable_element_names(model, workbench.variable, &names, ELEMENTS_PROPER)
                    : 0;
  (*root)->variable = n > 0 ? workbench.variable : 0;
  (*root)->element_names = names;
  (*root)->element_count = n;
  return n;
}

}  // namespace

int build_variable_scope_list(tree_node** root, int scope, char** title_out) {
  model_db model = current_model;
  if (!model || !root) return 0;
  // The selection is kept here, one mark per record word: the variables'
  // own flag bits belong to the compile pass (0x0004 marks the ranges that
  // have their records) and are left alone.
  const uint32_t words = hblock_words(model) ? hblock_words(model)[3] : 0;
  std::vector<uint8_t> marked(words, 0);
  if (scope == SCOPE_SKETCH_SELECTED || scope == SCOPE_SKETCH_VIEW) {
    // Without an installed hook the marks stay zero, which leads to the workbench fallback below.
    if (variable_scope_links.mark_sketch_variables)
      variable_scope_links.mark_sketch_variables(scope == SCOPE_SKETCH_SELECTED, marked.data(), marked.size());
    bool other = false;
    // Looks for one marked variable other than the workbench variable and stops at the first.
    for (uint32_t v = 0; v < words && !other; ++v)
      other = marked[v] && !(workbench.model == model && int32_t(v) == workbench.variable);
    if (!other) {
      // The result is 0 even when the node received names, so a caller has to look at the node's
      // element count.
      workbench_names(model, root);
      return 0;
    }
  }
  // Opened only after the early return above. The lines printed in the loop collect in this
  // document until document_line_list hands them over.
  begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  int written = 0;
  const int32_t* list = variable_list(model);
  const int32_t count = variable_count(model);
  for (int32_t i = 0; list && i < count; ++i) {
    const int32_t v = list[i];
    if (!model_valid_index(model, v)) continue;
    // The mark table is consulted only for the sketch scopes; its bound is tested before the index
    // is used.
    if (scope != SCOPE_ALL_VARIABLES && !(uint32_t(v) < words && marked[size_t(v)])) continue;
    if (!kind_filter_shows(var_kind_of(model, v))) continue;
    char** names = nullptr;
    const int n = variable_element_names(model, v, &names, ELEMENTS_PROPER);
    // Has to come before the printing, since the tag is meant for the lines that follow.
    set_document_line_tag(v);
    for (int k = 0; k < n; ++k) docprintf("%s\n", names[k]);
    written += n;
  }
  // Unlike the early return, this one passes on the number of workbench names. Neither fallback
  // writes `title_out`.
  if (written == 0) return workbench_names(model, root);
  *root = document_line_list();
  for (tree_node* node = *root; node; node = node->next) {
    char** own = static_cast<char**>(scratch_alloc(sizeof(char*)));
    // The entry points at the node's own text without copying it, so it is valid only as long as
    // that text. The array has no closing null; readers must go by the count of 1.
    own[0] = node->text;
    node->element_names = own;
    node->element_count = 1;
  }
  if (title_out) {
    const int title = scope == SCOPE_SKETCH_SELECTED ? MSG_SCOPE_SELECTED
                      : scope == SCOPE_SKETCH_VIEW  ? MSG_SCOPE_VIEW
                                                    : MSG_SCOPE_ALL;
    *title_out = scratch_strdup(message_text(title));
  }
  return written;
}
