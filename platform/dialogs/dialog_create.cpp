// Creating a dialog from its template (see dialog_create.h).
#include "platform/dialogs/dialog_create.h"

#include <algorithm>

#include "platform/dialogs/dialog_state.h"
#include "platform/win32/error.h"
#include "platform/win32/input.h"

namespace plat_dlg {

namespace {

// Turns a dialog template into a window with its controls. It parses the template and checks every
// class before creating anything, then picks the font, because the font's base units set the size
// of all that follows. The dialog is created hidden and gets its state record and procedure, then
// its items in template order, then WM_INITDIALOG, and only after that is it shown and given the
// focus. Messages sent on the way can run code that destroys the dialog, so its handle is checked
// again after such steps.
constexpr const char16_t* dialog_class = u"#32770";

// The class to create, as CreateWindowExW takes it.
LPCWSTR class_argument(const plat_template_name& name, const std::u16string& text) {
  // An ordinal travels as an atom in the pointer. Otherwise the result points into `text`, which
  // must outlive its use.
  if (name.is_ordinal) return MAKEINTATOM(name.ordinal);
  return text.empty() ? dialog_class : text.c_str();
}

bool class_exists(HINSTANCE instance, LPCWSTR name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  return GetClassInfoExW(instance, name, &wc) != 0;
}

// The dialog's font: the template's face and points, else the system font.
HFONT make_font(const plat_dialog_template& t, bool* owned) {
  *owned = false;
  if (t.has_font) {
    // This value is a marker, not a size: it selects the stock font, which the caller does not
    // own.
    if (t.point_size == 0x7FFF) return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // A negative height asks for the character height without internal leading. At 96 dots per
    // inch, 9 points give 9 * 96 / 72 = 12, so -12.
    const int height = -scale(t.point_size, 96, 72);
    HFONT f = CreateFontW(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0,
                          t.extended ? t.charset : DEFAULT_CHARSET, 0, 0, 0, 0, t.face.c_str());
    if (f) {
      *owned = true;
      return f;
    }
  }
  return reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Where the dialog's window goes, in its parent's client coordinates for a
// child, else on the screen.
POINT place(const plat_dialog_template& t, DWORD style, SIZE units, const RECT& frame, HWND owner) {
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // The frame's left and top are zero or negative, so adding them puts the client area, not the
  // border, at the template's position: 20 pixels with a 3 pixel border starts the window at 17.
  POINT at{scale(t.x, units.cx, 4) + frame.left, scale(t.y, units.cy, 8) + frame.top};
  if (style & WS_CHILD) return at;
  if (t.style & DS_CENTER) {
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) GetWindowRect(owner, &around);
    at.x = around.left + ((around.right - around.left) - w) / 2;
    at.y = around.top + ((around.bottom - around.top) - h) / 2;
  } else if (!(t.style & DS_ABSALIGN) && owner) {
    // Without DS_ABSALIGN the template's position counts from the owner's client area.
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    at.x += origin.x;
    at.y += origin.y;
  }
  // A top-level dialog is kept on the screen.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The lower bound is applied last, so a dialog too big for the screen keeps its top left corner
  // visible: 1000 wide on 800 gives -200, then 0.
  at.x = std::max<LONG>(0, std::min<LONG>(at.x, sw - w));
  at.y = std::max<LONG>(0, std::min<LONG>(at.y, sh - h));
  return at;
}

HWND fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

std::string module_name(HINSTANCE instance) {
  if (!instance) return {};
  std::string path = plat_module_path(instance);
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.rfind("lib", 0) == 0) name.erase(0, 3);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

HWND create_dialog(const create_request& rq) {
  plat_dialog_template t;
  std::string why;
  if (!plat_dialog_parse(rq.tmpl, rq.template_bytes, &t, &why)) return fail(ERROR_INVALID_DATA);
  if (rq.owner && !IsWindow(rq.owner)) return fail(ERROR_INVALID_WINDOW_HANDLE);

  // Every class must exist before anything is made.
  const LPCWSTR dlg_class = class_argument(t.window_class, t.window_class.text);
  if (!class_exists(rq.instance, dlg_class)) return fail(ERROR_CANNOT_FIND_WND_CLASS);
  std::vector<std::u16string> item_classes;
  for (const plat_dialog_item& item : t.items) {
    // Kept at the same index as the item, for the creation loop below.
    item_classes.push_back(item.class_name());
    if (!class_exists(rq.instance, item_classes.back().c_str())) return fail(ERROR_CANNOT_FIND_WND_CLASS);
  }

  DWORD style = t.style;
  DWORD ex_style = t.ex_style;
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    ex_style |= WS_EX_CONTROLPARENT;
  }
  if (rq.loop) style &= ~WS_CHILD;  // a modal dialog is a pop-up of its owner
  HWND owner = rq.owner;
  // A pop-up is owned by a top-level window, so a control given as owner stands for its root. A
  // child dialog keeps the window it was given as parent.
  if (owner && !(style & WS_CHILD)) owner = GetAncestor(owner, GA_ROOT);
  if ((style & WS_CHILD) && !owner) return fail(ERROR_TLW_WITH_WSCHILD);

  bool owns_font = false;
  HFONT font = make_font(t, &owns_font);
  const SIZE units = plat_dialog_base_units(font);
  // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height:
  // 200 units at a base width of 8 are 400 pixels. This is the client size until
  // AdjustWindowRectEx adds the borders.
  RECT frame{0, 0, scale(t.cx, units.cx, 4), scale(t.cy, units.cy, 8)};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const POINT at = place(t, style, units, frame, owner);

  // Created without WS_VISIBLE so that the half-built dialog is not seen; the template's own style
  // decides about showing it at the end.
  HWND dlg = CreateWindowExW(ex_style, dlg_class, t.caption.text.c_str(), style & ~WS_VISIBLE, at.x, at.y,
                             frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, rq.instance,
                             reinterpret_cast<LPVOID>(rq.init_param));
  if (!dlg) {
    // No record holds the font yet, so it has to be freed here.
    if (owns_font) DeleteObject(font);
    return nullptr;
  }
  dialog_info info;
  info.font = font;
  info.owns_font = owns_font;
  info.units = units;
  add(dlg, info);
  // Messages sent during CreateWindowExW came too early for the dialog's procedure; from here on
  // it is in place, in time for WM_SETFONT.
  SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(rq.proc));
  if (t.has_font) SendMessageW(dlg, WM_SETFONT, WPARAM(font), FALSE);

  // Creating an item or setting its font can run code that destroys the dialog, so it is checked
  // on every round.
  for (size_t i = 0; i < t.items.size() && IsWindow(dlg); ++i) {
    const plat_dialog_item& item = t.items[i];
    // Window text that is a resource number is written as 0xFFFF followed by the number.
    const char16_t ordinal_text[3] = {0xFFFF, item.text.ordinal, 0};
    const LPCWSTR text = item.text.is_ordinal ? ordinal_text : item.text.text.c_str();
    const int x = scale(item.x, units.cx, 4), y = scale(item.y, units.cy, 8);
    const int w = scale(item.cx, units.cx, 4), h = scale(item.cy, units.cy, 8);
    LPVOID data = item.creation_data.empty() ? nullptr : const_cast<uint8_t*>(item.creation_data.data());
    HWND control =
        CreateWindowExW(item.ex_style | WS_EX_NOPARENTNOTIFY, item_classes[i].c_str(), text, item.style | WS_CHILD, x,
                        y, w, h, dlg, reinterpret_cast<HMENU>(uintptr_t(item.id)), rq.instance, data);
    if (!control) {
      if (t.style & DS_NOFAILCREATE) continue;
      // Read before DestroyWindow, which may change the last error.
      const DWORD error = GetLastError();
      DestroyWindow(dlg);
      return fail(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
    }
    SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
    if (!IsWindow(control)) continue;
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
      const WORD id = WORD(item.id);
      update(dlg, [&](dialog_info& d) {
        // The first default push button in template order wins; later ones leave the id alone.
        if (!d.has_default) d.default_id = id;
        d.has_default = true;
      });
    }
  }
  if (!IsWindow(dlg)) return dlg;

  if (rq.loop) {
    rq.loop->window = dlg;
    plat_modal_enter(*rq.loop);
    update(dlg, [&](dialog_info& d) { d.loop = rq.loop; });
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A nonzero answer asks for the focus to go to `first`. Zero means the procedure has placed it,
  // so the branch below records where it is now.
  const LRESULT wants_focus = SendMessageW(dlg, WM_INITDIALOG, WPARAM(first), rq.init_param);
  if (!IsWindow(dlg)) return dlg;
  if (wants_focus && first && IsWindow(first)) {
    update(dlg, [&](dialog_info& d) { d.focus = first; });
  } else {
    HWND f = GetFocus();
    if (f && IsChild(dlg, f)) update(dlg, [&](dialog_info& d) { d.focus = f; });
  }
  dialog_info now;
  // EndDialog may have been called during initialisation, and such a dialog must not appear.
  if (!get(dlg, &now) || now.ended) return dlg;
  if ((t.style & WS_VISIBLE) || rq.loop) {
    // A dialog that showed itself while starting (maximised, say) keeps the
    // state it chose.
    if (!IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
    // Showing the window sends messages too, so both handles are checked again.
    if (wants_focus && IsWindow(dlg) && IsWindowVisible(dlg) && first && IsWindow(first)) set_focus(dlg, first);
  }
  return dlg;
}

}  // namespace plat_dlg
