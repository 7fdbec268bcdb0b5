#pragma once
// The window table and the per-thread queues: state shared by the files of
// the window core. One mutex guards all of it; window procedures are always
// called with it released, and a window is looked up again by its id after
// every call out (a procedure may destroy any window).
#include <cairo.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls/scrollbar/scroll_state.h"
#include "platform/time/clock.h"
#include "platform/win32/window.h"

class plat_presenter;

namespace plat_win {

struct window_class {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0;
  int wnd_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON icon_small = nullptr;
  // plat_set_class_icon_source: makes `icon` when it is first asked for;
  // the icon it made goes with the class.
  HICON (*icon_source)(int) = nullptr;
  int icon_source_number = 0;
  HICON icon_made = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::u16string menu_name;
  LONG_PTR menu_name_atom = 0;
  std::vector<LONG_PTR> class_words;
  bool global = false;  // built-in or CS_GLOBALCLASS: found whatever the instance
  int windows = 0;      // live windows of the class
};

struct window {
  uint32_t id = 0;
  std::shared_ptr<window_class> cls;
  WNDPROC proc = nullptr;
  WNDPROC outer = nullptr;  // the framework's procedure in front of `proc` (GWLP_WNDPROC still shows `proc`)
  WNDPROC entry() const { return outer ? outer : proc; }
  DWORD style = 0;
  DWORD ex_style = 0;
  uint32_t parent = 0;  // the desktop for top-level windows
  uint32_t owner = 0;
  std::vector<uint32_t> children;  // z-order, topmost first
  // Changes whenever a child is added, taken away, moved, sized, shown or
  // hidden (children_changed_locked); z-order alone leaves it.
  uint32_t children_layout = 0;
  // Whether no shown sibling meets this window, as of the parent's
  // children_layout `alone_as_of`: its contexts then cut nothing at its
  // level without a look at every sibling.
  uint32_t alone_as_of = 0;
  bool alone = false;
  RECT rect{};                     // window rectangle in the parent's client coordinates
  RECT client{};                   // client rectangle in the same coordinates
  RECT normal{};                   // the rectangle a maximised or minimised window returns to
  std::u16string text;
  std::vector<LONG_PTR> words;  // extra bytes as slots at offset / 4
  LONG_PTR ctrl_id = 0;         // GWLP_ID (the menu handle of a top-level window)
  LONG_PTR user_data = 0;
  HINSTANCE instance = nullptr;
  DWORD thread = 0;
  // Painting: the update area is kept as its bounding rectangle (client
  // coordinates) until regions exist.
  RECT update{};
  bool erase = false;
  bool frame_dirty = false;
  // The caption drawn active: set by the default WM_NCACTIVATE, so a frame
  // repainted before the window has heard of a change of activation (sent
  // from another thread) still shows what it last heard.
  bool caption_active = false;
  bool internal_paint = false;
  bool redraw_off = false;
  bool paint_when_seen = false;  // top-level windows: plat_paint_when_seen
  // Life.
  bool created = false;  // WM_NCCREATE accepted
  bool destroying = false;
  bool flashed = false;
  int flash_count = 0;
  HICON icon_big = nullptr;
  HICON icon_small = nullptr;
  HRGN region = nullptr;
  cairo_surface_t* surface = nullptr;  // top-level windows only
  // Scroll bars: the window's own (SB_HORZ, SB_VERT) and, for a "ScrollBar"
  // control, its bar (SB_CTL).
  plat_scroll_bar_state scroll[3] = {{0, 100}, {0, 100}, {}};
  bool is_scroll_control = false;
};

struct timer {
  uint32_t hwnd = 0;
  UINT_PTR id = 0;
  UINT period = 0;
  uint64_t due = 0;
  uint64_t seq = 0;
  TIMERPROC proc = nullptr;
};

// A message sent from another thread, waiting for its answer.
struct sent_message {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  LRESULT result = 0;
  bool done = false;
  DWORD sender = 0;
};

struct queued {
  MSG msg;
  // Key state of input messages (applied to GetKeyState when retrieved).
  bool input = false;
};

struct thread_queue {
  DWORD thread = 0;
  std::deque<queued> posted;
  std::deque<std::shared_ptr<sent_message>> sent;
  bool quit = false;
  int quit_code = 0;
  std::vector<timer> timers;
  uint64_t timer_seq = 0;
  UINT_PTR next_thread_timer = 0x7FFF;
  std::condition_variable wake;
  DWORD last_time = 0;
  POINT last_pos{};
  int in_send = 0;  // processing a message sent from another thread
  bool poked = false;  // the presenter asked this thread to leave its wait
};

struct slot {
  uint16_t generation = 0;
  std::unique_ptr<window> w;
};

struct state {
  std::mutex mu;
  std::vector<slot> slots;
  std::vector<uint16_t> free_slots;
  std::vector<std::shared_ptr<window_class>> classes;
  ATOM next_atom = 0xC000;
  uint32_t desktop = 0;
  uint32_t layout_counter = 0;  // the last children_layout given
  std::unordered_map<DWORD, std::shared_ptr<thread_queue>> queues;
  std::unordered_map<uintptr_t, uint32_t> dcs;  // open DCs -> window
  // Open DCs on a top-level window's surface while a presenter is installed:
  // the top-level window and the surface pixels the DC may draw.
  std::unordered_map<uintptr_t, std::pair<uint32_t, RECT>> dc_damage;
  // Input state (one user, one keyboard).
  uint32_t focus = 0;
  uint32_t active = 0;
  uint32_t capture = 0;
};

state& st();
using lock = std::unique_lock<std::mutex>;
inline lock take() { return lock(st().mu); }

// With the lock held.
window* find(uint32_t id);
inline window* find(HWND h) { return find(handle_id(h)); }
inline HWND hwnd_of(uint32_t id) { return make_handle<HWND>(id); }
window* find_checked(HWND h);  // sets ERROR_INVALID_WINDOW_HANDLE when absent
uint32_t allocate_window(std::unique_ptr<window> w);  // 0 when the table is full
void release_window(uint32_t id);
// The class registered under `name` (or atom) for `instance`; null if none.
std::shared_ptr<window_class> find_class(LPCWSTR name, HINSTANCE instance);
thread_queue& queue_of(DWORD thread);
thread_queue& my_queue();
DWORD current_thread();
uint32_t desktop_id();
bool is_top_level(const window& w);
uint32_t top_level_of(uint32_t id);
// True while `w`'s paints wait until its top-level window is seen
// (plat_paint_when_seen). With the lock held.
bool paint_waits_for_sight(const window& w);
// Client origin of `id` in screen coordinates.
POINT client_origin(uint32_t id);
// Rectangle of window `id` in screen coordinates.
RECT screen_rect(uint32_t id);
// Preorder of the window and its descendants.
void collect_tree(uint32_t id, std::vector<uint32_t>& out);
bool is_descendant(uint32_t ancestor, uint32_t id);

// Without the lock: calls a window procedure, turning an exception into 0.
LRESULT call_proc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Sends on the calling thread or marshals to the window's thread.
LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Rectangle helpers.
inline bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_union(const RECT& a, const RECT& b);
inline RECT rect_offset(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
inline bool rect_contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Hooks between the files of the core (each defined in its own file).
// Non-client: client rectangle from a window rectangle by the styles.
RECT default_client_rect(DWORD style, DWORD ex_style, bool menu, const RECT& window_rect);
LRESULT default_hit_test(HWND hwnd, POINT screen_point);
// Painting: marks a window area (client coordinates of `id`) as needing paint.
void invalidate_locked(uint32_t id, const RECT* rect, bool erase, bool frame, UINT children);
// Surfaces: a top-level window's pixels are made when something first draws
// into them or looks at them (white until then), so a window never shown
// nor drawn, such as one that only receives messages, has none.
// resize_surface_locked keeps a surface the size of its window (what was
// drawn stays); surface_locked makes it when missing (null when the pixels
// cannot be had).
void resize_surface_locked(window& w);
cairo_surface_t* surface_locked(window& w);
void free_window_painting_locked(window& w);
// A child of `parent` was added, taken away, moved, sized, shown or hidden
// (with the lock held): what each child knows of meeting its siblings is
// looked at again.
void children_changed_locked(window* parent);
// Where sibling windows `other` and `a` overlap, whether `other` shows
// there (and `a` is cut away); `other_above` says whether `other` lies
// above `a` in the z-order. Paints and the mouse follow it alike.
bool sibling_shows_over(const window& other, bool other_above, const window& a);
// Whether `upper`, a shown transparent sibling above shown `lower`, is
// drawn over `lower` where they meet: `lower` paints first there, and
// what `lower` paints there `upper` paints again after. The mouse goes by
// sibling_shows_over alone.
bool sibling_painted_over(const window& upper, const window& lower);
// Device contexts on a window's client area (or whole window), clipped to
// `clip` in the window's own coordinates.
HDC open_dc(uint32_t id, bool whole_window, const RECT* clip);
bool close_dc(HDC dc);
// The surface holding a window's client area, that area and its visible part
// (surface pixels); false also while nothing was drawn (the pixels are white).
bool client_pixels(uint32_t id, cairo_surface_t** surface, RECT* area, RECT* visible);
// The first window of `thread` (preorder, parents first) that needs
// painting, within `filter` and its descendants when given; 0 when none.
uint32_t next_paint_window(DWORD thread, uint32_t filter);
// A window whose WM_PAINT left its update area as it was is validated, so
// that a procedure that never calls BeginPaint cannot loop the pump.
void paint_dispatched(uint32_t id);
// After a WM_PAINT: a frame still waiting (its procedure validated without
// BeginPaint) is drawn now with WM_NCPAINT, as the frame is the system's
// part of the paint. Without the lock held.
void paint_left_frame(HWND hwnd);
// The window under a screen point (deepest, after hit tests).
uint32_t window_at(POINT pt);
// Input: forgets focus, capture and activation of a dying window (sends the
// messages that go with it) before WM_DESTROY.
void input_window_dying(HWND hwnd);
// Timers: drops the timers of a window.
void kill_window_timers_locked(uint32_t id);
// Queue: drops the posted messages of a window.
void drop_posted_locked(uint32_t id);
// Modal loops: ends those run for a dying window.
void modal_window_dying(HWND hwnd);
// Activation of a shown or created top-level window.
void activate_on_show(HWND hwnd);
// Makes a top-level window the active one (null: none), with the messages.
void activate(HWND top, WORD how);
// Input: forgets mouse tracking and double-click state of a window.
void input_forget_window_locked(uint32_t id);
// The installed presenter (presenter.h), null when none; its idle call when
// the calling thread is the presenter's (false otherwise), without the lock.
plat_presenter* presenter();
bool presenter_idle();
// Whether the calling thread is the installed presenter's.
bool presenter_here();
// The paint check (paint_check.h), null when none. The window core's notes
// go to it and to the presenter alike: `noting` says whether anyone
// listens, `note` hands a note to each.
plat_presenter* paint_check();
inline bool noting() { return presenter() || paint_check(); }
template <class F>
void note(F&& f) {
  if (plat_presenter* c = paint_check()) f(*c);
  if (plat_presenter* p = presenter()) f(*p);
}
// Injected input arrived (with or without the lock): the paint check
// compares at the next idle.
void paint_check_input();
// On the check's thread when it has nothing left to do (no lock): brings
// what a display shows up to date and, after injected input, compares it
// with a full repaint. True when it repainted (messages may wait).
bool paint_check_idle();
// Copies what was drawn into what the check's display has (on its thread).
void paint_check_sync();
// The check is installed and the calling thread is its.
bool paint_check_here();

}  // namespace plat_win
