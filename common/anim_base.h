#pragma once
// The animation object that the animation plug-in makes by kind name
// (meters, bars, speedometers ...): an animation control hosts one and
// forwards painting, size requests, values and its archive to it. The
// virtual operations are in the order the plug-in implements them.
#include "platform/framework/afxwin.h"

class CAnimBase {
 public:
  // A new copy of the object.
  virtual CAnimBase* Clone() = 0;
  // Deletes the object (it was made inside the plug-in).
  virtual void Release() = 0;
  // Paints the animation in `host`'s window through `dc`.
  virtual void Draw(CDC* dc, CWnd* host) = 0;
  // Writes or reads the object's own data (it has no length of its own).
  virtual void Serialize(CArchive& ar) = 0;
  // The preferred size.
  virtual void GetSize(int* width, int* height) = 0;
  // Opens the kind's property sheet: 1 when something changed.
  virtual int EditProperties(CWnd* parent) = 0;
  // The value for the next drawing, and the variable it belongs to.
  virtual void SetValue(float value, const char16_t* variable) = 0;

 protected:
  virtual ~CAnimBase() = default;
};

// The plug-in's entries.
using anim_create_fn = CAnimBase* (*)(const char16_t* kind);
using anim_list_names_fn = int (*)(CStringArray* names);
using anim_init_fn = void (*)(int (*command_proc)(int, intptr_t, void*));
using anim_deinit_fn = void (*)();
