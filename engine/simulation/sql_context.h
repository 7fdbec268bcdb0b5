#pragma once
// The records of the SQL data link shared by its parts: the ODBC handles of
// a file, the column settings, the context a file fills, the variables read
// from rows, and the parameters of a prepared statement.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int SQL_TEXT_BYTES = 513;  // a fetched text value and its terminator

enum link_kind : int { LINK_KIND_NONE = 0, LINK_CONSTANTS = 3, LINK_DATA = 4, LINK_LOOKUPS = 10,
                      LINK_ID_ONLY = 18 };

// The environment, connection and statement handles of one file. Freed by
// the owner's end however the file ends, so nothing stays open past a
// report that unwinds.
struct sql_handles {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  bool connected = false;
  sql_handles() = default;
  sql_handles(const sql_handles&) = delete;
  sql_handles& operator=(const sql_handles&) = delete;
  ~sql_handles() { release(); }
  // Frees the statement and disconnects; false when the disconnect failed.
  bool disconnect();
  void release();
};

struct sql_column {
  std::string name;    // the column as written (without prefix and range)
  std::string prefix;  // text before "+", prepended to the values read
  std::string range;   // text after "=": a declared range (SUB) or the variable (BIND)
  bool constant = false;    // written "#value": no database column
  std::string constant_text;
  double constant_number = 0;
  // Parameter type found for the column in the data source.
  SQLSMALLINT sql_type = SQL_VARCHAR;
  SQLULEN size = 256;
  SQLSMALLINT digits = 0;
  // The fetched value.
  char text[SQL_TEXT_BYTES] = {};
  double number = 0;
  SQLLEN indicator = 0;
  bool used = false;  // taken by a subscript while a row is matched
};

// One variable read from rows; points are (time, value) pairs.
struct sql_variable_entry {
  std::string name;  // "" none yet
  std::string id;    // "" none yet
  int kind = LINK_KIND_NONE;
  bool has_name = false, has_id = false;
  std::vector<std::pair<float, float>> points;  // newest first, as they arrive
};

struct sql_context {
  bool file_mode = false;
  int select_mode = 0;
  int marker = 0;
  sql_handles odbc;
  std::vector<std::pair<std::string, std::string>> fields;  // FIELD name=value, in order
  std::vector<std::string> text_lines;
  std::string table;
  std::unique_ptr<sql_column> varname, varid, value, time;
  std::vector<std::unique_ptr<sql_column>> subs, binds;
  // The variables read, owned here and found through the two sorted tables.
  std::vector<std::unique_ptr<sql_variable_entry>> entries;
  std::vector<sql_variable_entry*> by_name, by_id;
  int kind = LINK_KIND_NONE;
  bool varid_selected = false;
  int dataset = 0;  // 0 none, n + 1 loaded run n, -1 after a failed DATASET
  int state = 0;    // 0 normal, 1 after VARLIST, 2 while plain lines are collected
  bool varlookup = false;
  bool connection_lost = false;  // no statement could be made: the file stops
};

// ---- parts shared between the files of the link ----
// The statement settings are dropped (the text lines too unless `keep_lines`).
void sql_reset_statement(sql_context& c, bool keep_lines);
// Message 800 and a reset when a statement's settings are left over.
void sql_flush_leftover(sql_context& c);
// Connects (text given) or disconnects and frees the handles (null); 1 or 0.
int sql_connect(sql_context& c, const char* text);
// The first diagnostic message of a handle at level 1.
void sql_report_diagnostic(SQLSMALLINT type, SQLHANDLE handle);
// The statement keyword: "SELECT", "EXECUTE", "INSERT" or "UPDATE".
void sql_run_statement(sql_context& c, const char* keyword, const std::string& argument);

// The current run's name: the run settings' run file (or the default run
// name) without folder and extension.
std::string sql_current_run_name();

// A parameter of a statement, in the order of its "?" in the text.
enum sql_param_role : int { PARAM_RUN_NAME, PARAM_VALUE, PARAM_BIND, PARAM_ID, PARAM_SUB, PARAM_TIME };
struct sql_param {
  sql_param_role role;
  sql_column* column = nullptr;  // the column it writes (none for the run name)
  char text[SQL_TEXT_BYTES] = {};
  double number = 0;
  SQLLEN indicator = 0;
};
// The statement text of SELECT, UPDATE or INSERT (keyword given), with its
// parameters in text order; EXECUTE's text with its FIELD conditions.
std::string sql_statement_text(sql_context& c, const std::string& keyword, std::vector<sql_param>* params,
                               bool* own_condition);
// Binds the parameters for SQLExecute; false after message 2600.
bool sql_bind_params(sql_context& c, std::vector<sql_param>& params, const std::string& statement);
// Reads the types of the statement's columns from the data source.
void sql_column_types(sql_context& c);

// ---- rows ----
// Reads the rows of the executed SELECT into the entries.
void sql_read_rows(sql_context& c);
sql_variable_entry* sql_entry_by_name(sql_context& c, const std::string& name, bool create,
                                      sql_variable_entry* registered);
sql_variable_entry* sql_entry_by_id(sql_context& c, const std::string& id, bool create,
                                    sql_variable_entry* registered);
int sql_store_point(double time, double value, sql_context& c, sql_variable_entry* entry, const char* row_name,
                    const char* row_id);
// The text as a model name: plain names as they are, others in quotes.
std::string sql_quote_name(const std::string& text);
// The element text after the prefix; with message 2599 when it does not match.
std::string sql_strip_prefix(const std::string& prefix, const std::string& element);
// Puts the values read into the working copies of the coming run.
void sql_internalize(sql_context& c, int marker);
// Writes run data as rows (INSERT when `insert`, else UPDATE).
void sql_write_rows(sql_context& c, bool insert, std::vector<sql_param>& params, const std::string& statement);
