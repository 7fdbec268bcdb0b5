// Units values, their arithmetic and the checker's set-up for one model.
#include "engine/equations/units_values.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <sstream>

#include "engine/equations/render_names.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/text_utf8.h"
#include "engine/foundation/lang_file.h"

// Computes with units as lists of unit-name ids over and under the line, and prepares a model for
// it. init_units_check comes first: it links synonyms through the VR_UNITS word of the unit names,
// and variable_units then replaces each stored id by its canonical one. The arithmetic puts its
// new values in a shared scratch list, where they stay valid until units_release_values. Null
// stands for unknown units and passes through the operations, while the address of the shared
// dimensionless value marks the wildcard. The state is global, so one model is set up at a time.
bool units_strict = false;
uint32_t units_dimensionless_id = 0;

namespace {
void report_plain(int level, int number, const char* argument) {
  if (argument)
    report_numbered(level, number, argument);
  else
    report_numbered(level, number);
}
}  // namespace
void (*units_report)(int level, int number, const char* argument) = report_plain;

namespace {

constexpr int MSG_MODEL_DAMAGED = 1700;
constexpr int MSG_NO_WHOLE_ROOT = 1761;
constexpr int MSG_BAD_EXPONENT = 1762;

// Recognised as the wildcard by its address, not its content. Another value with empty lists is
// dimensionless but matches no other units.
units_value dimensionless_value;
units_value time_unit_value;
// A deque, because adding at the end leaves existing elements in place. Operations hold pointers
// to earlier values while they make new ones, and a growing vector would invalidate them.
std::deque<units_value> scratch_values;

// Unit names are looked up in the symbol table with a leading '-', which unit_names removes again
// for display.
const char* const BUILT_IN_DIMENSIONLESS[] = {"-DIMENSIONLESS", "-DIM", "-DMNL", "-1", "-FRACTION"};

bool is_unit_name(model_db model, uint32_t id) {
  return id != 0 && model_valid_index(model, static_cast<int32_t>(id)) &&
         var_kind_of(model, static_cast<int32_t>(id)) == KIND_UNIT_NAME;
}

// The ids of a stored entry, numerator first; false when the entry lies
// outside the store or names something that is no unit name.
bool read_entry(model_db model, uint32_t entry, std::vector<uint32_t>* ids, uint32_t* numerators) {
  const uint32_t* m = hblock_words(model);
  const uint32_t* w = m && entry ? hblock_words(m[MDB_UNITS]) : nullptr;
  // The sums are done in 64 bits so that a damaged, very large entry cannot wrap round and pass
  // the bounds test.
  if (!w || entry < CB_FIRST_ITEM || uint64_t{entry} + 2 > w[HB_CAPACITY_WORD]) return false;
  // One word holds both counts, numerators in the low 16 bits and denominators in the high 16:
  // 0x00020001 means one id over two.
  uint32_t n = w[entry + 1] & 0xFFFFu, d = w[entry + 1] >> 16;
  uint64_t item_words = cb_size(w, entry) / 4;
  // The 2 covers the words before the ids. The ids must fit both the entry's own block and the
  // whole store.
  if (uint64_t{n} + d + 2 > item_words || uint64_t{entry} + 2 + n + d > w[HB_CAPACITY_WORD]) return false;
  // The ids are copied before they are checked, so after a false result the caller must ignore the
  // list; the numerator count is then left unset.
  ids->assign(w + entry + 2, w + entry + 2 + n + d);
  for (uint32_t id : *ids)
    if (!is_unit_name(model, id)) return false;
  *numerators = n;
  return true;
}

// For a unit name, VR_UNITS holds the id of its representative rather than a stored entry. One
// link is followed; a name without a valid link stands for itself.
uint32_t canonical(model_db model, uint32_t id) {
  uint32_t link = var_record(model, static_cast<int32_t>(id))[VR_UNITS];
  return is_unit_name(model, link) ? link : id;
}

// Links one synonym group; its representative, 0 when no member is known.
uint32_t link_group(model_db model, const std::vector<std::string>& names) {
  // The first name known to the model becomes the representative and keeps its own link, so the
  // order of names in the group decides which id is canonical. Unknown names are skipped.
  uint32_t representative = 0;
  for (const std::string& name : names) {
    int32_t symbol = symtab_lookup(model, name.c_str());
    if (symbol <= 0 || !is_unit_name(model, static_cast<uint32_t>(symbol))) continue;
    if (representative == 0)
      representative = static_cast<uint32_t>(symbol);
    else
      var_record(model, symbol)[VR_UNITS] = representative;
  }
  return representative;
}

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and do not count as blanks, so trimming
// cannot cut a character apart.
bool is_blank(unsigned char c) { return c < 0x80 && (char_class(c) & CC_BLANK); }

std::string trimmed(const std::string& text) {
  size_t from = 0, to = text.size();
  while (from < to && is_blank(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && is_blank(static_cast<unsigned char>(text[to - 1]))) --to;
  return text.substr(from, to - from);
}

std::vector<std::string> split_names(const std::string& text) {
  std::vector<std::string> names;
  std::stringstream in(text);
  std::string name;
  // Empty pieces are dropped: "a, ,b" gives a and b.
  while (std::getline(in, name, ',')) {
    name = trimmed(name);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

size_t largest_group = 0;

std::string unit_names(model_db model, const std::vector<uint32_t>& ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i) {
    const char* name = model_valid_index(model, static_cast<int32_t>(ids[i])) ? var_name(model, int32_t(ids[i])) : "?";
    text += (i ? "*" : "") + std::string(name[0] == '-' ? name + 1 : name);
  }
  return text;
}

}  // namespace

const units_value* units_dimensionless() { return &dimensionless_value; }
const units_value* units_time_unit() { return &time_unit_value; }

size_t units_scratch_high_water = 0;
size_t units_scratch_high_water_bytes = 0;

units_value* units_new_value() {
  scratch_values.emplace_back();
  units_scratch_high_water = std::max(units_scratch_high_water, scratch_values.size());
  return &scratch_values.back();
}

// Every pointer into the scratch list is invalid afterwards; the shared dimensionless and time
// unit values are stored apart and survive. Bytes are measured here because the id lists grow
// after a value is made.
void units_release_values() {
  size_t bytes = 0;
  for (const units_value& v : scratch_values)
    bytes += sizeof v + (v.numerator.capacity() + v.denominator.capacity()) * sizeof(uint32_t);
  units_scratch_high_water_bytes = std::max(units_scratch_high_water_bytes, bytes);
  scratch_values.clear();
}

// Repeated ids cancel one for one: {3,3,7} over {3} becomes {3,7} over nothing. The sort is
// required, since set_difference works on sorted ranges.
units_value* units_normalise(units_value* value) {
  if (!value) return value;
  for (auto* list : {&value->numerator, &value->denominator}) {
    if (units_dimensionless_id) std::erase(*list, units_dimensionless_id);
    std::sort(list->begin(), list->end());
  }
  // Both differences go to new lists first, because the second one still needs the numerator as it
  // was before cancelling.
  std::vector<uint32_t> num, den;
  std::set_difference(value->numerator.begin(), value->numerator.end(), value->denominator.begin(),
                      value->denominator.end(), std::back_inserter(num));
  std::set_difference(value->denominator.begin(), value->denominator.end(), value->numerator.begin(),
                      value->numerator.end(), std::back_inserter(den));
  value->numerator.swap(num);
  value->denominator.swap(den);
  return value;
}

bool units_equal(const units_value* a, const units_value* b) {
  if (!a || !b) return false;
  // Works on copies: the arguments are const and may be unsorted or uncancelled, as variable_units
  // returns them.
  units_value x = *a, y = *b;
  units_normalise(&x);
  units_normalise(&y);
  return x.numerator == y.numerator && x.denominator == y.denominator;
}

const units_value* units_match(const units_value* a, const units_value* b, bool wild) {
  // The wildcard is tested by address before the null check, and the other side is returned as it
  // is. If that side is null, the result is null even here.
  if (wild && !units_strict) {
    if (b == units_dimensionless()) return a;
    if (a == units_dimensionless()) return b;
  }
  if (!a || !b) return nullptr;
  return units_equal(a, b) ? b : nullptr;
}

const units_value* units_multiply(const units_value* a, const units_value* b) {
  // The shared value leaves a unchanged, null included, and costs no scratch value.
  if (b == units_dimensionless()) return a;
  if (!a || !b) return nullptr;
  units_value* r = units_new_value();
  r->numerator = a->numerator;
  r->numerator.insert(r->numerator.end(), b->numerator.begin(), b->numerator.end());
  r->denominator = a->denominator;
  r->denominator.insert(r->denominator.end(), b->denominator.begin(), b->denominator.end());
  // A product that cancels completely is a new empty value, not the shared one, so it does not
  // become a wildcard.
  return units_normalise(r);
}

const units_value* units_divide(const units_value* a, const units_value* b) {
  if (b == units_dimensionless()) return a;
  if (!a || !b) return nullptr;
  units_value* r = units_new_value();
  r->numerator = a->numerator;
  // The divisor's lists go in crosswise: Widget/Month divided by Widget gives Widget over
  // Month*Widget, which cancels to 1/Month.
  r->numerator.insert(r->numerator.end(), b->denominator.begin(), b->denominator.end());
  r->denominator = a->denominator;
  r->denominator.insert(r->denominator.end(), b->numerator.begin(), b->numerator.end());
  return units_normalise(r);
}

const units_value* units_sqrt(const units_value* a) {
  if (!a) return nullptr;
  units_value* r = units_new_value();
  *r = *a;
  // Sorting puts equal ids side by side, which the pair test below relies on.
  units_normalise(r);
  if (r->numerator.empty() && r->denominator.empty()) return r;
  for (auto* list : {&r->numerator, &r->denominator}) {
    if (list->size() % 2) return nullptr;
    std::vector<uint32_t> half;
    for (size_t i = 0; i < list->size(); i += 2) {
      // Each id must occur in pairs: {3,3,7,7} gives {3,7}, while {3,7} has no root.
      if ((*list)[i] != (*list)[i + 1]) return nullptr;
      half.push_back((*list)[i]);
    }
    list->swap(half);
  }
  return r;
}

const units_value* units_power(const units_value* a, double exponent) {
  if (!a) return nullptr;
  // Dimensionless units accept any exponent without a message. The test is by content, so an empty
  // product also comes back as the shared value.
  if (units_equal(a, units_dimensionless())) return units_dimensionless();
  if (exponent == 0.5) {
    const units_value* root = units_sqrt(a);
    if (!root) units_report(LEVEL_ERROR, MSG_NO_WHOLE_ROOT, nullptr);
    return root;
  }
  // The range is tested before the cast, since converting a double too large for int is undefined.
  // A NaN or an exponent of 0 fails the test and is reported.
  if (exponent > 0 && exponent < 10 && exponent == static_cast<int>(exponent)) {
    const int times = static_cast<int>(exponent);
    units_value* r = units_new_value();
    // Each id is repeated in place, so the cube of {3,7} is {3,3,3,7,7,7}.
    for (uint32_t id : a->numerator) r->numerator.insert(r->numerator.end(), times, id);
    for (uint32_t id : a->denominator) r->denominator.insert(r->denominator.end(), times, id);
    return r;
  }
  units_report(LEVEL_ERROR, MSG_BAD_EXPONENT, nullptr);
  return nullptr;
}

const units_value* variable_units(int32_t variable, model_db model) {
  if (!model_valid_index(model, variable)) return nullptr;
  uint32_t entry = var_record(model, variable)[VR_UNITS];
  if (entry == 0) {
    uint8_t kind = var_kind_of(model, variable);
    return kind == KIND_ELEMENT || kind == KIND_RANGE ? units_dimensionless() : nullptr;
  }
  std::vector<uint32_t> ids;
  uint32_t numerators = 0;
  if (!read_entry(model, entry, &ids, &numerators)) {
    units_report(LEVEL_ERROR, MSG_MODEL_DAMAGED, var_name(model, variable));
    return nullptr;
  }
  units_value* r = units_new_value();
  // The first ids, up to the numerator count, go above the line. Nothing is sorted or cancelled
  // yet; that is left to units_normalise.
  for (size_t i = 0; i < ids.size(); ++i)
    (i < numerators ? r->numerator : r->denominator).push_back(canonical(model, ids[i]));
  return r;
}

void init_units_check(model_db model, int honour_options) {
  const model_parts* parts = model_parts_of(model);
  units_strict = honour_options && parts && (parts->settings.model_flags & 8);
  // Reset before the early return, so nothing of an earlier model remains when this one has no
  // words.
  dimensionless_value = {};
  time_unit_value = {};
  units_dimensionless_id = 0;
  if (!hblock_words(model)) return;
  const int32_t count = variable_count(model);
  const int32_t* list = variable_list(model);
  // Links every unit name to itself, which clears links from an earlier set-up. This must come
  // before the groups are linked.
  for (int32_t n = 0; n < count; ++n)
    if (var_kind_of(model, list[n]) == KIND_UNIT_NAME) var_record(model, list[n])[VR_UNITS] = uint32_t(list[n]);
  if (parts) {
    for (const std::string& group : parts->settings.unit_synonyms) {
      std::vector<std::string> names;
      bool dimensionless = false;
      for (const std::string& name : split_names(group)) {
        names.push_back("-" + name);
        if (name_compare(name.c_str(), "Dimensionless") == 0) dimensionless = true;
      }
      uint32_t representative = link_group(model, names);
      // A group containing "Dimensionless" counts if the model knows at least one of its members;
      // among several such groups the last one wins.
      if (dimensionless && representative) units_dimensionless_id = representative;
    }
  }
  // The built-in names are used when the model's own groups gave no dimensionless id. It stays 0
  // if none of them is known either.
  if (units_dimensionless_id == 0)
    units_dimensionless_id =
        link_group(model, std::vector<std::string>(std::begin(BUILT_IN_DIMENSIONLESS), std::end(BUILT_IN_DIMENSIONLESS)));
  int32_t step = symtab_lookup(model, "TIME STEP");
  if (step > 0) {
    std::vector<uint32_t> ids;
    uint32_t numerators = 0;
    uint32_t entry = var_record(model, step)[VR_UNITS];
    // Takes the first numerator id alone, so TIME STEP in 1/Month leaves the time unit empty.
    // canonical needs the synonym links, which is why this step comes last.
    if (entry && read_entry(model, entry, &ids, &numerators) && numerators > 0)
      time_unit_value.numerator.push_back(canonical(model, ids[0]));
  }
}

const char* units_text(model_db model, uint32_t entry) {
  // The text is copied to scratch memory because the temporary string ends with this statement.
  return scratch_strdup(units_entry_text(model, entry).c_str());
}

std::string units_value_text(model_db model, const units_value* value) {
  // Unknown units give an empty text, which keeps them apart from an empty value, shown as
  // "Dimensionless".
  if (!value) return "";
  std::string text = value->numerator.empty() ? "Dimensionless" : unit_names(model, value->numerator);
  if (!value->denominator.empty()) {
    std::string under = unit_names(model, value->denominator);
    text += value->denominator.size() > 1 ? "/(" + under + ")" : "/" + under;
  }
  return text;
}

size_t synonyms_to_list(const char* text, char* buffer) {
  std::vector<std::string> names = split_names(text ? text : "");
  largest_group = std::max(largest_group, names.size());
  // An upper bound: the separators and blanks are counted although they are not stored. "a,b"
  // reserves 3 + 4 + 1 = 8 bytes and fills 7.
  if (!buffer) return (text ? std::strlen(text) : 0) + 2 * names.size() + 1;
  size_t at = 0;
  for (const std::string& name : names) {
    buffer[at++] = '-';
    // The extra byte copies the terminating zero that separates the names.
    std::memcpy(buffer + at, name.c_str(), name.size() + 1);
    at += name.size() + 1;
  }
  buffer[at++] = '\0';
  return at;
}

std::string synonyms_to_text(const char* list, const char** after) {
  std::string text;
  const char* p = list;
  while (p && *p) {
    if (!text.empty()) text += ',';
    text += *p == '-' ? p + 1 : p;
    p += std::strlen(p) + 1;
  }
  // Points past the list's final zero byte, where a following list would start; a null list gives
  // null.
  if (after) *after = p ? p + 1 : p;
  return text;
}

namespace {
// Labels show a variable's units as written.
struct bind_label_units {
  // Runs when the static object below is constructed, so no start-up code has to set the hook.
  bind_label_units() { label_units_text = units_text; }
} label_units_binding;
}  // namespace
