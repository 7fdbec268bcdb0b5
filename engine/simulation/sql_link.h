#pragma once
// The SQL data link: model data exchanged with relational databases over
// ODBC. A line-based command language names the data source, the table and
// the columns that hold names, subscripts, times and values, and the
// statement to run. Change files ("qdi") only read: the values read go into
// the working copies of the coming run. SQL command files ("qdo") may also
// write run data into tables.
#include <string>

// Reads the data-link commands of the change file `path` (select mode 0
// every SELECT, 1 those not of kind DATA, 2 only those of kind DATA; the
// source marker is kept with the data series read). The values go into the
// working copies, which must exist. 1 when the file was opened and read, 0
// when it could not be opened.
int sql_read_inline_file(const char* path, int select_mode, int marker);

// Runs an SQL command file: 0 when it was opened and run, -1 after message
// 849 when it cannot be opened. Runs it opened for writing are closed at
// its end unless they were kept.
int sql_run_command_file(const char* file);

// The completed connection string remembered for a connection text (its
// case ignored), or "" when none is. For the link's own use and its tests:
// it may hold a password and is never shown.
std::string sql_remembered_connection(const char* text);
// Forgets every remembered connection.
void sql_forget_connections();
