#pragma once
// Two windows a person can look at, drawn by the platform layer headless:
// one of the standard controls (buttons, edits, lists, combo boxes, a scroll
// bar, statics) with an engine tooltip shown over it, and an engine dialog
// made from the language file's template. The build writes them as PNG
// files; the tests compare them with their golden images.
#include <cairo.h>

#include <string>
#include <vector>

#include "platform/win32/window.h"

// Each returns a new image surface (the caller destroys it), or null when a
// window could not be made. The engine's language file must be loadable.
cairo_surface_t* gallery_controls_image();
cairo_surface_t* gallery_engine_dialog_image();
// A dialog shown, drawn and destroyed: its picture, or null without a dialog.
cairo_surface_t* gallery_dialog_picture(HWND dialog);
// A window of charts of every kind the graphs draw, and one with a grid.
cairo_surface_t* gallery_charts_image();
cairo_surface_t* gallery_grid_image();
// A window of the common controls (trackbar, up-down, progress, tabs, a tree
// with check boxes, a toolbar) with a tooltip shown.
cairo_surface_t* gallery_common_controls_image();

// The bundled sample model run through the engine, its population in an
// engine graph window inside a host window; and that window printed on the
// PDF printer into `pdf_path` (false when it could not be).
cairo_surface_t* gallery_engine_graph_image();
// The same run in an engine text output and an engine grid output, each
// inside a host window of its own.
cairo_surface_t* gallery_engine_text_image();
cairo_surface_t* gallery_engine_grid_image();
// What the three printed windows held: the text output's lines, and each
// grid line's label fields followed by its cells as the grid shows them.
struct gallery_printed_outputs {
  std::vector<std::string> text_lines;
  std::vector<std::vector<std::string>> grid_rows;
};
// Prints the text output, the grid output and the graph window (command
// 488 each) on the PDF printer and joins the three jobs into one file;
// `printed` (may be null) gets what the text and grid outputs held.
bool gallery_print_engine_outputs(const std::string& pdf_path, gallery_printed_outputs* printed = nullptr);
// The same three jobs on the recording printer: its job log (empty when a
// window could not be made or printed).
std::vector<std::string> gallery_record_engine_output_prints();

// The lookup editor over a lookup with reference points and a clipped
// segment.
cairo_surface_t* gallery_lookup_editor_image();
// The print options dialog over the default print settings.
cairo_surface_t* gallery_print_options_image();
// The constant change dialog, the lookup change dialog and the run selection
// dialog over the sample model after its run.
cairo_surface_t* gallery_constant_change_image();
cairo_surface_t* gallery_lookup_change_image();
cairo_surface_t* gallery_run_selection_image();
// A folder of this process's own under the system's temporary folder (not
// made here), removed when the process ends: the gallery program and its
// tests run side by side and must not clear each other's files.
std::string gallery_temp_folder(const char* name);
// The folder of the sample model's run file (gallery_sample_loaded).
std::string gallery_sample_folder();

// The sample model loaded in the started engine and run once (the engine
// output scenes use that run); false when it could not be.
bool gallery_sample_loaded();
// The analysis dialogs over the sample model: the run data export dialog,
// the variable chooser, the sensitivity dialog and the save-list dialog.
cairo_surface_t* gallery_export_dialog_image();
cairo_surface_t* gallery_variable_chooser_image();
cairo_surface_t* gallery_sensitivity_dialog_image();
cairo_surface_t* gallery_save_list_dialog_image();

// Writes controls.png, engine_dialog.png, charts.png, grid.png and common_controls.png into `folder`; false on failure
// (with a line on standard error).
bool gallery_write(const std::string& folder);
