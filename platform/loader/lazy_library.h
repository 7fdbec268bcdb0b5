#pragma once
// Libraries that one feature needs (HTTP, the SQL link, compound
// files, the picture formats, the X display, Cairo, which only drawing
// needs, and the font and region libraries) are bound when that feature is first used, not when the program starts: a program that never uses them
// never maps them, nor the dozens of libraries they pull in.
//
// The build gives each such library a table of stubs (delvo_lazy_library in
// the top CMakeLists.txt): one symbol of the library's name per function our
// code calls, jumping through a slot. A slot first points at the binder,
// which opens the library, fills every slot and goes on into the real
// function. A feature binds its library at its entry (plat_lazy_bind) and
// fails with its own message when the library is not there; a call that
// reaches the binder with the library missing ends the program with a
// message saying which library, since that function has no result to give.
#include <atomic>
#include <cstddef>
#include <string>

extern "C" {

// Laid out as the generated stubs lay it out (see delvo_lazy_library).
struct plat_lazy_library {
  const char* name;              // what the feature calls it ("libcurl")
  const char* const* files;      // the files to open, in order, null-ended
  const char* const* symbols;    // one per slot
  void** slots;                  // what each stub jumps through
  void* const* unbound;          // each slot's first value (its binder entry)
  size_t count;
  std::atomic<int> state;        // 0 not tried, 1 bound, -1 missing
  void* handles[4];
};

// Called by a stub whose slot is not bound yet: binds the library or ends
// the program with the reason.
void plat_lazy_bind_or_end(plat_lazy_library* library);

}  // extern "C"

// Binds the library (once; later calls answer at once): true when every
// symbol was found. False when a file could not be opened or lacks a symbol;
// `why` (when given) then says which, as the loader said it.
bool plat_lazy_bind(plat_lazy_library& library, std::string* why = nullptr);
// Whether the library has been bound, for tests that check what a run maps.
bool plat_lazy_bound(const plat_lazy_library& library);

// For tests of a feature's message when its library is missing: the library
// is looked for under `file` (one file, replacing its own list; null puts its
// own back), and is unbound first so that the next use binds it again.
void plat_lazy_redirect(plat_lazy_library& library, const char* file);

// The lazily bound libraries of the platform layer.
extern "C" plat_lazy_library delvo_lazy_curl;     // downloads (the Internet entries)
extern "C" plat_lazy_library delvo_lazy_gsf;      // compound files
extern "C" plat_lazy_library delvo_lazy_tiff;     // TIFF pictures
extern "C" plat_lazy_library delvo_lazy_openjp2;  // JPEG 2000 pictures
extern "C" plat_lazy_library delvo_lazy_gif;      // GIF pictures
extern "C" plat_lazy_library delvo_lazy_jpeg;     // JPEG pictures
extern "C" plat_lazy_library delvo_lazy_cairo;    // drawing (window pixels, text, pictures)
extern "C" plat_lazy_library delvo_lazy_png;      // PNG pictures
extern "C" plat_lazy_library delvo_lazy_freetype; // fonts: drawing text (and measuring a face the table reader leaves)
extern "C" plat_lazy_library delvo_lazy_fontconfig;  // fonts not where Debian puts them
extern "C" plat_lazy_library delvo_lazy_pixman;   // regions (clipping, what a paint must cover)

// The message a feature gives when its library is missing.
std::string plat_lazy_missing_text(const plat_lazy_library& library, const std::string& why);
