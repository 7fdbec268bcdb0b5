#pragma once
// The animation object that the animation plug-in makes by kind name
// (meters, bars, speedometers ...): an animation control hosts one and
// forwards painting, size requests, values and its archive to it. The
// virtual operations are in the order the plug-in implements them; the
// fields are the data source every kind shares (a value of the top loaded
// run at a display time instead of the value passed in).
#include <cstdint>

#include "platform/framework/afxwin.h"

class CGeneralDialog;
class CTrevikData;

class CAnimBase {
 public:
  CAnimBase() = default;
  CAnimBase(const CAnimBase&) = delete;
  CAnimBase& operator=(const CAnimBase&) = delete;

  // The base copies its data-source fields into `target` and returns it;
  // every kind ignores the argument and answers a new object of its own.
  virtual CAnimBase* Clone(CAnimBase* target);
  // Deletes the object (it was made inside the plug-in).
  virtual void Release();
  // Paints the animation in `host`'s window through `dc`.
  virtual void Draw(CDC* dc, CWnd* host);
  // Writes or reads the object's record; the base writes the base record,
  // which every kind writes last.
  virtual void Serialize(CArchive& ar);
  // The preferred size; a kind with none leaves both as they are.
  virtual void GetSize(int* width, int* height);
  // Opens the kind's property sheet: 1 when it closed with OK.
  virtual int EditProperties(CWnd* parent);
  // The value for the next drawing, and the variable it belongs to.
  virtual void SetValue(float value, CString* variable);
  virtual ~CAnimBase() = default;

  // The data source, defined by the animation plug-in: the run value of
  // `variable` at the display time into `value` (untouched when the run has
  // none); -1 without a name, else 1.
  int GetValueAtTime(float* value, CString* variable);
  // The series request sent to the main library: its number of points or -1.
  int RequestSeries(CTrevikData* request);
  void LoadGeneralPage(CGeneralDialog* page) const;
  void StoreGeneralPage(const CGeneralDialog* page);
  void SetVariableName(CString* name) { m_pVariableName = name; }
  CString* GetVariableName() const { return m_pVariableName; }

  // The base record alone (the kinds write it last).
  void SerializeBase(CArchive& ar);

  float m_fValue1 = 0.0f;      // for the kind's own use
  float m_fValue2 = 100.0f;    // for the kind's own use
  float m_fCurrent = 0.0f;     // the Meter's and the Speedo's current value
  float m_fValue4 = 0.0f;      // a copy of the last value some kinds keep
  int m_bUseRunValue = 0;      // show the top loaded run's value at the display time
  int m_nTimeChoice = 2;       // engine time: 0 initial, 1 final, 2 special
  float m_fDisplayTime = 0.0f;
  int m_bTimeFromEngine = 1;   // fetch the display time from the engine first

 protected:
  // Copies the eight data-source fields (never the variable name).
  void CopyBaseTo(CAnimBase* target) const;

 private:
  CString* m_pVariableName = nullptr;  // not owned
};

// The missing value NA (float bits 0xF6800000).
bool AnimIsNA(float value);
float AnimNA();

// The plug-in's entries.
using anim_create_fn = CAnimBase* (*)(const char16_t* kind);
using anim_list_names_fn = int (*)(CStringArray* names);
using anim_init_fn = void (*)(int (*command_proc)(int, intptr_t, void*));
using anim_deinit_fn = void (*)();
