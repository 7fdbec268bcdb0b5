// JScript on the embedded JavaScript engine (duktape). Each control owns one
// engine heap, capped in size, so a script that builds ever larger values
// fails with an error instead of exhausting the process. Automation objects
// are proxies whose member lookup goes to the object's own dispatch (without
// regard to case); their members can also be plain global functions.
//
// Loops and function entries are made to call a guard (loop_guard.h) that
// counts steps and stops a script running past its bounds, and code made at
// run time (eval, Function, a function's constructor) is guarded the same
// way before it is compiled. Under it, the engine (built with its interrupt
// on, platform/CMakeLists.txt) asks plat_duktape_must_stop every 262,144
// instructions, and plat_duktape_walked at each element a built-in walks in
// C (Array's join, reverse, ...) and at the long compares of its text
// searches (plat_duktape_compare), so code the guard never saw (eval reached
// by a name made at run time) and a walk over a length of 2^32-1 stop at
// the same bounds.
//
// The engine leaves errors by longjmp: the C functions it calls keep every
// C++ object inside an inner function that has returned before an error is
// raised, and catch every exception there.
#include <duktape.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/script_control/loop_guard.h"
#include "platform/script_control/script_stop.h"
#include "platform/script_control/script_control.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"

namespace {

constexpr size_t kHeapLimit = size_t(256) << 20;
constexpr size_t kHeader = 16;  // keeps the engine's blocks 16-byte aligned

class jscript_control;

// The checks the rewritten code makes. A loop counts down a variable of
// its own function (a call into C or a global at every step halved the
// speed of a loop calling the application object) and asks the guard for
// more steps when it runs out; a function's entry counts down one global
// count, so recursion is counted across calls. The names are not ones a
// script would use.
constexpr char kGuard[] = "__plat_step_guard__";
constexpr char kSteps[] = "__plat_steps__";
constexpr char kLocal[] = "__plat_n__";
constexpr char kLoopCheck[] = "(--__plat_n__ > 0 || (__plat_n__ = __plat_step_guard__(__plat_n__)))";
constexpr char kEntry[] = "var __plat_n__ = 0; (--__plat_steps__ > 0 || (__plat_steps__ = __plat_step_guard__()));";
// eval's text passes through the first; eval named as a value becomes the
// second, a guarded eval of the global scope.
constexpr char kEvalSource[] = "__plat_guard_source__";
constexpr char kEvalAliasPrefix[] = "__plat_";
constexpr char kEvalAlias[] = "__plat_eval";
// Steps are charged when they are handed out. A loop's first grant is
// small and each one it uses up doubles the next, so a function whose loop
// runs a few times is charged a few steps, not a chunk, for each call. The
// grant's level travels in the count's fraction: a count of g + (level+1)/64
// is used up at (level+1)/64 - 1, between -1 and 0, while a fresh count
// (0 at the function's entry) runs out at -1.
constexpr int kFirstGrant = 4;
constexpr int kTopLevel = 10;  // 4 << 10: 4,096 steps
constexpr int kChunk = 4096;  // the entry count's grant
// The engine's interrupt comes every 262,144 instructions; each is charged
// a step for 64 of them. A guarded loop's pass runs at least a few
// instructions and is charged a step itself, so code the guard counts is
// charged at most a few times more; code it never saw is bounded all the
// same (a bare endless loop reaches 50,000,000 steps after about 3.3
// billion instructions).
constexpr long long kInterruptSteps = 4096;
// The built-ins that walk an object's elements in C (Array's join,
// reverse, indexOf, sort, ...) run no instruction: each element they read,
// write, delete or look for is a step (as are 64 steps of a regular
// expression's matcher), and every 4,096 of them the bounds are checked as
// at an interrupt.
constexpr long long kWalkCheck = 4096;
// A text search compares its pattern at every place it might start, in C:
// each 64 bytes compared past a place's first 64 are a step, so a search
// whose compares run long (a pattern half as long as a text of one
// character repeated) is bounded, and an ordinary one is charged nothing.
constexpr size_t kCompareStep = 64;

// The running call's bounds: steps counted by the guard, with the stop
// kept until the outermost call returns, so a script that catches the
// error is stopped at its next loop test. Time, Esc and the host's stop
// are the thread's script watch.
struct run_bounds {
  int depth = 0;
  long long steps = 0;
  long long limit = 0;
  long long interrupts = 0;  // the engine's, in this outermost call
  long long walked = 0;      // elements the built-ins walked in it
  bool stopped = false;
  const char16_t* reason = kPlatScriptTooLong;
};

struct heap_account {
  size_t used = 0;
  size_t limit = kHeapLimit;
  jscript_control* control = nullptr;
  run_bounds bounds;
};

void* heap_alloc(void* udata, duk_size_t size) {
  auto* a = static_cast<heap_account*>(udata);
  if (size == 0 || a->used > a->limit || size > a->limit - a->used) return nullptr;
  auto* base = static_cast<char*>(std::malloc(size + kHeader));
  if (!base) return nullptr;
  std::memcpy(base, &size, sizeof size);
  a->used += size;
  return base + kHeader;
}

void heap_free(void* udata, void* ptr) {
  if (!ptr) return;
  auto* a = static_cast<heap_account*>(udata);
  char* base = static_cast<char*>(ptr) - kHeader;
  size_t size;
  std::memcpy(&size, base, sizeof size);
  a->used -= size;
  std::free(base);
}

void* heap_realloc(void* udata, void* ptr, duk_size_t size) {
  if (!ptr) return heap_alloc(udata, size);
  if (size == 0) {
    heap_free(udata, ptr);
    return nullptr;
  }
  auto* a = static_cast<heap_account*>(udata);
  char* base = static_cast<char*>(ptr) - kHeader;
  size_t old;
  std::memcpy(&old, base, sizeof old);
  if (size > old && (a->used > a->limit || size - old > a->limit - a->used)) return nullptr;
  auto* grown = static_cast<char*>(std::realloc(base, size + kHeader));
  if (!grown) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  a->used = a->used - old + size;
  return grown + kHeader;
}

// Only reached by a fault of ours (an engine call outside a protected call).
void heap_fatal(void*, const char* message) {
  std::fprintf(stderr, "script engine: fatal error: %s\n", message ? message : "");
  std::abort();
}

std::string utf8(std::u16string_view text) { return plat_utf16_to_utf8(text); }

std::u16string string_at(duk_context* ctx, duk_idx_t idx) {
  duk_size_t n = 0;
  const char* s = duk_get_lstring(ctx, idx, &n);
  return s ? plat_utf8_to_utf16(std::string_view(s, n)) : std::u16string();
}

plat_variant variant_at(duk_context* ctx, duk_idx_t idx) {
  switch (duk_get_type(ctx, idx)) {
    case DUK_TYPE_BOOLEAN: return plat_variant::from_number(plat_variant::boolean, duk_get_boolean(ctx, idx) ? 1 : 0);
    case DUK_TYPE_NUMBER: {
      const double n = duk_get_number(ctx, idx);
      const bool whole = std::isfinite(n) && n == std::trunc(n) && std::fabs(n) <= 2147483647.0;
      return plat_variant::from_number(whole ? plat_variant::i32 : plat_variant::f64, n);
    }
    case DUK_TYPE_STRING: return plat_variant::from_text(string_at(ctx, idx));
    default: return plat_variant{};
  }
}

void push_variant(duk_context* ctx, const plat_variant& v) {
  if (v.kind == plat_variant::boolean) {
    duk_push_boolean(ctx, v.number != 0);
  } else if (v.is_numeric()) {
    duk_push_number(ctx, v.number);
  } else if (v.kind == plat_variant::text) {
    const std::string s = utf8(v.string);
    duk_push_lstring(ctx, s.data(), s.size());
  } else {
    duk_push_undefined(ctx);
  }
}

// What a C function found before it returns to the engine: a value pushed,
// or an error to raise once nothing of C++ is left on its frame.
struct outcome {
  enum { value, none, error } kind = none;
  char message[512] = {};
  void fail(std::u16string_view text) {
    kind = error;
    std::snprintf(message, sizeof message, "%s", utf8(text).c_str());
  }
};

duk_ret_t finish(duk_context* ctx, const outcome& o) {
  if (o.kind == outcome::error) duk_error_raw(ctx, DUK_ERR_ERROR, nullptr, 0, "%s", o.message);
  return o.kind == outcome::value ? 1 : 0;
}

plat_dispatch* dispatch_of(duk_context* ctx, duk_idx_t idx) {
  duk_get_prop_string(ctx, idx, DUK_HIDDEN_SYMBOL("dispatch"));
  auto* d = static_cast<plat_dispatch*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  return d;
}

int dispid_of(duk_context* ctx, duk_idx_t idx) {
  duk_get_prop_string(ctx, idx, DUK_HIDDEN_SYMBOL("dispid"));
  const int id = duk_get_int(ctx, -1);
  duk_pop(ctx);
  return id;
}

// Runs one member with the arguments at 0..top-1 and pushes its value.
void invoke(duk_context* ctx, plat_dispatch* d, int dispid, unsigned flags, duk_idx_t first, duk_idx_t count,
            outcome& o) {
  try {
    std::vector<plat_variant> args;
    for (duk_idx_t i = 0; i < count; ++i) args.push_back(variant_at(ctx, first + i));
    plat_variant result;
    std::u16string error;
    const plat_dispatch_status status = d ? d->Invoke(dispid, flags, args, &result, &error)
                                          : plat_dispatch_status::member_not_found;
    if (status != plat_dispatch_status::ok) {
      o.fail(status == plat_dispatch_status::exception && !error.empty() ? error : plat_dispatch_status_text(status));
      return;
    }
    push_variant(ctx, result);
    o.kind = outcome::value;
  } catch (...) {
    o.fail(u"Exception occurred");
  }
}

// A member function: its object and id are hidden properties of itself.
duk_ret_t call_member(duk_context* ctx) {
  outcome o;
  const duk_idx_t count = duk_get_top(ctx);
  duk_push_current_function(ctx);
  plat_dispatch* d = dispatch_of(ctx, -1);
  const int dispid = dispid_of(ctx, -1);
  duk_pop(ctx);
  invoke(ctx, d, dispid, PLAT_INVOKE_METHOD | PLAT_INVOKE_PROPERTYGET, 0, count, o);
  return finish(ctx, o);
}

duk_ret_t get_property(duk_context* ctx) { return call_member(ctx); }

duk_ret_t put_property(duk_context* ctx) {
  outcome o;
  duk_push_current_function(ctx);
  plat_dispatch* d = dispatch_of(ctx, -1);
  const int dispid = dispid_of(ctx, -1);
  duk_pop(ctx);
  invoke(ctx, d, dispid, PLAT_INVOKE_PROPERTYPUT, 0, 1, o);
  if (o.kind == outcome::value) duk_pop(ctx);
  return o.kind == outcome::error ? finish(ctx, o) : 0;
}

void push_member_function(duk_context* ctx, duk_c_function fn, duk_idx_t nargs, plat_dispatch* d, int dispid) {
  duk_push_c_function(ctx, fn, nargs);
  duk_push_pointer(ctx, d);
  duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("dispatch"));
  duk_push_int(ctx, dispid);
  duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("dispid"));
}

// The members an object has, by the exact spellings a script used.
struct member_cache {
  std::map<plat_dispatch*, std::unordered_map<std::string, std::pair<int, bool>>> names;
  std::map<plat_dispatch*, std::map<int, bool>> properties;

  // (dispid, property) of `name`, PLAT_DISPID_UNKNOWN when there is none.
  std::pair<int, bool> find(plat_dispatch* d, const std::string& name) {
    auto& known = names[d];
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    auto& props = properties[d];
    if (props.empty())
      for (const plat_dispatch_member& m : d->Members()) props[m.dispid] = m.property;
    const int id = d->GetIDOfName(plat_utf8_to_utf16(name));
    const std::pair<int, bool> found{id, id != PLAT_DISPID_UNKNOWN && props[id]};
    known.emplace(name, found);
    return found;
  }
};

member_cache& cache_of(duk_context* ctx);

heap_account& account_of(duk_context* ctx) {
  duk_memory_functions f{};
  duk_get_memory_functions(ctx, &f);
  return *static_cast<heap_account*>(f.udata);
}

void set_steps_left(duk_context* ctx, double steps) {
  for (const char* count : {kSteps, kLocal}) {
    duk_push_number(ctx, steps);
    duk_put_global_string(ctx, count);
  }
}

// Marks the running call stopped when its steps are past the limit, its
// time is up, or the user or the host stops it. Runs inside the engine's
// calls: nothing may leave it by an exception.
void check_bounds(run_bounds& b) noexcept {
  if (b.stopped) return;
  if (b.steps > b.limit) {
    b.stopped = true;
    b.reason = kPlatScriptTooLong;
    return;
  }
  plat_script_stop why = plat_script_stop::none;
  try {
    why = plat_thread_script_watch().check();
  } catch (...) {
    why = plat_script_stop::user;
  }
  if (why != plat_script_stop::none) {
    b.stopped = true;
    b.reason = why == plat_script_stop::time ? kPlatScriptTimeLimit : kPlatScriptUserStop;
  }
}

// Raises the stop's error once the call is stopped (see check_bounds).
void stop_if_past_bounds(duk_context* ctx, run_bounds& b) {
  check_bounds(b);
  if (!b.stopped) return;
  set_steps_left(ctx, -HUGE_VAL);
  // Made once: the engine leaves this function by longjmp.
  static const std::string too_long = plat_utf16_to_utf8(kPlatScriptTooLong);
  static const std::string time_limit = plat_utf16_to_utf8(kPlatScriptTimeLimit);
  static const std::string user_stop = plat_utf16_to_utf8(kPlatScriptUserStop);
  const std::string& message =
      b.reason == kPlatScriptTimeLimit ? time_limit : b.reason == kPlatScriptUserStop ? user_stop : too_long;
  duk_error_raw(ctx, DUK_ERR_ERROR, nullptr, 0, "%s", message.c_str());
}

// Called when a count of steps runs out: with the count for a loop, with
// nothing for the entry count. Hands out more steps (its value) unless the
// step limit or the time-out is passed. Once stopped, the global counts
// stay below zero and a loop's count is not set again, so every later check
// comes here and throws again.
duk_ret_t step_guard(duk_context* ctx) {
  run_bounds& b = account_of(ctx).bounds;
  double value = 0;
  if (duk_get_top(ctx) == 0 || duk_is_undefined(ctx, 0)) {
    b.steps += kChunk;
    value = kChunk;
  } else {
    const double used = duk_to_number(ctx, 0);
    int level = 0;
    if (used > -1 && used < 0) level = std::min(int(std::lround((used + 1) * 64)), kTopLevel);
    const int grant = kFirstGrant << level;
    b.steps += grant;
    value = grant + (level + 1) / 64.0;
  }
  stop_if_past_bounds(ctx, b);
  duk_push_number(ctx, value);
  return 1;
}

duk_ret_t push_text(duk_context* ctx, void* text) {
  const auto* s = static_cast<const std::string*>(text);
  duk_push_lstring(ctx, s->data(), s->size());
  return 1;
}

// Replaces the text at `idx` with its guarded form. The engine may fail
// while pushing it: that error is raised again once the text is gone.
void guard_text_at(duk_context* ctx, duk_idx_t idx) {
  idx = duk_normalize_index(ctx, idx);
  duk_int_t rc = DUK_EXEC_SUCCESS;
  bool failed = false;
  {
    std::string guarded;
    try {
      duk_size_t n = 0;
      const char* text = duk_get_lstring(ctx, idx, &n);
      guarded = plat_guard_loops(std::string_view(text ? text : "", n), kLoopCheck, kEntry, kEvalSource,
                                 kEvalAliasPrefix);
    } catch (...) {
      failed = true;
    }
    if (!failed) rc = duk_safe_call(ctx, push_text, &guarded, 0, 1);
  }
  if (failed) duk_error_raw(ctx, DUK_ERR_RANGE_ERROR, nullptr, 0, "%s", "out of memory");
  if (rc != DUK_EXEC_SUCCESS) duk_throw(ctx);
  duk_replace(ctx, idx);
}

// eval's argument on its way in: a text guarded, anything else as it is.
duk_ret_t guard_source(duk_context* ctx) {
  if (duk_get_top(ctx) == 0) return 0;
  duk_set_top(ctx, 1);
  if (duk_is_string(ctx, 0)) guard_text_at(ctx, 0);
  return 1;
}

// eval reached as a value: the global scope's eval of the guarded text.
duk_ret_t guarded_eval(duk_context* ctx) {
  if (duk_get_top(ctx) == 0) return 0;
  duk_set_top(ctx, 1);
  if (!duk_is_string(ctx, 0)) return 1;
  guard_text_at(ctx, 0);
  duk_eval(ctx);
  return 1;
}

// Function (called or constructed, and as every function's constructor):
// the engine's own, given the body guarded.
duk_ret_t guarded_function(duk_context* ctx) {
  const duk_idx_t n = duk_get_top(ctx);
  for (duk_idx_t i = 0; i < n; ++i) duk_to_string(ctx, i);
  if (n > 0) guard_text_at(ctx, n - 1);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "Function");
  duk_remove(ctx, -2);
  duk_insert(ctx, 0);
  duk_new(ctx, n);
  return 1;
}

// Puts the guarded forms in place of the engine's run-time compilers; the
// engine's Function is kept where scripts cannot reach it.
void install_run_time_guards(duk_context* ctx) {
  duk_push_global_object(ctx);
  const duk_uint_t hidden = DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_CLEAR_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                            DUK_DEFPROP_CLEAR_CONFIGURABLE;
  duk_push_string(ctx, kEvalSource);
  duk_push_c_function(ctx, guard_source, DUK_VARARGS);
  duk_def_prop(ctx, -3, hidden);
  duk_push_string(ctx, kEvalAlias);
  duk_push_c_function(ctx, guarded_eval, DUK_VARARGS);
  duk_def_prop(ctx, -3, hidden);

  duk_get_prop_string(ctx, -1, "Function");  // [global original]
  duk_push_global_stash(ctx);
  duk_dup(ctx, -2);
  duk_put_prop_string(ctx, -2, "Function");
  duk_pop(ctx);
  duk_push_c_function(ctx, guarded_function, DUK_VARARGS);  // [global original wrapper]
  duk_push_string(ctx, "prototype");
  duk_get_prop_string(ctx, -3, "prototype");
  duk_def_prop(ctx, -3, hidden);
  duk_push_string(ctx, "name");
  duk_push_string(ctx, "Function");
  duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
  duk_get_prop_string(ctx, -2, "prototype");  // [global original wrapper proto]
  duk_push_string(ctx, "constructor");
  duk_dup(ctx, -3);
  duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                            DUK_DEFPROP_SET_CONFIGURABLE);
  duk_pop(ctx);
  duk_push_string(ctx, "Function");
  duk_dup(ctx, -2);
  duk_def_prop(ctx, -5, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                            DUK_DEFPROP_SET_CONFIGURABLE);
  duk_pop_3(ctx);
}

// Proxy traps: (target, key, receiver) and (target, key, value, receiver).
void lookup(duk_context* ctx, plat_dispatch*& d, std::pair<int, bool>& member, outcome& o) {
  try {
    d = dispatch_of(ctx, 0);
    duk_size_t n = 0;
    const char* key = duk_is_string(ctx, 1) ? duk_get_lstring(ctx, 1, &n) : nullptr;
    // Symbols (hidden keys start with 0xFF or 0x80-0x82) are not members.
    if (!d || !key || (n && (static_cast<unsigned char>(key[0]) >= 0x80))) return;
    member = cache_of(ctx).find(d, std::string(key, n));
  } catch (...) {
    o.fail(u"Exception occurred");
  }
}

duk_ret_t trap_get(duk_context* ctx) {
  outcome o;
  plat_dispatch* d = nullptr;
  std::pair<int, bool> member{PLAT_DISPID_UNKNOWN, false};
  lookup(ctx, d, member, o);
  if (o.kind == outcome::error || member.first == PLAT_DISPID_UNKNOWN) return finish(ctx, o);
  if (member.second) {
    invoke(ctx, d, member.first, PLAT_INVOKE_PROPERTYGET, 0, 0, o);
    return finish(ctx, o);
  }
  // Methods are made once and kept on the target.
  char key[32];
  std::snprintf(key, sizeof key, "\xFFm%d", member.first);
  if (!duk_get_prop_string(ctx, 0, key)) {
    duk_pop(ctx);
    push_member_function(ctx, call_member, DUK_VARARGS, d, member.first);
    duk_dup_top(ctx);
    duk_put_prop_string(ctx, 0, key);
  }
  return 1;
}

duk_ret_t trap_set(duk_context* ctx) {
  outcome o;
  plat_dispatch* d = nullptr;
  std::pair<int, bool> member{PLAT_DISPID_UNKNOWN, false};
  lookup(ctx, d, member, o);
  if (o.kind == outcome::none && (member.first == PLAT_DISPID_UNKNOWN || !member.second))
    o.fail(plat_dispatch_status_text(plat_dispatch_status::member_not_found));
  if (o.kind == outcome::error) return finish(ctx, o);
  invoke(ctx, d, member.first, PLAT_INVOKE_PROPERTYPUT, 2, 1, o);
  if (o.kind == outcome::error) return finish(ctx, o);
  duk_push_true(ctx);
  return 1;
}

duk_ret_t trap_has(duk_context* ctx) {
  outcome o;
  plat_dispatch* d = nullptr;
  std::pair<int, bool> member{PLAT_DISPID_UNKNOWN, false};
  lookup(ctx, d, member, o);
  if (o.kind == outcome::error) return finish(ctx, o);
  duk_push_boolean(ctx, member.first != PLAT_DISPID_UNKNOWN);
  return 1;
}

class jscript_control : public plat_script_control {
 public:
  jscript_control() {
    account_.control = this;
    ctx_ = duk_create_heap(heap_alloc, heap_realloc, heap_free, &account_, heap_fatal);
    if (!ctx_) return;
    duk_push_global_object(ctx_);
    duk_push_string(ctx_, kGuard);
    duk_push_c_function(ctx_, step_guard, DUK_VARARGS);
    duk_def_prop(ctx_, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_CLEAR_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                     DUK_DEFPROP_CLEAR_CONFIGURABLE);
    for (const char* count : {kSteps, kLocal}) {  // the second counts top-level loops
      duk_push_string(ctx_, count);
      duk_push_int(ctx_, 0);
      duk_def_prop(ctx_, -3,
                   DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                       DUK_DEFPROP_CLEAR_CONFIGURABLE);
    }
    duk_pop(ctx_);
    install_run_time_guards(ctx_);
  }
  ~jscript_control() override {
    if (ctx_) duk_destroy_heap(ctx_);
  }
  bool ok() const { return ctx_ != nullptr; }
  member_cache& cache() { return cache_; }

  std::u16string Language() const override { return u"JScript"; }
  void SetMemoryLimit(size_t bytes) override { account_.limit = bytes; }

  bool AddObject(std::u16string_view name, plat_dispatch* object, bool add_members) override {
    error_ = {};
    if (!object) return false;
    duk_push_global_object(ctx_);
    duk_push_object(ctx_);  // the proxy's target
    duk_push_pointer(ctx_, object);
    duk_put_prop_string(ctx_, -2, DUK_HIDDEN_SYMBOL("dispatch"));
    duk_push_object(ctx_);  // its handler
    duk_push_c_function(ctx_, trap_get, 3);
    duk_put_prop_string(ctx_, -2, "get");
    duk_push_c_function(ctx_, trap_set, 4);
    duk_put_prop_string(ctx_, -2, "set");
    duk_push_c_function(ctx_, trap_has, 2);
    duk_put_prop_string(ctx_, -2, "has");
    duk_push_proxy(ctx_, 0);
    const std::string key = utf8(name);
    duk_put_prop_lstring(ctx_, -2, key.data(), key.size());
    if (add_members)
      for (const plat_dispatch_member& m : object->Members()) {
        const std::string member = utf8(m.name);
        duk_push_lstring(ctx_, member.data(), member.size());
        if (m.property) {
          push_member_function(ctx_, get_property, 0, object, m.dispid);
          push_member_function(ctx_, put_property, 1, object, m.dispid);
          duk_def_prop(ctx_, -4,
                       DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE |
                           DUK_DEFPROP_SET_ENUMERABLE);
        } else {
          push_member_function(ctx_, call_member, DUK_VARARGS, object, m.dispid);
          duk_def_prop(ctx_, -3,
                       DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE |
                           DUK_DEFPROP_SET_ENUMERABLE);
        }
      }
    duk_pop(ctx_);
    return true;
  }

  bool AddCode(std::u16string_view code) override {
    error_ = {};
    units_.push_back(utf8(code));
    const std::string unit = "code" + std::to_string(units_.size());
    const std::string source = plat_guard_loops(units_.back(), kLoopCheck, kEntry, kEvalSource, kEvalAliasPrefix);
    duk_push_lstring(ctx_, unit.data(), unit.size());
    if (duk_pcompile_lstring_filename(ctx_, 0, source.data(), source.size()) != 0) {
      take_error(true);
      return false;
    }
    if (!call()) return false;
    duk_pop(ctx_);
    return true;
  }

  bool ExecuteStatement(std::u16string_view statement) override {
    plat_variant ignored;
    return run(statement, &ignored);
  }

  bool Eval(std::u16string_view expression, plat_variant* value) override { return run(expression, value); }

  std::vector<plat_script_procedure> Procedures() override {
    std::vector<plat_script_procedure> out;
    duk_push_global_object(ctx_);
    duk_enum(ctx_, -1, DUK_ENUM_OWN_PROPERTIES_ONLY);
    while (duk_next(ctx_, -1, 1)) {
      if (duk_is_ecmascript_function(ctx_, -1)) {
        duk_get_prop_string(ctx_, -1, "length");
        out.push_back({string_at(ctx_, -3), duk_get_int(ctx_, -1), true});
        duk_pop(ctx_);
      }
      duk_pop_2(ctx_);
    }
    duk_pop_2(ctx_);
    return out;
  }

 private:
  bool run(std::u16string_view text, plat_variant* value) {
    error_ = {};
    statement_ = utf8(text);
    const std::string source = plat_guard_loops(statement_, kLoopCheck, kEntry, kEvalSource, kEvalAliasPrefix);
    duk_push_string(ctx_, "statement");
    if (duk_pcompile_lstring_filename(ctx_, DUK_COMPILE_EVAL, source.data(), source.size()) != 0) {
      take_error(true);
      return false;
    }
    if (!call()) return false;
    *value = variant_at(ctx_, -1);
    duk_pop(ctx_);
    return true;
  }

  // Calls the compiled code on the stack top within the bounds: its value
  // is left there, or false with the Error object filled. A stopped script
  // fails even when it caught the error itself.
  bool call() {
    run_bounds& b = account_.bounds;
    if (b.depth++ == 0) {
      b.steps = 0;
      b.limit = StepLimit();
      b.interrupts = 0;
      b.walked = 0;
      b.stopped = false;
      set_steps_left(ctx_, 0);
    }
    plat_thread_script_watch().begin(Timeout() > 0 ? uint64_t(Timeout()) : 0);
    const bool ok = duk_pcall(ctx_, 0) == DUK_EXEC_SUCCESS;
    plat_thread_script_watch().end();
    --b.depth;
    if (ok && !b.stopped) return true;
    if (!ok) {
      take_error(false);
    } else {
      duk_pop(ctx_);
      error_ = {};
    }
    if (b.stopped) {
      error_.number = 5022;
      error_.source = u"JScript runtime error";
      error_.description = b.reason;
    }
    return false;
  }

  // The source line `line` of the code named `file`.
  std::u16string line_text(const std::string& file, int line) const {
    const std::string* source = nullptr;
    if (file == "statement") source = &statement_;
    for (size_t i = 0; i < units_.size(); ++i)
      if (file == "code" + std::to_string(i + 1)) source = &units_[i];
    if (!source || line < 1) return u"";
    size_t start = 0;
    for (int l = 1; l < line && start != std::string::npos; ++l) {
      start = source->find('\n', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start > source->size()) return u"";
    size_t end = source->find('\n', start);
    std::string text = source->substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return plat_utf8_to_utf16(text);
  }

  // Fills the Error object from the value the engine threw (on the stack
  // top, popped here).
  void take_error(bool compiling) {
    std::string name, file;
    int line = 0;
    if (duk_is_error(ctx_, -1)) {
      duk_get_prop_string(ctx_, -1, "name");
      name = duk_safe_to_string(ctx_, -1);
      duk_pop(ctx_);
      duk_get_prop_string(ctx_, -1, "message");
      error_.description = plat_utf8_to_utf16(duk_safe_to_string(ctx_, -1));
      duk_pop(ctx_);
      duk_get_prop_string(ctx_, -1, "lineNumber");
      line = duk_get_int(ctx_, -1);
      duk_pop(ctx_);
      duk_get_prop_string(ctx_, -1, "fileName");
      if (duk_is_string(ctx_, -1)) file = duk_get_string(ctx_, -1);
      duk_pop(ctx_);
    } else {
      error_.description = plat_utf8_to_utf16(duk_safe_to_string(ctx_, -1));
    }
    duk_pop(ctx_);
    const bool syntax = name == "SyntaxError";
    error_.number = syntax ? 1002 : name == "ReferenceError" ? 5009 : name == "TypeError" ? 5 : name == "RangeError" ? 28 : 5022;
    error_.source = syntax || compiling ? u"JScript compilation error" : u"JScript runtime error";
    error_.line = line;
    error_.text = line_text(file, line);
  }

  heap_account account_;
  duk_context* ctx_ = nullptr;
  member_cache cache_;
  std::vector<std::string> units_;
  std::string statement_;
};

member_cache& cache_of(duk_context* ctx) { return account_of(ctx).control->cache(); }

}  // namespace

// The engine's interrupt (DUK_USE_EXEC_TIMEOUT_CHECK), with the heap's
// account. The first in a call comes after part of an interval (the
// engine's count runs on from call to call) and is free; each later one is
// charged its steps. True stops the call: the engine then throws at every
// instruction, whatever the script catches, until the outermost call
// returns. Code running with no call of ours (a finalizer as the heap is
// destroyed) is stopped at once.
extern "C" int plat_duktape_must_stop(void* udata) {
  run_bounds& b = static_cast<heap_account*>(udata)->bounds;
  if (b.depth == 0) return 1;
  if (b.interrupts++ > 0) b.steps += kInterruptSteps;
  check_bounds(b);
  return b.stopped ? 1 : 0;
}

// An element a built-in walks (see kWalkCheck); true stops the call, as
// the interrupt does. Our own calls outside a script's run are not counted.
extern "C" int plat_duktape_walked(void* udata) {
  run_bounds& b = static_cast<heap_account*>(udata)->bounds;
  if (b.depth == 0) return 0;
  if (b.stopped) return 1;
  if (++b.walked % kWalkCheck != 0) return 0;
  b.steps += kWalkCheck;
  check_bounds(b);
  return b.stopped ? 1 : 0;
}

// A compare of a text search (see kCompareStep): 0 when the `n` bytes at
// `a` and `b` are the same, 1 when not, -1 when the call must stop.
extern "C" int plat_duktape_compare(void* udata, const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (size_t at = 0;;) {
    const size_t part = std::min(kCompareStep, n - at);
    if (std::memcmp(x + at, y + at, part) != 0) return 1;
    at += part;
    if (at == n) return 0;
    if (plat_duktape_walked(udata)) return -1;
  }
}

std::unique_ptr<plat_script_control> plat_script_control::Create(std::u16string_view language) {
  if (!plat_equal_nocase(language, std::u16string_view(u"JScript"))) return nullptr;
  auto control = std::make_unique<jscript_control>();
  if (!control->ok()) return nullptr;
  return control;
}
