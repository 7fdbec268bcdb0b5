/*
 * Answers the plug-in's requests from tables a test fills, and carries objects through memory
 * archives and bitmaps. scoped_main points the application's command procedure at answer, which
 * looks into the one fake_main held in `current` and passes requests it has no table for to
 * `other`. Store and Load run an object's Serialize over a memory file, while record builds the
 * same byte forms by hand for comparison. The drawing helpers paint through a temporary window,
 * and the last helpers find controls or act on them as a user would.
 */
#include "anim/tests/anim_test_support.h"

#include <cstring>

#include "common/control_records.h"
#include "common/general_container.h"
#include "tests/support/user_input.h"

namespace anim_test {

namespace {

// Not owned. One slot serves the whole program, so scoped_main objects must not overlap: the first
// to end clears it for the other as well.
fake_main* current = nullptr;

int answer(int code, intptr_t sub, void* data) {
  fake_main* m = current;
  if (!m) return -1;
  if (code == 107) {
    // For this code the request travels in `sub`, not in `data`. A name missing from the table
    // yields AnimNA() and 0.
    auto* value = reinterpret_cast<DELVOVALUE*>(sub);
    auto it = m->parameters.find(value->strName.str());
    value->fValue = it == m->parameters.end() ? AnimNA() : it->second;
    return it == m->parameters.end() ? 0 : 1;
  }
  if (code == 109 && sub == 20) {
    if (!m->engine) return -1;
    std::memcpy(data, m->engine_times, sizeof m->engine_times);
    return 3;
  }
  if (code == 109 && sub == 5) {
    auto* list = static_cast<CStringArray*>(data);
    for (const std::u16string& r : m->runs) list->Add(r.c_str());
    return int(m->runs.size());
  }
  if (code == 109 && sub == 2) {
    auto* request = static_cast<CTrevikData*>(data);
    // Noted before the check for an empty series, so a test sees which file was asked for even
    // when the answer is 0.
    m->requested_runs.push_back(request->strRunFile.str());
    if (m->times.empty()) return 0;
    request->SetSeries(m->times.data(), m->values.data(), int(m->times.size()));
    return int(m->times.size());
  }
  if (code == 103 && sub == 5) {
    auto* request = static_cast<GENERALCONTAINER*>(data);
    auto* combo = static_cast<CWnd*>(request->pData);
    combo->SendMessage(CB_RESETCONTENT, 0, 0);
    for (const std::u16string& p : m->parameter_list)
      combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
    return int(m->parameter_list.size());
  }
  return m->other ? m->other(code, sub, data) : -1;
}

}  // namespace

scoped_main::scoped_main(fake_main* main) {
  current = main;
  app.m_pfnCommandProc = answer;
}

scoped_main::~scoped_main() { current = nullptr; }

// Low byte first. The unsigned cast makes the shift bring in zeros for negative values too: -2
// gives FE FF FF FF.
record& record::i32(int32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return *this;
}
record& record::i16(int16_t v) {
  bytes.push_back(uint8_t(v));
  bytes.push_back(uint8_t(uint16_t(v) >> 8));
  return *this;
}
record& record::u8(uint8_t v) {
  bytes.push_back(v);
  return *this;
}
record& record::f32(float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  return i32(int32_t(bits));
}
record& record::f64(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
  return *this;
}
record& record::str(const std::u16string& s) {
  // The archive's form of a wide string: FF, FFFE, then the length.
  bytes.push_back(0xFF);
  bytes.push_back(0xFE);
  bytes.push_back(0xFF);
  // Lengths count 16-bit units. Below 255 one byte is enough; otherwise FF announces a two-byte
  // length, so 300 is written as FF 2C 01.
  if (s.size() < 0xFF) {
    bytes.push_back(uint8_t(s.size()));
  } else {
    bytes.push_back(0xFF);
    bytes.push_back(uint8_t(s.size()));
    bytes.push_back(uint8_t(s.size() >> 8));
  }
  for (char16_t c : s) {
    bytes.push_back(uint8_t(c));
    bytes.push_back(uint8_t(c >> 8));
  }
  return *this;
}
record& record::base(int32_t use, int32_t from_engine, float time, int32_t choice, int32_t version) {
  return i32(version).i32(use).i32(from_engine).f32(time).i32(choice);
}

std::vector<uint8_t> Store(CAnimBase* anim) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    anim->Serialize(ar);
    // Closing flushes the archive's buffer into the file, so the length taken below covers the
    // whole record.
    ar.Close();
  }
  const ULONGLONG size = file.GetLength();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.SeekToBegin();
  file.Read(bytes.data(), UINT(size));
  return bytes;
}

bool Load(CAnimBase* anim, const std::vector<uint8_t>& bytes, bool* whole) {
  CMemFile file;
  file.Write(bytes.data(), UINT(bytes.size()));
  file.SeekToBegin();
  try {
    CArchive ar(&file, CArchive::load);
    anim->Serialize(ar);
    // Asks for one byte more: getting none means Serialize stopped exactly at the end. When the
    // archive throws, `whole` keeps its old value.
    if (whole) {
      uint8_t extra = 0;
      *whole = ar.Read(&extra, 1) == 0;
    }
    ar.Close();
    return true;
  } catch (const CArchiveException&) {
    return false;
  }
}

// The caller owns the returned bitmap and must delete it.
HBITMAP DrawKind(CAnimBase* anim, int width, int height) {
  CWnd host;
  if (!host.CreateEx(0, AfxRegisterWndClass(0), u"Animation", WS_POPUP, CRect(0, 0, width, height), nullptr, 0))
    return nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  CDC cdc;
  cdc.Attach(dc);
  anim->Draw(&cdc, &host);
  // Without the detach, the CDC's destructor would delete the device context as well as DeleteDC
  // below.
  cdc.Detach();
  SelectObject(dc, old);
  DeleteDC(dc);
  host.DestroyWindow();
  return bitmap;
}

HBITMAP DrawAtTwoValues(CAnimBase* anim, int width, int height, float first, float second) {
  CString name = u"Value";
  const int gap = 4;
  HDC screen = GetDC(nullptr);
  HBITMAP both = CreateCompatibleBitmap(screen, 2 * width + gap, height);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, both);
  RECT all{0, 0, 2 * width + gap, height};
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  const float values[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    anim->SetValue(values[i], &name);
    HBITMAP one = DrawKind(anim, width, height);
    if (!one) continue;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ o = SelectObject(src, one);
    // With a width of 30 the drawings start at x = 0 and x = 34, which leaves columns 30 to 33
    // grey.
    BitBlt(dc, i * (width + gap), 0, width, height, src, 0, 0, SRCCOPY);
    SelectObject(src, o);
    DeleteDC(src);
    DeleteObject(one);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return both;
}

}  // namespace anim_test

namespace anim_test {

// Searches depth first, because GetDlgItem looks at direct children only. If an id occurs twice,
// the first one met wins.
HWND FindItem(HWND root, int id) {
  for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id) return child;
    if (HWND deeper = FindItem(child, id)) return deeper;
  }
  return nullptr;
}

void SetItemText(HWND sheet, int id, const char16_t* text) { delvo_test::type_into(sheet, id, text); }

void Click(HWND sheet, int id) { delvo_test::click_item(sheet, id); }

void ShowPage(HWND sheet, int index) { delvo_test::click_tab(sheet, index); }

}  // namespace anim_test
