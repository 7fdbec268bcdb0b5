#pragma once
// The object that the customer's optional extension library makes by kind
// name for a custom control: it paints the control, takes its mouse input,
// filters its messages, stores its data in the screen file and receives the
// values of the model variables it names, and opens its own settings for the
// property editor. The virtual operations are in the order the library
// implements them.
#include "platform/framework/afxwin.h"

class CControl;

class CCustomBase {
 public:
  virtual CCustomBase* Clone() = 0;
  virtual void Release() = 0;
  virtual void Draw(CDC* dc, CWnd* host) = 0;
  virtual void ListVariables(CStringArray* names) = 0;
  virtual void OnLButtonUp(int x, int y) = 0;
  virtual void OnMouseMove(int x, int y) = 0;
  virtual void Serialize(CArchive& ar) = 0;
  virtual void GetSize(int* width, int* height) = 0;
  // Opens the object's own settings over `parent` (the property editor's
  // sheet); 1 when something changed. The control never calls it.
  virtual int EditSettings(CWnd* parent) = 0;
  virtual void SetValue(float* value) = 0;
  // 1: the control handles the message as usual; anything else swallows it.
  virtual int FilterMessage(UINT message, WPARAM wparam, LPARAM lparam) = 0;

 protected:
  virtual ~CCustomBase() = default;
};

// The library's entries. The callback sets a model value by name; with a
// control, the other controls hear of it when that control tells others.
using custom_value_callback = void (*)(const char16_t* name, float value, CControl* control);
using custom_init_fn = void (*)(int (*command_proc)(int, intptr_t, void*), custom_value_callback callback);
using custom_create_fn = CCustomBase* (*)(const char16_t* kind, CControl* control);
using custom_list_names_fn = int (*)(CStringArray* names);
