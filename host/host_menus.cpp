// delvo-host's menus: one table of the menus, their items and accelerators;
// the bar, the paths of --command, the --help listing and the accelerators
// all come from it.
#include "host/host_menus.h"

#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/custom_menu_bar.h"
#include "host/host_new_files.h"
#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/input.h"
#include "platform/win32/menus.h"

namespace {

// The function keys of the accelerators.
constexpr UINT key_f7 = 0x76, key_f9 = 0x78;

// The host's own commands: Exit closes the frame.
constexpr UINT command_exit = 57665;
constexpr UINT command_design = 32815;

// An item is its text and command, a pop-up its text and items, a
// separator nothing: the table names only what each has.
struct entry {
  entry(const char16_t* text, UINT id = 0, std::vector<entry> items = {})
      : text(text), id(id), items(std::move(items)) {}
  // Not owned: it points at a literal or into the static texts of table().
  const char16_t* text;  // nullptr: a separator
  UINT id;               // 0 with items: a pop-up menu
  std::vector<entry> items;
};

// The recent files' commands (the framework's ID_FILE_MRU_FILE1 on).
constexpr UINT command_recent_first = 57616;
constexpr UINT command_open = 57601;
// The host's own: the subscript name mapping dialog (the library's
// request 124).
constexpr UINT command_subscript_mapping = 33101;

// The callbacks and windows the commands go to. A member left null turns off the commands that
// need it, so each is tested before use.
host_command_route g_route;

// Built once and copied by table(). File must stay the first menu and Exit its last item, because
// table() inserts the recent files by those positions.
const std::vector<entry>& fixed_table() {
  static const std::vector<entry> menus = {
      {u"&File",
       0,
       {{u"&New Project...", command_new_project},
        {u"New Scree&n...", command_new_screen},
        {u"New &Mini Screen...", command_new_mini_screen},
        {u"&Open...\tCtrl+O", command_open},
        {u"&Save\tCtrl+S", 57603},
        {u"Save &As...", 57604},
        {u"P&ublish...", 32915},
        {nullptr},
        {u"E&xport", 0, {{u"E&xport as XML", 32858}, {u"Export screen text to string table", 32868}}},
        {nullptr},
        {u"&Print...", 57607},
        {u"Print Pre&view", 57609},
        {nullptr},
        {u"E&xit", command_exit}}},
      {u"&Edit",
       0,
       {{u"Cu&t", 57635},
        {u"&Copy", 57634},
        {u"&Paste", 57637},
        {u"&Delete", 32820},
        {nullptr},
        {u"Find", 32894},
        {u"Find and Replace", 32893},
        {nullptr},
        {u"Insert &New Object...", 57856},
        {u"&Properties...", 32771}}},
      {u"&View",
       0,
       {{u"&Design Mode\tCtrl+T", command_design},
        {u"&Grid", 32778},
        {u"&Refresh\tF5", 32776},
        {nullptr},
        {u"&Back", 32774},
        {u"&Forward", 32775}}},
      {u"&Insert",
       0,
       {{u"&Animation", 32800},
        {u"&Button", 32801},
        {u"C&heck Button", 32802},
        {u"&Combo Box", 32803},
        {u"C&ustom Control", 32804},
        {u"&Edit Box", 32805},
        {u"&Frame", 32806},
        {u"Gr&aph", 32807},
        {u"&Group Box", 32808},
        {u"V&iew", 32809},
        {u"&Radio Button", 32810},
        {u"&Slider", 32811},
        {u"&Text", 32812},
        {u"&Trevik Tool", 32813},
        {u"Tab C&ontrol", 32865},
        {u"&List Box", 32895},
        {u"Table", 32896},
        {nullptr},
        {u"Draw &Line", 32841},
        {u"Draw &Rectangle", 32842},
        {u"Draw R&ound Rectangle", 32843},
        {u"Draw &Ellipse", 32844}}},
      {u"&Layout",
       0,
       {{u"&Align",
         0,
         {{u"&Left\tCtrl+Left Arrow", 32829},
          {u"&Horiz. Centre\tShift+F9", 32830},
          {u"&Right\tCtrl+Right Arrow", 32831},
          {u"&Top\tCtrl+Up Arrow", 32832},
          {u"&Vert. Centre\tF9", 32833},
          {u"&Bottom\tCtrl+Down Arrow", 32834}}},
        {u"Space &Evenly", 0, {{u"&Across\tAlt+Shift+Right Arrow", 32835}, {u"&Down\tAlt+Up Arrow", 32836}}},
        {u"Make Same Si&ze", 0, {{u"&Width", 32837}, {u"&Height", 32838}, {u"&Both", 32839}}},
        {u"S&ize to Content\tShift+F7", 32828},
        {nullptr},
        {u"Set &Tab Order", 32900},
        {u"Set &Font", 32845},
        {u"Set Control &Update", 0, {{u"On", 32898}, {u"Off", 32899}}},
        {u"Drawing &Order",
         0,
         {{u"Move to front", 32850}, {u"Move to back", 32851}, {u"Move forward", 32852}, {u"Move back", 32853}}},
        {nullptr},
        {u"Display as &Icon", 32952},
        {u"Display as &Context", 32953}}},
      {u"&Tools",
       0,
       {{u"&Protect screen...", 32846},
        {u"String &Table", 32770},
        {u"Subscript Name &Mapping...", command_subscript_mapping},
        {u"Reload &scripts", 32928}}},
      {u"&Help", 0, {{u"&Context Help", 57669}}},
  };
  return menus;
}

// The recent files as the File menu shows them: "&1 " and the path.
std::vector<std::u16string> recent_texts() {
  std::vector<std::u16string> out;
  if (!g_route.recent) return out;
  for (int k = 0; k < g_route.recent->GetSize(); ++k) {
    const std::string shown = plat_full_path((*g_route.recent)[k].ToUtf8());
    // The ampersand makes the number the item's shortcut key: the first file, k = 0, gets "&1 "
    // before its path.
    out.push_back(u"&" + plat_utf8_to_utf16(std::to_string(k + 1)) + u" " + plat_utf8_to_utf16(shown));
  }
  return out;
}

// The menus with the recent files listed in File above Exit (their own
// group between separators, as the framework's hosts show them).
const std::vector<entry>& table() {
  // Both are static because the entries hold bare pointers into `texts`. The two are replaced
  // together, and only when the list of recent files differs from the last one built. A reference
  // returned earlier therefore sees new contents after a rebuild, and pointers taken from its
  // entries no longer hold.
  static std::vector<entry> menus;
  static std::vector<std::u16string> texts;
  std::vector<std::u16string> now = recent_texts();
  if (!menus.empty() && now == texts) return menus;
  texts = std::move(now);
  menus = fixed_table();
  std::vector<entry>& file = menus[0].items;
  std::vector<entry> recent;
  // The ids run on from 57616, so the third file has 57618; recent_file turns the id back into the
  // position by the same sum.
  for (size_t k = 0; k < texts.size(); ++k) recent.emplace_back(texts[k].c_str(), command_recent_first + UINT(k));
  if (!recent.empty()) {
    recent.emplace_back(nullptr);
    // The end less one is the place just before Exit. The fixed separator above Exit then stands
    // over the files, and the one added last stands between them and Exit.
    file.insert(file.end() - 1, recent.begin(), recent.end());
  }
  return menus;
}

// The recent file a command names, else null.
const CString* recent_file(UINT id) {
  // The lower bound is tested before the subtraction, which is unsigned and would wrap for a
  // smaller id. The pointer is into the live list, so it holds only until that list changes.
  if (!g_route.recent || id < command_recent_first) return nullptr;
  const int k = int(id - command_recent_first);
  return k < g_route.recent->GetSize() ? &(*g_route.recent)[k] : nullptr;
}

// The item's text as a person reads it, in UTF-8: the part from the tab on is cut and the shortcut
// marks dropped, so "&Save\tCtrl+S" gives "Save". An ampersand is kept when another follows it or
// it ends the text, so "A&&B" gives "A&B".
std::string shown(const char16_t* text) {
  std::u16string t(text);
  if (size_t tab = t.find(u'\t'); tab != std::u16string::npos) t.resize(tab);
  std::u16string out;
  for (size_t k = 0; k < t.size(); ++k)
    if (!(t[k] == u'&' && k + 1 < t.size() && t[k + 1] != u'&')) out += t[k];
  return plat_utf16_to_utf8(out);
}

// The part after the tab, "Ctrl+S" for "&Save\tCtrl+S", or an empty string when the item has no
// accelerator.
std::string accelerator_text(const char16_t* text) {
  std::u16string t(text);
  const size_t tab = t.find(u'\t');
  return tab == std::u16string::npos ? std::string() : plat_utf16_to_utf8(t.substr(tab + 1));
}

// Visits the items depth first, a pop-up before its own items, with paths such as
// "File/Export/Export as XML". Separators are skipped. The visitor cannot stop the walk, so one
// that wants the first match has to ignore later calls itself.
template <typename F>
void walk(const std::vector<entry>& items, const std::string& prefix, F&& visit) {
  for (const entry& e : items) {
    if (!e.text) continue;
    const std::string path = prefix.empty() ? shown(e.text) : prefix + "/" + shown(e.text);
    visit(e, path);
    if (!e.items.empty()) walk(e.items, path, visit);
  }
}

// Makes the menu and, by recursion, its pop-ups. An attached pop-up belongs to its parent and is
// destroyed with it, so only the outermost handle needs an owner.
HMENU build(const std::vector<entry>& items, bool bar) {
  HMENU menu = bar ? CreateMenu() : CreatePopupMenu();
  for (const entry& e : items) {
    if (!e.text) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else if (!e.items.empty()) AppendMenuW(menu, MF_POPUP, UINT_PTR(build(e.items, false)), e.text);
    else AppendMenuW(menu, MF_STRING, e.id, e.text);
  }
  return menu;
}

// A CCmdUI that only remembers what the library said.
class probe : public CCmdUI {
 public:
  explicit probe(UINT id) { m_nID = id; }
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    // Records that the library spoke at all, which lets host_command_state_of tell "disabled" from
    // "nothing said".
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked = check != 0; }
  void SetRadio(BOOL on) override { checked = on != FALSE; }
  void SetText(const char16_t*) override {}
  bool enabled = false;
  bool checked = false;
};

// An accelerator: its key and modifiers.
struct accelerator {
  UINT vk = 0;
  bool ctrl = false, shift = false, alt = false;
  UINT id = 0;
};

// Reads the key chords out of the menu texts, so an item's shown accelerator and its working one
// cannot differ. Pop-ups and items without a chord are passed over.
std::vector<accelerator> accelerators() {
  std::vector<accelerator> out;
  walk(table(), "", [&](const entry& e, const std::string&) {
    std::string text = accelerator_text(e.text);
    if (text.empty() || e.id == 0) return;
    accelerator a;
    a.id = e.id;
    // Takes the modifiers off the front one at a time: "Alt+Shift+Right Arrow" sets alt, then
    // shift, and leaves "Right Arrow" to be looked up as a key name.
    for (;;) {
      const size_t plus = text.find('+');
      if (plus == std::string::npos) break;
      const std::string head = text.substr(0, plus);
      if (head == "Ctrl") a.ctrl = true;
      else if (head == "Shift") a.shift = true;
      else if (head == "Alt") a.alt = true;
      text = text.substr(plus + 1);
    }
    static const struct {
      const char* name;
      UINT vk;
    } keys[] = {{"Left Arrow", VK_LEFT}, {"Right Arrow", VK_RIGHT}, {"Up Arrow", VK_UP}, {"Down Arrow", VK_DOWN},
                {"F5", VK_F5},           {"F7", key_f7},            {"F9", key_f9}};
    for (const auto& k : keys)
      if (text == k.name) a.vk = k.vk;
    // A letter's or digit's virtual key code equals its upper case character, so "O" becomes 0x4F
    // without a table entry.
    if (text.size() == 1) a.vk = UINT(std::toupper(static_cast<unsigned char>(text[0])));
    // A key name that is not known leaves the code 0, and the item gets no accelerator.
    if (a.vk) out.push_back(a);
  });
  return out;
}

// The key whose press ran a command and whose release is still to be kept from the windows; 0 when
// there is none.
UINT g_swallow_release = 0;

}  // namespace

void host_menus_set_route(const host_command_route& route) { g_route = route; }

// The bar is a copy of the table as it is now, so recent files that change later show only in a
// bar made anew. The caller gets the handle.
HMENU host_menu_bar_create() { return build(table(), true); }

// Finds a command by its number or its menu path, ignoring the case of ASCII letters. `id` is
// written only when the answer is true; `in_menus` tells whether the command stands in the table.
bool host_menu_command(const std::string& text, UINT* id, bool* in_menus) {
  *in_menus = false;
  char* end = nullptr;
  const unsigned long number = std::strtoul(text.c_str(), &end, 10);
  // A number only if the conversion used the whole text: "57601" is one, "57601x" is looked up as
  // a path.
  const bool numeric = !text.empty() && end && !*end;
  std::string wanted;
  for (char c : text) wanted += char(std::tolower(static_cast<unsigned char>(c)));
  bool found = false;
  walk(table(), "", [&](const entry& e, const std::string& path) {
    // The first match wins, as the walk goes on after it. Pop-ups have id 0 and cannot be chosen.
    if (found || e.id == 0) return;
    std::string lower;
    for (char c : path) lower += char(std::tolower(static_cast<unsigned char>(c)));
    // The path as shown, or with its dots left out ("File/Save As").
    std::string bare;
    // Drops a dot only when another dot, a slash or the end follows: "file/save as..." becomes
    // "file/save as", while the dot in "horiz. centre" stays because a space follows it.
    for (size_t k = 0; k < lower.size(); ++k)
      if (!(lower[k] == '.' && (k + 1 == lower.size() || lower[k + 1] == '/' || lower[k + 1] == '.'))) bare += lower[k];
    if ((numeric && e.id == number) || (!numeric && (lower == wanted || bare == wanted))) {
      *id = e.id;
      found = true;
    }
  });
  if (found) {
    *in_menus = true;
    return true;
  }
  // A number outside the menus is accepted if it fits the 16 bits that WM_COMMAND has for an id;
  // `in_menus` stays false so the caller can tell.
  if (numeric && number > 0 && number <= 0xFFFF) {
    *id = UINT(number);
    return true;
  }
  return false;
}

// The path of the first item with this id, or the number as text when no item has it.
std::string host_menu_path(UINT id) {
  std::string out;
  walk(table(), "", [&](const entry& e, const std::string& path) {
    if (out.empty() && e.id == id && e.id != 0) out = path;
  });
  return out.empty() ? std::to_string(id) : out;
}

// Lists the table as indented lines: four spaces for a menu, two more for each level below. An
// item of the File menu reads "      Save  (57603, Ctrl+S)"; a pop-up has its name alone.
std::string host_menu_listing() {
  std::string out;
  struct lister {
    std::string& out;
    void list(const std::vector<entry>& items, int depth) {
      for (const entry& e : items) {
        if (!e.text) continue;
        out += std::string(size_t(depth) * 2 + 4, ' ') + shown(e.text);
        if (e.id) {
          out += "  (" + std::to_string(e.id);
          if (std::string a = accelerator_text(e.text); !a.empty()) out += ", " + a;
          out += ")";
        }
        out += "\n";
        list(e.items, depth + 1);
      }
    }
  } l{out};
  l.list(table(), 0);
  return out;
}

// Lists what a real menu holds rather than the table: one line for each command, with its id, a
// tab and its path. A null menu gives an empty string.
std::string host_menu_commands(HMENU menu) {
  struct lister {
    std::string out;
    void list(HMENU m, const std::string& prefix) {
      const int count = GetMenuItemCount(m);
      for (int k = 0; k < count; ++k) {
        char16_t text[256] = {};
        GetMenuStringW(m, UINT(k), text, 256, MF_BYPOSITION);
        const UINT id = GetMenuItemID(m, k);
        // Only separators answer 0 here. A pop-up answers -1, so it gets past this test and is
        // entered through GetSubMenu below.
        if (id == 0) continue;  // a separator
        const std::string path = prefix + shown(text);
        if (HMENU sub = GetSubMenu(m, k)) list(sub, path + "/");
        else out += std::to_string(id) + "\t" + path + "\n";
      }
    }
  } l;
  if (menu) l.list(menu, "");
  return l.out;
}

// The host's own commands are settled first, as the library knows nothing of them; the rest are
// asked of the library. `reported` is set only where a state was really given, not where it is
// inferred from a handler.
host_command_state host_command_state_of(UINT id) {
  host_command_state state;
  if (id == command_exit || ((id == command_open || recent_file(id)) && g_route.open) ||
      (id == command_subscript_mapping && g_route.command) || (custom_menu_command(id, nullptr) && g_route.do_menu)) {
    state.enabled = state.reported = true;
    return state;
  }
  if (host_new_command(id)) {
    state.enabled = host_new_enabled(id, g_route);
    state.reported = true;
    return state;
  }
  if (!g_route.route) return state;
  probe ui(id);
  g_route.route(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
  if (ui.m_bEnableChanged) {
    state.enabled = ui.enabled;
    state.reported = true;
  } else {
    // No state of its own: enabled when something handles it.
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    // By the framework's convention, a handler info pointer makes this a question of who would
    // handle the command, without running it.
    state.enabled = g_route.route(id, CN_COMMAND, &ui, &info) != 0;
  }
  state.checked = ui.checked;
  return state;
}

// Runs a command in the same order as the state is found, without testing that it is enabled:
// callers ask host_command_state_of first. True means the command was taken, which includes a file
// dialog that was cancelled.
bool host_command_run(UINT id) {
  if (id == command_exit) {
    // Posted, not sent, so the menu or key message in progress ends before the frame closes. The
    // frame's WM_CLOSE handling then asks about changed screens, as for its close button.
    if (g_route.frame) PostMessageW(g_route.frame, WM_CLOSE, 0, 0);
    return true;
  }
  if (id == command_open && g_route.open) {
    // The project to open, chosen in the file dialog.
    char16_t name[1024] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = g_route.frame;
    // Pairs of a label and its patterns, each ended by a null; the literal's own final null gives
    // the double null that ends the list.
    ofn.lpstrFilter = u"Delvo Projects (*.qnp;*.dpk)\0*.qnp;*.dpk\0All Files (*.*)\0*.*\0";
    ofn.lpstrFile = name;
    ofn.nMaxFile = 1024;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&ofn)) g_route.open(name);
    return true;
  }
  if (const CString* path = recent_file(id); path && g_route.open) {
    // Opened by a copy: the open puts it on the list again, which moves it.
    const CString chosen = *path;
    g_route.open(chosen.GetString());
    return true;
  }
  if (host_new_command(id)) return host_new_run(id, g_route);
  if (id == command_subscript_mapping && g_route.command) {
    g_route.command(124, 0, nullptr);
    return true;
  }
  if (COMMAND chosen; custom_menu_command(id, &chosen) && g_route.do_menu) {
    g_route.do_menu(&chosen);
    return true;
  }
  // The view is told the state wanted, not to toggle: 0 when design mode is checked now, 1 when it
  // is not. Only an answer of 1 counts as done.
  if (id == command_design)
    return g_route.view &&
           SendMessageW(g_route.view, WM_COMMAND, id, host_command_state_of(id).checked ? 0 : 1) == 1;
  // As the host's frame routes a menu command: the library first, then the
  // view's own handling (which answers nothing about it).
  if (g_route.route && g_route.route(id, CN_COMMAND, nullptr, nullptr)) return true;
  if (g_route.view && IsWindow(g_route.view)) SendMessageW(g_route.view, WM_COMMAND, WPARAM(id), 0);
  return false;
}

// Sets the enabled and checked marks of a pop-up about to be shown, asking for each state afresh.
void host_menu_update(HMENU popup) {
  const int count = GetMenuItemCount(popup);
  for (int k = 0; k < count; ++k) {
    const UINT id = GetMenuItemID(popup, k);
    // Separators have id 0 and nested pop-ups -1; neither has a command state, and a nested pop-up
    // is updated when it opens itself.
    if (id == 0 || id == UINT(-1)) continue;
    const host_command_state state = host_command_state_of(id);
    EnableMenuItem(popup, UINT(k), MF_BYPOSITION | (state.enabled ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(popup, UINT(k), MF_BYPOSITION | (state.checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

namespace {

// Where the frame's accelerators act: its own windows, and the modeless
// windows it owns (the property sheet) while nothing modal runs over them
// (a modal dialog disables its owner; its keys are its own). The second
// answer: the window is owned, not the frame's own.
bool accelerators_act_in(HWND hwnd, bool* owned) {
  *owned = false;
  if (!g_route.frame || !hwnd) return false;
  if (hwnd == g_route.frame || IsChild(g_route.frame, hwnd)) return true;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  // A disabled window in the chain of owners means something modal is running over it, so the
  // chords are refused there and at each step up to the frame.
  if (!top || !IsWindowEnabled(top)) return false;
  for (HWND owner = GetWindow(top, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
    if (!IsWindowEnabled(owner)) return false;
    // One assignment gives both answers: an owned window counts only while the frame itself is
    // enabled.
    if (owner == g_route.frame || IsChild(g_route.frame, owner)) return *owned = IsWindowEnabled(g_route.frame) != FALSE;
  }
  return false;
}

bool arrow_key(UINT vk) { return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN; }

}  // namespace

// True means the message is used up and must not be passed on. A press that matches an enabled
// command runs it, and the release of the same key is then taken as well.
bool host_menu_accelerator(const MSG& msg) {
  // The focused window never saw the press, so it must not get the release alone. Only the key is
  // compared, because the modifiers may have been let go first.
  if ((msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) && g_swallow_release &&
      UINT(msg.wParam) == g_swallow_release) {
    g_swallow_release = 0;
    return true;
  }
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  bool owned = false;
  if (!accelerators_act_in(msg.hwnd, &owned)) return false;
  // In an owned window's fields the arrow chords move the caret there.
  if (owned && arrow_key(UINT(msg.wParam))) return false;
  // GetKeyState sets the top bit of its signed result while the key is down, hence the test for a
  // negative value.
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const accelerator& a : accelerators()) {
    // The modifiers must match exactly: Ctrl+Shift+S does not run the command of Ctrl+S.
    if (a.vk != UINT(msg.wParam) || a.ctrl != ctrl || a.shift != shift || a.alt != alt) continue;
    // The key of a disabled command is not used up but goes on to the focused window.
    if (!host_command_state_of(a.id).enabled) return false;
    // Noted before the command runs, because a command such as Open stays in a dialog with its own
    // message loop and the key may be released meanwhile.
    g_swallow_release = a.vk;
    host_command_run(a.id);
    return true;
  }
  return false;
}
