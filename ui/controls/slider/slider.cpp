/*
 * Converts between the integer thumb positions of a trackbar and a floating model value.
 * ApplyRange picks the scale m_nSF and the integer range, and both SetPositionFromValue and
 * OnPositionChanged convert with that scale, so the range has to be applied before a position is
 * set or read. Keyboard, mouse and wheel input ends in OnPositionChanged, which writes the model;
 * UpdateOthers and RegisterInGroup go the other way and bring the model's value to the thumb. The
 * slider also owns its value label and the captured picture beneath it, and the destructor
 * releases both.
 */
#include "ui/controls/slider/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/controls.h"
#include "platform/win32/trackbar.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/slider/slider_label.h"
#include "ui/controls/text_macros.h"

IMPLEMENT_SERIAL(CSlider, CControlText, VERSIONABLE_SCHEMA | 20)

namespace {
constexpr char16_t SPECIAL_TIME[] = u"\u00AB\u00ABDELVO\u00BBSPECIAL TIME\u00BB";
}  // namespace

// One flag for all sliders, returned by reference so that callers can set it. While it is true,
// CaptureParentBackground takes no picture for any slider.
bool& SliderMoving() {
  static bool moving = false;
  return moving;
}

CSlider::CSlider() { ResetDefaults(); }

CSlider::CSlider(CPoint point) {
  ResetDefaults();
  nLeft = point.x;
  nTop = point.y;
  nWidth = 100;
  nHeight = 30;
}

CSlider::~CSlider() {
  DeleteValueLabel();
  ReleaseBackground();
}

void CSlider::ResetDefaults() {
  CControlText::ResetDefaults();
  m_slider = PROP_SLIDER();
  m_prop.pTypeData = &m_slider;
  m_prop.dwStyle = WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS;
  m_nSF = 1;
}

// In tick mode a thumb position counts whole ticks: bounds 0 and 10 with a tick of 2 give
// positions 0 to 5. The test against zero is what allows ApplyRange and SetPositionFromValue to
// divide by fTickFreq.
bool CSlider::TickMode() const {
  return (m_slider.bShowTicks || m_slider.bSnapToTicks) && m_slider.fTickFreq != 0.0f;
}

CString CSlider::ActiveParameter() {
  if (m_slider.bSetSpecialTime) return SPECIAL_TIME;
  if (ControlServices().GetEngineStatus() == 5 && !m_slider.strGameParameter.IsEmpty())
    return m_slider.strGameParameter;
  return m_slider.strParameter;
}

BOOL CSlider::GetSumValue(float* value, CString* variable) {
  *value = m_slider.value;
  *variable = ActiveParameter();
  return TRUE;
}

// The record's limits are the fallback for each end separately, so one end may come from a
// parameter and the other from the record. Lower may be greater than upper: that is a reversed
// slider.
void CSlider::GetBounds(float* lower, float* upper) {
  *lower = m_slider.fMin;
  *upper = m_slider.fMax;
  if (!m_slider.bUseParameterBounds) return;
  float v = CONTROL_NA;
  if (GetValueWithReferences(m_slider.strMinParameter, &v) == 1 && v != CONTROL_NA) *lower = v;
  // Reset, so that the first parameter's value cannot pass for the second's when the second lookup
  // finds nothing.
  v = CONTROL_NA;
  if (GetValueWithReferences(m_slider.strMaxParameter, &v) == 1 && v != CONTROL_NA) *upper = v;
}

void CSlider::ApplyRange() {
  float lower = 0, upper = 0;
  GetBounds(&lower, &upper);
  const bool ticks = TickMode();
  const float tick = m_slider.fTickFreq;
  float span = ticks ? (upper - lower) / tick : upper - lower;
  // Reversed bounds give a negative span, but the trackbar's range must be positive;
  // OnPositionChanged restores the direction.
  span = std::fabs(span);
  // The finer the tick, the more positions per unit. A tick of zero or less gets the finest scale.
  if (tick <= 0.0f || tick < 0.001f) {
    m_nSF = 10000;
  } else if (tick < 0.01f) {
    m_nSF = 1000;
  } else if (static_cast<double>(tick) < static_cast<double>(0.1f)) {
    m_nSF = 100;
  } else if (tick < 1.0f) {
    m_nSF = 10;
  } else {
    m_nSF = 1;
  }
  // A position is already one whole tick here, so the scale chosen above must not be applied on
  // top of it.
  if (ticks) m_nSF = 1;
  // Stored, like m_nSF, before the window check: the conversions and ReapplyRangeIfBoundsChanged
  // rely on them even when there is no trackbar yet.
  m_slider.fLastMin = lower;
  m_slider.fLastMax = upper;
  if (!GetSafeHwnd()) return;
  const int scaled_tick = static_cast<int>(static_cast<float>(m_nSF) * tick);
  SendMessage(TBM_SETTICFREQ, scaled_tick, 0);
  SendMessage(TBM_SETLINESIZE, 0, scaled_tick);
  if (!m_slider.bShowTicks) ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(GetControlStyle() | TBS_NOTICKS));
  // The range can pass 16 bits (a span of 10 at 10000 per unit): set as
  // two 32-bit ends.
  const double top = static_cast<double>(m_nSF) * static_cast<double>(span);
  // A range of no number (a parameter's bounds) is no range.
  const int maximum = !(top >= 0.0) ? 0 : top >= 2147483647.0 ? 2147483647 : static_cast<int>(top);
  // Positions start at zero whatever the lower bound is; OnPositionChanged adds the bound back.
  SendMessage(TBM_SETRANGEMIN, FALSE, 0);
  SendMessage(TBM_SETRANGEMAX, FALSE, maximum);
  SendMessage(TBM_SETTICFREQ, ticks ? 1 : static_cast<int>(tick), 0);
  // A click on the channel or an arrow key moves the thumb one tick, in
  // positions: one in tick mode, the scaled tick otherwise. The tick itself
  // (0.005, say) cut to a whole number of positions was 0, and a click
  // moved nothing.
  const int step = ticks ? 1 : std::max(scaled_tick, 1);
  SendMessage(TBM_SETLINESIZE, 0, step);
  SendMessage(TBM_SETPAGESIZE, 0, step);
}

// A vertical trackbar has its minimum at the top, so the position is mirrored to make upwards mean
// more: in a range of 0 to 100 a raw 30 becomes 70. SetPositionFromValue mirrors the same way, and
// the two must stay in step.
int CSlider::GetPosition() {
  if (!GetSafeHwnd()) return 0;
  int pos = static_cast<int>(SendMessage(TBM_GETPOS, 0, 0));
  if (GetControlStyle() & TBS_VERT) {
    pos = static_cast<int>(SendMessage(TBM_GETRANGEMIN, 0, 0) + SendMessage(TBM_GETRANGEMAX, 0, 0)) - pos;
  }
  return pos;
}

void CSlider::SetPositionFromValue() {
  PROP_SLIDER& s = m_slider;
  float min_param = CONTROL_NA;
  if (s.bUseParameterBounds) GetValueWithReferences(s.strMinParameter, &min_param);
  // An unset value starts at the minimum parameter's value, at 0 when that parameter has none, or
  // at fMin when parameter bounds are off.
  if (s.value == CONTROL_NA) s.value = s.bUseParameterBounds ? (min_param == CONTROL_NA ? 0.0f : min_param) : s.fMin;
  const float lower = s.bUseParameterBounds && min_param != CONTROL_NA ? min_param : s.fMin;
  double pos;
  if (TickMode()) {
    pos = (s.value - lower) / s.fTickFreq;
  } else {
    const float a = static_cast<float>(m_nSF) * s.value;
    const float b = static_cast<float>(m_nSF) * lower;
    // Subtracting a half and rounding up gives the nearest position, with halves going down: 2.5
    // becomes 2 and 2.6 becomes 3.
    pos = std::ceil(static_cast<double>(a) - static_cast<double>(b) - 0.5);
  }
  // Limits are tested before the cast, because converting a double outside the int range is
  // undefined. The absolute value serves reversed sliders: from a lower bound of 10, a value of 4
  // lies at -6 and becomes position 6.
  int position = std::isnan(pos) ? 0
                 : pos >= 2147483647.0 || pos <= -2147483647.0 ? 2147483647
                                                               : std::abs(static_cast<int>(pos));
  UpdateValueLabel();
  if (!GetSafeHwnd()) return;
  if (GetControlStyle() & TBS_VERT)
    position = static_cast<int>(SendMessage(TBM_GETRANGEMIN, 0, 0) + SendMessage(TBM_GETRANGEMAX, 0, 0)) - position;
  SendMessage(TBM_SETPOS, TRUE, position);
}

void CSlider::OnPositionChanged() {
  SliderMoving() = true;
  // Clears the flag even if a call below leaves by an exception; otherwise no slider could capture
  // its background again.
  struct clear_flag {
    ~clear_flag() { SliderMoving() = false; }
  } clear;
  // The inverse of SetPositionFromValue, as a distance from the lower bound: position 37 at scale
  // 10 is 3.7.
  const double a = TickMode() ? static_cast<double>(GetPosition()) * m_slider.fTickFreq
                              : static_cast<double>(GetPosition()) / m_nSF;
  float lower = 0, upper = 0;
  GetBounds(&lower, &upper);
  float next;
  if (lower <= upper) {
    next = static_cast<float>(lower + a);
    // The bounds have just been read afresh and can be tighter than the range the trackbar was
    // last given.
    if (next > upper) next = upper;
  } else {
    // A reversed slider runs from its lower bound downwards, never past
    // its upper one.
    next = static_cast<float>(lower - a);
    if (next < upper) next = upper;
  }
  // Mouse moves and key presses that leave the value as it was send nothing to the model or to
  // other controls.
  if (next != m_slider.value) {
    // Stored before anyone is told, so that an UpdateOthers reaching this slider reads back an
    // equal value and leaves the thumb alone.
    m_slider.value = next;
    SetModelValue(this, ActiveParameter(), next, FALSE);
    if (m_prop.bUpdateOthers) {
      // The qualified call skips this class's own override, which would read the model again.
      CControlText::UpdateOthers(NOTIFY_VALUE_CHANGED);
    } else {
      RefreshSumGroup(this);
    }
  }
  SliderMoving() = false;
  UpdateValueLabel();
}

void CSlider::ReapplyRangeIfBoundsChanged() {
  if (!m_slider.bUseParameterBounds) return;
  float lower = 0, upper = 0;
  GetBounds(&lower, &upper);
  if (lower != m_slider.fLastMin || upper != m_slider.fLastMax) ApplyRange();
}

// CONTROL_NA remains the answer when the lookup stores nothing. The special time is fetched by its
// fixed name, other names through GetValueWithReferences.
float CSlider::ModelValue() {
  float v = CONTROL_NA;
  if (m_slider.bSetSpecialTime) {
    GetModelValue(SPECIAL_TIME, &v);
  } else {
    GetValueWithReferences(ActiveParameter(), &v);
  }
  return v;
}

int CSlider::UpdateOthers(int code) {
  const float v = ModelValue();
  // Has to come before the thumb is set, since a new range can change both the scale and the
  // mirror point of a vertical slider.
  ReapplyRangeIfBoundsChanged();
  if (v != CONTROL_NA && v != m_slider.value) {
    m_slider.value = v;
    SetPositionFromValue();
  }
  return CControlText::UpdateOthers(code);
}

// The class name passed in is ignored: a slider's window is a trackbar whatever the caller asks
// for.
BOOL CSlider::CreateControlWindow(CWnd* parent, const char16_t*) {
  return CControlFill::CreateControlWindow(parent, TRACKBAR_CLASSW) == 1 ? TRUE : FALSE;
}

void CSlider::RegisterInGroup() {
  CControlText::RegisterInGroup();
  // Gives SetPositionFromValue its scale and range; SetControlProperty calls this whole method
  // again after changing a limit for the same reason.
  ApplyRange();
  // A slider just bound (its window made again by the property sheet) shows
  // its variable's value at once, not the value it held before the first
  // run.
  if (const float v = ModelValue(); v != CONTROL_NA) m_slider.value = v;
  SetPositionFromValue();
  // Made last, so that its first text is already the value read above.
  CreateValueLabel();
}

void CSlider::ApplyStyles(BOOL) {
  // The parent is fetched first, because it can no longer be asked for once the window is
  // destroyed.
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (!parent) return;
  DeleteValueLabel();
  DestroyWindow();
  CreateControlWindow(parent, nullptr);
  MarkDocumentModified();
  if (GetSafeHwnd()) SendMessage(WM_KILLFOCUS, 0, 0);
}

BOOL CSlider::MoveControl(const CRect& rect, BOOL snap) {
  const BOOL r = CControlText::MoveControl(rect, snap);
  PlaceValueLabel();
  return r;
}

void CSlider::ScaleControl(float fx, float fy) {
  CControlText::ScaleControl(fx, fy);
  PlaceValueLabel();
}

int CSlider::SetControlProperty(GENERALCONTAINER* container) {
  if (container && container->pData) {
    const CString& verb = *static_cast<CString*>(container->pData);
    const CString arg = container->pName ? *static_cast<CString*>(container->pName) : CString();
    const bool lower = verb.CompareNoCase(u"SetLBound") == 0;
    if (lower || verb.CompareNoCase(u"SetUBound") == 0) {
      float v = 0;
      // Text that does not begin with a number leaves the limit as it was, yet the verb still
      // counts as handled.
      if (std::sscanf(arg.ToUtf8().c_str(), "%f", &v) == 1) {
        (lower ? m_slider.fMin : m_slider.fMax) = v;
        RegisterInGroup();
      }
      return 1;
    }
  }
  // Past its own verbs the slider answers the fill verbs (and theirs).
  return CControlFill::SetControlProperty(container);
}

void CSlider::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  // Only the record is copied here. The label, the captured picture and m_nSF belong to each
  // slider and are rebuilt by it.
  if (auto* t = dynamic_cast<CSlider*>(target)) t->m_slider = m_slider;
  CControlText::CopyProperties(target, offset, dx, dy);
}

// --- the value label

CString CSlider::ValueLabelText() {
  CString number;
  if (m_slider.value == CONTROL_NA) return u"Error!";
  // A format that is not exactly one floating conversion is not handed to
  // printf: it shows as written.
  if (!number.FormatNumber(m_slider.strFormat, m_slider.value)) number = m_slider.strFormat;
  // The output is bounded as the label's buffer was (33 characters).
  if (number.GetLength() > 33) number = number.Left(33);
  // An empty number shows as an error instead of a bare prefix and suffix.
  if (number.IsEmpty()) return u"Error!";
  // Joined after the cut, so the limit of 33 characters applies to the number alone.
  return m_slider.strPrefix + number + m_slider.strSuffix;
}

int CSlider::CreateValueLabel() {
  if (!m_slider.bDisplayValue) return 0;
  DeleteValueLabel();
  if (!GetSafeHwnd() || !GetParent()) return 0;
  m_pLabel = new CSliderValueLabel(this);
  if (!m_pLabel->Create(GetParent())) {
    // Deletes the object as well, so after a failure m_pLabel is null and not a label without a
    // window.
    DeleteValueLabel();
    return 0;
  }
  UpdateValueLabel();
  return 1;
}

void CSlider::UpdateValueLabel() {
  if (!m_pLabel || !GetSafeHwnd()) return;
  // SetLabel returns early for unchanged text, so the label is placed separately afterwards.
  m_pLabel->SetLabel(ValueLabelText());
  PlaceValueLabel();
}

void CSlider::PlaceValueLabel() {
  if (!m_pLabel || !m_pLabel->GetSafeHwnd()) return;
  m_pLabel->Place(GetControlRect());
}

// The window goes before the object that handles its messages. Nulling the pointer lets the
// destructor, ApplyStyles and CreateValueLabel call this whether or not a label exists.
void CSlider::DeleteValueLabel() {
  if (!m_pLabel) return;
  if (m_pLabel->GetSafeHwnd()) m_pLabel->DestroyWindow();
  delete m_pLabel;
  m_pLabel = nullptr;
}

// --- drawing over the screen's picture

void CSlider::ReleaseBackground() {
  m_background.DeleteObject();
  m_bHaveBackground = false;
}

// `dc` must use the parent's coordinates, because the control's rectangle is copied from it. A
// picture once taken is kept until ReleaseBackground or a call with `force` equal to 1.
void CSlider::CaptureParentBackground(CDC* dc, BOOL force) {
  if (SliderMoving() || !(m_prop.dwStyleEx & WS_EX_TRANSPARENT) || !dc) return;
  if (m_bHaveBackground && force != 1) return;
  ReleaseBackground();
  const CRect r = GetControlRect();
  HDC source = dc->GetSafeHdc();
  HBITMAP bitmap = ::CreateCompatibleBitmap(source, r.Width(), r.Height());
  HDC memory = ::CreateCompatibleDC(source);
  // The previous object is selected back before the memory DC is deleted, which frees the bitmap
  // for use in another DC.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, r.Width(), r.Height(), source, r.left, r.top, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  // m_background owns the bitmap from here on, and ReleaseBackground deletes it.
  m_background.Attach(make_handle<HGDIOBJ>(handle_id(bitmap)));
  m_bHaveBackground = true;
}

void CSlider::DrawTransparentChannel(HDC dc) {
  // The picture is fetched on the first draw that needs it. The capture can decline, for instance
  // while a thumb is moving, hence the second test below.
  if (!m_bHaveBackground && GetSafeHwnd() && GetParent()) {
    CWnd* parent = GetParent();
    HDC parent_dc = ::GetDC(parent->GetSafeHwnd());
    CaptureParentBackground(CDC::FromHandle(parent_dc), FALSE);
    ::ReleaseDC(parent->GetSafeHwnd(), parent_dc);
  }
  if (!m_bHaveBackground) return;
  // The channel is the first part drawn after the fill: the picture goes
  // over the fill, and the channel, ticks and thumb over the picture.
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HDC memory = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(memory, m_background.m_hObject);
  ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

LRESULT CSlider::OnCustomDraw(NMCUSTOMDRAW* draw) {
  switch (draw->dwDrawStage) {
    // Without this answer the trackbar sends no notification for its single parts, and the channel
    // stage below would not arrive.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      if (draw->dwItemSpec == TBCD_CHANNEL) DrawTransparentChannel(draw->hdc);
      return CDRF_DODEFAULT;
    default: return 0;
  }
}

BOOL CSlider::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_NOTIFY && (m_prop.dwStyleEx & WS_EX_TRANSPARENT)) {
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    // NMCUSTOMDRAW begins with an NMHDR, so the code is checked before the pointer is read as the
    // larger structure.
    if (header && header->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
      const LRESULT r = OnCustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(lparam));
      if (result) *result = r;
      return TRUE;
    }
  }
  return CControlText::OnChildNotify(message, wparam, lparam, result);
}

// --- input

LRESULT CSlider::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: return 0;
    case WM_KEYDOWN: {
      // The trackbar moves its thumb first and the position is read afterwards. The handle is
      // tested again because handling a message can end in the window being destroyed.
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      if (GetSafeHwnd()) OnPositionChanged();
      return r;
    }
    case WM_MOUSEMOVE: {
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      // An exact comparison: a drag with Shift or Ctrl also held does not match, and its value is
      // taken at the release.
      if (wparam == MK_LBUTTON && GetSafeHwnd()) {
        control_services& s = ControlServices();
        // While a run is going the value follows the thumb only when the
        // project lets sliders simulate on change; else at the release.
        if (s.GetEngineStatus() < 8 || s.CommandProc(104, 67, nullptr) == 1) OnPositionChanged();
      }
      return r;
    }
    case WM_LBUTTONUP: {
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      // In design mode a release neither writes the model nor runs the script.
      if (!GetSafeHwnd() || IsDesignMode()) return r;
      OnPositionChanged();
      if (!m_prop.strScriptFunc.IsEmpty()) RunControlScript(this, m_prop.strScriptFunc);
      return r;
    }
    case WM_MOUSEWHEEL: {
      // Read before the base class sees the wheel and set again after it, so the trackbar's own
      // wheel movement is replaced, not added to.
      const int raw = static_cast<int>(SendMessage(TBM_GETPOS, 0, 0));
      // The high word is signed; without the cast a turn towards the user would look positive.
      const short delta = static_cast<short>(HIWORD(wparam));
      const int next = static_cast<int>(delta > 0 ? raw + m_slider.fTickFreq : raw - m_slider.fTickFreq);
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      if (!GetSafeHwnd()) return r;
      SendMessage(TBM_SETPOS, TRUE, next);
      OnPositionChanged();
      return r;
    }
    default: break;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}
