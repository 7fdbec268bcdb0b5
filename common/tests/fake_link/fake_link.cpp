// A stand-in external-link library that logs every call with its
// arguments. FAKE_LINK_VARIANT: 1 "EXDLL_" names; 2 plain names; 3 both
// "EXDLL_Update" and "Update" (and nothing else but the three required).
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/win32/window.h"

// Gives a binder C functions to find by name; those that note something add one line to a single
// text held in the library, and the LONG and int entries return fixed numbers. The variant chosen
// at compile time decides the names and which entries exist. A test makes its calls, reads the
// text through FakeLinkLog and then empties it with FakeLinkClearLog. C linkage keeps the names
// unmangled and default visibility keeps them exported, both needed for a lookup by name.
#define EXPORT extern "C" __attribute__((visibility("default")))
#if FAKE_LINK_VARIANT == 2
#define LINK_NAME(n) n
#else
#define LINK_NAME(n) EXDLL_##n
#endif

namespace {

std::string& log_text() {
  static std::string text;
  return text;
}

void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void note(const char* format, ...) {
  // vsnprintf cuts a longer line at 255 characters and still ends it with a null.
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  log_text() += line;
  log_text() += "\n";
}

}  // namespace

// The pointer is good only until the next logged call or clear changes the string, so callers copy
// the text first.
EXPORT const char* FakeLinkLog() { return log_text().c_str(); }
EXPORT void FakeLinkClearLog() { log_text().clear(); }

EXPORT LONG LINK_NAME(CreateEmbeddedObject)(HWND host, void* callback) {
  note("CreateEmbeddedObject %s %s", host ? "window" : "none", callback ? "callback" : "no callback");
  return 7;
}
EXPORT int LINK_NAME(Destroy)(int code) {
  note("Destroy %d", code);
  return 5;
}
EXPORT void LINK_NAME(OnResizeEmbeddedObject)(int right, int bottom) { note("Resize %d %d", right, bottom); }

#if FAKE_LINK_VARIANT == 3
EXPORT int EXDLL_Update(void*, float value) {
  note("EXDLL_Update %g", double(value));
  return 11;
}
EXPORT int Update(void*, float value) {
  note("Update %g", double(value));
  return 12;
}
#else
EXPORT int LINK_NAME(Update)(void* p, float value) {
  // %g prints six significant digits, so the float nearest to 2.7 is logged as 2.7 without its
  // rounding tail.
  note("Update %s %g", p ? static_cast<const char*>(p) : "-", double(value));
  return 1;
}
EXPORT int LINK_NAME(UpdateSS)(void*, int a, int b, float value) {
  note("UpdateSS %d %d %g", a, b, double(value));
  return 2;
}
EXPORT int LINK_NAME(UpdateArray_SXD)(void*, float value, int a, int b) {
  note("UpdateArray_SXD %g %d %d", double(value), a, b);
  return 3;
}
EXPORT int LINK_NAME(RequestInfo)(void*, int a) {
  note("RequestInfo %d", a);
  return 4;
}
// Logs only the first code unit, as a number; null and empty text both give 0.
EXPORT void LINK_NAME(OnGetFocus)(const char16_t* text) { note("OnGetFocus %d", text && *text ? int(text[0]) : 0); }
EXPORT void LINK_NAME(OnLoseFocus)() { note("OnLoseFocus"); }
// Carries no prefix in either variant that has it, and edits the caller's buffer in place: "abc"
// becomes "Zbc".
EXPORT void InitialiseOCXParams(char16_t* buffer) {
  note("InitialiseOCXParams %d", int(buffer[0]));
  buffer[0] = u'Z';
}
#endif
