// One dialog of standard controls drawn by the layer, against its golden
// image: the dialog's background, buttons (default, check, radio, group
// box), an edit, a label and a list, in "MS Shell Dlg" 8.
#include <gtest/gtest.h>

#include "platform/dialogs/tests/dialog_test_support.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"

using namespace dialog_test;
using item = template_builder::item_desc;

namespace {

class DialogGolden : public fixture {};

TEST_F(DialogGolden, FormOfStandardControls) {
  // A control with WS_GROUP opens a group that runs up to the next control with that style. Red
  // carries it and Green and Blue do not, so the three radios form one group, which the check
  // box's own WS_GROUP closes.
  constexpr DWORD tab_group = WS_VISIBLE | WS_TABSTOP | WS_GROUP;
  const auto bytes =
      template_builder(WS_POPUP | WS_VISIBLE | DS_MODALFRAME, 200, 120, u"Form")
          .font(8, u"MS Shell Dlg")
          .add(item{WS_VISIBLE, 7, 9, 30, 8, 10, DLG_CLASS_STATIC, {}, u"&Name:"})
          .add(item{
              tab_group | ES_AUTOHSCROLL, 40, 7, 80, 12, 11, DLG_CLASS_EDIT, {}, u"Hello", 0, {}, WS_EX_CLIENTEDGE})
          .add(item{WS_VISIBLE | WS_GROUP | BS_GROUPBOX, 7, 24, 86, 50, 20, DLG_CLASS_BUTTON, {}, u"&Options"})
          .add(item{tab_group | BS_AUTORADIOBUTTON, 14, 36, 60, 10, 21, DLG_CLASS_BUTTON, {}, u"&Red"})
          .add(item{WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 48, 60, 10, 22, DLG_CLASS_BUTTON, {}, u"&Green"})
          .add(item{WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 60, 60, 10, 23, DLG_CLASS_BUTTON, {}, u"&Blue"})
          .add(item{tab_group | BS_AUTOCHECKBOX, 100, 26, 80, 10, 24, DLG_CLASS_BUTTON, {}, u"&Wide"})
          .add(item{tab_group | WS_VSCROLL | LBS_NOTIFY,
                    100,
                    40,
                    93,
                    50,
                    25,
                    DLG_CLASS_LISTBOX,
                    {},
                    u"",
                    0,
                    {},
                    WS_EX_CLIENTEDGE})
          .add(item{tab_group | BS_DEFPUSHBUTTON, 89, 99, 50, 14, IDOK, DLG_CLASS_BUTTON, {}, u"OK"})
          .add(item{WS_VISIBLE | WS_TABSTOP, 143, 99, 50, 14, IDCANCEL, DLG_CLASS_BUTTON, {}, u"Cancel"})
          .bytes();
  // The script is set before the dialog is created because WM_INITDIALOG arrives during the create
  // call. Set later, the list would stay empty and nothing would be checked.
  script().on_message = [](HWND dlg, UINT m, WPARAM, LPARAM) -> INT_PTR {
    if (m != WM_INITDIALOG) return FALSE;
    for (const char16_t* s : {u"Alpha", u"Beta", u"Gamma", u"Delta"})
      SendDlgItemMessageW(dlg, 25, LB_ADDSTRING, 0, LPARAM(s));
    // The index counts from zero and the list has no LBS_SORT, so the strings keep their insertion
    // order and 1 selects Beta.
    SendDlgItemMessageW(dlg, 25, LB_SETCURSEL, 1, 0);
    // Checks Green (22) and clears the other buttons from 21 to 23.
    CheckRadioButton(dlg, 21, 23, 22);
    CheckDlgButton(dlg, 24, BST_CHECKED);
    return FALSE;  // no focus: no caret or focus rectangle in the picture
  };
  HWND dlg = plat_create_dialog_indirect(nullptr, bytes.data(), bytes.size(), nullptr, script_proc, 0);
  ASSERT_TRUE(dlg);
  SetFocus(nullptr);
  // Painting is driven by messages, so the queue is drained before the surface is read. An earlier
  // look could compare a dialog that is not fully drawn.
  pump_until_idle();
  POINT origin{};
  cairo_surface_t* surface = plat_window_surface(dlg, &origin);
  // A null surface ends the test here, before the comparison would use it.
  ASSERT_TRUE(surface);
  EXPECT_TRUE(delvo_test::matches_golden(surface, "dialogs_form"));
}

}  // namespace
