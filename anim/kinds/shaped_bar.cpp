/*
 * Draws a bar cut to the outline of a bitmap and handles its value, settings and storage. SetValue
 * stores a clamped position and may widen the range; Draw turns position and bounds into a
 * distance and a span for Fill, which paints through the shape's clip region before Emboss adds
 * the edge. The picture and its regions are built lazily: changes to the settings raise
 * m_bRebuild, and the next Draw with a picture path loads the bitmap and passes it to BuildShape.
 * The colours page copies a chosen bitmap into the project's folder before its name is kept.
 */
#include "anim/kinds/shaped_bar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "anim/anim_draw.h"
#include "anim/anim_page.h"
#include "anim/anim_sheet.h"
#include "anim/animkit_app.h"
#include "anim/data_source.h"
#include "anim/general_page.h"
#include "anim/kinds/bar_pages.h"
#include "anim/log_font.h"
#include "platform/framework/afx_commdlg.h"
#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "platform/win32/files.h"

namespace {

enum : int {
  IDD_SHAPE_COLOURS = 516,
  IDC_SHAPE_FILE = 2130,
  IDC_SHAPE_SELECT = 2131,
  IDC_SHAPE_BACK_COLOUR = 2132,
  IDC_SHAPE_START_COLOUR = 2133,
  IDC_SHAPE_END_COLOUR = 2134,
  IDC_SHAPE_NOT_FILLED = 2135,
  IDC_SHAPE_GRADIENT = 2136,
  IDC_SHAPE_EMBOSS = 2137,
};

// Fill style, orientation and gradient, by row of the style table.
constexpr int styles[8][2] = {{0, 0}, {3, 0}, {0, 1}, {3, 1}, {2, 0}, {1, 0}, {2, 1}, {1, 1}};

// Infinities go to the matching end of the int range and NaN to 0, since casting any of them to
// int is undefined.
int truncated(double v) {
  if (!std::isfinite(v)) return v > 0 ? 2147483647 : v < 0 ? -2147483647 - 1 : 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return int(v);
}

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string file_bytes(const CString& path) {
  std::ifstream in(plat_native_path(plat_utf16_to_utf8(path.str())), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `name` in `folder`, made unique when another picture of that name is
// there already (the same picture keeps its name).
CString free_name(const CString& folder, const CString& name, const CString& source) {
  CString candidate = name;
  const int dot = name.ReverseFind(u'.');
  const CString stem = dot < 0 ? name : name.Left(dot), ext = dot < 0 ? CString() : name.Mid(dot);
  // Tries the plain name, then numbered ones: shape.bmp, shape_1.bmp, shape_2.bmp. The search is
  // bounded, and the last candidate, numbered 999, is returned without being looked up.
  for (int n = 1; n < 1000; ++n) {
    const CString target = folder + candidate;
    if (GetFileAttributesW(target) == INVALID_FILE_ATTRIBUTES) return candidate;
    // Compares whole contents, so choosing the same picture again reuses the stored file instead
    // of adding a numbered duplicate.
    if (file_bytes(target) == file_bytes(source)) return candidate;
    candidate.Format(u"%s_%d%s", stem.GetString(), n, ext.GetString());
  }
  return candidate;
}

class CCustomShpDlg1 : public CAnimPage {
 public:
  CCustomShpDlg1() : CAnimPage(IDD_SHAPE_COLOURS) {
    AddColourButton(IDC_SHAPE_BACK_COLOUR, &m_crBackground);
    AddColourButton(IDC_SHAPE_NOT_FILLED, &m_crNotFilled);
    AddColourButton(IDC_SHAPE_START_COLOUR, &m_crStart);
    AddColourButton(IDC_SHAPE_END_COLOUR, &m_crEnd);
  }
  // m_strPath has no control of its own: only Select changes it, together with the name shown.
  void DoDataExchange(CDataExchange* dx) override {
    CAnimPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_SHAPE_FILE, m_strName);
    DDX_Check(dx, IDC_SHAPE_GRADIENT, m_bUseGradient);
    DDX_Check(dx, IDC_SHAPE_EMBOSS, m_bEmboss);
  }
  BOOL OnPageButton(int id) override {
    if (id != IDC_SHAPE_SELECT) return FALSE;
    // Takes the controls' present state into the fields first; otherwise the UpdateData(FALSE)
    // after the selection would put old values back over edits made on the page.
    UpdateData(TRUE);
    CFileDialog dialog(TRUE, u"*.bmp", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, u"Bitmap Files (*.bmp)|*.bmp|",
                       this);
    // The button counts as handled even when the dialog is cancelled, and the former picture
    // stays.
    if (dialog.DoModal() != IDOK) return TRUE;
    Select(dialog.GetPathName());
    UpdateData(FALSE);
    return TRUE;
  }
  // A chosen file: only bitmaps, copied into the project's images folder.
  void Select(const CString& full) {
    // Cleared before any check, so each early return below leaves the page without a picture
    // rather than with the former one.
    m_strName = u"No File Selected";
    m_strPath.Empty();
    // Either kind of slash may end the folder part. With none, the index is -1 and the name starts
    // at 0, the whole string.
    const int slash = std::max(full.ReverseFind(u'\\'), full.ReverseFind(u'/'));
    const CString name = full.Mid(slash + 1);
    const int dot = name.ReverseFind(u'.');
    if (dot < 0 || name.Mid(dot + 1).CompareNoCase(u"bmp") != 0) {
      MessageBoxW(GetSafeHwnd(), u"Only bitmap files may be used with this animation tool.", u"Try Again", MB_OK);
      return;
    }
    if (!CheckFileValid(full.GetString(), 1)) return;
    CString folder;
    AnimSendCommand(104, 10, &folder);
    // A project without its images folder gets it: the copy would fail and
    // the picture chosen be lost.
    if (!folder.IsEmpty() && GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(folder, nullptr);
    // Folder and name are joined without a separator, so the folder has to arrive with its
    // trailing one.
    const CString kept = free_name(folder, name, full);
    // TRUE refuses to overwrite. When free_name settled on an identical picture already in the
    // folder, nothing is copied and that file is used.
    CopyFileW(full, folder + kept, TRUE);
    m_strName = kept;
    m_strPath = folder + kept;
  }
  CString m_strName, m_strPath;
  int m_bUseGradient = 0, m_bEmboss = 1;
  COLORREF m_crBackground = 0, m_crNotFilled = 0, m_crStart = 0, m_crEnd = 0;
};

}  // namespace

CSuperProgressCtrl::CSuperProgressCtrl() : m_crBackground(GetSysColor(COLOR_BTNFACE)) {}

// Only the shape region is deleted here: the window region was handed to the window in Draw, and
// the bitmap handle belongs to m_picture.
CSuperProgressCtrl::~CSuperProgressCtrl() {
  if (m_hShape) DeleteObject(m_hShape);
}

// The style is the table row plus one: orientation 3 with a gradient matches the fourth row and
// gives 4. An orientation outside 0 to 3 gives 0, for which Fill paints nothing.
int CSuperProgressCtrl::StyleOf(int orientation, int gradient) {
  for (int i = 0; i < 8; ++i)
    if (styles[i][0] == orientation && styles[i][1] == (gradient ? 1 : 0)) return i + 1;
  return 0;
}

int CSuperProgressCtrl::OrientationOf(int style, int gradient) {
  // A stored style and gradient flag can contradict each other, so the row's flag is compared
  // before its orientation is trusted.
  if (style < 1 || style > 8 || styles[style - 1][1] != (gradient ? 1 : 0)) return -1;
  return styles[style - 1][0];
}

CAnimBase* CSuperProgressCtrl::Clone(CAnimBase*) {
  auto* copy = new CSuperProgressCtrl;
  copy->m_nMin = m_nMin;
  copy->m_nMax = m_nMax;
  copy->m_nPosition = m_nPosition;
  copy->m_crBackground = m_crBackground;
  copy->m_crStart = m_crStart;
  copy->m_crEnd = m_crEnd;
  copy->m_crNotFilled = m_crNotFilled;
  copy->m_nFillStyle = m_nFillStyle;
  copy->m_bEmboss = m_bEmboss;
  copy->m_strPictureName = m_strPictureName;
  copy->m_strPicturePath = m_strPicturePath;
  copy->m_bUseGradient = m_bUseGradient;
  copy->m_bUseParams = m_bUseParams;
  copy->m_strMinParam = m_strMinParam;
  copy->m_strMaxParam = m_strMaxParam;
  CopyBaseTo(copy);
  // Picture, bitmap handle and shape region are left out of the copy on purpose of ownership: two
  // objects holding one region would both delete it. The flag makes the copy load its own at its
  // first Draw.
  copy->m_bRebuild = 1;
  return copy;
}

void CSuperProgressCtrl::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The layout is fixed by this order, with the picture name in the middle of the numbers. Only
    // the name is stored, not the path.
    ar << int32_t(3) << int32_t(m_nMin) << int32_t(m_nMax) << int32_t(m_crBackground) << int32_t(m_crStart)
       << int32_t(m_crEnd) << m_strPictureName << int32_t(m_crNotFilled) << int32_t(m_bUseGradient)
       << int32_t(m_nFillStyle) << int32_t(m_bEmboss) << int32_t(m_bUseParams) << m_strMinParam << m_strMaxParam;
    SerializeBase(ar);
    return;
  }
  int32_t version = 0, lower = 0, upper = 0, back = 0, start = 0, end = 0, outside = 0, gradient = 0, style = 0,
          emboss = 0;
  ar >> version >> lower >> upper >> back >> start >> end >> m_strPictureName >> outside >> gradient >> style >>
      emboss;
  m_nMin = lower;
  m_nMax = upper;
  m_crBackground = COLORREF(back);
  m_crStart = COLORREF(start);
  m_crEnd = COLORREF(end);
  m_crNotFilled = COLORREF(outside);
  m_bUseGradient = gradient;
  m_nFillStyle = style;
  m_bEmboss = emboss;
  // The name alone: the main library looks for it in the project's folders.
  m_strPicturePath = m_strPictureName;
  m_bRebuild = 1;
  // Parameter names exist from version 2 on and the base class part from version 3 on, so older
  // data must stop earlier.
  if (version > 1) AnimReadParameterNames(ar, &m_bUseParams, &m_strMinParam, &m_strMaxParam);
  if (version > 2) SerializeBase(ar);
}

// The size is 50 by 50 until a Draw has loaded the picture.
void CSuperProgressCtrl::GetSize(int* width, int* height) {
  *width = m_hPicture ? m_picture.GetWidth() : 50;
  *height = m_hPicture ? m_picture.GetHeight() : 50;
}

void CSuperProgressCtrl::Bounds(int* lower, int* upper) const {
  *lower = m_bUseParams ? GetParameterValueInt(m_strMinParam, m_nMin) : m_nMin;
  *upper = m_bUseParams ? GetParameterValueInt(m_strMaxParam, m_nMax) : m_nMax;
}

void CSuperProgressCtrl::SetValue(float value, CString* variable) {
  if (m_bUseRunValue) GetValueAtTime(&value, variable);
  // Kept beside the truncated value because the range tests below compare the fraction too; a
  // missing value or NaN counts as 0.
  const double exact = AnimIsNA(value) || std::isnan(value) ? 0.0 : double(value);
  const int v = truncated(exact);
  int lower = 0, upper = 0;
  Bounds(&lower, &upper);
  int position = v;
  if (position > upper) position = upper;
  if (position < lower) position = lower;
  m_nPosition = position;
  // A value beyond the range grows it; the position follows from the next
  // value on.
  Bounds(&lower, &upper);
  bool grown = false;
  // With bounds 0 to 200 and a value of 250.7, the position stops at 200 and the maximum becomes
  // 250. Both fields are written, so a bound taken from a parameter is stored as well.
  if (upper < exact) {
    m_nMin = lower;
    m_nMax = v;
    grown = true;
  }
  if (lower > exact) {
    m_nMax = grown ? v : upper;
    m_nMin = v;
  }
}

// On success the caller owns both regions; on failure both are null. A picture made up entirely of
// the outside colour still succeeds, with empty regions.
bool CSuperProgressCtrl::BuildShape(HBITMAP picture, COLORREF outside, HRGN* shape, HRGN* window) {
  *shape = *window = nullptr;
  BITMAP bm{};
  if (!picture || !GetObjectW(picture, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  const int w = bm.bmWidth, h = bm.bmHeight;
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, picture, 0, UINT(h), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows <= 0) return false;
  // A 32-bit DIB pixel reads as 0xRRGGBB, while a COLORREF has red in the low byte, so the colour
  // is repacked: RGB(255, 128, 0) becomes 0xFF8000. The pixels' top byte is masked off when
  // compared.
  const uint32_t key = (uint32_t(GetRValue(outside)) << 16) | (uint32_t(GetGValue(outside)) << 8) | GetBValue(outside);
  *shape = CreateRectRgn(0, 0, 0, 0);
  *window = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = pixels.data() + size_t(y) * size_t(w);
    // Each row is cut into runs of shape pixels, one rectangle per run, which needs far fewer
    // region operations than one per pixel.
    for (int x = 0; x < w;) {
      if ((row[x] & 0xFFFFFF) == key) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && (row[x] & 0xFFFFFF) != key) ++x;
      HRGN run = CreateRectRgn(start, y, x, y + 1);
      CombineRgn(*shape, *shape, run, RGN_OR);
      DeleteObject(run);
      // Right and bottom edges are exclusive. Pixels 3 to 5 of row 2 give (3, 2, 6, 3) for the
      // shape and (2, 1, 7, 4) for the window. The extra pixel leaves room for the edge Emboss
      // paints just outside the shape.
      HRGN grown = CreateRectRgn(start - 1, y - 1, x + 1, y + 2);
      CombineRgn(*window, *window, grown, RGN_OR);
      DeleteObject(grown);
    }
  }
  return true;
}

// `d` is the position's distance from the lower bound and `span` the width of the range.
// Orientation 0 fills from the top, 1 from the right, 2 from the bottom and 3 from the left. The
// caller's clip region confines the paint to the shape.
void CSuperProgressCtrl::Fill(HDC dc, int W, int H, int d, int span) const {
  const long long n = (long long)span + 1;
  auto lengthwise = [&](int extent) -> int {
    if (n <= 0) return 0;  // a range turned round has no length to fill
    // Multiplied as long long before dividing, to keep precision without overflow. An extent of
    // 100 with d 50 and span 200 gives 102 * 50 / 201 = 25; a full bar gives 101, just past the
    // edge.
    return int(((long long)(extent + 2) * d) / n);
  };
  // From the end: the start of the fill; nothing for a range without span.
  auto from_end = [&](int extent) -> int {
    if (span <= 0) return extent;
    // With the same numbers the fill starts at 100 - 0.5 * 50 = 75. The result is limited before
    // the cast because d can far exceed a span that has shrunk since the value was set.
    const double at = extent - (double(extent) / span) * d;
    return std::isfinite(at) ? int(std::max(-1e6, std::min(1e6, at))) : extent;
  };
  const double r0 = GetRValue(m_crStart), g0 = GetGValue(m_crStart), b0 = GetBValue(m_crStart);
  auto running = [&](int extent) {
    // The colour step is spread over the whole extent, not the filled part, so a half-full bar
    // shows only half of the colour change.
    const double e = extent > 0 ? extent : 1;
    return std::array<double, 3>{(GetRValue(m_crEnd) - r0) / e, (GetGValue(m_crEnd) - g0) / e,
                                 (GetBValue(m_crEnd) - b0) / e};
  };
  auto colour_at = [&](double r, double g, double b) {
    return RGB(uint8_t(int(r) & 0xFF), uint8_t(int(g) & 0xFF), uint8_t(int(b) & 0xFF));
  };
  switch (m_nFillStyle) {
    case 1: AnimFillRect(dc, RECT{0, 0, W, lengthwise(H)}, m_crStart); break;
    case 2: AnimFillRect(dc, RECT{-1, 0, -1 + lengthwise(W) + 1, H}, m_crStart); break;
    case 3:
    case 4: {
      const bool rows = m_nFillStyle == 3;
      const auto step = running(rows ? H : W);
      double r = r0, g = g0, b = b0;
      const int last = lengthwise(rows ? H : W) - 1;
      // Starts one line outside the image, so that with d at 0 the only line painted is the
      // invisible one at -1.
      for (int i = -1; i <= last; ++i, r += step[0], g += step[1], b += step[2])
        AnimFillRect(dc, rows ? RECT{0, i, W, i + 1} : RECT{i, 0, i + 1, H}, colour_at(r, g, b));
      break;
    }
    case 5: {
      const int y0 = from_end(H);
      if (y0 < H) AnimFillRect(dc, RECT{0, std::max(0, y0), W, H}, m_crStart);
      break;
    }
    // The rectangle keeps the full width and slides in from the right; what lies beyond W falls
    // outside the image.
    case 6: AnimFillRect(dc, RECT{from_end(W), 0, W + from_end(W), H}, m_crStart); break;
    case 7: {
      const int y0 = from_end(H);
      const auto step = running(H);
      double r = r0, g = g0, b = b0;
      // Runs upwards from the bottom row, so the start colour stays at the bottom while the fill
      // grows.
      for (int y = H - 1; y >= std::max(1, y0 + 1); --y, r += step[0], g += step[1], b += step[2])
        AnimFillRect(dc, RECT{0, y, W, y + 1}, colour_at(r, g, b));
      break;
    }
    case 8: {
      const int x0 = from_end(W);
      const auto step = running(W);
      double r = r0, g = g0, b = b0;
      // The start colour sits at the moving edge here and travels with it, unlike style 7.
      // Starting no lower than -1 avoids looping over a long stretch left of the image.
      for (int x = std::max(x0, -1); x <= W; ++x, r += step[0], g += step[1], b += step[2])
        AnimFillRect(dc, RECT{x, 0, x + 1, H}, colour_at(r, g, b));
      break;
    }
    default: break;
  }
}

void CSuperProgressCtrl::Emboss(HDC dc) const {
  const int w = m_picture.GetWidth(), h = m_picture.GetHeight();
  if (w <= 0 || h <= 0) return;
  std::vector<uint32_t> p(size_t(w) * size_t(h));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, m_hPicture, 0, UINT(h), p.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows <= 0) return;
  auto at = [&](int x, int y) { return p[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; };
  // The outside colour is the top left pixel's, not m_crNotFilled as in BuildShape, so the edge
  // follows the shape only if that corner has the colour not to be filled.
  const uint32_t k = at(0, 0);
  // Dark above and left of the shape, light below and right.
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (at(x, y) != k) continue;
        // Looks diagonally from an outside pixel to its neighbour. A lone shape pixel at (5, 5)
        // makes (4, 4) black and (6, 6) white; a pixel that qualifies in both passes ends up
        // white.
        const int nx = pass == 0 ? x + 1 : x - 1, ny = pass == 0 ? y + 1 : y - 1;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || at(nx, ny) == k) continue;
        SetPixel(dc, x, y, pass == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
      }
}

void CSuperProgressCtrl::Draw(CDC* cdc, CWnd* host) {
  HDC target = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!target || !host) return;
  int lower = 0, upper = 0;
  Bounds(&lower, &upper);
  // The position's distance from the lower bound and the range's span, both
  // worked out wide: a bound at the end of the int range would overflow.
  auto narrowed = [](long long v) { return int(std::clamp(v, -2147483647LL, 2147483646LL)); };
  const int d = narrowed((long long)m_nPosition - lower);
  const int span = narrowed((long long)upper - lower);
  if (!m_strPicturePath.IsEmpty() && m_bRebuild) {
    // Lowered before loading, so a picture that cannot be loaded is not tried again at every Draw
    // but only once the flag is raised anew.
    m_bRebuild = 0;
    m_picture.DeleteObject();
    if (m_hShape) DeleteObject(m_hShape);
    m_hShape = nullptr;
    m_hPicture = m_picture.LoadImageHandle(m_strPicturePath.GetString(), cdc);
    HRGN window = nullptr;
    if (m_hPicture && BuildShape(m_hPicture, m_crNotFilled, &m_hShape, &window)) {
      ::SetWindowRgn(host->GetSafeHwnd(), window, TRUE);  // the window owns it now
    } else {
      // Without a usable picture the window gets its full rectangle back, and the null handle
      // makes Draw stop below.
      m_hPicture = nullptr;
      ::SetWindowRgn(host->GetSafeHwnd(), nullptr, TRUE);
    }
  }
  if (!m_hPicture) return;
  RECT c{};
  ::GetClientRect(host->GetSafeHwnd(), &c);
  const int W = c.right - c.left, H = c.bottom - c.top;
  anim_layer image;
  if (!image.Make(target, W, H)) return;
  AnimFillRect(image.dc, RECT{0, 0, W, H}, m_crBackground);
  SaveDC(image.dc);
  // The region is in picture pixels while Fill measures the client area; the two agree when the
  // window has the size GetSize reports.
  if (m_hShape) SelectClipRgn(image.dc, m_hShape);
  Fill(image.dc, W, H, d, span);
  // The clip has to go before Emboss, whose pixels all lie outside the shape and would be cut
  // away.
  RestoreDC(image.dc, -1);
  if (m_bEmboss == 1) Emboss(image.dc);
  BitBlt(target, 0, 0, W, H, image.dc, 0, 0, SRCCOPY);
}

int CSuperProgressCtrl::EditProperties(CWnd* parent) {
  CBarDlg range;
  CCustomShpDlg1 colours;
  CGeneralDialog general;
  range.m_dFrom = m_nMin;
  range.m_dTo = m_nMax;
  // This is -1 when style and gradient flag disagree. If it is still negative at the write-back,
  // the stored style is left alone.
  range.m_nOrientation = OrientationOf(m_nFillStyle, m_bUseGradient);
  range.m_bUseParams = m_bUseParams;
  range.m_strFromParam = m_strMinParam;
  range.m_strToParam = m_strMaxParam;
  colours.m_crBackground = m_crBackground;
  colours.m_crStart = m_crStart;
  colours.m_crEnd = m_crEnd;
  colours.m_crNotFilled = m_crNotFilled;
  colours.m_strName = m_strPictureName;
  colours.m_strPath = m_strPicturePath;
  colours.m_bUseGradient = m_bUseGradient;
  colours.m_bEmboss = m_bEmboss;
  LoadGeneralPage(&general);
  CAnimSheet sheet(u"Custom Shape Control", parent, [&] {
    StoreGeneralPage(&general);
    m_nMin = truncated(range.m_dFrom);
    m_nMax = truncated(range.m_dTo);
    m_crBackground = colours.m_crBackground;
    m_crStart = colours.m_crStart;
    m_crEnd = colours.m_crEnd;
    m_strPictureName = colours.m_strName;
    m_strPicturePath = colours.m_strPath;
    m_bUseGradient = colours.m_bUseGradient;
    m_bEmboss = colours.m_bEmboss;
    m_crNotFilled = colours.m_crNotFilled;
    m_bUseParams = range.m_bUseParams;
    m_strMinParam = range.m_strFromParam;
    m_strMaxParam = range.m_strToParam;
    // StyleOf needs the gradient flag just taken from the colours page, so this comes after that
    // assignment.
    if (range.m_nOrientation >= 0) m_nFillStyle = StyleOf(range.m_nOrientation, m_bUseGradient);
    m_bRebuild = 1;
  });
  sheet.AddPage(&range);
  sheet.AddPage(&colours);
  sheet.AddPage(&general);
  const INT_PTR result = sheet.Run();
  // Raised even if the callback never ran, so the next Draw with a picture path reloads the bitmap
  // and sets the window's region again.
  m_bRebuild = 1;
  return int(result);
}
