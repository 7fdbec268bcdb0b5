// The sensitivity wizard: the control file on its first page, the save list
// on its second; each page is written before the wizard moves on, and the
// names written are remembered with the model for its sensitivity runs.
#include <cstring>

#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/sensitivity_dialogs.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"

namespace {

// Runs two dialog pages in turn as child windows of one wizard frame. The page number and file
// name travel to the page's own procedure through the shared sensitivity_dialog, and the handle of
// the page shown is kept in page_window. Finish, Next and Back first save the page through
// save_page and stay where they are if that fails; only then is the page destroyed and replaced,
// or the wizard closed. Cancel closes without saving the page shown, but pages written earlier
// stay written.
constexpr int TEMPLATE_WIZARD = 252, TEMPLATE_SENSITIVITY = 251, TEMPLATE_SAVE_PAGE = 250;
enum : int { ID_FINISH = 1075, ID_NEXT = 1080, ID_BACK = 1081 };

HWND page_window = nullptr;

// Null while there is no current model; the pages then start with empty names, and the names
// written are not remembered.
run_options* remembered() {
  model_parts* parts = current_model ? model_parts_of(current_model) : nullptr;
  return parts ? &parts->run : nullptr;
}

// A page made from a template inside the wizard: a popup template (the
// sensitivity dialog also runs alone) becomes a child without a frame, no
// taller than the space above the wizard's buttons.
constexpr size_t TEMPLATE_HEIGHT_AT = 16;
constexpr uint16_t PAGE_HEIGHT = 228;

HWND create_page(HWND wizard, int index, DLGPROC proc) {
  std::vector<uint8_t> bytes = lang_dialog_template(nullptr, index);
  // Covers both reads below: the style in bytes 0 to 3 and the height in bytes 16 and 17, which
  // follows the extended style, the item count, x, y and the width (4 + 4 + 2 + 2 + 2 + 2).
  if (bytes.size() < TEMPLATE_HEIGHT_AT + 2) return nullptr;
  DWORD style = 0;
  std::memcpy(&style, bytes.data(), 4);
  style &= ~DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME);
  style |= WS_CHILD | DS_CONTROL;
  std::memcpy(bytes.data(), &style, 4);
  uint16_t height = 0;
  std::memcpy(&height, bytes.data() + TEMPLATE_HEIGHT_AT, 2);
  if (height > PAGE_HEIGHT) height = PAGE_HEIGHT;
  std::memcpy(bytes.data() + TEMPLATE_HEIGHT_AT, &height, 2);
  return plat_create_dialog_indirect(nullptr, bytes.data(), bytes.size(), wizard, proc, 0, index, "delvosim");
}

void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

void set_default(HWND dialog, int id) {
  for (int button : {ID_FINISH, ID_NEXT})
    SendDlgItemMessageW(dialog, button, BM_SETSTYLE, button == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  SendMessageW(dialog, DM_SETDEFID, WPARAM(id), 0);
}

void show_page(HWND wizard, int page) {
  if (page_window) DestroyWindow(page_window);
  page_window = nullptr;
  run_options* run = remembered();
  // The page number and the file must be set before create_page, because sens_list_proc reads both
  // while it handles WM_INITDIALOG.
  sensitivity_dialog.page = page;
  if (page == 1) {
    sensitivity_dialog.file = run ? run->sensitivity_control : "";
    page_window = create_page(wizard, TEMPLATE_SENSITIVITY, sens_list_proc);
    // Finish writes only the page shown, so the first page offers it only when a save list is
    // already remembered from before.
    enable(wizard, ID_FINISH, run && !run->sensitivity_save_list.empty());
    enable(wizard, ID_NEXT, true);
    enable(wizard, ID_BACK, false);
    set_default(wizard, ID_NEXT);
  } else {
    sensitivity_dialog.file = run ? run->sensitivity_save_list : "";
    page_window = create_page(wizard, TEMPLATE_SAVE_PAGE, save_list_proc);
    enable(wizard, ID_FINISH, true);
    enable(wizard, ID_NEXT, false);
    enable(wizard, ID_BACK, true);
    set_default(wizard, ID_FINISH);
  }
  if (page_window) ShowWindow(page_window, SW_SHOW);
}

// Writes the page shown; the name written is remembered with the model.
bool save_page() {
  // Without a page there are no fields to read, so Finish, Next and Back do nothing and Cancel
  // remains.
  if (!page_window) return false;
  run_options* run = remembered();
  if (sensitivity_dialog.page == 1) {
    if (!sens_take_pending_param(page_window) || !write_sensitivity_control(page_window)) return false;
    // Read after the write, since write_sensitivity_control has by then stored the name with its
    // extension here.
    if (run) run->sensitivity_control = sensitivity_dialog.file;
  } else {
    if (!save_list_take_pending(page_window) || !write_save_list(page_window)) return false;
    if (run) run->sensitivity_save_list = sensitivity_dialog.file;
  }
  return true;
}

void close_wizard(HWND wizard, INT_PTR result) {
  if (page_window) DestroyWindow(page_window);
  page_window = nullptr;
  // Zero means no wizard: sens_list_proc then keeps its own OK and Cancel buttons.
  sensitivity_dialog.page = 0;
  EndDialog(wizard, result);
}

}  // namespace

INT_PTR sens_container_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      page_window = nullptr;
      show_page(dialog, 1);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ID_FINISH:
          if (save_page()) close_wizard(dialog, IDOK);
          return TRUE;
        case ID_NEXT:
          if (save_page()) show_page(dialog, 2);
          return TRUE;
        // Going back saves too, because show_page destroys the window that holds the unsaved
        // fields.
        case ID_BACK:
          if (save_page()) show_page(dialog, 1);
          return TRUE;
        case IDCANCEL: close_wizard(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int sensitivity_wizard() {
  return lang_dialog_box(TEMPLATE_WIZARD, nullptr, sens_container_proc, 0) == IDOK ? 1 : 0;
}
