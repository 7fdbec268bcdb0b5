#pragma once
// Rows of an SQLite database read through the ODBC driver apart from the
// engine, for the data-link tests. Kept apart from the engine's headers: the
// ODBC headers declare Windows types of their own.
#include <string>
#include <vector>

struct sql_test_row {
  std::string a, b, c;  // the first three columns as text ("<null>" for NULL)
  double t = 0, v = 0;  // the fourth and fifth as numbers
  bool t_null = false;
};

// The rows of `query` (five columns) in the database file `db`, through the
// driver named SQLite3 in the test's driver list.
std::vector<sql_test_row> sql_test_rows(const std::string& db, const std::string& query);
