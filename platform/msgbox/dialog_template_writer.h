#pragma once
// Writes DLGTEMPLATE bytes in memory for the layer's own dialogs (the hooked
// colour and font dialogs), so that they go through the dialog manager like
// any template and their items carry the ids hooks look for.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/dialogs.h"

class plat_dialog_template_writer {
 public:
  // A DS_SETFONT dialog in "MS Shell Dlg" 8 (dialog units).
  plat_dialog_template_writer(DWORD style, short cx, short cy, std::u16string caption);
  // One item of a standard class (DLG_CLASS_*).
  void item(WORD class_ordinal, DWORD style, short x, short y, short cx, short cy, int id, std::u16string text = {});
  // The finished template (valid until the writer goes).
  const void* bytes() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  void put16(WORD v);
  void put32(DWORD v);
  void put_text(const std::u16string& s);
  void align4();
  std::vector<uint8_t> bytes_;
};
