#pragma once
// Joining collected comment lines into one comment text.

// Joins `count` lines into a new text in scratch memory. A line ending in a
// backslash continues on the next one (the backslash is dropped, nothing put
// between); other lines are followed by a line feed when `with_line_breaks`
// is set (none after the last line), else joined directly.
char* join_comment_lines(const char* const* lines, int count, int with_line_breaks);
