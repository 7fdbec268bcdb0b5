#pragma once
// CControlsArray: the controls of one screen, in screen order. It owns its
// entries and writes and reads them as one part of the screen file.
#include "platform/framework/afx.h"

class CControl;

class CControlsArray : public CArray<CControl*, CControl*> {
 public:
  CControlsArray() = default;
  ~CControlsArray() override;
  // Deletes every control and empties the list. Each control leaves the
  // list before its window goes: destroying a window moves the focus and
  // repaints its parent at once, and that paint walks the list, which must
  // then hold only live controls. One control that fails to go does not
  // keep the others.
  void DeleteAll();
  // Storing: the count of controls that are not temporary, then each of
  // them as an archive object. Loading: the count, then that many objects
  // of whatever control class the archive names. A damaged record raises
  // the archive's exception; the controls read before it stay in the list
  // and the half-read one is dropped.
  void Serialize(CArchive& ar) override;
};
