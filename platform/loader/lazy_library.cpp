// Binding a feature's library at its first use: the library's files opened,
// every stub's slot filled from them.
#include "platform/loader/lazy_library.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

// The generated tables lay the record out by hand (delvo_lazy_library).
static_assert(sizeof(plat_lazy_library) == 88 && offsetof(plat_lazy_library, count) == 40 &&
              offsetof(plat_lazy_library, state) == 48 && offsetof(plat_lazy_library, handles) == 56);

namespace {

std::mutex& bind_mutex() {
  static std::mutex* mutex = new std::mutex;  // outlives every static object
  return *mutex;
}

constexpr size_t MOST_FILES = sizeof(plat_lazy_library::handles) / sizeof(void*);

void close_handles(plat_lazy_library& library) {
  for (void*& handle : library.handles) {
    if (handle) dlclose(handle);
    handle = nullptr;
  }
}

// Opens the files and finds every symbol; the slots are filled only when all
// were found, so a half-bound library never runs.
bool bind_locked(plat_lazy_library& library, std::string* why) {
  const int state = library.state.load(std::memory_order_acquire);
  if (state != 0) {
    if (state < 0 && why) *why = "could not be loaded before";
    return state > 0;
  }
  size_t opened = 0;
  for (const char* const* file = library.files; file && *file; ++file) {
    void* handle = opened < MOST_FILES ? dlopen(*file, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!handle) {
      const char* error = dlerror();
      if (why) *why = error ? error : *file;
      close_handles(library);
      library.state.store(-1, std::memory_order_release);
      return false;
    }
    library.handles[opened++] = handle;
  }
  for (size_t i = 0; i < library.count; ++i) {
    void* found = nullptr;
    for (size_t h = 0; h < opened && !found; ++h) found = dlsym(library.handles[h], library.symbols[i]);
    if (!found) {
      if (why) *why = std::string(library.files && library.files[0] ? library.files[0] : library.name) + " has no " +
                      library.symbols[i];
      close_handles(library);
      library.state.store(-1, std::memory_order_release);
      return false;
    }
    library.slots[i] = found;
  }
  library.state.store(1, std::memory_order_release);
  return true;
}

// While a test redirects a library: its own list of files, and the one it
// is given instead.
struct redirection {
  const char* const* own;
  std::string file;
  const char* files[2];
};
std::map<plat_lazy_library*, redirection>& redirections() {
  static auto* kept = new std::map<plat_lazy_library*, redirection>;
  return *kept;
}

}  // namespace

bool plat_lazy_bind(plat_lazy_library& library, std::string* why) {
  const int state = library.state.load(std::memory_order_acquire);
  if (state > 0) return true;
  std::lock_guard<std::mutex> lock(bind_mutex());
  return bind_locked(library, why);
}

bool plat_lazy_bound(const plat_lazy_library& library) { return library.state.load() > 0; }

extern "C" void plat_lazy_bind_or_end(plat_lazy_library* library) {
  std::string why;
  if (plat_lazy_bind(*library, &why)) return;
  // A function of a missing library was called without its feature asking
  // first: it has no result to give, so the program cannot go on.
  fprintf(stderr, "%s\n", plat_lazy_missing_text(*library, why).c_str());
  fflush(stderr);
  abort();
}

void plat_lazy_redirect(plat_lazy_library& library, const char* file) {
  std::lock_guard<std::mutex> lock(bind_mutex());
  for (size_t i = 0; i < library.count; ++i) library.slots[i] = library.unbound[i];
  // The files stay open: a library's state (GLib's types, libcurl's global
  // set-up) would not survive being unloaded and loaded again, and binding
  // again opens the same ones.
  for (void*& handle : library.handles) handle = nullptr;
  library.state.store(0);
  auto& kept = redirections();
  auto found = kept.find(&library);
  if (found == kept.end()) found = kept.emplace(&library, redirection{library.files, {}, {}}).first;
  if (!file) {
    library.files = found->second.own;
    kept.erase(found);
    return;
  }
  redirection& r = found->second;
  r.file = file;
  r.files[0] = r.file.c_str();
  r.files[1] = nullptr;
  library.files = r.files;
}

std::string plat_lazy_missing_text(const plat_lazy_library& library, const std::string& why) {
  return std::string("the library ") + library.name + " could not be loaded" + (why.empty() ? "" : ": " + why);
}
