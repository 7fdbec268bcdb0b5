#pragma once
// The walk of property pages and dialogs as a user walks them: what an
// item shows, a value of the same form to type over it, and a fixture that
// opens an object's sheet, shows its pages by their tabs, changes every
// item a user can reach by injected input, and reads every page back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/afx_view.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/tab_control.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace prop_test {
namespace property_walk {

// What one item shows.
struct shown_item {
  std::string kind;   // "edit", "check", "combo", "list"
  std::string value;  // its text, check state or chosen entry
};
// A page's items by id.
using shown_page = std::map<int, shown_item>;

// Items the walk leaves alone, and why.
struct left_alone {
  int item;
  const char* why;
};
inline const left_alone left_alone_items[] = {
    {1384, "\"During Game\" only chooses which of the two parameters the box above shows (a page opens on the "
           "simulation's): the walk changes and reads the game's parameter through it apart"},
    {1436, "the Appearance page's condition only chooses which look the page shows; it opens on the normal look"},
    {1285, "\"Display all combinations\" only fills the parameter list with every subscript combination"},
    {1034, "the entry list only chooses the entry whose value the fields beside it show; the first is walked"},
    {1266, "the tab list only chooses the tab the buttons act on"},
    {1286, "the List Box page's \"...\" beside \"Select WBVAR\" opens nothing: a press does nothing at all, so "
           "the walk has no dialog to walk behind it"},
};

inline bool is_left_alone(int id) {
  for (const left_alone& l : left_alone_items)
    if (l.item == id) return true;
  return false;
}

// An object on the screen and how it is reached.
struct walked_object {
  const char* name;
  int type;  // 1: the screen itself
};

inline std::string narrow(const std::u16string& text) { return plat_utf16_to_utf8(text); }

inline std::u16string class_of(HWND window) {
  char16_t name[64] = {};
  GetClassNameW(window, name, 63);
  return name;
}

inline std::u16string text_of(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(size_t(length) + 1, u'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(size_t(length));
  return text;
}

inline LONG style_of(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

// A push button that opens a dialog of its own to fill the page's items.
inline bool is_more_button(HWND item) {
  const LONG kind = style_of(item) & 0x0F;
  return class_of(item) == u"Button" && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) && text_of(item) == u"...";
}

inline bool is_check_or_radio(HWND button) {
  switch (style_of(button) & 0x0F) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
  }
}

inline bool is_radio(HWND button) {
  const LONG kind = style_of(button) & 0x0F;
  return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

inline std::u16string combo_entry(HWND combo, int index) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
  if (length == CB_ERR) return {};
  std::u16string text(size_t(length) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(text.data()));
  text.resize(size_t(length));
  return text;
}

inline std::u16string list_entry(HWND list, int index) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0);
  if (length == LB_ERR) return {};
  std::u16string text(size_t(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, WPARAM(index), LPARAM(text.data()));
  text.resize(size_t(length));
  return text;
}

// The kind of a value-holding item, or empty for one that holds none.
inline std::string kind_of(HWND item) {
  const std::u16string cls = class_of(item);
  if (cls == u"Edit") return "edit";
  if (cls == u"Button") return is_check_or_radio(item) ? "check" : "";
  if (cls == u"ComboBox") return "combo";
  if (cls == u"ListBox") return "list";
  return "";
}

// What `item` shows, as text.
inline shown_item read_item(HWND item) {
  shown_item out;
  out.kind = kind_of(item);
  if (out.kind == "edit") {
    out.value = narrow(text_of(item));
  } else if (out.kind == "check") {
    out.value = std::to_string(SendMessageW(item, BM_GETCHECK, 0, 0));
  } else if (out.kind == "combo") {
    const int chosen = int(SendMessageW(item, CB_GETCURSEL, 0, 0));
    const bool list_only = (style_of(item) & 3) == CBS_DROPDOWNLIST;
    out.value = list_only ? (chosen < 0 ? "(none)" : narrow(combo_entry(item, chosen))) : narrow(text_of(item));
  } else if (out.kind == "list") {
    const int count = int(SendMessageW(item, LB_GETCOUNT, 0, 0));
    std::string entries;
    for (int i = 0; i < count; ++i) {
      const bool chosen = SendMessageW(item, LB_GETSEL, WPARAM(i), 0) > 0;
      entries += (chosen ? "[" : "") + narrow(list_entry(item, i)) + (chosen ? "]" : "") + "|";
    }
    out.value = entries;
  }
  return out;
}

// Every value-holding item of a page (its own children, a combo box's
// edit left to the combo box).
inline std::vector<HWND> value_items(HWND page) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (!kind_of(c).empty()) out.push_back(c);
  return out;
}

inline shown_page read_page(HWND page) {
  shown_page out;
  for (HWND item : value_items(page)) out[GetDlgCtrlID(item)] = read_item(item);
  return out;
}

// A value other than `text` of the same form: a number changes by one (a
// fraction by a hundredth), a model name becomes the other constant, any
// other text gets a word more.
inline std::u16string other_value(const std::u16string& text) {
  const std::string now = narrow(text);
  if (now.empty()) return u"growth target";
  if (now == "birth rate" || now == "Birth rate") return u"growth target";
  if (now == "growth target" || now == "Growth target") return u"birth rate";
  char* end = nullptr;
  const double number = std::strtod(now.c_str(), &end);
  if (end && *end == '\0') {
    const size_t point = now.find('.');
    if (point == std::string::npos) return plat_utf8_to_utf16(std::to_string((long long)(number) + 1));
    const int decimals = int(now.size() - point - 1);
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << number + (decimals >= 2 ? 0.01 : 1.0);
    return plat_utf8_to_utf16(out.str());
  }
  return text + u" walked";
}

// A sheet as the walk goes through it: a property sheet, or a dialog whose
// pages stand on a tab strip of its own.
struct walked_sheet {
  HWND window = nullptr;
  HWND tabs = nullptr;
  int first = 0;  // its first page of its own (the Properties sheet keeps an empty page first)
};

inline walked_sheet property_sheet(HWND sheet, int first) {
  return {sheet, reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)), first};
}

inline std::vector<std::u16string> captions_of(const walked_sheet& s) { return tab_strip_texts(s.tabs); }

inline int chosen_tab(const walked_sheet& s) { return int(SendMessageW(s.tabs, TCM_GETCURSEL, 0, 0)); }

// The page shown: a property sheet's current page, or the page dialog shown
// on the tab strip.
inline HWND page_shown(const walked_sheet& s) {
  if (!s.tabs) return s.window;  // a dialog of one page: itself
  if (HWND p = reinterpret_cast<HWND>(SendMessageW(s.window, PSM_GETCURRENTPAGEHWND, 0, 0))) return p;
  for (HWND c = GetWindow(s.tabs, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c) && GetWindow(c, GW_CHILD)) return c;
  return nullptr;
}

// What each page showed, by tab caption.
using shown_sheet = std::map<std::string, shown_page>;

// Each item of `set` that `read` shows otherwise, as a fault.
inline void compare(const shown_sheet& set, const shown_sheet& read, std::vector<std::string>& faults) {
  for (const auto& [caption, items] : set) {
    auto page_read = read.find(caption);
    if (page_read == read.end()) {
      faults.push_back(caption + ": not shown after reopening");
      continue;
    }
    for (const auto& [id, item] : items) {
      auto again = page_read->second.find(id);
      const std::string now = again == page_read->second.end() ? "(missing)" : again->second.value;
      if (now != item.value)
        faults.push_back(caption + ": " + item.kind + " " + std::to_string(id) + " showed \"" + item.value +
                         "\", after reopening \"" + now + "\"");
    }
  }
}

class PropertyWalk : public PropHost {
 protected:
  void SetUp() override {
    PropHost::SetUp();
    plat_reset_input_state();
  }

  // The user's way to the object's sheet: a double click on it (the
  // screen: on an empty spot of it), or "Properties..." from its menu
  // (opened by a right click).
  void open_sheet(const walked_object& object, bool by_menu = false) {
    POINT at{};
    if (object.type == 1) {
      at = POINT{600, 440};
    } else {
      // A frame and a group box take the press near their edge only.
      const placed& p = place_of(object.type);
      const bool edge_only = object.type == 7 || object.type == 11;
      at = POINT{edge_only ? p.x + 4 : p.x + p.width / 2, p.y + p.height / 2};
    }
    advance(1000);
    if (by_menu) {
      plat_responder_add(delvo_test::rule(PLAT_UI_MENU, {delvo_test::act(plat_ui_action::choose_menu, 32819)}, u"", 1));
      delvo_test::click(view->GetSafeHwnd(), at, plat_mouse_button::right);
    } else {
      delvo_test::double_click(view->GetSafeHwnd(), at);
    }
    pump();
  }

  // The Properties sheet as the walk goes through it.
  walked_sheet properties() { return property_sheet(sheet(), 1); }

  // Page `index` shown as a user shows it: its tab clicked, or, out of the
  // strip's sight, the arrow keys from the tab shown. False when it cannot
  // be shown (a greyed tab).
  bool show_page(const walked_sheet& s, int index) {
    advance(1000);
    if (!delvo_test::click_strip_tab(s.tabs, index)) {
      // The strip focused by a click on a tab in sight, then the arrows.
      for (int shown = chosen_tab(s), k = 0; k < int(captions_of(s).size()); ++k)
        if (delvo_test::click_strip_tab(s.tabs, k == 0 ? shown : k)) break;
      for (int guard = 0; chosen_tab(s) != index && guard < 40; ++guard)
        delvo_test::press_key(chosen_tab(s) < index ? VK_RIGHT : VK_LEFT);
    }
    pump();
    return chosen_tab(s) == index;
  }

  // The radio buttons that choose whether the parameter box shows the
  // simulation's parameter or the game's.
  static constexpr int simulation_radio = 1382, game_radio = 1384, parameter_box = 1125;
  // The Properties page's "During Game" when a user can click it.
  HWND game_choice(const walked_sheet& s, HWND shown) {
    if (s.window != sheet()) return nullptr;
    HWND game = GetDlgItem(shown, game_radio);
    POINT centre{};
    return game && GetDlgItem(shown, parameter_box) && plat_user_reach(s.window, game, &centre).empty() ? game
                                                                                                          : nullptr;
  }

  // The Properties sheet's "..." buttons a user can press on the page shown.
  std::vector<int> more_buttons(const walked_sheet& s, HWND shown) {
    std::vector<int> out;
    if (s.window != sheet()) return out;
    for (HWND item = GetWindow(shown, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
      POINT centre{};
      if (is_more_button(item) && !is_left_alone(GetDlgCtrlID(item)) && plat_user_reach(s.window, item, &centre).empty())
        out.push_back(GetDlgCtrlID(item));
    }
    return out;
  }

  // The dialog a "..." button opens: every item changed and OK when
  // `change`, else read and cancelled; what it showed last.
  shown_page walk_dialog(HWND shown, int id, const std::string& name, std::vector<std::string>& faults, bool change) {
    shown_page items;
    bool opened = false;
    plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG,
                                        {delvo_test::run([&](HWND d) {
                                           opened = true;
                                           if (change) change_page(walked_sheet{d, nullptr, 0}, name, faults);
                                           items = read_page(d);
                                         }),
                                         delvo_test::act(plat_ui_action::press, change ? IDOK : IDCANCEL)},
                                        u"", 1));
    advance(1000);
    delvo_test::click_item(shown, id);
    pump();
    plat_responder_clear_rules();
    if (!opened && change) faults.push_back(name + ": opened no dialog");
    return items;
  }

  // Every shown page's items, by tab caption; the game's parameter under
  // the box's id negated.
  shown_sheet read_sheet(const walked_sheet& s) {
    shown_sheet out;
    const std::vector<std::u16string> captions = captions_of(s);
    for (int i = s.first; i < int(captions.size()); ++i) {
      if (!show_page(s, i)) continue;
      HWND shown = page_shown(s);
      // What each "..." dialog shows, read and cancelled.
      for (int id : more_buttons(s, shown)) {
        std::vector<std::string> ignored;
        out[narrow(captions[i]) + " ... " + std::to_string(id)] = walk_dialog(shown, id, "", ignored, false);
      }
      shown_page& items = out[narrow(captions[i])] = read_page(shown);
      if (game_choice(s, shown)) {
        advance(1000);
        delvo_test::click_item(shown, game_radio);
        items[-parameter_box] = read_item(GetDlgItem(shown, parameter_box));
        advance(1000);
        delvo_test::click_item(shown, simulation_radio);
      }
    }
    return out;
  }

  // Whether a combo box lists an entry that reads otherwise than it shows.
  bool has_other_entry(HWND item) {
    const std::string now = read_item(item).value;
    for (int k = 0; k < int(SendMessageW(item, CB_GETCOUNT, 0, 0)); ++k)
      if (narrow(combo_entry(item, k)) != now) return true;
    return false;
  }

  // Another entry of a combo box chosen: the next that reads otherwise
  // than the box shows. False when there is none or its list did not drop.
  bool choose_other_entry(HWND shown, HWND item) {
    const int count = int(SendMessageW(item, CB_GETCOUNT, 0, 0));
    const int chosen = int(SendMessageW(item, CB_GETCURSEL, 0, 0));
    const std::string now = read_item(item).value;
    for (int k = 1; k <= count; ++k) {
      const int at = (chosen + k + count) % count;
      if (narrow(combo_entry(item, at)) != now) return delvo_test::choose_entry(shown, GetDlgCtrlID(item), at);
    }
    return false;
  }

  // What each item changed last showed right after its change.
  shown_page just_changed;

  // Items a caller set itself, which the walk of the page leaves as they
  // are.
  std::vector<int> held;
  bool is_held(int id) const { return std::find(held.begin(), held.end(), id) != held.end(); }

  // Changes every item of the page shown that a user can reach; a fault for
  // each that showed no change. An item that a change makes reachable is
  // changed in the next round.
  void change_page(const walked_sheet& s, const std::string& caption, std::vector<std::string>& faults) {
    HWND shown = page_shown(s);
    // One radio button of each group is chosen (the groups start at items
    // marked WS_GROUP).
    std::vector<int> changed, groups_chosen;
    for (bool more = true; more;) {
      more = false;
      int group = 0;
      for (HWND item = GetWindow(shown, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
        if (style_of(item) & WS_GROUP) ++group;
        const int id = GetDlgCtrlID(item);
        const std::string kind = kind_of(item);
        if (kind.empty() || is_left_alone(id) || is_held(id)) continue;
        if (std::find(changed.begin(), changed.end(), id) != changed.end()) continue;
        const bool radio = is_radio(item);
        if (radio && std::find(groups_chosen.begin(), groups_chosen.end(), group) != groups_chosen.end()) continue;
        POINT centre{};
        if (!plat_user_reach(s.window, item, &centre).empty()) continue;
        if (kind == "edit" && (style_of(item) & ES_READONLY)) continue;
        if (radio && SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED) continue;
        changed.push_back(id);
        more = true;
        const std::string was = read_item(item).value;
        const size_t mark = plat_responder_log().size();
        advance(1000);
        if (kind == "edit") {
          delvo_test::type_into(shown, id, other_value(text_of(item)));
        } else if (kind == "check") {
          if (radio) groups_chosen.push_back(group);
          delvo_test::click_item(shown, id);
        } else if (kind == "combo") {
          if (!has_other_entry(item)) continue;
          if (!choose_other_entry(shown, item)) {
            faults.push_back(caption + ": combo " + std::to_string(id) + ": its list did not drop for a choice");
            continue;
          }
        } else if (kind == "list") {
          const int count = int(SendMessageW(item, LB_GETCOUNT, 0, 0));
          if (count < 2) continue;
          const int chosen = int(SendMessageW(item, LB_GETCURSEL, 0, 0));
          delvo_test::click_list_entry(shown, id, chosen < 0 ? 0 : (chosen + 1) % count);
        }
        pump();
        if (page_shown(s) != shown) {
          faults.push_back(caption + ": item " + std::to_string(id) + " left the page");
          return;
        }
        // A change a user makes on a page opens nothing.
        const std::vector<plat_ui_event> log = plat_responder_log();
        for (size_t k = mark; k < log.size(); ++k)
          if (log[k].kind == PLAT_UI_MESSAGE_BOX || log[k].kind == PLAT_UI_DIALOG)
            faults.push_back(caption + ": " + kind + " " + std::to_string(id) + " changed to \"" +
                             read_item(item).value + "\" opened " + log[k].kind + " \"" + narrow(log[k].caption) +
                             "\": " + narrow(log[k].text));
        just_changed[id] = read_item(item);
        if (read_item(item).value == was)
          faults.push_back(caption + ": " + kind + " " + std::to_string(id) + " kept \"" + was + "\" when changed");
      }
    }
    // The dialogs of the page's "..." buttons, walked alike and left with
    // OK.
    for (int id : more_buttons(s, shown)) walk_dialog(shown, id, caption + " ... " + std::to_string(id), faults, true);
    // An item shown and enabled is within the user's reach: not cut by the
    // page's edge or covered.
    for (HWND item = GetWindow(shown, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
      const int id = GetDlgCtrlID(item);
      if (kind_of(item).empty() || is_left_alone(id) || is_held(id)) continue;
      if (std::find(changed.begin(), changed.end(), id) != changed.end()) continue;
      POINT centre{};
      const std::string why = plat_user_reach(s.window, item, &centre);
      if (!why.empty() && why.find(" hidden") == std::string::npos && why.find(" disabled") == std::string::npos)
        faults.push_back(caption + ": out of reach: " + why);
    }
    // The game's parameter, shown in the same box while "During Game" is
    // chosen.
    if (game_choice(s, shown)) {
      advance(1000);
      delvo_test::click_item(shown, game_radio);
      HWND box = GetDlgItem(shown, parameter_box);
      const std::string was = read_item(box).value;
      advance(1000);
      if (choose_other_entry(shown, box) && read_item(box).value == was)
        faults.push_back(caption + ": the game's parameter kept \"" + was + "\" when changed");
      advance(1000);
      delvo_test::click_item(shown, simulation_radio);
    }
  }

  // Every page of the sheet changed, then shown again after another: it
  // shows what it showed (a change the page did not store comes back as it
  // was).
  void change_sheet(const walked_sheet& s, std::vector<std::string>& faults) {
    const std::vector<std::u16string> captions = captions_of(s);
    for (int i = s.first; i < int(captions.size()); ++i) {
      if (!show_page(s, i)) continue;
      const std::string caption = narrow(captions[i]);
      change_page(s, caption, faults);
      const shown_page changed = read_page(page_shown(s));
      bool away = false;
      for (int k = s.first; k < int(captions.size()) && !away; ++k)
        if (k != i) away = show_page(s, k);
      if (!away || !show_page(s, i)) continue;
      const shown_page again = read_page(page_shown(s));
      for (const auto& [id, item] : changed) {
        auto now = again.find(id);
        if (now != again.end() && now->second.value != item.value)
          faults.push_back(caption + ": " + item.kind + " " + std::to_string(id) + " showed \"" + item.value +
                           "\" once changed, \"" + now->second.value + "\" when the page was shown again");
      }
    }
  }

  // The designer's Properties pane, made as the host makes it and docked
  // right of the screen, tall enough to show its "Advanced" button; null
  // when the library gives none. The caller destroys and deletes it.
  CWnd* make_properties_pane() {
    using pane_fn = CRuntimeClass* (*)(CString*);
    auto view_two = reinterpret_cast<pane_fn>(GetProcAddress(lib, "Dll_ViewTwo"));
    CString title;
    CWnd* pane = view_two ? dynamic_cast<CWnd*>(view_two(&title)->CreateObject()) : nullptr;
    if (!pane) return nullptr;
    SetWindowPos(frame.GetSafeHwnd(), nullptr, 0, 0, 920, 800, SWP_NOZORDER);
    view->MoveWindow(0, 0, 640, 760);
    if (!pane->Create(nullptr, u"Properties", WS_CHILD | WS_VISIBLE, CRect(640, 0, 910, 760), &frame, 0xE902)) {
      delete pane;
      return nullptr;
    }
    // As the host docks it: as wide as its form's fields and its scroll bar.
    if (auto* form = dynamic_cast<CFormView*>(pane)) {
      RECT outer{}, inner{};
      GetWindowRect(form->GetSafeHwnd(), &outer);
      GetClientRect(form->GetSafeHwnd(), &inner);
      const bool bar = (GetWindowLongW(form->GetSafeHwnd(), GWL_STYLE) & WS_VSCROLL) != 0;
      const int width = int(form->GetTotalSize().cx) + (outer.right - outer.left) - inner.right +
                        (bar ? 0 : GetSystemMetrics(SM_CXVSCROLL));
      if (width > 270) {
        SetWindowPos(frame.GetSafeHwnd(), nullptr, 0, 0, 920 + width - 270, 800, SWP_NOZORDER);
        pane->MoveWindow(640, 0, width, 760);
      }
    }
    pump();
    return pane;
  }

  // The screen saved and opened again from its file; a failure names the
  // boxes shown.
  void save_and_reopen(const char* name) {
    if (save_and_reopen_screen()) return;
    std::string shown;
    for (const plat_ui_event& e : plat_responder_log())
      if (e.kind == PLAT_UI_MESSAGE_BOX) shown += " \"" + narrow(e.caption) + "\": " + narrow(e.text);
    FAIL() << name << ": the screen was not saved and read again;" << shown;
  }

  // The whole walk of one object: every page changed, the screen saved and
  // opened again, every page read back.
  void walk(const walked_object& object) {
    SCOPED_TRACE(object.name);
    // The screen's sheet is opened from its menu the first time.
    open_sheet(object, object.type == 1);
    ASSERT_TRUE(sheet() != nullptr && IsWindowVisible(sheet())) << "no sheet shown";
    std::vector<std::string> faults;
    const std::vector<std::u16string> captions = captions_of(properties());
    // The object's own sheet, not the screen's.
    ASSERT_GT(captions.size(), 1u);
    ASSERT_EQ(narrow(captions[1]), object.type == 1 ? "Template Screen" : "General");
    change_sheet(properties(), faults);
    const shown_sheet set = read_sheet(properties());
    save_and_reopen(object.name);
    if (HasFatalFailure()) return;
    open_sheet(object);
    ASSERT_TRUE(sheet() != nullptr && IsWindowVisible(sheet())) << "no sheet shown after the screen was read again";
    compare(set, read_sheet(properties()), faults);
    for (const std::string& f : faults) ADD_FAILURE() << object.name << ": " << f;
  }
};

}  // namespace property_walk
}  // namespace prop_test
