#pragma once
// Writes DLGTEMPLATE bytes in memory, laid out as a resource compiler lays
// them out: the layer's own dialogs (the hooked colour and font dialogs) and
// the engine's language-file dialogs are built with it, so every dialog goes
// through the dialog manager the same way.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/dialogs.h"

class plat_dialog_template_writer {
 public:
  // A dialog at (x, y), cx by cy dialog units. With a face, DS_SETFONT is
  // added and the point size and face are written; without one the dialog
  // takes the system's dialog font.
  plat_dialog_template_writer(DWORD style, short x, short y, short cx, short cy, std::u16string caption,
                              WORD points, std::u16string face);
  // A DS_SETFONT dialog in "MS Shell Dlg" 8 at (0, 0).
  plat_dialog_template_writer(DWORD style, short cx, short cy, std::u16string caption)
      : plat_dialog_template_writer(style, 0, 0, cx, cy, std::move(caption), 8, u"MS Shell Dlg") {}
  // One item (always a child) of a standard class (DLG_CLASS_*), or of a
  // class given by name (an empty name writes none).
  void item(WORD class_ordinal, DWORD style, short x, short y, short cx, short cy, int id, std::u16string text = {});
  void item(const std::u16string& class_name, DWORD style, short x, short y, short cx, short cy, int id,
            std::u16string text = {});
  // The finished template (valid until the writer goes, or taken away).
  const void* bytes() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  void item_head(DWORD style, short x, short y, short cx, short cy, int id);
  void item_tail(const std::u16string& text);
  void put16(WORD v);
  void put32(DWORD v);
  void put_text(const std::u16string& s);
  void align4();
  std::vector<uint8_t> bytes_;
};
