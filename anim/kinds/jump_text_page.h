#pragma once
// The Text animation's "Ranges" page: its entries in a grid (text, minimum,
// maximum), buttons to add, delete and step through rows, and each row's
// font, background colour and alignment. It edits copies of the entries,
// which it owns.
#include <memory>

#include "anim/anim_page.h"
#include "anim/kinds/jump_text.h"
#include "platform/grid/grid_ctrl.h"

enum : int {
  IDD_TEXT_RANGES = 523,
  IDC_TEXT_GRID = 2190,
  IDC_TEXT_NEW_ROW = 2191,
  IDC_TEXT_DELETE_ROW = 2192,
  IDC_TEXT_PREVIOUS_ROW = 2193,
  IDC_TEXT_NEXT_ROW = 2194,
  IDC_TEXT_FONT = 2195,
  IDC_TEXT_BACK_COLOUR = 2196,
  IDC_TEXT_ALIGNMENT = 2197,
  IDB_TEXT_ROW_BUTTONS = 435,
};

class CAnimTextPage : public CAnimPage {
 public:
  CAnimTextPage();
  ~CAnimTextPage() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  CJumpTextArray m_entries;  // owned copies
  CGridCtrl m_grid;

  // The entry of grid row `row` (rows from 1), or null.
  CJumpText* EntryOfRow(int row) const;

 private:
  void FillRow(int row);
  void Renumber();
  // The focused entry row, or 0 after saying "A row must be selected first!".
  int FocusedRowOrSay();
  void ShowAlignmentOfFocus();
  HBITMAP m_buttons[4] = {};
};
