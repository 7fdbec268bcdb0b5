// Connections of the SQL data link: the handles of a file, the connection
// with the driver's completed string remembered for the next connection of
// the same text, and the driver's diagnostics. A connection text or a
// completed string may hold a password: neither is ever reported, logged or
// written.
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/sql_context.h"
#include "engine/simulation/sql_link.h"
#include "platform/loader/lazy_library.h"

// The driver manager's stubs (odbc.symbols).
extern "C" plat_lazy_library delvo_lazy_odbc;

namespace {

constexpr int MSG_DISCONNECT_FAILED = 836;
constexpr int MSG_NO_ENVIRONMENT = 837;
constexpr int MSG_NO_CONNECTION_HANDLE = 838;
constexpr int MSG_CONNECT_FAILED = 839;
constexpr SQLSMALLINT COMPLETED_BYTES = 1024;

// (connection text as written, completed string), newest first.
std::vector<std::pair<std::string, std::string>> remembered;

bool succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

}  // namespace

bool sql_handles::disconnect() {
  bool ok = true;
  if (stmt != SQL_NULL_HSTMT) {
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    stmt = SQL_NULL_HSTMT;
  }
  if (connected) {
    ok = succeeded(SQLDisconnect(dbc));
    connected = false;
  }
  return ok;
}

void sql_handles::release() {
  disconnect();
  if (dbc != SQL_NULL_HDBC) {
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    dbc = SQL_NULL_HDBC;
  }
  if (env != SQL_NULL_HENV) {
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    env = SQL_NULL_HENV;
  }
}

void sql_report_diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[8] = {};
  SQLCHAR text[SQL_MAX_MESSAGE_LENGTH + 1] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (handle && succeeded(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length)))
    report_message(LEVEL_CONTINUATION, "%s", reinterpret_cast<const char*>(text));
}

int sql_connect(sql_context& c, const char* text) {
  sql_handles& h = c.odbc;
  int result = 1;
  if (h.connected || h.stmt != SQL_NULL_HSTMT) {
    if (!h.disconnect()) {
      report_numbered(LEVEL_ERROR, MSG_DISCONNECT_FAILED);
      result = 0;
    }
  }
  if (!text) {
    h.release();
    return result;
  }
  if (h.env == SQL_NULL_HENV) {
    // The driver manager is bound at the first connection, not when the
    // engine starts; without it there is no environment to make.
    if (!plat_lazy_bind(delvo_lazy_odbc) || !succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env))) {
      h.env = SQL_NULL_HENV;
      report_numbered(LEVEL_ERROR, MSG_NO_ENVIRONMENT);
      return 0;
    }
    SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  if (h.dbc == SQL_NULL_HDBC && !succeeded(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc))) {
    h.dbc = SQL_NULL_HDBC;
    report_numbered(LEVEL_ERROR, MSG_NO_CONNECTION_HANDLE);
    return 0;
  }
  std::string connection = text;
  for (const auto& entry : remembered)
    if (name_compare(entry.first.c_str(), text) == 0) {
      connection = entry.second;
      break;
    }
  // No driver can ask the user here: a missing detail fails the connection.
  SQLCHAR completed[COMPLETED_BYTES] = {};
  SQLSMALLINT completed_length = 0;
  SQLRETURN r = SQLDriverConnect(h.dbc, nullptr, reinterpret_cast<SQLCHAR*>(connection.data()), SQL_NTS,
                                 completed, COMPLETED_BYTES, &completed_length, SQL_DRIVER_NOPROMPT);
  if (!succeeded(r)) {
    report_numbered(LEVEL_ERROR, MSG_CONNECT_FAILED);
    sql_report_diagnostic(SQL_HANDLE_DBC, h.dbc);
    return 0;
  }
  h.connected = true;
  // A completed string cut at the buffer's end could not connect again: it
  // is not remembered.
  if (completed_length > 0 && completed_length < COMPLETED_BYTES) {
    std::string full(reinterpret_cast<const char*>(completed), size_t(completed_length));
    bool replaced = false;
    for (auto& entry : remembered)
      if (name_compare(entry.first.c_str(), text) == 0) {
        entry.second = full;
        replaced = true;
        break;
      }
    if (!replaced) remembered.insert(remembered.begin(), {text, full});
  }
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &h.stmt))) {
    h.stmt = SQL_NULL_HSTMT;
    // The file stops; 840 is reported once its handles and input are closed.
    c.connection_lost = true;
    return 0;
  }
  return 1;
}

std::string sql_remembered_connection(const char* text) {
  for (const auto& entry : remembered)
    if (text && name_compare(entry.first.c_str(), text) == 0) return entry.second;
  return "";
}

void sql_forget_connections() { remembered.clear(); }
