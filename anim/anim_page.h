#pragma once
// What the kinds' property pages have in common: colour buttons that open
// the shared colour dialog on a setting, and "Use parameters" with a
// "Param" button lying on each bound's edit box (ticked: the buttons show,
// else the edit boxes), each opening Select Parameter on its bound's name.
#include <vector>

#include "platform/framework/afx_dataexchange.h"
#include "platform/framework/afx_propsheet.h"
#include "platform/framework/afxwin.h"

// The pages' "Use parameters" check box.
enum : int { IDC_ANIM_USE_PARAMETERS = 2208 };

class CAnimPage : public CPropertyPage {
 public:
  explicit CAnimPage(UINT template_id);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  // Exchanges the "Use parameters" check box; pages call it first.
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  // Button `id` opens the colour dialog on `*colour` (taken on OK only).
  void AddColourButton(int id, COLORREF* colour);
  // The "Param" button `button` lies on edit box `edit` and names `*name`.
  void AddParameterButton(int edit, int button, CString* name);
  // Check box `id` exchanges `*use` and swaps the edit boxes and buttons.
  void SetUseParametersCheck(int id, int* use);
  // A range's two bounds from parameters: the "Param" buttons on the lower
  // and upper edit boxes naming `*lower` and `*upper`, and the page's "Use
  // parameters" box exchanging `*use`.
  void AddBoundParameters(int lower_edit, int lower_button, CString* lower, int upper_edit, int upper_button,
                          CString* upper, int* use);
  // A click on a button the page handles itself; TRUE when handled.
  virtual BOOL OnPageButton(int) { return FALSE; }
  // Shows the edit boxes or the "Param" buttons as the flag says.
  void ApplyParameterButtons();
  // Set up and shown: changes from now on are the user's.
  bool IsShown() const { return shown_; }

 private:
  struct colour_button {
    int id;
    COLORREF* colour;
  };
  struct parameter_button {
    int edit, button;
    CString* name;
  };
  std::vector<colour_button> colours_;
  std::vector<parameter_button> parameters_;
  int use_check_ = 0;
  int* use_ = nullptr;
  bool shown_ = false;
};

// What a page does with a notification from one of its items once it is
// shown: a text typed, an entry chosen or a button clicked lights the
// sheet's Apply.
void AnimNoteChange(CPropertyPage* page, bool shown, WPARAM wparam);

// Bounds entered on a page: the smaller becomes the lower one; two equal
// entries v give v - 1 and v + 1.
void AnimOrderBounds(double a, double b, double* lower, double* upper);
