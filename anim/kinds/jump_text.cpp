/*
 * Shows one text out of a list, chosen by the value. SetValue searches the ranges and keeps the
 * index of the match in m_nCurrent; Draw looks that index up and paints the entry with its own
 * colours, font and alignment. The control owns its entries through plain pointers, so lists are
 * either copied entry by entry, as in Clone and EditProperties, or moved, as in TakeEntries.
 * Loading builds the new list aside and swaps it in last.
 */
#include "anim/kinds/jump_text.h"

#include <cmath>
#include <memory>
#include <vector>

#include "anim/anim_draw.h"
#include "anim/anim_sheet.h"
#include "anim/general_page.h"
#include "anim/kinds/jump_text_page.h"
#include "anim/log_font.h"

// Registers the class by name so that an archive can create entries while reading. The schema
// number here is separate from the version that Serialize writes itself.
IMPLEMENT_SERIAL(CJumpText, CObject, 1)

namespace {

LOGFONTW icon_title_font() {
  LOGFONTW font{};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
  return font;
}

// The positions are the values of m_nAlignment, and the switch in Draw depends on the same order.
const char16_t* const alignments[7] = {u"Centre left", u"Centre centre", u"Centre right", u"Top left",
                                       u"Top right",   u"Bottom left",   u"Bottom right"};

}  // namespace

const char16_t* JumpTextAlignmentName(int index) { return index >= 0 && index < 7 ? alignments[index] : u""; }

CJumpText::CJumpText() : m_font(icon_title_font()) {}

// The caller owns the returned entry.
CJumpText* CJumpText::Copy() const {
  auto* copy = new CJumpText;
  copy->m_crBackground = m_crBackground;
  copy->m_crText = m_crText;
  CopyLogFont(m_font, copy->m_font);
  copy->m_strText = m_strText;
  copy->m_dMin = m_dMin;
  copy->m_dMax = m_dMax;
  copy->m_nAlignment = m_nAlignment;
  return copy;
}

void CJumpText::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(5) << int32_t(m_crBackground) << int32_t(m_crText) << m_strText << m_dMin << m_dMax;
    WriteLogFont(ar, m_font);
    ar << int32_t(m_nAlignment);
    return;
  }
  int32_t version = 0, back = 0, text = 0;
  ar >> version >> back >> text >> m_strText >> m_dMin >> m_dMax;
  m_crBackground = COLORREF(back);
  m_crText = COLORREF(text);
  // Records up to version 3 have no font and version 4 has no alignment. An entry just created for
  // reading then keeps the constructor's icon title font and alignment 0.
  if (version > 3) ReadLogFont(ar, m_font);
  if (version > 4) {
    int32_t alignment = 0;
    ar >> alignment;
    m_nAlignment = alignment;
  }
}

CAnimJumpText::~CAnimJumpText() { DeleteEntries(); }

// The array holds bare pointers, so the entries are deleted before it is emptied. m_nCurrent is
// left alone; Draw checks it against the new size.
void CAnimJumpText::DeleteEntries() {
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) delete m_entries[i];
  m_entries.RemoveAll();
}

// The source list is emptied without deleting, since its entries now belong here. It must not be
// m_entries itself, which the first step would empty.
void CAnimJumpText::TakeEntries(CJumpTextArray& entries) {
  DeleteEntries();
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) m_entries.Add(entries[i]);
  entries.RemoveAll();
}

CAnimBase* CAnimJumpText::Clone(CAnimBase*) {
  auto* copy = new CAnimJumpText;
  copy->m_nReserved = m_nReserved;
  copy->m_fValue = m_fValue;
  copy->m_rcSize = m_rcSize;
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) copy->m_entries.Add(m_entries[i]->Copy());
  CopyBaseTo(copy);
  return copy;
}

void CAnimJumpText::Serialize(CArchive& ar) {
  // The entries are found by their class name in the plug-in's state.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (ar.IsStoring()) {
    ar << int32_t(5) << int32_t(0) << int32_t(m_nReserved) << int32_t(m_nCurrent) << m_fValue
       << int32_t(m_rcSize.left) << int32_t(m_rcSize.top) << int32_t(m_rcSize.right) << int32_t(m_rcSize.bottom);
    ar.WriteCount(DWORD_PTR(m_entries.GetSize()));
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) ar << m_entries[i];
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, zero = 0, reserved = 0, current = 0, l = 0, t = 0, r = 0, b = 0;
  float value = 0;
  ar >> version >> zero >> reserved >> current >> value >> l >> t >> r >> b;
  const DWORD_PTR count = ar.ReadCount();
  // Read whole before any of it is kept: a damaged list adds nothing.
  std::vector<std::unique_ptr<CJumpText>> read;
  for (DWORD_PTR i = 0; i < count; ++i) {
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CJumpText));
    // Owned from the moment it is read, so an exception later in the list frees the entries
    // already taken.
    read.emplace_back(static_cast<CJumpText*>(object));
    if (!object) AfxThrowArchiveException(CArchiveException::badIndex, CString());
  }
  // Comes before the old entries are deleted: if the base fails to load, they are still in place.
  if (version > 2) SerializeBase(ar);
  m_nReserved = reserved;
  m_nCurrent = current;
  m_fValue = value;
  m_rcSize = RECT{l, t, r, b};
  DeleteEntries();
  for (auto& e : read) m_entries.Add(e.release());
}

void CAnimJumpText::GetSize(int* width, int* height) {
  // A size never set says nothing.
  if (m_rcSize.right <= m_rcSize.left && m_rcSize.bottom <= m_rcSize.top) return;
  *width = m_rcSize.right - m_rcSize.left + 2;
  *height = m_rcSize.bottom - m_rcSize.top + 2;
}

void CAnimJumpText::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  if (AnimIsNA(value)) value = 0.0f;
  m_fValue = m_fValue4 = value;
  // The loop runs on after a match, so the last one wins: with ranges 0 to 10 and 10 to 20, the
  // value 10 selects index 1. Without a match the former text stays.
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i]->m_dMin <= value && value <= m_entries[i]->m_dMax) m_nCurrent = int(i);
}

void CAnimJumpText::Draw(CDC* cdc, CWnd* host) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!dc || !host) return;
  RECT R{};
  ::GetClientRect(host->GetSafeHwnd(), &R);
  const int W = R.right - R.left, H = R.bottom - R.top;
  const CJumpText* entry = nullptr;
  CJumpText none;
  if (m_entries.GetSize() == 0) {
    none.m_crBackground = RGB(231, 227, 231);
    none.m_crText = RGB(0, 0, 0);
    none.m_strText = u"No text defined yet!";
    entry = &none;
  } else if (m_nCurrent >= 0 && m_nCurrent < m_entries.GetSize()) {
    entry = m_entries[m_nCurrent];
  }
  // An index outside the list, such as the initial 1 with a single entry, paints nothing.
  if (!entry) return;
  AnimFillRect(dc, R, entry->m_crBackground);
  HFONT font = CreateFontIndirectW(&entry->m_font);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetTextColor(dc, entry->m_crText);
  SetBkMode(dc, TRANSPARENT);
  const int align = entry->m_nAlignment;
  // DT_CALCRECT only measures: `size` receives the extent of the wrapped text and nothing is drawn
  // yet.
  UINT measure = DT_CALCRECT | DT_WORDBREAK;
  if (align == 1) measure |= DT_CENTER;
  if (align == 2 || align == 4 || align == 6) measure |= DT_RIGHT;
  RECT size = R;
  const CString& text = entry->m_strText;
  DrawTextW(dc, text.GetString(), text.GetLength(), &size, measure);
  const int w = size.right - size.left, h = size.bottom - size.top;
  RECT place{};
  UINT flags = DT_WORDBREAK;
  // In a 200 by 100 window, a text of 60 by 20 starts at (70, 40) for alignment 1 and at (140, 80)
  // for alignment 6. DrawTextW heeds DT_VCENTER and DT_BOTTOM only for single lines, so the
  // vertical position comes from `place`.
  switch (align) {
    case 1: place = RECT{W / 2 - w / 2, H / 2 - h / 2, 0, 0}, flags |= DT_VCENTER | DT_CENTER; break;
    case 2: place = RECT{W - w, H / 2 - h / 2, W, 0}, flags |= DT_VCENTER | DT_RIGHT; break;
    case 3: place = RECT{0, 0, W, h}; break;
    case 4: place = RECT{W - w, 0, W, h}, flags |= DT_RIGHT; break;
    case 5: place = RECT{0, H - h, W, H}, flags |= DT_BOTTOM; break;
    case 6: place = RECT{W - w, H - h, W, H}, flags |= DT_BOTTOM | DT_RIGHT; break;
    default: place = RECT{0, H / 2 - h / 2, W, 0}, flags |= DT_VCENTER; break;
  }
  // Completes the edges that the centred cases left at 0; for the 60 by 20 text above, right
  // becomes 130 and bottom 60.
  if (align == 1) place.right = place.left + w;
  if (align <= 2) place.bottom = place.top + h;
  // A text larger than the window starts at its edge, so the beginning stays readable.
  if (place.top < 0) place.top = 0;
  if (place.left < 0) place.left = 0;
  DrawTextW(dc, text.GetString(), text.GetLength(), &place, flags);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

int CAnimJumpText::EditProperties(CWnd* parent) {
  CAnimTextPage page;
  CGeneralDialog general;
  // The page edits copies; they replace the entries only on OK or Apply.
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) page.m_entries.Add(m_entries[i]->Copy());
  LoadGeneralPage(&general);
  CAnimSheet sheet(u"Animtation Text", parent, [&] {
    StoreGeneralPage(&general);
    DeleteEntries();
    // Copied again instead of handed over: the page keeps its own entries for a further Apply and
    // deletes them itself.
    for (INT_PTR i = 0; i < page.m_entries.GetSize(); ++i) m_entries.Add(page.m_entries[i]->Copy());
  });
  sheet.AddPage(&page);
  sheet.AddPage(&general);
  return int(sheet.Run());
}
