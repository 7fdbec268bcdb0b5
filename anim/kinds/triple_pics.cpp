/*
 * Shows one picture out of several, picked by the range in which the value falls. SetValue finds
 * the range and turns it into either a built-in picture number or the index of a custom picture
 * file; Draw loads and paints what was picked. The two modes share m_picture and the range list,
 * and m_bUseCustom decides between them. Draw also remembers the host window and the last custom
 * index, which later calls of SetValue use. The two page classes edit copies that EditProperties
 * writes back.
 */
#include "anim/kinds/triple_pics.h"

#include <cmath>

#include "anim/anim_page.h"
#include "anim/anim_sheet.h"
#include "anim/animkit_app.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/meter_pages.h"
#include "common/control_records.h"

namespace {

// The ids marked as first start runs of consecutive numbers, and the code reaches the others by
// adding an index. The minimum boxes, for example, are 2041 to 2044, directly followed by the
// maximums from 2045, so the runs cannot grow.
enum : int {
  IDD_TRIPLE_SETTINGS = 508,
  IDD_TRIPLE_CUSTOM = 513,
  IDC_TRIPLE_SET = 2040,
  IDC_TRIPLE_MIN_FIRST = 2041,    // the four minimum boxes
  IDC_TRIPLE_MAX_FIRST = 2045,    // the four maximum boxes
  IDC_TRIPLE_PARAM_FIRST = 2240,  // eight "Param" buttons: the minimums', then the maximums'
  IDC_TRIPLE_USE_CUSTOM = 2050,
  IDC_TRIPLE_IMAGE_FIRST = 2051,  // four picture lists
  IDC_TRIPLE_REFRESH = 2055,
  IDC_TRIPLE_USE_TRANSPARENT = 2056,
  IDC_TRIPLE_TRANSPARENT_COLOUR = 2057,
};

// Within a set, the position of a picture is the index of the range that shows it. No number may
// occur in two sets, because a picture number alone identifies its set. A set that is not offered
// is missing from the page's list but is still found by its numbers.
const CAnimPics::picture_set sets[] = {
    {u"Large Three Colour Traffic Light", {409, 408, 405}, true},
    {u"Small Three Colour Traffic Light", {407, 404, 406}, true},
    {u"Large Face", {412, 411, 415}, true},
    {u"Small Face", {410, 414, 413}, true},
    {u"Large Bulb", {423, 421, 422}, true},
    {u"Small Bulb", {429, 427, 428}, true},
    {u"Glowing Square", {425, 431, 424}, true},
    {u"Small Glowing Square", {420, 426, 430}, false},
};

// The set a picture number belongs to, or null.
const CAnimPics::picture_set* set_of(int picture) {
  // The first match wins. The placeholder 434 is in no set and gives null.
  for (const auto& s : sets)
    for (int p : s.pictures)
      if (p == picture) return &s;
  return nullptr;
}

// Page for the built-in set and for the bounds of the first four ranges, each with an optional
// parameter.
class CTriplePicsDlg : public CAnimPage {
 public:
  CTriplePicsDlg() : CAnimPage(IDD_TRIPLE_SETTINGS) {
    for (int i = 0; i < 4; ++i) {
      AddParameterButton(IDC_TRIPLE_MIN_FIRST + i, IDC_TRIPLE_PARAM_FIRST + i, &m_strMinParams[i]);
      // The buttons for the minimums are 2240 to 2243; the 4 added here puts those for the
      // maximums at 2244 to 2247.
      AddParameterButton(IDC_TRIPLE_MAX_FIRST + i, IDC_TRIPLE_PARAM_FIRST + 4 + i, &m_strMaxParams[i]);
    }
    SetUseParametersCheck(IDC_ANIM_USE_PARAMETERS, &m_bUseParams);
  }
  BOOL OnInitDialog() override {
    // The names go in before the base class runs, since the data exchange can select only a name
    // that the list already holds.
    if (HWND list = ::GetDlgItem(m_hWnd, IDC_TRIPLE_SET))
      for (const auto& s : sets)
        if (s.offered) ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.name));
    return CAnimPage::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    CAnimPage::DoDataExchange(dx);
    DDX_CBString(dx, IDC_TRIPLE_SET, m_strSet);
    for (int i = 0; i < 4; ++i) {
      DDX_Text(dx, IDC_TRIPLE_MIN_FIRST + i, m_dMin[i]);
      DDV_MinMaxDouble(dx, m_dMin[i], -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
      DDX_Text(dx, IDC_TRIPLE_MAX_FIRST + i, m_dMax[i]);
      DDV_MinMaxDouble(dx, m_dMax[i], -ANIM_BOUND_LIMIT, ANIM_BOUND_LIMIT);
    }
  }
  CString m_strSet;
  double m_dMin[4] = {}, m_dMax[4] = {};
  CString m_strMinParams[4], m_strMaxParams[4];
  int m_bUseParams = 0;
};

// Page for the custom picture files. The picture lists bypass the data exchange: OnInitDialog
// fills them and OnCommand stores each choice at once.
class CTriplePicsDlg2 : public CAnimPage {
 public:
  CTriplePicsDlg2() : CAnimPage(IDD_TRIPLE_CUSTOM) {
    AddColourButton(IDC_TRIPLE_TRANSPARENT_COLOUR, &m_crTransparent);
  }
  BOOL OnInitDialog() override {
    // The project's pictures, "none" first, each list showing its range's.
    CStringArray pictures;
    // The request carries a pointer to the local array, which the command fills with names before
    // the lists are built.
    GENERALCONTAINER request;
    request.pList = &pictures;
    AnimSendCommand(104, 116, &request);
    for (int i = 0; i < 4; ++i) {
      HWND list = ::GetDlgItem(m_hWnd, IDC_TRIPLE_IMAGE_FIRST + i);
      if (!list) continue;
      ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"none"));
      for (INT_PTR k = 0; k < pictures.GetSize(); ++k)
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pictures[k].GetString()));
      CString name = m_strPictures[i];
      // The list shows file names without folders, but m_strPictures keeps its full path until the
      // user picks another entry. ReverseFind gives -1 when there is no folder, and the name stays
      // whole.
      const int slash = name.ReverseFind(u'\\');
      if (slash >= 0) name = name.Mid(slash + 1);
      LRESULT at = name.IsEmpty() ? CB_ERR
                                  : ::SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                   reinterpret_cast<LPARAM>(name.GetString()));
      // A file that is not among the project's pictures is put at the top of the list, ahead of
      // "none", so that the current choice can still be shown. An empty name selects nothing.
      if (at == CB_ERR && !name.IsEmpty())
        at = ::SendMessageW(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
      ::SendMessageW(list, CB_SETCURSEL, at == CB_ERR ? WPARAM(-1) : WPARAM(at), 0);
    }
    return CAnimPage::OnInitDialog();
  }
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    const int id = LOWORD(wparam);
    // The offset of the list's id from the first one is the index of the range, so 2053 stores the
    // picture of range 2.
    if (HIWORD(wparam) == CBN_SELCHANGE && id >= IDC_TRIPLE_IMAGE_FIRST && id < IDC_TRIPLE_IMAGE_FIRST + 4) {
      HWND list = ::GetDlgItem(m_hWnd, id);
      const LRESULT at = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
      if (at >= 0) {
        char16_t text[260] = {};
        ::SendMessageW(list, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(text));
        m_strPictures[id - IDC_TRIPLE_IMAGE_FIRST] = text;
      }
      return TRUE;
    }
    // A click on one of these controls reads the page into its members straight away. Other
    // commands go on to the base class.
    if (HIWORD(wparam) == BN_CLICKED &&
        (id == IDC_TRIPLE_USE_CUSTOM || id == IDC_TRIPLE_REFRESH || id == IDC_TRIPLE_USE_TRANSPARENT)) {
      UpdateData(TRUE);
      return TRUE;
    }
    return CAnimPage::OnCommand(wparam, lparam);
  }
  void DoDataExchange(CDataExchange* dx) override {
    CAnimPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_TRIPLE_USE_CUSTOM, m_bUseCustom);
    DDX_Check(dx, IDC_TRIPLE_REFRESH, m_bRefresh);
    DDX_Check(dx, IDC_TRIPLE_USE_TRANSPARENT, m_bUseTransparent);
  }
  CString m_strPictures[4];
  int m_bUseCustom = 0, m_bRefresh = 0, m_bUseTransparent = 1;
  COLORREF m_crTransparent = 0;
};

}  // namespace

// The table is static, so the caller gets a pointer it must not free, and the count through the
// parameter, which must not be null.
const CAnimPics::picture_set* CAnimPics::PictureSets(int* count) {
  *count = int(sizeof sets / sizeof sets[0]);
  return sets;
}

CAnimPics::CAnimPics() {
  m_nTimeChoice = 0;
  m_bTimeFromEngine = 0;
}

// The loaded bitmap and the host pointer are not copied here. The copy loads its own bitmap at its
// first Draw and learns its host there.
CAnimBase* CAnimPics::Clone(CAnimBase*) {
  auto* copy = new CAnimPics;
  copy->m_dCurrent = m_dCurrent;
  copy->m_nPicture = m_nPicture;
  copy->m_nPreviousPicture = m_nPreviousPicture;
  copy->m_bUseParams = m_bUseParams;
  copy->m_ranges = m_ranges;
  copy->m_nCustomIndex = m_nCustomIndex;
  copy->m_nLoadedCustomIndex = m_nLoadedCustomIndex;
  copy->m_nSpare = m_nSpare;
  copy->m_bRefreshEachUpdate = m_bRefreshEachUpdate;
  copy->m_bUseCustom = m_bUseCustom;
  copy->m_crTransparent = m_crTransparent;
  copy->m_bUseTransparent = m_bUseTransparent;
  CopyBaseTo(copy);
  return copy;
}

void CAnimPics::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Version 11 is written, with the ranges as a counted list. Each range stores the minimum's
    // parameter name before the maximum's, the reverse of their order in the struct.
    ar << int32_t(11) << int32_t(m_nPicture) << int32_t(m_ranges.size());
    for (const CAnimPicInfo& r : m_ranges) ar << r.m_dMin << r.m_dMax << r.m_strPicture << r.m_strMinParam << r.m_strMaxParam;
    ar << int32_t(m_bUseParams) << int32_t(m_nPreviousPicture) << int32_t(m_nSpare) << int32_t(m_bUseCustom)
       << int32_t(m_bUseTransparent) << int32_t(m_crTransparent) << int32_t(m_bRefreshEachUpdate);
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, picture = 0;
  ar >> version >> picture;
  // The ranges are gathered in a local list, so the exception for a bad count leaves m_ranges
  // untouched.
  std::vector<CAnimPicInfo> ranges;
  if (version > 5) {
    int32_t n = 0;
    ar >> n;
    // Each range takes at least 19 bytes: a count beyond the record is damage.
    if (n < 0 || n > 100000) AfxThrowArchiveException(CArchiveException::badIndex, CString());
    for (int32_t i = 0; i < n; ++i) {
      CAnimPicInfo r;
      ar >> r.m_dMin >> r.m_dMax >> r.m_strPicture;
      if (version > 6) ar >> r.m_strMinParam >> r.m_strMaxParam;
      ranges.push_back(r);
    }
  } else {
    // Up to version 5 there is no count: four minimums are followed by four maximums.
    ranges.resize(4);
    for (auto& r : ranges) ar >> r.m_dMin;
    for (auto& r : ranges) ar >> r.m_dMax;
  }
  // These start from the current members, so a field that an older record lacks keeps its value.
  int32_t use = m_bUseParams, previous = m_nPreviousPicture, spare = m_nSpare;
  if (version >= 7) ar >> use;
  if (version > 1) ar >> previous;
  if (version > 2) ar >> spare;
  // Versions 4 and 5 hold picture names for three ranges only, apart from the bounds; the fourth
  // name stays empty.
  if (version == 4 || version == 5)
    for (int i = 0; i < 3; ++i) ar >> ranges[size_t(i)].m_strPicture;
  if (version >= 4) {
    int32_t custom = 0, transparent = 0, colour = 0;
    ar >> custom >> transparent >> colour;
    m_bUseCustom = custom;
    m_bUseTransparent = transparent;
    m_crTransparent = COLORREF(colour);
  }
  if (version > 4) {
    int32_t refresh = 0;
    ar >> refresh;
    m_bRefreshEachUpdate = refresh;
  }
  if (version >= 10) SerializeBase(ar);
  while (ranges.size() < 4) ranges.emplace_back();
  // There are at least four ranges by now, which EditProperties relies on when it indexes 0 to 3.
  // Further ones are kept and searched by SetValue too.
  m_ranges = ranges;
  m_nPicture = picture;
  m_bUseParams = use;
  m_nPreviousPicture = previous;
  m_nSpare = spare;
  // Puts reversed bounds in order and picks a picture for the ranges just read.
  SetValue(0.0f, nullptr);
}

void CAnimPics::GetSize(int* width, int* height) {
  *width = m_picture.GetWidth();
  *height = m_picture.GetHeight();
}

void CAnimPics::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  if (AnimIsNA(value)) value = 0.0f;
  m_dCurrent = value;
  // Only the stored bounds are put in order. Bounds that come from parameters are used as they
  // are, and a reversed pair matches no value.
  for (CAnimPicInfo& r : m_ranges)
    if (r.m_dMax < r.m_dMin) std::swap(r.m_dMin, r.m_dMax);
  // Used when no range matches. In custom mode this is the index Draw last loaded, or 0 if no Draw
  // has loaded a file since the previous SetValue.
  int chosen = m_nLoadedCustomIndex;
  for (size_t i = 0; i < m_ranges.size(); ++i) {
    const CAnimPicInfo& r = m_ranges[i];
    const double lo = m_bUseParams ? GetParameterValue(r.m_strMinParam, r.m_dMin) : r.m_dMin;
    const double hi = m_bUseParams ? GetParameterValue(r.m_strMaxParam, r.m_dMax) : r.m_dMax;
    // Both ends belong to the range and the first match wins: with 0 to 10 and 10 to 20, a value
    // of 10 picks the first.
    if (lo <= m_dCurrent && m_dCurrent <= hi) {
      chosen = int(i);
      break;
    }
  }
  if (m_bUseCustom) {
    m_nCustomIndex = chosen;
    m_nLoadedCustomIndex = 0;
    m_bCustomToLoad = 1;
  } else {
    int picture = m_nPicture;
    // The current picture also tells which set is in use. With 409 showing, a value in the third
    // range gives 405, which leads back to the same set next time. A set has three pictures, so
    // the fourth range leaves the picture unchanged.
    if (const picture_set* s = set_of(m_nPicture); s && chosen >= 0 && chosen <= 2) picture = s->pictures[chosen];
    m_nPicture = picture;
    if (picture != m_nPreviousPicture) m_bPictureChanged = 1;
    m_nPreviousPicture = picture;
  }
  // m_pHost is null until the first Draw, so nothing is refreshed before then.
  if (m_bRefreshEachUpdate && m_pHost && ::IsWindow(m_pHost->GetSafeHwnd())) {
    // The screen behind a transparent picture shows again.
    HWND self = m_pHost->GetSafeHwnd(), parent = ::GetParent(self);
    if (parent) {
      RECT control{}, outer{};
      ::GetWindowRect(self, &control);
      ::GetWindowRect(parent, &outer);
      // The area is taken relative to the parent window's corner, with two more pixels at the left
      // and top: a control at 110 in a parent at 100 starts at 8.
      const RECT area{control.left - outer.left - 2, control.top - outer.top - 2, control.right - outer.left,
                      control.bottom - outer.top};
      ::RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    }
  }
  m_bReload = 1;
}

void CAnimPics::Draw(CDC* dc, CWnd* host) {
  // Makes this module's MFC state current until the function returns, so that MFC looks up
  // resources here and not in the calling program.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  m_pHost = host;
  if (!dc) return;
  if (!m_bUseCustom) {
    if (m_bReload || m_bPictureChanged || !m_picture.GetSafeHandle()) {
      m_bReload = m_bPictureChanged = 0;
      m_picture.LoadResourceBitmap(UINT(m_nPicture), dc);
    }
    m_picture.DrawTransparent(dc, host, 0, 0, RGB(255, 255, 255));
  } else {
    // A negative index becomes the list size, which fails the next test and so gives an empty
    // name.
    const size_t index = m_nCustomIndex >= 0 ? size_t(m_nCustomIndex) : m_ranges.size();
    const CString name = index < m_ranges.size() ? m_ranges[index].m_strPicture : CString();
    // The old picture goes first, so with an empty name or "none" no handle is left and nothing is
    // painted.
    m_picture.DeleteObject();
    if (!name.IsEmpty() && name.CompareNoCase(u"none") != 0) {
      m_picture.LoadImageFile(name.GetString(), dc);
      // SetValue falls back on this index when a value matches no range.
      m_nLoadedCustomIndex = m_nCustomIndex;
    }
    if (m_picture.GetSafeHandle()) {
      if (m_bUseTransparent) {
        m_picture.DrawTransparent(dc, host, 0, 0, m_crTransparent);
      } else {
        m_picture.Draw(dc, 0, 0);
      }
    }
  }
  // Makes the next built-in Draw load its bitmap again, whatever custom drawing has left in
  // m_picture.
  m_bReload = 1;
}

int CAnimPics::EditProperties(CWnd* parent) {
  CTriplePicsDlg settings;
  CTriplePicsDlg2 custom;
  CGeneralDialog general;
  if (const picture_set* s = set_of(m_nPicture)) settings.m_strSet = s->name;
  settings.m_bUseParams = m_bUseParams;
  for (int i = 0; i < 4; ++i) {
    settings.m_dMin[i] = m_ranges[size_t(i)].m_dMin;
    settings.m_dMax[i] = m_ranges[size_t(i)].m_dMax;
    settings.m_strMinParams[i] = m_ranges[size_t(i)].m_strMinParam;
    settings.m_strMaxParams[i] = m_ranges[size_t(i)].m_strMaxParam;
    custom.m_strPictures[i] = m_ranges[size_t(i)].m_strPicture;
  }
  custom.m_bUseCustom = m_bUseCustom;
  custom.m_bRefresh = m_bRefreshEachUpdate;
  custom.m_bUseTransparent = m_bUseTransparent;
  custom.m_crTransparent = m_crTransparent;
  LoadGeneralPage(&general);
  CAnimSheet sheet(u"Graphic Triple Trigger", parent, [&] {
    StoreGeneralPage(&general);
    // A chosen set is stored as its first picture; SetValue below moves on to the one that fits. A
    // name that matches no set leaves the picture alone.
    for (const auto& s : sets)
      if (settings.m_strSet == s.name) m_nPicture = s.pictures[0];
    m_bUseParams = settings.m_bUseParams;
    for (int i = 0; i < 4; ++i) {
      CAnimPicInfo& r = m_ranges[size_t(i)];
      r.m_dMin = settings.m_dMin[i];
      r.m_dMax = settings.m_dMax[i];
      r.m_strMinParam = settings.m_strMinParams[i];
      r.m_strMaxParam = settings.m_strMaxParams[i];
      r.m_strPicture = custom.m_strPictures[i];
    }
    m_bUseCustom = custom.m_bUseCustom;
    m_bRefreshEachUpdate = custom.m_bRefresh;
    m_bUseTransparent = custom.m_bUseTransparent;
    m_crTransparent = custom.m_crTransparent;
  });
  sheet.AddPage(&settings);
  sheet.AddPage(&custom);
  sheet.AddPage(&general);
  const INT_PTR result = sheet.Run();
  // Runs whatever the result of the sheet. It puts bounds that were entered in reverse into order
  // and picks the picture again.
  SetValue(0.0f, nullptr);
  return int(result);
}
