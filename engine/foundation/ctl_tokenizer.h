#pragma once
// The tokenizer of the engine's small control files (Kalman parameters,
// optimiser and sensitivity control files, change-input files, payoff
// definitions). It works on the current line of the input source stack and
// its token cursor: variable references, numbers, single punctuation and
// operators, brace comments skipped, further lines read on request; and two
// typed readers that report a positioned message when the value is missing.
// One reader at a time: the token buffer and the cursor are engine-wide.

constexpr int CTL_TOKEN_BYTES = 512;  // at most 511 characters and a terminator

// The last token of ctl_next_token or the last operator of ctl_next_operator.
extern char ctl_token[CTL_TOKEN_BYTES];

// The first character of the next token (0 when none stands at the cursor);
// the token in ctl_token, the cursor after it. With `more_lines` further
// lines are read while the current one is used up.
int ctl_next_token(int more_lines);
// "]" once the bracket open at the cursor is closed (the cursor after it), 0
// when the input ends first.
int ctl_skip_bracket();
// The first character of the operator at the cursor, 0 when a word, quoted
// name, number or bracket follows instead. With `tab_is_operator` a tab is an
// operator (the field separator of tab-separated lines).
int ctl_next_operator(int more_lines, int tab_is_operator);
// 1 with the number stored, 0 after message 1214 at the cursor's column.
int ctl_read_double(double* out);
// integer_mode 0: a boolean word only; 1 an integer or a boolean word; 2 as 1,
// and anything else counts as 1. A false or true value of -1 turns off the
// short words of that side ("0", "OFF", "NO" / "1", "ON", "YES"); "FALSE" and
// "TRUE" always read. 1 with the value stored, 0 after message 1214 (integer
// modes) or 1215.
int ctl_read_int_or_bool(int* out, int integer_mode, int false_value, int true_value);
// Strips the quotes of the quoted text at the cursor, in place: lone quotes
// become blanks and of each doubled quote one stays beside the text it
// encloses. Nothing when the cursor is not on a quote.
void ctl_strip_quotes();

// The token cursor and the start of its line (for tests and readers that
// look at the line themselves).
char* ctl_cursor();
void ctl_set_cursor(char* cursor);
