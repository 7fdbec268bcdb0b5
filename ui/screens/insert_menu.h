#pragma once
// The table of insertable control types: one row per command of the host's
// Insert menu, with the text the menu shows, the control type code and how
// the control is made at the clicked point (its top-left corner) with its
// default size. A row whose library is not loaded (animations, customer
// controls) is reported disabled and places nothing.
//
// To add a control type: one row in kInsertRows (insert_menu.cpp), with
// `placed<T>` for a class with PlaceAt(CPoint), `constructed<T>` for one
// with a constructor taking the point, or a function of your own (the graph
// asks which kind to make).
#include "platform/framework/afxwin.h"

class CControl;

struct insert_row {
  UINT command;          // the Insert menu's command
  const char16_t* text;  // its text in the host's menu
  int type;              // the control type code (the graph row: the older kind)
  // A new control placed at the point, without a window; null makes
  // nothing.
  CControl* (*make)(CPoint at);
  // Whether the command is offered (its library is loaded); null: always.
  BOOL (*available)();
};

// Makers for the table.
template <class T>
CControl* placed(CPoint at) {
  T* control = new T;
  control->PlaceAt(at);
  return control;
}
template <class T>
CControl* constructed(CPoint at) {
  return new T(at);
}

// The row of an Insert command, or null.
const insert_row* FindInsertRow(UINT command);
// Every row, in menu order.
const insert_row* InsertRows(int* count);
// The row exists and its library is loaded.
BOOL IsInsertAvailable(const insert_row* row);

// The command that no longer places anything ("Not currently available.").
constexpr UINT ID_INSERT_RETIRED = 32867;
