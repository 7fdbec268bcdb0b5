// The printer list and settings from win.ini, paper geometry, the failure
// switch and the recording printer's log.
#include "platform/printing/printers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/files/paths.h"
#include "platform/files/special_folders.h"
#include "platform/profile/profile.h"

namespace {

// Turns win.ini entries into printer records, saved settings and page sizes. Listing the printers
// and finding the default both seed the profile first, then split its comma-separated values and
// take the pieces by position. Profile values are read again on each call, so a change to the file
// shows at once. What stays in memory is the atomic failure switch and the recording log, whose
// readers and writers share one mutex.
constexpr const char* ini = "win.ini";

std::vector<std::string> split_commas(const std::string& s) {
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    const size_t comma = s.find(',', at);
    std::string part = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    // Empty pieces are kept so that positions hold: "a,,c" gives three parts, and an empty string
    // gives one empty part, so parts[0] exists for every input.
    out.push_back(part);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

}  // namespace

// Seeds the two printers, the PDF one as default, when nothing names any.
void plat_seed_printers() {
  static std::mutex mu;
  // The check and the writes are separate profile calls. Without this lock a second thread could
  // find the first printer written, skip the seeding and list one printer instead of two.
  std::lock_guard<std::mutex> g(mu);
  if (!plat_profile_key_names(ini, "PrinterPorts").empty()) return;
  plat_profile_write(ini, "PrinterPorts", PLAT_PDF_PRINTER, std::string(PLAT_PDF_DRIVER) + ",FILE:,15,45");
  plat_profile_write(ini, "PrinterPorts", PLAT_RECORDING_PRINTER, std::string(PLAT_RECORDING_DRIVER) + ",FILE:,15,45");
  // A default device that is already set is kept, even when the printer list had to be seeded.
  if (plat_profile_string(ini, "windows", "device").empty())
    plat_profile_write(ini, "windows", "device", std::string(PLAT_PDF_PRINTER) + "," + PLAT_PDF_DRIVER + ",FILE:");
}

namespace {

std::atomic<bool> failing{false};

std::mutex& log_lock() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& log_lines() {
  static std::vector<std::string> l;
  return l;
}

}  // namespace

std::vector<plat_printer> plat_printers() {
  plat_seed_printers();
  std::vector<plat_printer> out;
  for (const std::string& name : plat_profile_key_names(ini, "PrinterPorts")) {
    const std::vector<std::string> parts = split_commas(plat_profile_string(ini, "PrinterPorts", name));
    // For "delvopdf,FILE:,15,45" the driver is "delvopdf" and the port "FILE:"; the later parts
    // are not used.
    out.push_back(plat_printer{name, parts[0], parts.size() > 1 ? parts[1] : std::string()});
  }
  return out;
}

plat_printer plat_default_printer() {
  plat_seed_printers();
  const std::vector<std::string> parts = split_commas(plat_profile_string(ini, "windows", "device"));
  plat_printer p;
  if (parts.empty() || parts[0].empty()) return p;
  // The list entry wins over the driver and port on the device line, which serve only for a
  // printer that is not listed.
  if (plat_find_printer(parts[0], p)) return p;
  p.name = parts[0];
  p.driver = parts.size() > 1 ? parts[1] : std::string();
  p.port = parts.size() > 2 ? parts[2] : std::string();
  return p;
}

bool plat_find_printer(const std::string& name, plat_printer& out) {
  // Ignores ASCII case and leaves out untouched when nothing matches. The cast to uint8_t matters
  // because tolower is undefined for negative char values.
  for (const plat_printer& p : plat_printers())
    if (p.name.size() == name.size() &&
        std::equal(p.name.begin(), p.name.end(), name.begin(),
                   [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); })) {
      out = p;
      return true;
    }
  return false;
}

std::string plat_print_folder() {
  std::string folder = plat_profile_string(ini, "Printing", "Folder");
  if (folder.empty()) return plat_special_folder(special_folder::local_appdata) + "/Prints";
  return plat_full_path(folder);
}

int plat_printer_resolution() {
  const std::string v = plat_profile_string(ini, "Printing", "Resolution");
  const int dpi = v.empty() ? 300 : std::atoi(v.c_str());
  // Text that is not a number comes out of atoi as 0 and so falls back to 300, like any value
  // outside 36 to 1200.
  return dpi >= 36 && dpi <= 1200 ? dpi : 300;
}

plat_printer_settings plat_saved_printer_settings(const std::string& name) {
  plat_printer_settings s;
  const std::vector<std::string> parts = split_commas(plat_profile_string(ini, "PrinterSettings", name));
  // A part that is missing, empty, out of range or followed by other text leaves the default:
  // "2,,5000,1" gives landscape, 1 copy, quality 0 and monochrome.
  auto field = [&](size_t k, short low, short high, short* out) {
    if (k >= parts.size() || parts[k].empty()) return;
    char* end = nullptr;
    const long v = std::strtol(parts[k].c_str(), &end, 10);
    if (end && *end == 0 && v >= low && v <= high) *out = short(v);
  };
  field(0, 1, 2, &s.orientation);
  field(1, 1, 999, &s.copies);
  field(2, 36, 1200, &s.quality);
  field(3, 1, 2, &s.colour);
  return s;
}

void plat_save_printer_settings(const std::string& name, const plat_printer_settings& s) {
  // The order must match the positions plat_saved_printer_settings reads. A quality of 0 is below
  // its lower limit there and so comes back as the default 0.
  plat_profile_write(ini, "PrinterSettings", name,
                     std::to_string(s.orientation) + "," + std::to_string(s.copies) + "," +
                         std::to_string(s.quality) + "," + std::to_string(s.colour));
}

std::vector<std::u16string> plat_printer_device_faces(const plat_printer& printer) {
  if (printer.driver == PLAT_PDF_DRIVER) return {u"Helvetica", u"Times"};
  return {};
}

plat_page_geometry plat_page_for(int dpi, bool landscape) {
  plat_page_geometry g;
  g.dpi = dpi;
  g.landscape = landscape;
  // Multiplying before halving keeps the half inch: at 300 dpi the paper is 2550 by 3300, the
  // margin 75 and the printable area 2400 by 3150.
  const int w = dpi * 17 / 2, h = dpi * 11, margin = dpi / 4;
  g.width = landscape ? h : w;
  g.height = landscape ? w : h;
  g.left = g.top = margin;
  g.printable_w = g.width - 2 * margin;
  g.printable_h = g.height - 2 * margin;
  return g;
}

void plat_set_printers_failing(bool f) { failing = f; }
bool plat_printers_failing() { return failing; }

void plat_recording_printer_note(const std::string& line) {
  std::lock_guard<std::mutex> g(log_lock());
  log_lines().push_back(line);
}

std::vector<std::string> plat_recording_printer_log() {
  std::lock_guard<std::mutex> g(log_lock());
  return log_lines();
}

void plat_clear_recording_printer_log() {
  std::lock_guard<std::mutex> g(log_lock());
  log_lines().clear();
}
