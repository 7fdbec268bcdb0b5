// What the engine fixes once for every model: the kind table, the special
// variables it remembers, and the stamp line of the model settings record.
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/model_display.h"

special_variables special_vars = {};

namespace {

constexpr uint32_t STAMP_OFFSET = 4;
constexpr size_t STAMP_MAX = 75;
constexpr size_t STAMP_PREFIX = 7;  // ") From "
constexpr const char* MODEL_EXTENSION = ".qmf";

kind_table_row rows[KIND_TABLE_ROWS] = {
    {-1, ""},           {KIND_LEVEL, "Level"},          {KIND_AUXILIARY, "Auxiliary"},
    {KIND_DATA, "Data"}, {KIND_INITIAL, "Initial"},     {KIND_CONSTANT, "Constant"},
    {KIND_LOOKUP, "Lookup"}, {KIND_GROUP, "Group"},     {KIND_RANGE, "Subscript Range"},
    {KIND_CONSTRAINT, "Constraint"}, {KIND_TEST_INPUT, "Test Input"}, {KIND_TIME_BASE, "Time Base"},
    {KIND_GAME, "Game"}, {-2, "Orphan"},
};

std::string base_name(const char* path) {
  std::string name = path ? path : "";
  size_t slash = name.find_last_of("\\/:");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

const kind_table_row* kind_table() {
  // The first row names all kinds in the language of the loaded file.
  rows[0].name = message_text(MSG_KIND_ALL);
  return rows;
}

const char* kind_display_name(int32_t kind) {
  const kind_table_row* table = kind_table();
  for (int i = 0; i < KIND_TABLE_ROWS; ++i)
    if (table[i].kind == kind) return table[i].name;
  return "";
}

void cache_special_variables(model_db model) {
  special_vars.sum = symtab_lookup(model, "SUM");
  special_vars.prod = symtab_lookup(model, "PROD");
  special_vars.vmin = symtab_lookup(model, "VMIN");
  special_vars.vmax = symtab_lookup(model, "VMAX");
  special_vars.time = symtab_lookup(model, NAME_TIME);
  special_vars.initial_time = symtab_lookup(model, NAME_INITIAL_TIME);
  special_vars.final_time = symtab_lookup(model, NAME_FINAL_TIME);
  special_vars.time_step = symtab_lookup(model, NAME_TIME_STEP);
  special_vars.saveper = symtab_lookup(model, NAME_SAVEPER);
}

const char* text_after_stamp(const char* stamp) {
  const char* close = stamp ? std::strchr(stamp, ')') : nullptr;
  if (!close || std::strlen(close + 1) < STAMP_PREFIX - 1) return "";
  return close + STAMP_PREFIX;
}

void set_model_stamp(model_db model, const char* file_name) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return;
  char* stamp = reinterpret_cast<char*>(parts->info + STAMP_OFFSET);
  std::string name;
  if (file_name && *file_name) {
    name = base_name(file_name);
  } else {
    // The old stamp's name, else the model's own name (its root group
    // without the dot) as a binary model file.
    std::string old(stamp, strnlen(stamp, STAMP_MAX + 1));
    name = text_after_stamp(old.c_str());
    if (name.empty()) {
      const char* group = var_name(model, static_cast<int32_t>(model_word_of(model, MDB_ROOT_GROUP)));
      name = std::string(*group == '.' ? group + 1 : group) + MODEL_EXTENSION;
    }
  }
  // Runs tell models apart by the stamp alone, so two models stamped with
  // one name in one second (a model saved again at once, models generated
  // in a loop) must not get one stamp: the later takes the next second.
  static std::map<std::string, std::time_t> last_stamped;
  std::time_t now = std::time(nullptr);
  std::time_t& last = last_stamped[name];
  if (now <= last) now = last + 1;
  last = now;
  std::tm local{};
  localtime_r(&now, &local);
  char date[64] = "";
  // The C library's date text, without its line end.
  asctime_r(&local, date);
  date[strcspn(date, "\n")] = 0;
  std::string line = "(" + std::string(date) + ") From " + name;
  if (line.size() > STAMP_MAX) line.resize(STAMP_MAX);
  std::memset(stamp, 0, STAMP_MAX + 1);
  std::memcpy(stamp, line.data(), line.size());
}
