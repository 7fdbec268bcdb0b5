// Printer handles, printer contexts and their jobs. A context's pages are
// display lists; EndDoc hands them to the driver: the PDF printer writes
// one file, the recording printer its log and a PNG per page.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/gdi/png.h"
#include "platform/gdi/recording.h"
#include "platform/printing/printer_dc.h"
#include "platform/printing/printers.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/printing.h"

namespace {

// The state of one printer context, made with it and reused for each document. `started` holds
// from StartDocW to EndDoc or AbortDoc, and `in_page` can be true only while `started` is;
// `printer`, `page` and `abort` carry over from one document to the next.
struct job {
  plat_printer printer;
  plat_page_geometry page;
  bool started = false, in_page = false;
  std::string name, output;
  std::vector<std::shared_ptr<metafile::display_list>> pages;
  ABORTPROC abort = nullptr;
};

// Both maps and the counter are guarded by `mu`. Handles count up from 1, so the first one handed
// out is not null.
struct tables {
  std::mutex mu;
  std::map<uint32_t, job> jobs;                 // by context id
  std::map<uintptr_t, plat_printer> handles;    // open printers
  uintptr_t next_handle = 1;
};

tables& the_tables() {
  // Never deleted, so the tables can still be used while other static objects are being destroyed
  // at exit.
  static tables* t = new tables();
  return *t;
}

std::string utf8(LPCWSTR s) { return s ? plat_utf16_to_utf8(reinterpret_cast<const char16_t*>(s)) : std::string(); }

// When the printers are switched to fail, sets the error and returns true, and the caller gives
// up. ClosePrinter, AbortDoc and SetAbortProc do not ask, so cleaning up still works in that
// state.
bool fail_if_switched(DWORD error = 21 /* ERROR_NOT_READY */) {
  if (!plat_printers_failing()) return false;
  SetLastError(error);
  return true;
}

// The printer a name stands for (empty or null: the default).
bool printer_named(const std::string& name, plat_printer& out) {
  if (name.empty()) {
    out = plat_default_printer();
    return !out.name.empty() && plat_find_printer(out.name, out);
  }
  return plat_find_printer(name, out);
}

// Runs `f` on the context's job under the lock; false when there is none.
template <class F>
bool with_job(HDC dc, F f) {
  tables& t = the_tables();
  // The mutex is not recursive: `f` must not call with_job or another function here that locks the
  // tables, or it would deadlock.
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.jobs.find(handle_id(dc));
  if (it == t.jobs.end()) return false;
  return f(it->second);
}

// Replaces characters that file names cannot hold, and control characters, with underscores:
// "a/b:c" becomes "a_b_c". An empty name becomes "job".
std::string safe_file_name(const std::string& name) {
  std::string out;
  for (char c : name) out.push_back(std::strchr("\\/:*?\"<>|", c) || uint8_t(c) < 32 ? '_' : c);
  return out.empty() ? std::string("job") : out;
}

bool finish_job(job& j) {
  std::string folder = plat_print_folder();
  if (j.printer.driver == PLAT_PDF_DRIVER) {
    // Without an output name the file goes into the print folder under the document's name. Only
    // that name is made fit for a file; a path the caller gave keeps its folders.
    std::string path = j.output.empty() ? folder + "/" + safe_file_name(j.name) + ".pdf" : plat_full_path(j.output);
    const size_t slash = path.find_last_of('/');
    // The folders must exist before Cairo opens the file.
    if (slash != std::string::npos) plat_make_folders(path.substr(0, slash));
    return plat_write_pdf(path, j.page, j.pages);
  }
  plat_make_folders(folder);
  bool ok = true;
  for (size_t i = 0; i < j.pages.size(); ++i) {
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // The bitmap covers the whole paper, margins included, and is painted white first because the
    // display list holds only what was drawn.
    HBITMAP bm = CreateCompatibleBitmap(screen, j.page.width, j.page.height);
    DeleteDC(screen);
    HGDIOBJ old = SelectObject(mem, make_handle<HGDIOBJ>(handle_id(bm)));
    RECT all{0, 0, j.page.width, j.page.height};
    FillRect(mem, &all, make_handle<HBRUSH>(handle_id(GetStockObject(WHITE_BRUSH))));
    const RECT frame{0, 0, j.page.printable_w, j.page.printable_h};
    // Pages are recorded from the corner of the printable area, so they are moved in by the
    // margins. Both rectangles have the same size, so nothing is scaled: with margins of 25 and a
    // width of 800, 0 to 800 lands on 25 to 825.
    const RECT into{j.page.left, j.page.top, j.page.left + j.page.printable_w, j.page.top + j.page.printable_h};
    metafile::play_display_list(mem, *j.pages[i], frame, into);
    // The save stands before `&& ok` so that later pages are still written after one has failed.
    ok = save_png(bm, folder + "/" + safe_file_name(j.name) + "-page" + std::to_string(i + 1) + ".png") && ok;
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(make_handle<HGDIOBJ>(handle_id(bm)));
  }
  plat_recording_printer_note("EndDoc");
  return ok;
}

bool recording(const job& j) { return j.printer.driver == PLAT_RECORDING_DRIVER; }

}  // namespace

BOOL OpenPrinterW(LPWSTR name, HANDLE* printer, void*) {
  if (!printer || fail_if_switched()) return FALSE;
  plat_printer p;
  if (!printer_named(utf8(name), p)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  const uintptr_t id = t.next_handle++;
  // The handle keeps its own copy of the printer, which later lookups return.
  t.handles[id] = p;
  *printer = reinterpret_cast<HANDLE>(id);
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  if (!t.handles.erase(reinterpret_cast<uintptr_t>(printer))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

bool plat_printer_of_handle(HANDLE printer, plat_printer& out) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.handles.find(reinterpret_cast<uintptr_t>(printer));
  if (it == t.handles.end()) return false;
  out = it->second;
  return true;
}

HDC plat_create_printer_dc(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void* devmode) {
  if (fail_if_switched()) return HDC{};
  plat_printer p;
  // A printer context names its printer: there is no default here.
  if (!device || !*device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HDC{};
  }
  // A driver name is optional, but if given it must be the printer's own or "WINSPOOL".
  if (!printer_named(utf8(device), p) || (driver && *driver && utf8(driver) != p.driver && utf8(driver) != "WINSPOOL")) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return HDC{};
  }
  const auto* dm = static_cast<const DEVMODEW*>(devmode);
  // Without a device mode the printer's own settings hold.
  const plat_printer_settings saved = plat_saved_printer_settings(p.name);
  int dpi = saved.quality ? saved.quality : plat_printer_resolution();
  bool landscape = saved.orientation == DMORIENT_LANDSCAPE;
  if (dm) {
    // Same range as in merge in print_dialog.cpp; a value outside it leaves the saved or
    // configured resolution.
    if ((dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality >= 36 && dm->dmPrintQuality <= 1200)
      dpi = dm->dmPrintQuality;
    if (dm->dmFields & DM_ORIENTATION) landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
  }
  const plat_page_geometry page = plat_page_for(dpi, landscape);
  gdi::recording_device dev;
  dev.printer = true;
  dev.dpi_x = dev.dpi_y = dpi;
  dev.page = SIZE{page.width, page.height};
  dev.printable = RECT{page.left, page.top, page.left + page.printable_w, page.top + page.printable_h};
  dev.device_faces = plat_printer_device_faces(p);
  HDC dc = gdi::create_recording_dc(dev);
  if (!dc) return dc;
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  // This entry is what makes the context a printer context: with_job fails for any other one.
  job& j = t.jobs[handle_id(dc)];
  j.printer = p;
  j.page = page;
  return dc;
}

// A printer context ends its job (if any) when deleted: see DeleteDC.
void plat_forget_printer_dc(HDC dc) {
  tables& t = the_tables();
  std::lock_guard<std::mutex> g(t.mu);
  // Pages that EndDoc has not handed over are dropped unwritten. A context without a job is simply
  // ignored.
  t.jobs.erase(handle_id(dc));
}

int StartDocW(HDC dc, const DOCINFOW* doc) {
  if (fail_if_switched()) return SP_ERROR;
  int id = SP_ERROR;
  const bool found = with_job(dc, [&](job& j) {
    // A second StartDocW before EndDoc or AbortDoc fails and leaves the running document as it is.
    if (j.started) return false;
    j.started = true;
    j.name = doc && doc->lpszDocName ? utf8(doc->lpszDocName) : std::string("Untitled");
    j.output = doc ? utf8(doc->lpszOutput) : std::string();
    j.pages.clear();
    if (recording(j)) plat_recording_printer_note("StartDoc " + j.name);
    // The top bit is cleared so that the id cannot be negative and be taken for SP_ERROR.
    id = int(handle_id(dc) & 0x7FFFFFFF);
    return true;
  });
  if (!found) SetLastError(ERROR_INVALID_HANDLE);
  return found ? id : SP_ERROR;
}

int StartPage(HDC dc) {
  if (fail_if_switched()) return SP_ERROR;
  const bool ok = with_job(dc, [&](job& j) {
    // Pages do not nest: the previous one must have been ended.
    if (!j.started || j.in_page) return false;
    j.in_page = true;
    gdi::recording_of(dc, true);  // what was drawn outside a page is not printed
    if (recording(j)) plat_recording_printer_note("StartPage " + std::to_string(j.pages.size() + 1));
    return true;
  });
  return ok ? 1 : SP_ERROR;
}

int EndPage(HDC dc) {
  if (fail_if_switched()) return SP_ERROR;
  const bool ok = with_job(dc, [&](job& j) {
    if (!j.in_page) return false;
    j.in_page = false;
    // Takes the page's drawing out of the context; StartPage discards whatever is recorded between
    // this and the next page.
    auto list = gdi::recording_of(dc, true);
    if (recording(j))
      for (const std::string& n : list->notes) plat_recording_printer_note("Note " + n);
    j.pages.push_back(std::move(list));
    if (recording(j)) plat_recording_printer_note("EndPage " + std::to_string(j.pages.size()));
    return true;
  });
  if (!ok) return SP_ERROR;
  ABORTPROC proc = nullptr;
  // The procedure is only fetched under the lock and called after it is released, since it may
  // call back into these functions, as AbortDoc below also locks.
  with_job(dc, [&](job& j) {
    proc = j.abort;
    return true;
  });
  // A return of zero asks to stop, and the pages collected so far are thrown away.
  if (proc && !proc(dc, 0)) {
    AbortDoc(dc);
    return SP_APPABORT;
  }
  return 1;
}

int EndDoc(HDC dc) {
  if (fail_if_switched()) return SP_ERROR;
  job done;
  const bool ok = with_job(dc, [&](job& j) {
    if (!j.started) return false;
    if (j.in_page) {  // a page left open is finished
      j.pages.push_back(gdi::recording_of(dc, true));
      j.in_page = false;
    }
    // Copying the job shares the page lists rather than duplicating them, and lets finish_job draw
    // and write files without holding the lock.
    done = j;
    j.started = false;
    j.pages.clear();
    return true;
  });
  if (!ok) return SP_ERROR;
  // The document is already closed at this point, so after a failed write it cannot be ended
  // again, but the context can start a new one.
  if (!finish_job(done)) {
    SetLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  return 1;
}

int AbortDoc(HDC dc) {
  const bool ok = with_job(dc, [&](job& j) {
    if (!j.started) return false;
    j.started = j.in_page = false;
    j.pages.clear();
    if (recording(j)) plat_recording_printer_note("AbortDoc");
    return true;
  });
  return ok ? 1 : SP_ERROR;
}

int SetAbortProc(HDC dc, ABORTPROC proc) {
  const bool ok = with_job(dc, [&](job& j) {
    // Can be set before StartDocW, which leaves it alone; it stays for later documents until
    // replaced, and null removes it.
    j.abort = proc;
    return true;
  });
  return ok ? 1 : SP_ERROR;
}
