// Rows of a SELECT turned into the variables read: model names made from
// the name and subscript columns, the two sorted tables of entries, and the
// points each row gives.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/sql_context.h"

namespace {

// Turns each fetched row into points of variable entries. sql_read_rows builds the names, finds or
// makes the entry in the by-name or by-id table, and hands it to sql_store_point, which adds a
// point or, when c.varlookup is set, only pairs a name with an id. c.entries owns the entries;
// both tables hold plain pointers to them, sorted by name_compare, so an insertion must use the
// place that table_place finds. The column buffers must be bound before the rows are read, because
// SQLFetch fills them.
constexpr int MSG_ID_KIND = 801;
constexpr int MSG_NAME_KIND = 802;
constexpr int MSG_NOT_REFERENCE = 807;
constexpr int MSG_NO_SUB_FITS = 808;
constexpr int MSG_ID_CLASH = 825;
constexpr int MSG_NAME_CLASH = 826;

bool succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// A fetched or constant text value; a NULL field is empty.
std::string column_text(const sql_column& column) {
  if (column.constant) return column.constant_text;
  if (column.indicator == SQL_NULL_DATA) return "";
  return column.text;
}
// A fetched or constant number; a NULL field is NA.
double column_number(const sql_column& column) {
  if (column.constant) return column.constant_number;
  if (column.indicator == SQL_NULL_DATA) return double(na_value());
  return column.number;
}

// The value is narrowed to float before it is compared with na_value(); v != v catches NaN too.
bool is_na_number(double v) { return float(v) == na_value() || v != v; }

// The position where `key` belongs in a table, and whether it is there.
size_t table_place(const std::vector<sql_variable_entry*>& table, const std::string& key, bool by_id, bool* found) {
  // The same comparison decides order and equality. A table sorted any other way would hide
  // entries from this binary search.
  auto less = [by_id](const sql_variable_entry* e, const std::string& k) {
    return name_compare((by_id ? e->id : e->name).c_str(), k.c_str()) < 0;
  };
  auto it = std::lower_bound(table.begin(), table.end(), key, less);
  *found = it != table.end() && name_compare((by_id ? (*it)->id : (*it)->name).c_str(), key.c_str()) == 0;
  return size_t(it - table.begin());
}

// A found entry must agree with the context's kind.
bool kind_agrees(sql_context& c, sql_variable_entry* e, bool by_id, const std::string& key) {
  // A lookup pass reads no values, so it accepts an entry of any kind. One it marks LINK_ID_ONLY
  // takes its real kind from the first SELECT of values that finds it.
  if (c.varlookup) {
    if (e->kind == LINK_KIND_NONE) e->kind = LINK_ID_ONLY;
    return true;
  }
  if (e->kind == LINK_KIND_NONE || e->kind == LINK_ID_ONLY) {
    e->kind = c.kind;
    return true;
  }
  // Once set, a value kind stays: an entry read as LINK_DATA is refused to a SELECT of
  // LINK_CONSTANTS.
  if (e->kind == c.kind) return true;
  report_numbered(LEVEL_ERROR, by_id ? MSG_ID_KIND : MSG_NAME_KIND, key.c_str());
  return false;
}

sql_variable_entry* find_or_create(sql_context& c, const std::string& key, bool create,
                                   sql_variable_entry* registered, bool by_id) {
  if (key.empty()) return nullptr;
  std::vector<sql_variable_entry*>& table = by_id ? c.by_id : c.by_name;
  bool found = false;
  size_t at = table_place(table, key, by_id, &found);
  // A key already in the table wins over `registered`, and a clash of kinds gives null even when
  // `create` is set.
  if (found) return kind_agrees(c, table[at], by_id, key) ? table[at] : nullptr;
  if (!create) return nullptr;
  // `registered` is an entry that exists already: it is listed here under its second key, not
  // copied, and keeps its kind.
  sql_variable_entry* e = registered;
  if (!e) {
    c.entries.push_back(std::make_unique<sql_variable_entry>());
    e = c.entries.back().get();
    e->kind = c.varlookup ? LINK_ID_ONLY : c.kind;
  }
  if (by_id) {
    e->id = key;
    e->has_id = true;
  } else {
    e->name = key;
    e->has_name = true;
  }
  table.insert(table.begin() + std::ptrdiff_t(at), e);
  return e;
}

bool name_start(unsigned char ch) { return (lang_class_table()[ch] & CC_NAME_START) != 0; }
bool name_char(unsigned char ch) { return (lang_class_table()[ch] & CC_NAME_CHAR) != 0; }

// The model name of a subscript written in a BIND variable text, or "" when
// no SUB column is left for it (the statement then ends).
bool bind_name(sql_context& c, const std::string& variable, std::string* name) {
  // Without SUB columns there is nothing to fill in, so the whole text is taken as one name,
  // brackets included.
  if (c.subs.empty()) {
    *name = sql_quote_name(variable);
    return true;
  }
  // The parser takes writable text; working on a copy leaves `variable` as written for the
  // messages.
  std::string copy = variable;
  var_reference ref{};
  if (!parse_variable_reference(copy.data(), &ref, true, false) || ref.incomplete) {
    report_numbered(LEVEL_ERROR, MSG_NOT_REFERENCE, variable.c_str());
    return false;
  }
  model_db model = current_model;
  *name = sql_quote_name(ref.name);
  // The marks start afresh for each variable, so within one name a SUB column fills at most one
  // subscript.
  for (auto& s : c.subs) s->used = false;
  for (int32_t i = 0; i < ref.subscript_count; ++i) {
    *name += i == 0 ? "[" : ",";
    int32_t symbol = model ? symtab_lookup(model, ref.subscripts[i]) : 0;
    // An element stays as written and uses up no SUB column. Any other subscript is replaced by
    // row text: x[r] with a column declared for r, prefix "a" and fetched text "b" becomes x[ab]
    // if ab is a plain name.
    if (symbol > 0 && is_subscript_element(model, symbol)) {
      *name += ref.subscripts[i];
      continue;
    }
    int32_t family = symbol > 0 ? family_head_of(model, symbol) : 0;
    sql_column* taken = nullptr;
    // The first free column whose range shares the family head is taken, so the order of the SUB
    // columns decides between two ranges of one family.
    for (auto& s : c.subs) {
      if (s->used || s->range.empty()) continue;
      int32_t declared = symtab_lookup(model, s->range.c_str());
      if (declared > 0 && family != 0 && family_head_of(model, declared) == family) {
        taken = s.get();
        break;
      }
    }
    if (!taken) {
      report_numbered(LEVEL_ERROR, MSG_NO_SUB_FITS, variable.c_str());
      return false;
    }
    taken->used = true;
    *name += sql_quote_name(taken->prefix + column_text(*taken));
  }
  if (ref.subscript_count > 0) *name += "]";
  return true;
}

}  // namespace

std::string sql_quote_name(const std::string& text) {
  std::string plain = text;
  // Outer quotes come off first, so a quoted plain name and the bare one give the same key. Empty
  // text is not plain and comes back as a pair of quotes.
  if (plain.size() >= 2 && plain.front() == '"' && plain.back() == '"') plain = plain.substr(1, plain.size() - 2);
  bool is_plain = !plain.empty() && name_start(static_cast<unsigned char>(plain[0]));
  for (size_t i = 1; is_plain && i < plain.size(); ++i) is_plain = name_char(static_cast<unsigned char>(plain[i]));
  if (is_plain) return plain;
  std::string out = "\"";
  for (char ch : plain) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

sql_variable_entry* sql_entry_by_name(sql_context& c, const std::string& name, bool create,
                                      sql_variable_entry* registered) {
  return find_or_create(c, name, create, registered, false);
}

sql_variable_entry* sql_entry_by_id(sql_context& c, const std::string& id, bool create,
                                    sql_variable_entry* registered) {
  return find_or_create(c, id, create, registered, true);
}

int sql_store_point(double time, double value, sql_context& c, sql_variable_entry* e, const char* row_name,
                    const char* row_id) {
  if (!e) return 0;
  if (!c.varlookup) {
    if (e->kind == LINK_CONSTANTS) {
      // A constant keeps only its last usable value, at time 0: rows of 3, NA and 5 leave 5, and a
      // later NA would not clear it.
      if (is_na_number(value)) return 0;
      e->points.assign(1, {0.0f, float(value)});
      return 1;
    }
    if (is_na_number(time) || is_na_number(value)) return 0;
    e->points.insert(e->points.begin(), {float(time), float(value)});
    return 1;
  }
  std::string id = row_id ? row_id : "", name = row_name ? row_name : "";
  // From here on only the pairing of name and id is done. The entry may have been found by either
  // key; the key it lacks is added, and one that disagrees is reported.
  if (e->has_id && e->id != id) {
    report_numbered(LEVEL_ERROR, MSG_ID_CLASH, e->name.c_str(), e->id.c_str(), id.c_str());
    return 0;
  }
  if (!e->has_id) sql_entry_by_id(c, id, true, e);
  if (!e->has_name) {
    sql_entry_by_name(c, name, true, e);
    return 1;
  }
  if (name_compare_u(e->name.c_str(), name.c_str()) != 0)
    report_numbered(LEVEL_ERROR, MSG_NAME_CLASH, id.c_str(), e->name.c_str(), name.c_str());
  return 0;
}

void sql_read_rows(sql_context& c) {
  SQLHSTMT stmt = c.odbc.stmt;
  while (succeeded(SQLFetch(stmt))) {
    std::string name;
    if (c.varname && !column_text(*c.varname).empty()) name = sql_quote_name(column_text(*c.varname));
    bool first = true;
    for (auto& s : c.subs) {
      std::string v = column_text(*s);
      // Blank subscript fields are left out: name x with fields "a" and "" gives x[a], and with
      // both blank just x.
      if (v.empty() || v[0] == '\n' || v[0] == '\r') continue;
      name += first ? "[" : ",";
      name += sql_quote_name(s->prefix + v);
      first = false;
    }
    if (!first) name += "]";
    double time = c.time && c.kind != LINK_CONSTANTS ? column_number(*c.time) : double(na_value());
    double value = c.value ? column_number(*c.value) : double(na_value());
    if (!c.binds.empty()) {
      // Each BIND column is a variable of its own, so one row can give several variables a point
      // at the same time.
      for (auto& b : c.binds) {
        std::string variable;
        // A name that cannot be made ends the reading, not just this row.
        if (!bind_name(c, b->range, &variable)) return;
        if (!b->constant && b->indicator == SQL_NULL_DATA) {
          report_message(LEVEL_WARNING, "No value found for %s at time %lg reading database", variable.c_str(),
                         time);
          continue;
        }
        sql_store_point(time, column_number(*b), c, sql_entry_by_name(c, variable, true, nullptr), nullptr,
                        nullptr);
      }
      continue;
    }
    if (!c.varid_selected) {
      sql_store_point(time, value, c, sql_entry_by_name(c, name, true, nullptr), name.c_str(), nullptr);
      continue;
    }
    std::string id = column_text(*c.varid);
    // The id is tried first and then the name, neither creating anything. Only when both miss is a
    // new entry made, under the id.
    sql_variable_entry* e = sql_entry_by_id(c, id, false, nullptr);
    if (!e) e = sql_entry_by_name(c, name, false, nullptr);
    if (!e) e = sql_entry_by_id(c, id, true, nullptr);
    sql_store_point(time, value, c, e, name.c_str(), id.c_str());
  }
}
