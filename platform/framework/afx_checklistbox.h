#pragma once
// CCheckListBox: an owner-drawn list box (LBS_OWNERDRAWFIXED with
// LBS_HASSTRINGS, created or subclassed) with a check box before each item.
// A click on an item's box or Space on the caret item toggles it and tells
// the parent with WM_COMMAND CLBN_CHKCHANGE. The list draws itself through
// the reflected WM_DRAWITEM, so its parent must be a framework window.
#include <vector>

#include "platform/framework/afx_controls.h"

constexpr WORD CLBN_CHKCHANGE = 40;

class CCheckListBox : public CListBox {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (with SetCheckStyle
  // BS_AUTO3STATE).
  int GetCheck(int index) const;
  void SetCheck(int index, int check);
  void SetCheckStyle(UINT style) { three_state_ = (style & 0x0F) == BS_AUTO3STATE || (style & 0x0F) == BS_3STATE; }
  void Enable(int index, BOOL enabled = TRUE);
  BOOL IsEnabled(int index) const;

  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  struct item {
    int check = BST_UNCHECKED;
    bool enabled = true;
  };
  static constexpr int box_width = 16;
  void Toggle(int index);
  void DrawItem(const DRAWITEMSTRUCT& di);
  std::vector<item> items_;
  bool three_state_ = false;
};
