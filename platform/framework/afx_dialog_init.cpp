// A dialog's DLGINIT resource: the entries of its combo and list boxes,
// stored beside the template. Each record is the control id (16 bits), the
// message in the 16-bit numbering (16 bits: 0x0403 adds a combo box entry,
// 0x0401 a list box entry), the length of the data (32 bits) and the data,
// here code page 1252 text ending in a zero; a zero id ends the list. Every
// length is checked against the bytes that remain; records with another
// message are skipped by their length.
#include <cstring>

#include "platform/framework/afx_dialog.h"
#include "platform/framework/afx_module_state.h"
#include "platform/win32/icons.h"

namespace {

constexpr WORD dlginit_listbox_add = 0x0401;
constexpr WORD dlginit_combo_add = 0x0403;

WORD word_at(const uint8_t* p) { return WORD(p[0] | p[1] << 8); }
DWORD dword_at(const uint8_t* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

}  // namespace

BOOL CDialog::ExecuteDlgInit(const char16_t* template_name) {
  if (!template_name || !m_hWnd) return TRUE;
  plat_resource_bytes bytes =
      plat_resource_find(m_hTemplateModule ? m_hTemplateModule : AfxGetResourceHandle(), MAKEINTRESOURCEW(PLAT_RT_DLGINIT),
                         template_name);
  if (!bytes) return TRUE;
  const uint8_t* p = bytes->data();
  size_t left = bytes->size();
  for (;;) {
    if (left < 2) return FALSE;  // no end mark
    const WORD id = word_at(p);
    if (id == 0) return TRUE;
    if (left < 8) return FALSE;
    const WORD message = word_at(p + 2);
    const DWORD length = dword_at(p + 4);
    p += 8;
    left -= 8;
    if (length > left) return FALSE;
    if (message == dlginit_combo_add || message == dlginit_listbox_add) {
      // The text ends at its zero, or at the record's end without one.
      const void* zero = std::memchr(p, 0, length);
      const size_t n = zero ? size_t(static_cast<const uint8_t*>(zero) - p) : size_t(length);
      const CString text = CString::FromCodePage(1252, std::string_view(reinterpret_cast<const char*>(p), n));
      if (HWND control = ::GetDlgItem(m_hWnd, id))
        ::SendMessageW(control, message == dlginit_combo_add ? CB_ADDSTRING : LB_ADDSTRING, 0, LPARAM(text.GetString()));
    }
    p += length;
    left -= length;
  }
}
