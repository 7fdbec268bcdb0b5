// Reading rows through the ODBC driver for the data-link tests.
#include "engine/simulation/tests/sql_test_rows.h"

#include <sql.h>
#include <sqlext.h>

// Opens a connection for one query, copies each fetched row into a sql_test_row and releases the
// handles from statement up to environment. A failed connection or query gives an empty vector,
// just as a query without rows does.
std::vector<sql_test_row> sql_test_rows(const std::string& db, const std::string& query) {
  std::vector<sql_test_row> out;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The ODBC version must be set before a connection handle can be allocated from the environment.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string text = "DRIVER=SQLite3;Database=" + db;
  if (SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                     nullptr, SQL_DRIVER_NOPROMPT))) {
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    std::string q = query;
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS))) {
      while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        sql_test_row x;
        // Holds 255 characters and the terminator; longer text is cut to that and still counts as
        // success.
        char value[256];
        SQLLEN n = 0;
        std::string* texts[] = {&x.a, &x.b, &x.c};
        for (SQLUSMALLINT i = 0; i < 3; ++i)
          if (SQL_SUCCEEDED(SQLGetData(stmt, SQLUSMALLINT(i + 1), SQL_C_CHAR, value, sizeof value, &n)))
            *texts[i] = n == SQL_NULL_DATA ? "<null>" : value;
        SQLGetData(stmt, 4, SQL_C_DOUBLE, &x.t, 0, &n);
        // NULL leaves t at 0, so the flag tells it from a stored 0.
        x.t_null = n == SQL_NULL_DATA;
        SQLGetData(stmt, 5, SQL_C_DOUBLE, &x.v, 0, &n);
        out.push_back(x);
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    // A connection must be closed before its handle can be freed.
    SQLDisconnect(dbc);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return out;
}
