// What the ordering keeps for one set-up: the variable list read once, each
// variable's equations looked up once, and each part of an equation a whole
// variable's walk orders walked once.
#include "engine/equations/compile_internal.h"
#include "engine/equations/ordering.h"
#include "engine/foundation/report.h"

void ordering_memo_start(model_db model) {
  ordering_memo& memo = ordering.memo;
  memo = ordering_memo{};
  uint32_t* w = hblock_words(model);
  memo.words = w;
  const int32_t* list = variable_list(model);
  const int32_t count = variable_count(model);
  memo.records.reserve(size_t(count > 0 ? count : 0));
  memo.listed.reserve(size_t(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t v = list[i];
    if (!model_record_at(w, v)) continue;
    memo.records.push_back(v);
    if (w[static_cast<uint32_t>(v) + VR_NAME] != 0) memo.listed.push_back(v);
  }
  if (w) memo.variables.resize(w[HBLOCK_USED_WORD] / VAR_RECORD_WORDS + 1);
  // Room for a look-up of every variable with one equation, so that the
  // lists are seldom moved.
  memo.owned.reserve(memo.records.size());
  memo.parts.reserve(memo.records.size() * ORDERING_PARTS);
}

void ordering_memo_end() { ordering.memo = ordering_memo{}; }

ordering_views ordering_equations_first(model_db model, int32_t variable) {
  ordering_memo& memo = ordering.memo;
  if (!model_valid_index(model, variable)) return {};
  const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (at >= memo.variables.size()) memo.variables.resize(at + 1);
  ordering_memo::known& k = memo.variables[at];
  if (k.parts_plus_one == 0) {
    k.variable = variable;
    // The list is kept: one made for this look-up alone holds its views (a
    // move leaves them where they are), a pass's kept views stay put anyway.
    equation_list eqs = variable_equations(model, variable);
    k.count = static_cast<uint32_t>(eqs.size());
    if (k.count != 0) {
      memo.owned.push_back(std::move(eqs));
      k.views = memo.owned.back().begin();
    }
    k.parts_plus_one = static_cast<uint32_t>(memo.parts.size()) + 1;
    memo.parts.resize(memo.parts.size() + size_t{k.count} * ORDERING_PARTS);
  }
  return {k.views, k.count, k.parts_plus_one - 1};
}

void ordering_clear_marks(model_db model, uint16_t bits) {
  // Only flags change, so the words stay where they are.
  uint32_t* w = hblock_words(model);
  if (!w) return;
  const uint16_t keep = static_cast<uint16_t>(~bits);
  for (int32_t v : ordering.memo.records)
    *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(w + v) + VR_FLAGS_BYTE) &= keep;
}
