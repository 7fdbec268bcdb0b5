// The grid's outputs: a narrow text file and the clipboard's text block.
#include <cstring>

#include "platform/files/file_io.h"
#include "platform/grid/grid_ctrl.h"
#include "platform/text/codepage.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/memory.h"

namespace {

// With quote set, a text holding the separator, a quote mark, CR or LF is wrapped in quote marks
// and its own quote marks are doubled: say "hi" comes out as "say ""hi""". Other text passes
// through unchanged.
std::u16string field(const std::u16string& text, char16_t separator, bool quote) {
  if (!quote || text.find_first_of(std::u16string{separator, u'"', u'\r', u'\n'}) == std::u16string::npos)
    return text;
  std::u16string out = u"\"";
  for (char16_t ch : text) {
    if (ch == u'"') out += u'"';
    out += ch;
  }
  return out + u"\"";
}

std::string narrow(const std::u16string& text) {
  std::string out;
  plat_utf16_to_codepage(1252, text, out);
  return out;
}

}  // namespace

std::string CGridCtrl::SaveText(char16_t separator, BOOL quote) const {
  std::u16string all;
  for (const auto& row : rows_) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) all += separator;
      all += field(row[c].text, separator, quote);
    }
    // The last row gets its line break too, whereas CopyText puts breaks between rows only.
    all += u"\r\n";
  }
  return narrow(all);
}

BOOL CGridCtrl::Save(const std::string& native_path, char16_t separator, BOOL quote) const {
  return plat_write_file_replacing(native_path, SaveText(separator, quote)) ? TRUE : FALSE;
}

std::string CGridCtrl::CopyText() const {
  std::u16string all;
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (r) all += u"\r\n";
    for (size_t c = 0; c < rows_[r].size(); ++c) {
      if (c) all += u'\t';
      all += rows_[r][c].text;
    }
  }
  std::string out = narrow(all);
  // The zero counts towards the string's size, so CopyAll, which allocates and copies block.size()
  // bytes, hands over the terminator that CF_TEXT requires.
  out.push_back('\0');
  return out;
}

BOOL CGridCtrl::CopyAll() {
  const std::string block = CopyText();
  if (!OpenClipboard(hwnd_)) return FALSE;
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, block.size());
  void* p = h ? GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    CloseClipboard();
    return FALSE;
  }
  std::memcpy(p, block.data(), block.size());
  GlobalUnlock(h);
  const bool ok = SetClipboardData(CF_TEXT, h) != nullptr;
  // After a successful SetClipboardData the system owns the memory, so it is freed here only when
  // that call fails.
  if (!ok) GlobalFree(h);
  CloseClipboard();
  return ok ? TRUE : FALSE;
}
