// The runs a strip-type tool reads, the context it measures in, and the
// prepare callbacks of its outputs.
#include "engine/analysis/strip_windows.h"

#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/windows/graph_window.h"

namespace {

// These three lists run in parallel, one entry per opened run, and are shared by the whole tool
// set: strip_run_scope::open fills them and close empties them. One scope at a time can therefore
// be open.
std::vector<int> scope_runs;
std::vector<std::string> scope_names;
std::vector<char> scope_kinds;

// Measures before anything is opened: the fit yields the pixel size, the measuring context is
// closed, and the target is then opened at that size. A record without a context is measured on a
// temporary screen context.
template <class Fit>
int prepare_with(output_record* record, Fit fit) {
  strip_output* s = strip_of(record);
  if (!s) return 0;
  measuring_context measure(record->context);
  int w = 0, h = 0;
  fit(measure.c, s, &w, &h);
  measure.close();
  return open_graph_target(record, record->context, -1, -1, w, h);
}

}  // namespace

bool strip_run_scope::open() {
  scope_runs.clear();
  scope_names.clear();
  scope_kinds.clear();
  std::vector<std::string> names;
  std::vector<char> kinds;
  // The lists are already empty here, so a failed open leaves no runs of an earlier scope behind.
  if (collect_selected_runs(&names, &kinds) <= 0) return false;
  for (size_t k = 0; k < names.size(); ++k) {
    // Must be asked before open_run_file, since afterwards the run counts as loaded either way and
    // close() could not tell which runs to leave alone.
    const bool loaded = find_loaded_run(names[k].c_str()) >= 0;
    const int run = open_run_file(names[k].c_str());
    if (run < 0) continue;
    if (!loaded) opened.push_back(run);
    scope_runs.push_back(run);
    const char* shown = loaded_run_name(run);
    scope_names.push_back(shown ? shown : names[k]);
    scope_kinds.push_back(k < kinds.size() ? kinds[k] : loaded_run_kind(run));
  }
  return !scope_runs.empty();
}

void strip_run_scope::close() {
  for (int run : opened) close_loaded_run(run);
  opened.clear();
  scope_runs.clear();
  scope_names.clear();
  scope_kinds.clear();
}

const std::vector<int>& strip_tool_runs() { return scope_runs; }
std::vector<std::string> strip_tool_run_names() { return scope_names; }
const std::vector<char>& strip_tool_run_kinds() { return scope_kinds; }

measuring_context::measuring_context(gfx_context* given) : c(given) {
  if (!c) {
    c = gfx_open_window(nullptr, nullptr, nullptr);
    own = c != nullptr;
  }
}

measuring_context::~measuring_context() { close(); }

// Clearing own and c makes a second call harmless, so the destructor may follow an explicit close.
// A context that was passed in is dropped, not closed.
void measuring_context::close() {
  if (own && c) gfx_close(c);
  own = false;
  c = nullptr;
}

gfx_context* tool_drawing_context() { return nullptr; }

int prepare_strip_output(output_record* record) {
  return prepare_with(record, [](gfx_context* c, strip_output* s, int* w, int* h) {
    fit_strip_fonts(c, s, s->strip_count(), s->constant_count(), s->run_count(), w, h, 0);
  });
}

int prepare_sensitivity_output(output_record* record) {
  return prepare_with(record, [](gfx_context* c, strip_output* s, int* w, int* h) {
    fit_sensitivity_fonts(c, s, s->strip_count(), s->run_count(), w, h, 0);
  });
}
