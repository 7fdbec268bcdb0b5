// Statements of the SQL data link: the checks of the settings, the statement
// texts, the parameters in their places, and running SELECT and EXECUTE and
// preparing INSERT and UPDATE.
//
// What goes into the statement text: the table text, the column names, the
// FIELD values written in the file, the plain SQL lines and EXECUTE's text
// are the file author's own SQL and go as written. Everything else is a
// parameter: the current run's name of FIELD name=! and every value taken
// from a run or written as a row.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/sql_context.h"

namespace {

// Builds and runs one SQL statement at a time from the settings in the context. sql_run_statement
// checks them, sends SELECT and EXECUTE directly, prepares INSERT and UPDATE for sql_write_rows to
// fill, and then resets the settings. Parameters are numbered by their place in `params`, so that
// order must match the "?" in the text; likewise run_select must bind columns in the order
// sql_statement_text lists them. The driver keeps the addresses of the parameter and column
// buffers, so these must not move while they are bound.
constexpr int MSG_INSERT_CONDITION = 803;
constexpr int MSG_PREPARE_FAILED = 805;
constexpr int MSG_NOT_CONNECTED = 812;
constexpr int MSG_NO_NAME_COLUMN = 813;
constexpr int MSG_NO_KIND = 814;
constexpr int MSG_EXECUTE_COLUMNS = 815;
constexpr int MSG_VARLOOKUP_STATEMENT = 816;
constexpr int MSG_VARLOOKUP_COLUMNS = 817;
constexpr int MSG_DATA_COLUMNS = 818;
constexpr int MSG_LOOKUP_COLUMNS = 819;
constexpr int MSG_VALUE_COLUMN = 820;
constexpr int MSG_NO_VARIABLES = 821;
constexpr int MSG_ALL_CONSTANT = 822;
constexpr int MSG_EXECUTE_FAILED = 823;
constexpr int MSG_SELECT_FAILED = 824;
constexpr int MSG_BIND_FAILED = 2600;
constexpr int MSG_VALUE_AND_BIND = 2608;
constexpr int MSG_LINES_WITH_BIND = 2609;

bool succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// The cast matters: std::isalnum is undefined for a negative char, which a byte above 127 can be.
bool is_word_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// Where the word WHERE starts in `text` as its second word (after a first
// word that may be quoted), or npos.
size_t own_condition_at(const std::string& text) {
  // "data WHERE x=1" gives 5. "data d WHERE x=1" gives npos, because the second word is d.
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos) return std::string::npos;
  char open = text[at];
  // A quoted name may hold blanks, so it is skipped to its closing mark; without one the text
  // counts as having no condition.
  if (open == '"' || open == '`' || open == '[') {
    char close = open == '[' ? ']' : open;
    size_t end = text.find(close, at + 1);
    if (end == std::string::npos) return std::string::npos;
    at = end + 1;
  } else {
    while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
  }
  at = text.find_first_not_of(" \t", at);
  if (at == std::string::npos || text.size() - at < 5 || name_compare_n(text.c_str() + at, "WHERE", 5) != 0)
    return std::string::npos;
  // A longer word that merely begins with WHERE, such as WHEREABOUTS, does not count.
  if (at + 5 < text.size() && is_word_char(text[at + 5])) return std::string::npos;
  return at;
}

// Whether the word WHERE stands anywhere in `text` outside quotes.
bool has_where(const std::string& text) {
  // A doubled quote inside a literal closes and at once reopens it, so the text after it is still
  // skipped.
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (quote) {
      if (ch == quote) quote = 0;
      continue;
    }
    if (ch == '\'' || ch == '"' || ch == '`') {
      quote = ch;
      continue;
    }
    // The characters on both sides are checked, so neither NOWHERE nor WHERE_ID matches.
    if ((i == 0 || !is_word_char(text[i - 1])) && text.size() - i >= 5 &&
        name_compare_n(text.c_str() + i, "WHERE", 5) == 0 && (i + 5 == text.size() || !is_word_char(text[i + 5])))
      return true;
  }
  return false;
}

void add_param(std::vector<sql_param>* params, sql_param_role role, sql_column* column) {
  // The place in `params` becomes the parameter number, so this must be called in the same order
  // as the "?" are written.
  sql_param p{};
  p.role = role;
  p.column = column;
  params->push_back(p);
}

// The FIELD conditions as "name=value"; the run name of "!" as a parameter.
std::vector<std::string> field_conditions(sql_context& c, std::vector<sql_param>* params) {
  std::vector<std::string> out;
  for (const auto& [name, value] : c.fields) {
    // Fields run=! and kind=1 give "run=?" with one parameter, and "kind=1" with none.
    if (value == "!") {
      out.push_back(name + "=?");
      add_param(params, PARAM_RUN_NAME, nullptr);
    } else {
      out.push_back(name + "=" + value);
    }
  }
  return out;
}

void append_conditions(std::string& text, const std::vector<std::string>& conditions, bool own) {
  // With `own` set the text already has its WHERE, so the first condition also joins with AND: "
  // AND a=1 AND b=2" instead of " WHERE a=1 AND b=2".
  for (size_t i = 0; i < conditions.size(); ++i) text += (i == 0 && !own ? " WHERE " : " AND ") + conditions[i];
}

bool column_in_database(const std::unique_ptr<sql_column>& column) { return column && !column->constant; }

// The column that names the variable in INSERT and UPDATE: VARID, else
// VARNAME unless it is a constant.
sql_column* name_column(sql_context& c) {
  // A constant VARID gives null and does not fall back to VARNAME.
  if (c.varid) return c.varid->constant ? nullptr : c.varid.get();
  return column_in_database(c.varname) ? c.varname.get() : nullptr;
}

void report_failure(int message, const std::string& statement, SQLHSTMT stmt) {
  report_numbered(LEVEL_ERROR, message);
  report_message(LEVEL_CONTINUATION, "%s", statement.c_str());
  sql_report_diagnostic(SQL_HANDLE_STMT, stmt);
}

// The checks before a statement; false when it must not run.
bool statement_allowed(sql_context& c, const std::string& keyword) {
  if (!c.odbc.connected || c.odbc.stmt == SQL_NULL_HSTMT) {
    report_numbered(LEVEL_ERROR, MSG_NOT_CONNECTED);
    return false;
  }
  if (keyword == "EXECUTE") {
    // EXECUTE builds nothing from these columns, so they only bring a warning, and the column
    // checks below are skipped.
    if (c.varname || c.varid || !c.subs.empty() || c.time || c.value)
      report_numbered(LEVEL_WARNING, MSG_EXECUTE_COLUMNS);
    return true;
  }
  bool select = keyword == "SELECT";
  bool writes = keyword == "INSERT" || keyword == "UPDATE";
  bool has_value = c.value || !c.binds.empty();
  int message = 0;
  // The first test that fails picks the one message, so the order of the chain decides what the
  // user sees when several settings are wrong.
  if (c.kind == LINK_KIND_NONE && !c.varlookup && c.state == 0) message = MSG_NO_KIND;
  else if (!c.varname && !c.varid && c.binds.empty()) message = MSG_NO_NAME_COLUMN;
  else if (c.varlookup && !select) message = MSG_VARLOOKUP_STATEMENT;
  else if (c.varlookup && !(c.varid && c.varname)) message = MSG_VARLOOKUP_COLUMNS;
  else if (!c.varlookup) {
    // VALUE gives one number per row and BIND one per variable, so they exclude each other.
    // LINK_DATA and LINK_LOOKUPS also need a time column, and a write needs either collected lines
    // or BIND columns to know its variables.
    if (c.value && !c.binds.empty()) message = MSG_VALUE_AND_BIND;
    else if (c.kind == LINK_DATA && (!c.time || !has_value)) message = MSG_DATA_COLUMNS;
    else if (c.kind == LINK_LOOKUPS && (!c.time || !has_value)) message = MSG_LOOKUP_COLUMNS;
    else if (c.kind != LINK_DATA && c.kind != LINK_LOOKUPS && !has_value) message = MSG_VALUE_COLUMN;
    else if (writes && c.text_lines.empty() && c.binds.empty()) message = MSG_NO_VARIABLES;
    else if (!c.text_lines.empty() && !c.binds.empty()) report_numbered(LEVEL_WARNING, MSG_LINES_WITH_BIND);
  }
  if (message) {
    report_numbered(LEVEL_ERROR, message);
    return false;
  }
  // Constant columns never reach the database, so at least one real column must be left. Time does
  // not count for LINK_CONSTANTS, since the statement text omits it.
  bool any = column_in_database(c.varid) || column_in_database(c.varname) || column_in_database(c.value) ||
             (column_in_database(c.time) && c.kind != LINK_CONSTANTS);
  for (const auto& s : c.subs) any = any || !s->constant;
  for (const auto& b : c.binds) any = any || !b->constant;
  if (!any) {
    report_numbered(LEVEL_ERROR, MSG_ALL_CONSTANT);
    return false;
  }
  return true;
}

// The rows of a SELECT: result columns bound in statement order.
void bind_result_column(SQLHSTMT stmt, SQLUSMALLINT* at, sql_column* column, bool text) {
  // Constants are skipped without advancing `at`, just as the text leaves them out: with a
  // constant VARID, VARNAME becomes result column 1.
  if (!column || column->constant) return;
  if (text) SQLBindCol(stmt, ++*at, SQL_C_CHAR, column->text, SQL_TEXT_BYTES, &column->indicator);
  else SQLBindCol(stmt, ++*at, SQL_C_DOUBLE, &column->number, sizeof column->number, &column->indicator);
}

void run_select(sql_context& c, std::vector<sql_param>& params, const std::string& statement) {
  SQLHSTMT stmt = c.odbc.stmt;
  if (!sql_bind_params(c, params, statement)) return;
  if (!succeeded(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement.c_str())), SQL_NTS))) {
    report_failure(MSG_SELECT_FAILED, statement, stmt);
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    return;
  }
  SQLUSMALLINT at = 0;
  // The order here repeats the column list of SELECT in sql_statement_text: id, name, subscripts,
  // time, value, BIND columns. Changing only one of the two would put values into the wrong
  // columns.
  bind_result_column(stmt, &at, c.varid.get(), true);
  bind_result_column(stmt, &at, c.varname.get(), true);
  for (auto& s : c.subs) bind_result_column(stmt, &at, s.get(), true);
  if (c.kind != LINK_CONSTANTS) bind_result_column(stmt, &at, c.time.get(), false);
  bind_result_column(stmt, &at, c.value.get(), false);
  for (auto& b : c.binds) bind_result_column(stmt, &at, b.get(), false);
  // sql_read_rows looks entries up by id only when this is set; a constant VARID counts as not
  // selected.
  c.varid_selected = column_in_database(c.varid);
  sql_read_rows(c);
  // The same handle serves the next statement. Column bindings left on it would let a later fetch
  // write into these buffers, and old parameters would still point into `params`.
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeStmt(stmt, SQL_UNBIND);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
}

void run_execute(sql_context& c, std::vector<sql_param>& params, const std::string& statement) {
  SQLHSTMT stmt = c.odbc.stmt;
  if (sql_bind_params(c, params, statement)) {
    SQLRETURN r = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement.c_str())), SQL_NTS);
    // A statement that touches no row answers SQL_NO_DATA: that is no failure.
    if (!succeeded(r) && r != SQL_NO_DATA) report_failure(MSG_EXECUTE_FAILED, statement, stmt);
  }
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
}

void run_write(sql_context& c, const std::string& keyword) {
  // The types must be known before sql_bind_params passes them on. This query runs on the same
  // statement handle, so it has to be finished before SQLPrepare.
  sql_column_types(c);
  std::vector<sql_param> params;
  bool own = false;
  std::string statement = sql_statement_text(c, keyword, &params, &own);
  // The INSERT text was built from the table name alone, so the condition is not in it.
  if (own && keyword == "INSERT") report_numbered(LEVEL_ERROR, MSG_INSERT_CONDITION);
  SQLHSTMT stmt = c.odbc.stmt;
  if (!succeeded(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement.c_str())), SQL_NTS))) {
    report_failure(MSG_PREPARE_FAILED, statement, stmt);
    SQLFreeStmt(stmt, SQL_CLOSE);
    return;
  }
  // The buffers are bound once for the whole run of rows; `params` must not grow or be copied from
  // here on, since the driver holds addresses inside it.
  if (sql_bind_params(c, params, statement)) sql_write_rows(c, keyword == "INSERT", params, statement);
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
}

bool select_wanted(const sql_context& c) {
  // The select mode matters only outside command files and lookups. Mode 1 takes every kind but
  // LINK_DATA, mode 2 only LINK_DATA.
  if (c.file_mode || c.varlookup || c.select_mode == 0) return true;
  return c.select_mode == 1 ? c.kind != LINK_DATA : c.kind == LINK_DATA;
}

}  // namespace

std::string sql_statement_text(sql_context& c, const std::string& keyword, std::vector<sql_param>* params,
                               bool* own_condition) {
  std::string text;
  *own_condition = false;
  auto join = [&](sql_column* column, const char* after) {
    if (!column) return;
    // No comma follows the blank of "SELECT ", so the first column that is really listed gets
    // none, whichever it is.
    if (!text.empty() && text.back() != '(' && text.back() != ' ') text += ",";
    text += column->name + after;
  };
  if (keyword == "EXECUTE") {
    std::string statement = c.table;
    if (statement.find_first_not_of(" \t") == std::string::npos) {
      // The plain lines collected before make the statement.
      statement.clear();
      for (const std::string& line : c.text_lines) statement += (statement.empty() ? "" : "\n") + line;
    }
    std::vector<std::string> conditions = field_conditions(c, params);
    text = statement;
    // The whole text is searched here, not just its second word, since EXECUTE may carry any
    // statement.
    append_conditions(text, conditions, has_where(statement));
    return text;
  }
  size_t where = own_condition_at(c.table);
  *own_condition = where != std::string::npos;
  // "data WHERE x=1" is split into table "data" and condition "x=1". Without a condition `where`
  // is npos and substr takes the whole text.
  std::string table = c.table.substr(0, where);
  while (!table.empty() && (table.back() == ' ' || table.back() == '\t')) table.pop_back();
  std::string condition = *own_condition ? c.table.substr(where + 5) : "";
  size_t lead = condition.find_first_not_of(" \t");
  condition = lead == std::string::npos ? "" : condition.substr(lead);

  auto db = [](const std::unique_ptr<sql_column>& p) { return p && !p->constant ? p.get() : nullptr; };
  if (keyword == "SELECT") {
    // With VARNAME n, TIME t, VALUE v, table "data" and FIELD run=!, a LINK_DATA SELECT reads
    // "SELECT n,t,v FROM data WHERE run=?".
    text = "SELECT ";
    join(db(c.varid), "");
    join(db(c.varname), "");
    for (auto& s : c.subs) join(s->constant ? nullptr : s.get(), "");
    if (c.kind != LINK_CONSTANTS) join(db(c.time), "");
    join(db(c.value), "");
    for (auto& b : c.binds) join(b->constant ? nullptr : b.get(), "");
    // The table text goes in whole, with any condition of its own, so append_conditions must be
    // told about that WHERE.
    text += " FROM " + c.table;
    append_conditions(text, field_conditions(c, params), *own_condition);
    return text;
  }
  if (keyword == "UPDATE") {
    text = "UPDATE " + table + " SET ";
    // Marks the end of "SET ", so that a comma is written only once an assignment stands after it.
    size_t start = text.size();
    auto set = [&](sql_column* column, sql_param_role role) {
      if (!column || column->constant) return;
      if (text.size() > start) text += ",";
      text += column->name + "=?";
      add_param(params, role, column);
    };
    set(c.value.get(), PARAM_VALUE);
    for (auto& b : c.binds) set(b.get(), PARAM_BIND);
    std::vector<std::string> conditions;
    // The SET parameters come first, then those of the conditions in this order. Table "data WHERE
    // x=1" with VALUE v, VARNAME n and TIME t gives "UPDATE data SET v=? WHERE x=1 AND n=? AND
    // t=?", with parameters value, id and time.
    if (!condition.empty()) conditions.push_back(condition);
    for (std::string& f : field_conditions(c, params)) conditions.push_back(f);
    if (sql_column* n = name_column(c)) {
      conditions.push_back(n->name + "=?");
      add_param(params, PARAM_ID, n);
    }
    for (auto& s : c.subs)
      if (!s->constant) {
        conditions.push_back(s->name + "=?");
        add_param(params, PARAM_SUB, s.get());
      }
    if (c.kind != LINK_CONSTANTS && db(c.time)) {
      conditions.push_back(c.time->name + "=?");
      add_param(params, PARAM_TIME, c.time.get());
    }
    for (size_t i = 0; i < conditions.size(); ++i) text += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    return text;
  }
  // INSERT
  text = "INSERT INTO " + table + "(";
  // Names and values grow side by side, one of each per step, so they stay paired. FIELD run=!,
  // VARNAME n and VALUE v give "(run,n,v) VALUES(?,?,?)".
  std::string values;
  for (const auto& [name, value] : c.fields) {
    if (text.back() != '(') text += ",";
    text += name;
    if (!values.empty()) values += ",";
    if (value == "!") {
      values += "?";
      add_param(params, PARAM_RUN_NAME, nullptr);
    } else {
      values += value;
    }
  }
  auto column = [&](sql_column* col, sql_param_role role) {
    if (!col || col->constant) return;
    if (text.back() != '(') text += ",";
    text += col->name;
    if (!values.empty()) values += ",";
    values += "?";
    add_param(params, role, col);
  };
  column(name_column(c), PARAM_ID);
  for (auto& s : c.subs) column(s.get(), PARAM_SUB);
  if (c.kind != LINK_CONSTANTS) column(c.time.get(), PARAM_TIME);
  column(c.value.get(), PARAM_VALUE);
  for (auto& b : c.binds) column(b.get(), PARAM_BIND);
  text += ") VALUES(" + values + ")";
  return text;
}

bool sql_bind_params(sql_context& c, std::vector<sql_param>& params, const std::string& statement) {
  std::string run_name = sql_current_run_name();
  for (size_t i = 0; i < params.size(); ++i) {
    sql_param& p = params[i];
    SQLRETURN r;
    // ODBC numbers parameters from 1.
    SQLUSMALLINT number = SQLUSMALLINT(i + 1);
    if (p.role == PARAM_RUN_NAME) {
      // A name longer than the buffer is cut at 512 bytes. The declared size is kept at 1 or more,
      // even for an empty name.
      std::snprintf(p.text, sizeof p.text, "%s", run_name.c_str());
      p.indicator = SQL_NTS;
      r = SQLBindParameter(c.odbc.stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                           std::max<SQLULEN>(1, std::strlen(p.text)), 0, p.text, sizeof p.text, &p.indicator);
    } else if (p.role == PARAM_ID || p.role == PARAM_SUB) {
      // Only the address is given here; the driver reads the text when the statement is executed,
      // up to its terminator because of SQL_NTS.
      p.indicator = SQL_NTS;
      SQLULEN size = p.column->size > 0 ? p.column->size : (p.role == PARAM_ID ? 512 : 256);
      r = SQLBindParameter(c.odbc.stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, p.column->sql_type, size,
                           p.column->digits, p.text, p.role == PARAM_ID ? 512 : 256, &p.indicator);
    } else {
      // Numbers are passed as doubles, which the driver converts to the column's own type. Size 40
      // stands in when none is known.
      p.indicator = 0;
      r = SQLBindParameter(c.odbc.stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, p.column->sql_type,
                           p.column->size > 0 ? p.column->size : 40, p.column->digits, &p.number, 0, &p.indicator);
    }
    if (!succeeded(r)) {
      // Only the run name has no column; it is shown as "!", the way it is written in FIELD.
      report_numbered(LEVEL_ERROR, MSG_BIND_FAILED, p.column ? p.column->name.c_str() : "!");
      report_message(LEVEL_CONTINUATION, "%s", statement.c_str());
      sql_report_diagnostic(SQL_HANDLE_STMT, c.odbc.stmt);
      return false;
    }
  }
  return true;
}

void sql_column_types(sql_context& c) {
  std::vector<sql_column*> columns;
  for (auto* p : {c.varid.get(), c.varname.get(), c.time.get(), c.value.get()})
    if (p) columns.push_back(p);
  for (auto& s : c.subs) columns.push_back(s.get());
  for (auto& b : c.binds) columns.push_back(b.get());
  // The table's name: its first word, without quotes.
  std::string table = c.table;
  size_t at = table.find_first_not_of(" \t");
  // Without a table the columns keep their defaults, SQL_VARCHAR of size 256.
  if (at == std::string::npos) return;
  table = table.substr(at);
  if (table[0] == '"' || table[0] == '`' || table[0] == '[') {
    char close = table[0] == '[' ? ']' : table[0];
    size_t end = table.find(close, 1);
    // "[my data] WHERE x=1" gives "my data". A missing closing mark takes the rest of the text.
    table = table.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  } else {
    // An opening parenthesis also ends the name, so a column list written against it is not taken
    // along.
    table = table.substr(0, table.find_first_of(" \t("));
  }
  SQLHSTMT stmt = c.odbc.stmt;
  // A failure here is not reported: the types simply stay as they were.
  if (!succeeded(SQLColumns(stmt, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(table.data()), SQL_NTS, nullptr,
                            0))) {
    SQLFreeStmt(stmt, SQL_CLOSE);
    return;
  }
  char name[SQL_TEXT_BYTES] = {};
  SQLSMALLINT type = 0, digits = 0;
  SQLINTEGER size = 0;
  SQLLEN name_length = 0, type_length = 0, size_length = 0, digits_length = 0;
  // ODBC fixes these positions in the SQLColumns result: 4 is the column name, 5 the data type, 7
  // the size and 9 the decimal digits.
  SQLBindCol(stmt, 4, SQL_C_CHAR, name, sizeof name, &name_length);
  SQLBindCol(stmt, 5, SQL_C_SSHORT, &type, 0, &type_length);
  SQLBindCol(stmt, 7, SQL_C_SLONG, &size, 0, &size_length);
  SQLBindCol(stmt, 9, SQL_C_SSHORT, &digits, 0, &digits_length);
  auto unquoted = [](const std::string& s) { return !s.empty() && (s[0] == '"' || s[0] == '`') ? s.substr(1) : s; };
  while (succeeded(SQLFetch(stmt))) {
    if (name_length == SQL_NULL_DATA) continue;
    std::string row = unquoted(name);
    for (sql_column* column : columns) {
      std::string own = unquoted(column->name);
      if (!own.empty() && own.back() == '"') own.pop_back();
      // The search goes on after a match, so two settings that name the same database column both
      // get its type.
      if (name_compare(own.c_str(), row.c_str()) != 0) continue;
      // A null type, or a size that is null or not positive, leaves the earlier value; null digits
      // become 0.
      if (type_length != SQL_NULL_DATA) column->sql_type = type;
      if (size_length != SQL_NULL_DATA && size > 0) column->size = SQLULEN(size);
      column->digits = digits_length != SQL_NULL_DATA ? digits : 0;
    }
  }
  SQLFreeStmt(stmt, SQL_CLOSE);
  // The bound buffers are locals of this function, so they must be unbound before it returns.
  SQLFreeStmt(stmt, SQL_UNBIND);
}

void sql_run_statement(sql_context& c, const char* keyword_text, const std::string& argument) {
  std::string keyword = keyword_text;
  // Set before the checks, because the statement text, the type query and the reset decision below
  // all read c.table.
  c.table = argument;
  bool execute = keyword == "EXECUTE";
  if (statement_allowed(c, keyword)) {
    if (keyword == "SELECT" && !select_wanted(c)) {
      // A SELECT of the other reading pass is passed over.
    } else if (execute || keyword == "SELECT") {
      std::vector<sql_param> params;
      bool own = false;
      std::string statement = sql_statement_text(c, keyword, &params, &own);
      if (execute) run_execute(c, params, statement);
      else run_select(c, params, statement);
    } else {
      run_write(c, keyword);
    }
  }
  // What the statement leaves for the next one.
  bool used_lines = execute && c.table.find_first_not_of(" \t") == std::string::npos;
  // EXECUTE drops the collected lines only when its own text was blank and they took its place.
  // The reset is also reached when the checks refused the statement, so its settings do not pass
  // to the next one.
  if (execute) sql_reset_statement(c, !used_lines);
  else sql_reset_statement(c, c.state == 1);
}
