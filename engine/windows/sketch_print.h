#pragma once
// Printing and copying a sketch view: the whole view drawn at zoom 100 into
// an enhanced metafile, put on the clipboard, or printed scaled (fit, a
// percentage, a size in inches) on one page or tiled over several, with the
// title and stamp texts on the page; and every named view printed in turn.
#include "engine/windows/gfx_context.h"
#include "engine/windows/output_record.h"

// Mode 0 prints the view (all views when the print range says so), mode 2
// copies it to the clipboard. 1 when done; 0 when there was nothing to do
// (messages 1321, 1322), no printer, or the print was cancelled.
int print_or_copy_sketch(output_record* record, int mode);
// Prints every named view in turn and makes the view shown before current
// again; the print range and title the user chose are kept.
int print_all_sketch_views(output_record* record);
// The title line (with the "View:" rule) and the footer of a printed page.
void print_sketch_page_texts(gfx_context* printer, output_record* record);
// The sketch's print command: the print options dialog, then the print.
int print_sketch(output_record* record);
// The sketch's copy command: the whole view as an enhanced metafile on the
// clipboard (message 1647 when the engine does not run inside a host).
int copy_sketch(output_record* record);
// The title a printed view gets by default ("model - View: name").
void format_sketch_print_title(output_record* record, char* out, int size);
