// The interface's name lists: variables by kind selector and filter, and one
// entry of a string list copied out.
#include <cstring>
#include <string>

#include "engine/simulation/interface_lists.h"
#include "engine/equations/compile_model.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/text_wildcard.h"
#include "engine/simulation/interface_entry.h"
#include "engine/simulation/workbench.h"

namespace {

// Lists the names of model variables chosen by a selector and an optional wildcard filter, and
// copies single entries out of such a list. names_entry runs variable_names inside the full
// interface_entry frame, and chosen decides for each variable whether the selector wants it.
// substring_entry needs no model, so it runs list_entry without starting the engine or finishing a
// call. A host typically asks for the size with a null buffer, fetches the list, then steps
// through it by byte position.
constexpr int SELECTOR_WORKBENCH = -1;
constexpr int SELECTOR_ALL = 0;
constexpr int SELECTOR_GAME = 12;
constexpr int SELECTOR_COUNT = 14;

// The kind code of each selector from 1 on.
constexpr uint8_t SELECTOR_KINDS[SELECTOR_COUNT] = {
    0,          KIND_LEVEL,    KIND_AUXILIARY, KIND_DATA,       KIND_INITIAL,   KIND_CONSTANT, KIND_LOOKUP,
    KIND_GROUP, KIND_RANGE,    KIND_CONSTRAINT, KIND_TEST_INPUT, KIND_TIME_BASE, KIND_GAME,    KIND_ELEMENT};

// Decides what selector 0 lists. A kind absent from this switch, such as KIND_ELEMENT, shows up
// only under its own selector.
bool value_carrying(uint8_t kind) {
  switch (kind) {
    case KIND_DATA: case KIND_LEVEL: case 11: case KIND_TIME_BASE: case KIND_AUXILIARY: case KIND_INITIAL:
    case KIND_CONSTANT: case KIND_CONSTANT_EQ: case KIND_LOOKUP: case KIND_TEST_INPUT: case KIND_CONSTRAINT:
    case KIND_RANGE:
      return true;
    default:
      return false;
  }
}

// An auxiliary with at least one element that is a Game variable.
bool has_game_element(model_db model, int32_t variable) {
  const model_parts* parts = model_parts_of(model);
  if (!parts || parts->slot_kinds.empty()) return false;
  const int64_t first = var_record(model, variable)[VR_SLOT];
  const int64_t count = variable_element_count(model, variable);
  // The elements occupy consecutive slots: with first 5 and count 3, slots 5, 6 and 7 are tested.
  // The bound on the size of slot_kinds keeps the walk inside the table when it is shorter than
  // the variable's range.
  for (int64_t s = first; s >= 0 && s < first + count && s < int64_t(parts->slot_kinds.size()); ++s)
    if (parts->slot_kinds[size_t(s)] == KIND_GAME) return true;
  return false;
}

// The selector must be 0 to 13 here, since it indexes SELECTOR_KINDS; variable_names sees to that
// and handles -1 itself. Selector 12 never reaches the table, because it looks for auxiliaries
// with a game element and not for a kind code.
bool chosen(model_db model, int32_t variable, int selector) {
  const uint8_t kind = var_kind_of(model, variable);
  if (selector == SELECTOR_ALL) return value_carrying(kind);
  if (selector == SELECTOR_GAME) return kind == KIND_AUXILIARY && has_game_element(model, variable);
  return kind == SELECTOR_KINDS[selector];
}

int32_t variable_names(int selector, char* buffer, int64_t length, const char* filter) {
  // Without usable room the call becomes a pure size query.
  if (length <= 0) buffer = nullptr;
  const bool filtered = filter && *filter && std::strcmp(filter, "*") != 0;
  if (selector < SELECTOR_WORKBENCH || selector >= SELECTOR_COUNT) selector = SELECTOR_ALL;
  model_db model = current_model;
  int64_t needed = 0;   // every chosen name with its terminator
  int64_t written = 0;  // the names that fitted, in order
  bool stopped = false;
  auto take = [&](const char* name) {
    const int64_t n = int64_t(std::strlen(name));
    // The strict comparison keeps one byte for the zero that closes the list. After the first name
    // that does not fit nothing more is written, so the buffer holds an unbroken start of the
    // list. With length 10 and the names abc, defghi and x, only abc is written, though x would
    // fit, and the result is 14.
    if (buffer && !stopped && n + 1 < length - written) {
      std::memcpy(buffer + written, name, size_t(n) + 1);
      written += n + 1;
    } else {
      stopped = true;
    }
    needed += n + 1;
  };
  if (model && selector == SELECTOR_WORKBENCH) {
    // The workbench variable counts only while the workbench belongs to the current model; the
    // filter is not applied to it.
    if (workbench.model == model && workbench.variable) take(var_name(model, workbench.variable));
  } else if (model) {
    const int32_t* list = variable_list(model);
    const int32_t count = variable_count(model);
    for (int32_t i = 0; list && i < count; ++i) {
      const int32_t v = list[i];
      const char* name = var_name(model, v);
      if (!*name || !chosen(model, v, selector)) continue;
      if (filtered && !wildcard_match(name, filter)) continue;
      take(name);
    }
  }
  // An empty list is reported as size 2, the two zeros written here, so it differs from the size 1
  // an empty string_list_writer gives.
  if (needed == 0) {
    if (buffer) {
      buffer[0] = 0;
      if (length >= 2) buffer[1] = 0;
    }
    return 2;
  }
  if (buffer && written < length) buffer[written] = 0;
  return int32_t(needed + 1);
}

int32_t names_entry(intptr_t selector, intptr_t buffer, intptr_t filter, intptr_t length) {
  return interface_entry(-1, true, true, [&] {
    return variable_names(int(selector), interface_pointer<char>(buffer), length, interface_text(filter));
  });
}

// Copies the entry at `position` of a string list; its length plus 1, or 0
// for an empty entry.
int32_t list_entry(const char* list, int64_t position, char* buffer, int64_t length) {
  if (!list || position < 0) {
    if (buffer && length > 0) buffer[0] = 0;
    return 0;
  }
  const char* entry = list + position;
  const size_t n = std::strlen(entry);
  // A null buffer still gets the size of the entry, so a caller can measure before copying.
  if (n == 0 || !buffer || length < 1) {
    if (buffer && length > 0) buffer[0] = 0;
    return n == 0 ? 0 : int32_t(n + 1);
  }
  const size_t copied = n < size_t(length - 1) ? n : size_t(length - 1);
  std::memcpy(buffer, entry, copied);
  buffer[copied] = 0;
  // The result counts the whole entry even when the copy was cut, so adding it to the position
  // leads to the next entry. In a list of ab and cde, position 0 gives 3, position 3 gives 4, and
  // position 7 gives 0 at the closing zero. An empty entry within a list gives 0 as well.
  return int32_t(n + 1);
}

int32_t substring_entry(intptr_t list, intptr_t position, intptr_t buffer, intptr_t length) {
  // Failure is 0 here, the same answer as for an empty entry. The entry lock is still taken.
  return interface_entry(0, false, false, [&] {
    return list_entry(interface_text(list), position, interface_pointer<char>(buffer), length);
  });
}

}  // namespace

DELVO_EXPORT int32_t z7w6m2n3(intptr_t kind, intptr_t buffer, intptr_t filter, intptr_t length) {
  return names_entry(kind, buffer, filter, length);
}
DELVO_EXPORT int32_t l3w9c7s2(intptr_t filter, intptr_t buffer, intptr_t kind, intptr_t length, intptr_t,
                              intptr_t) {
  return names_entry(kind, buffer, filter, length);
}
DELVO_EXPORT int32_t o3m2s8d2(intptr_t list, intptr_t position, intptr_t buffer, intptr_t length) {
  return substring_entry(list, position, buffer, length);
}
DELVO_EXPORT int32_t i2w9q8c3(intptr_t length, intptr_t list, intptr_t position, intptr_t buffer, intptr_t) {
  return substring_entry(list, position, buffer, length);
}

int32_t interface_variable_names(int selector, char* buffer, int64_t length, const char* filter) {
  return variable_names(selector, buffer, length, filter);
}
