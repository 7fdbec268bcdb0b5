#pragma once
// Printing of engine outputs: printer contexts from the profile's printer
// list, print documents named "Trevik", text print jobs with their page
// header (title, date stamp, page number), the stamp line of printed graph
// pages, and printing an output record on one page. One job at a time.
#include <ctime>
#include <string>

#include "engine/windows/output_record.h"

// Opens a printer context (see printing.cpp). With a printer name the
// name becomes the chosen printer and none is returned; with a parent
// window the printer's properties dialog runs and none is returned.
gfx_context* open_printer_context(gfx_context* c, const char* orientation, const char* printer_name, HWND parent,
                                  bool quiet);
// Reopens the printer with the caller's orientation when the orientation
// setting leaves it to the printer; a transparent background.
void prepare_printer_context(gfx_context* c, const char* orientation);
// 1 when the document "Trevik" started (message 722 when not).
int start_print_doc(gfx_context* c);
int abort_print_proc(HDC dc, int code);
// Ends the page (with the flag) and the document, and closes the context.
void close_printer(gfx_context* c, bool end_page);

// A printer context for a text print job in `font`, the title heading each
// page; null when there is no printer.
gfx_context* open_text_printer(const char* title, const font_desc* font, output_record* record);
// Prints one line of a text print job: a form feed at its start, or a full
// page, starts a new page; x < 0 centres the line. With `advance` the
// current line moves on.
void gfx_new_print_page(gfx_context* c, const char* text, int length, int x, bool advance);
// The stamp line of a printed graph page.
void print_page_stamp(gfx_context* c);
// 1 when the output was printed on a page (message 727 unless quiet).
int print_output_record(output_record* record, bool quiet);

// The date stamp text: ctime's first ten characters, ", ", the year and a
// 12-hour time ("Mon Dec 14, 2026 12:05AM").
std::string make_print_timestamp();
std::string print_timestamp_of(const std::tm& when);
// Pages of the current text print job.
int print_job_pages();
