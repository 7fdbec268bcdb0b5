// The dialog lint over the system's dialogs: one row per resource table
// (each template made in its own font: the main library's, the property
// editor's, the animation plug-in's, the engine's language file's and
// TrvInfo's), the templates built in code (the chart's editors, the
// scripts' dialogs and the platform's windowed common dialogs, reached
// through their own entries in strict mode, where the responder lints what
// it sees), and every page set of the property editor with each page shown
// by a click on its tab. No item may be cut by
// its client area, lie over another (group boxes around items wholly inside
// aside), or have a caption wider or taller than its room; a page must fit
// its sheet. Items a template leaves hidden are listed with what shows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/chart/chart_ctrl.h"
#include "platform/chart/chart_editors.h"
#include "platform/dialogs/dialog_lint.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/dialogs/dialog_template_writer.h"
#include "platform/resources/resource_table.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/updown.h"
#include "prop/tests/prop_host.h"
#include "engine/foundation/lang_file.h"
#include "engine/windows/dialog_fit.h"
#include "platform/msgbox/file_dialog_window.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/loader.h"
#include "script/dialogs/script_dialogs.h"
#include "tests/support/responder_rules.h"

namespace prop_test {
namespace dialog_lint {

// An item a template leaves hidden, and what shows it.
struct shown_later {
  int dialog;
  int item;
  const char* how;
};

using faults = std::vector<std::string>;

INT_PTR quiet_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? FALSE : FALSE; }

// Makes one template as a dialog over `owner` and lints it; `fit` is what
// its module does to it at its initialisation.
void lint_template(const uint8_t* bytes, size_t size, int number, const std::string& table, HWND owner,
                   const std::vector<shown_later>& later, const std::function<void(HWND)>& fit, faults& out,
                   const std::vector<shown_later>& set_up_hides = {}) {
  const std::string name = table + " dialog " + std::to_string(number) + ": ";
  HWND dialog = plat_create_dialog_indirect(nullptr, bytes, size, owner, quiet_proc, 0, number, table.c_str());
  if (!dialog) {
    out.push_back(name + "could not be made (error " + std::to_string(GetLastError()) + ")");
    return;
  }
  if (fit) fit(dialog);
  const std::vector<int> hidden = plat_dialog_hidden_items(dialog);
  for (const shown_later& h : set_up_hides)
    if (h.dialog == number)
      if (HWND item = GetDlgItem(dialog, h.item)) ShowWindow(item, SW_HIDE);
  // Items laid in one place are alternatives, of which the page's code
  // shows one (a value's field or its parameter's button, a list or
  // another): the lint sees the first as the page shows it.
  std::vector<RECT> places;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(c, &r);
    bool taken = false;
    for (const RECT& p : places)
      taken = taken || (std::abs(p.left - r.left) <= 2 && std::abs(p.top - r.top) <= 2 &&
                        std::abs(p.right - r.right) <= 2 && std::abs(p.bottom - r.bottom) <= 2);
    if (taken && (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)) ShowWindow(c, SW_HIDE);
    else places.push_back(r);
  }
  for (const std::string& f : plat_dialog_lint(dialog)) out.push_back(name + f);
  for (int id : hidden) {
    bool known = false;
    for (const shown_later& s : later) known = known || (s.dialog == number && s.item == id);
    if (!known) out.push_back(name + "item " + std::to_string(id) + " is made hidden and nothing says what shows it");
  }
  DestroyWindow(dialog);
}

// Every dialog template of the engine's language file, fitted to the
// engine's dialog font as each dialog fits itself when it opens. The
// engine's own classes are those the engine registered when the project's
// model was loaded.
faults lint_language_file(HWND owner, const std::vector<shown_later>& later) {
  faults out;
  if (lang_file_load(0, nullptr) != 1) return {"the language file could not be loaded"};
  int made = 0;
  for (int index = 0; index < lang_resource_count(); ++index) {
    const std::vector<uint8_t> bytes = lang_dialog_template(nullptr, index);
    if (bytes.empty()) continue;
    ++made;
    lint_template(bytes.data(), bytes.size(), index, "delvosim", owner, later,
                  [](HWND dialog) { fit_dialog_to_font(dialog, 0); }, out);
  }
  lang_file_load(1, nullptr);
  if (!made) out.push_back("delvosim: no dialog templates found");
  return out;
}

// Every dialog template of a module's compiled table.
faults lint_table(const char* table, HMODULE module, HWND owner, const std::vector<shown_later>& later,
                  int skipped = 0, const std::vector<shown_later>& set_up_hides = {}) {
  faults out;
  const std::vector<WORD> numbers = plat_resource_numbers(module, PLAT_RT_DIALOG, table);
  if (numbers.empty()) out.push_back(std::string(table) + ": no dialog templates found");
  for (WORD n : numbers) {
    if (n == skipped) continue;
    plat_resource_view view = plat_resource_view_in_table(module, table, MAKEINTRESOURCEW(PLAT_RT_DIALOG),
                                                          MAKEINTRESOURCEW(n));
    plat_dialog_template parsed;
    std::string error;
    if (!plat_dialog_parse(view.data, view.size, &parsed, &error)) {
      out.push_back(std::string(table) + " dialog " + std::to_string(n) + ": " + error);
      continue;
    }
    lint_template(view.data, view.size, n, table, owner, later, nullptr, out, set_up_hides);
  }
  return out;
}

class DialogLint : public PropHost {
 public:
  HWND owner_window() { return frame.GetSafeHwnd(); }
  HMODULE library() { return lib; }
  // What `open` shows, seen by the strict responder and cancelled: what the
  // lint finds there fails the test through the responder itself; the
  // items hidden when each dialog was set up are judged here, against
  // `later` (what shows them).
  faults linted_while(const std::string& what, const std::function<void()>& open,
                      const std::vector<shown_later>& later = {}) {
    plat_responder_clear_log();
    plat_responder_set_strict(true);
    open();
    pump();
    plat_responder_set_strict(false);
    faults out;
    for (const plat_ui_event& e : plat_responder_log())
      for (int id : e.hidden) {
        bool known = false;
        for (const shown_later& s : later) known = known || s.item == id;
        if (!known)
          out.push_back(what + ": " + e.kind + " \"" + plat_utf16_to_utf8(e.caption) + "\": item " +
                        std::to_string(id) + " is hidden once it is set up and nothing says what shows it");
      }
    if (plat_responder_log().empty()) out.push_back(what + ": nothing opened");
    return out;
  }
  // Every page of the shown sheet, each shown by a click on its tab (a
  // greyed tab shows nothing); `what` names the object.
  faults sheet_pages(const std::string& what) {
    faults out;
    HWND s = sheet();
    if (!s || !IsWindowVisible(s)) return {what + ": no sheet shown"};
    const std::vector<std::u16string> captions = tab_captions();
    for (int i = 0; i < int(captions.size()); ++i) {
      click_tab(i);
      if (active_tab() != i) continue;
      for (const std::string& f : plat_dialog_lint(s)) out.push_back(what + ", tab " + std::to_string(i) + ": " + f);
    }
    return out;
  }
  // Every page set of the editor: the screen's, each control type's and
  // the drawn shape's.
  faults prop_page_sets() {
    faults out;
    properties_of_screen();
    for (const std::string& f : sheet_pages("the screen")) out.push_back(f);
    std::vector<int> types;
    for (const placed& p : start_screen_controls())
      if (std::find(types.begin(), types.end(), p.type) == types.end()) types.push_back(p.type);
    for (int type : types) {
      properties_of(type);
      for (const std::string& f : sheet_pages("control type " + std::to_string(type))) out.push_back(f);
    }
    return out;
  }
};

struct lint_row {
  const char* name;
  std::function<faults(DialogLint&)> lint;
};

// Items the templates make hidden, and what shows them.
const std::vector<shown_later> no_hidden_items;
// The property editor's: items its templates make hidden, and items its
// pages hide when they are set up.
const std::vector<shown_later> prop_hidden_items = {
    {167, 1476, "the title field shows in place of the parameter list for the title action"},
};
const std::vector<shown_later> prop_set_up_hides = {
    {148, 1153, "chart templates are neither loaded nor saved from the page"},
    {148, 1159, "chart templates are neither loaded nor saved from the page"},
};
const std::vector<shown_later> engine_hidden_items = {
    {152, 421, "the value field shows over the edited line when an edit starts"},
};

faults chart_editors(DialogLint& host) {
  chart::CChartCtrl chart;
  faults out = host.linted_while("Chart Editor", [&] {
    chart::CChartEditor editor;
    editor.SetChart(&chart);
    editor.ShowModal(host.owner_window());
  });
  for (const std::string& f : host.linted_while("Gradient Editor", [&] {
         chart::chart_object gradient;
         chart::EditGradient(host.owner_window(), gradient);
       }))
    out.push_back(f);
  return out;
}

faults script_dialogs(DialogLint& host) {
  faults out = host.linted_while("InputBox", [&] {
    CWnd* owner = CWnd::FromHandle(host.owner_window());
    ScriptInputBox(owner, u"How many runs should the script make before it stops?", u"Runs", u"10");
  });
  if (CWnd* notice = ScriptPleaseWaitShow(u"Please wait while the script loads the model...")) {
    for (const std::string& f : plat_dialog_lint(notice->GetSafeHwnd())) out.push_back("please-wait notice: " + f);
    delete notice;
  }
  return out;
}

UINT_PTR quiet_hook(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The platform's common dialogs as they show as windows: the colour
// dialog closed and with its custom part open, the font dialog, the file
// and folder choosers.
faults common_dialogs(DialogLint& host) {
  faults out;
  COLORREF custom[16] = {};
  // The picker's fields, buttons and their labels (-1) show with the
  // custom part, which "Define Custom Colors >>" opens.
  std::vector<shown_later> picker;
  for (int id : {702, 703, 704, 705, 706, 707, 708, 709, 710, 712, 0xFFFF})
    picker.push_back({0, id, "the custom part shows it when \"Define Custom Colors >>\" opens it"});
  for (DWORD open : {DWORD(0), CC_FULLOPEN}) {
    for (const std::string& f : host.linted_while(open ? "colour dialog, custom part open" : "colour dialog", [&] {
           CHOOSECOLORW cc{};
           cc.lStructSize = sizeof cc;
           cc.hwndOwner = host.owner_window();
           cc.lpCustColors = custom;
           cc.Flags = CC_ENABLEHOOK | CC_RGBINIT | open;
           cc.lpfnHook = quiet_hook;
           ChooseColorW(&cc);
         }, open ? std::vector<shown_later>{} : picker))
      out.push_back(f);
  }
  for (const std::string& f : host.linted_while("font dialog", [&] {
         LOGFONTW font{};
         CHOOSEFONTW cf{};
         cf.lStructSize = sizeof cf;
         cf.hwndOwner = host.owner_window();
         cf.lpLogFont = &font;
         cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_ENABLEHOOK;
         cf.lpfnHook = quiet_hook;
         ChooseFontW(&cf);
       }))
    out.push_back(f);
  for (bool folders : {false, true}) {
    for (const std::string& f : host.linted_while(folders ? "folder chooser" : "file dialog", [&] {
           plat_file_dialog_setup setup;
           setup.owner = host.owner_window();
           setup.caption = folders ? u"Browse for Folder" : u"Open";
           setup.folders = folders;
           setup.folder = ".";
           if (!folders) setup.filters = {{u"Projects (*.qnp)", u"*.qnp"}, {u"All files (*.*)", u"*.*"}};
           setup.accept = [](const std::u16string&, int) { return 1; };
           plat_file_dialog_window(setup);
         }))
      out.push_back(f);
  }
  return out;
}

const std::vector<lint_row>& rows() {
  static const std::vector<lint_row> all = {
      // The graph data window (149) holds the grid, whose class is made
      // with the first grid.
      {"DelvoU",
       [](DialogLint& h) { return lint_table("DelvoU", h.library(), h.owner_window(), no_hidden_items, 149); }},
      {"the engine's language file",
       [](DialogLint& h) {
         return lint_language_file(h.owner_window(), engine_hidden_items);
       }},
      {"PropU",
       [](DialogLint& h) {
         return lint_table("PropU", GetModuleHandleW(u"PropU.DLL"), h.owner_window(), prop_hidden_items, 0,
                           prop_set_up_hides);
       }},
      {"AnimkitU",
       [](DialogLint& h) {
         return lint_table("AnimkitU", GetModuleHandleW(u"AnimkitU.dll"), h.owner_window(), no_hidden_items);
       }},
      {"ScriptHost", script_dialogs},
      {"TrvInfo", [](DialogLint& h) { return lint_table("TrvInfo", nullptr, h.owner_window(), no_hidden_items); }},
      {"chart editors", chart_editors},
      {"common dialogs", common_dialogs},
      {"property editor page sets", [](DialogLint& h) { return h.prop_page_sets(); }},
  };
  return all;
}

// An edit with an up-down beside it is judged by the room the up-down
// leaves to its text, whether the dialog's code attached the two or not
// yet: the widest value of the range must fit.
TEST_F(DialogLint, AnEditBesideAnUpDownMustShowItsValue) {
  const struct {
    const char* name;
    short edit_width;
    bool attached;
    int high;
    bool fault;
  } rows[] = {
      {"13 units with 9 taken, unattached", 13, false, 100, true},
      {"13 units with 9 taken, attached for 1 to 20", 13, true, 20, true},
      {"24 units with 9 taken, attached for 1 to 20", 24, true, 20, false},
      {"28 units with 9 taken, unattached (100 to 0)", 28, false, 100, false},
      {"24 units with 9 taken, attached for 1 to 100000", 24, true, 100000, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    plat_dialog_template_writer w(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 120, 40, u"Width");
    w.item(DLG_CLASS_EDIT, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, row.edit_width, 12, 101);
    w.item(u"msctls_updown32", WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_SETBUDDYINT,
           short(10 + row.edit_width), 10, 9, 12, 102);
    HWND dialog = plat_create_dialog_indirect(nullptr, w.bytes(), w.size(), owner_window(), quiet_proc, 0, 1, "test");
    ASSERT_TRUE(dialog != nullptr);
    if (row.attached) {
      SendDlgItemMessageW(dialog, 102, UDM_SETBUDDY, WPARAM(GetDlgItem(dialog, 101)), 0);
      SendDlgItemMessageW(dialog, 102, UDM_SETRANGE32, 1, row.high);
    }
    std::string found;
    for (const std::string& f : plat_dialog_lint(dialog)) found += f + "\n";
    EXPECT_EQ(found.find("beside up-down 102") != std::string::npos, row.fault) << found;
    DestroyWindow(dialog);
  }
}

TEST_F(DialogLint, EveryTemplateAndPageSetPasses) {
  // The project open in design mode: the engine's classes registered, the
  // sheet's page sets reachable.
  open_designer();
  for (const lint_row& row : rows()) {
    SCOPED_TRACE(row.name);
    const faults found = row.lint(*this);
    std::string all;
    for (const std::string& f : found) all += f + "\n";
    EXPECT_TRUE(found.empty()) << row.name << ":\n" << all;
  }
}

}  // namespace dialog_lint
}  // namespace prop_test
