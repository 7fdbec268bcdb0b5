#pragma once
// The printers behind win32/printing.h, for tests and the layer itself.
//
// Settings are in win.ini: [PrinterPorts] name=driver,port and [windows]
// device=name,driver,port (both seeded with the two printers below when the
// section is missing); [Printing] Folder (the print folder; default
// "Prints" in the local application data) and Resolution (dots per inch,
// default 300).
#include <memory>
#include <string>
#include <vector>

#include "platform/metafile/display_list.h"

inline constexpr const char* PLAT_PDF_PRINTER = "PDF Printer";
inline constexpr const char* PLAT_RECORDING_PRINTER = "Recording Printer";
inline constexpr const char* PLAT_PDF_DRIVER = "delvopdf";
inline constexpr const char* PLAT_RECORDING_DRIVER = "delvorec";

struct plat_printer {
  std::string name, driver, port;
};

std::vector<plat_printer> plat_printers();
// Writes the two printers into win.ini when it names none yet: whoever reads
// [PrinterPorts] or [windows] directly sees the printers the system has.
void plat_seed_printers();
// The default printer (empty name when there is none).
plat_printer plat_default_printer();
bool plat_find_printer(const std::string& name, plat_printer& out);
std::string plat_print_folder();
int plat_printer_resolution();

// A printer's own settings, which every device mode of it starts from:
// orientation (DMORIENT_*), copies, print quality in dots per inch (0: the
// configured resolution) and colour (DMCOLOR_*). Kept in win.ini as
// [PrinterSettings] name=orientation,copies,quality,colour; a printer
// without a line has portrait, 1, 0, colour.
struct plat_printer_settings {
  short orientation = 1;
  short copies = 1;
  short quality = 0;
  short colour = 2;
};
plat_printer_settings plat_saved_printer_settings(const std::string& name);
void plat_save_printer_settings(const std::string& name, const plat_printer_settings& settings);
// The faces a printer offers of its own (font enumeration on its contexts
// lists them as device faces): the PDF printer the two base families of
// its format that the system's faces do not already name, "Helvetica" and
// "Times"; the recording printer none.
std::vector<std::u16string> plat_printer_device_faces(const plat_printer& printer);

// Letter paper: 8.5 x 11 inches with a quarter inch unprintable all round.
struct plat_page_geometry {
  int dpi = 300;
  int width = 0, height = 0;       // the paper, pixels
  int left = 0, top = 0;           // where the printable area starts
  int printable_w = 0, printable_h = 0;
  bool landscape = false;
};
plat_page_geometry plat_page_for(int dpi, bool landscape);

// Tests: every printer call fails (OpenPrinterW, CreateDCW for a printer,
// StartDocW, StartPage, EndPage, EndDoc) while set.
void plat_set_printers_failing(bool failing);
bool plat_printers_failing();

// The recording printer's job log, one line per event: "StartDoc <name>",
// "StartPage <n>", "EndPage <n>", "EndDoc", "AbortDoc", and "Note <text>"
// for what a page drew differently (raster operations drawn as copies).
std::vector<std::string> plat_recording_printer_log();
void plat_clear_recording_printer_log();

// Writes finished pages (display lists in printer pixels, origin at the
// printable area) as a PDF file of the paper's size. False when the file
// cannot be written.
bool plat_write_pdf(const std::string& native_path, const plat_page_geometry& page,
                    const std::vector<std::shared_ptr<metafile::display_list>>& pages);
