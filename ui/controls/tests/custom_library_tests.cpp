// The custom control with the customer's library present (its stand-in
// makes objects of the kinds "Bar" and "Sink"): the object comes with the
// control, shows the values of the variables it names, sets model values
// back through the callback, filters messages and stores its data.
#include "platform/win32/loader.h"
#include "platform/window/pump.h"
#include "tests/support/fixture_folder.h"
#include "ui/controls/custom_control/custom_control.h"
#include "ui/controls/tests/record_builder.h"

namespace {

class custom_library : public controls_test {
 protected:
  void SetUp() override {
    controls_test::SetUp();
    HMODULE module = LoadLibraryW(CString((delvo_test::fixture_folder("fake_plugins") + "libCustextU.so").c_str()));
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(LoadCustomLibrary(module), 1);
    ASSERT_TRUE(IsCustomLibraryLoaded());
  }
  void TearDown() override {
    UnloadCustomLibrary();
    controls_test::TearDown();
  }
  // A custom control of `kind` at (10, 10), 150 x 100, on `screen` beside
  // a slider of the same variable, both with their windows.
  CCustomControl* Place(test_screen& screen, const char16_t* kind, CTestSlider** slider = nullptr) {
    auto* custom = new CCustomControl;
    custom->PlaceAt(CPoint(10, 10));
    custom->m_custom.strKind = kind;
    screen.doc()->AddControl(custom);
    auto* other = new CTestSlider;
    other->variable = u"Birth rate";
    other->nLeft = 200;
    screen.doc()->AddControl(other);
    if (slider) *slider = other;
    screen.view->CreateScreenControls(FALSE);
    custom->RegisterInGroup();
    screen.frame.ShowWindow(SW_SHOW);
    pump_until_idle();
    return custom;
  }
  static POINT At(CWnd* control, int x) {
    POINT p{x, 5};
    ::ClientToScreen(control->GetSafeHwnd(), &p);
    return p;
  }
  static void Click(CWnd* control, int x) {
    plat_inject_mouse_move(At(control, x));
    plat_inject_click(At(control, x));
    pump_until_idle();
  }
  static void Button(CWnd* control, int x, bool down) {
    plat_inject_mouse_move(At(control, x));
    plat_inject_mouse_button(plat_mouse_button::left, down, At(control, x));
    pump_until_idle();
  }
  static void Move(CWnd* control, int x) {
    plat_inject_mouse_move(At(control, x));
    pump_until_idle();
  }
  // The bar's pixel at `x` of the control's client area, after painting.
  static COLORREF PixelAt(CWnd* control, int x) {
    control->Invalidate();
    control->UpdateWindow();
    HDC dc = ::GetDC(control->GetSafeHwnd());
    const COLORREF c = ::GetPixel(dc, x, 50);
    ::ReleaseDC(control->GetSafeHwnd(), dc);
    return c;
  }
  // The object's own data, as it stores it.
  static std::vector<BYTE> ObjectBytes(CCustomBase* object) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      object->Serialize(ar);
      ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
  }
  const COLORREF face = RGB(230, 240, 250), bar = RGB(20, 60, 160);
};

TEST_F(custom_library, the_object_shows_its_variable_after_an_update_from_outside_and_sets_it_from_a_click) {
  test_screen screen;
  CTestSlider* slider = nullptr;
  CCustomControl* custom = Place(screen, u"Bar", &slider);
  ASSERT_NE(custom->GetSafeHwnd(), nullptr);
  ASSERT_NE(custom->GetObject(), nullptr);
  services.values[u"Birth rate"] = 0.04f;
  EXPECT_EQ(custom->UpdateOthers(101), 0);
  // 0.04 of 0.1 fills two fifths of the 150 pixels.
  EXPECT_EQ(PixelAt(custom, 55), bar);
  EXPECT_EQ(PixelAt(custom, 65), face);

  // A click sets the model through the callback; the other controls hear
  // of it only when the custom control tells others.
  const int refreshed = slider->refreshed;
  Click(custom, 50);
  EXPECT_FLOAT_EQ(services.values[u"Birth rate"], 0.05f);
  EXPECT_EQ(slider->refreshed, refreshed);
  custom->m_prop.bUpdateOthers = 1;
  Click(custom, 70);
  EXPECT_FLOAT_EQ(services.values[u"Birth rate"], 0.07f);
  EXPECT_GT(slider->refreshed, refreshed);
  // A drag with the button held sets it too; moving without it does not.
  Button(custom, 70, true);
  Move(custom, 30);
  EXPECT_FLOAT_EQ(services.values[u"Birth rate"], 0.03f);
  Button(custom, 30, false);
  Move(custom, 90);
  EXPECT_FLOAT_EQ(services.values[u"Birth rate"], 0.03f);

  // A model change reaches the object only at the next update from outside.
  services.values[u"Birth rate"] = 0.09f;
  EXPECT_EQ(PixelAt(custom, 60), face);
  custom->UpdateOthers(101);
  EXPECT_EQ(PixelAt(custom, 130), bar);
}

TEST_F(custom_library, a_disabled_control_passes_clicks_on_only_in_design_mode) {
  test_screen screen;
  CCustomControl* custom = Place(screen, u"Bar");
  services.values[u"Birth rate"] = 0.04f;
  custom->bDisabled = TRUE;
  Click(custom, 50);
  EXPECT_FLOAT_EQ(services.values[u"Birth rate"], 0.04f);
  custom->SetDesignMode(TRUE);
  Click(custom, 50);
  EXPECT_FLOAT_EQ(services.values[u"Birth rate"], 0.05f);
}

TEST_F(custom_library, an_object_that_swallows_the_press_keeps_the_focus_away) {
  test_screen screen;
  CCustomControl* sink = Place(screen, u"Sink");
  ASSERT_NE(sink->GetObject(), nullptr);
  screen.view->SetFocus();
  Button(sink, 5, true);
  EXPECT_NE(::GetFocus(), sink->GetSafeHwnd());
  // The release still reaches the object.
  Button(sink, 20, false);
  EXPECT_FLOAT_EQ(services.values[u"Birth rate"], 0.02f);
}

TEST_F(custom_library, the_objects_data_is_stored_copied_and_sized_with_the_control) {
  test_screen screen;
  CCustomControl* custom = Place(screen, u"Bar");
  Click(custom, 60);
  std::vector<BYTE> bytes = Store(custom);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* copy = dynamic_cast<CCustomControl*>(loaded.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->GetObject(), nullptr);
  EXPECT_NE(copy->GetObject(), custom->GetObject());
  EXPECT_EQ(Store(copy), bytes);
  EXPECT_EQ(ObjectBytes(copy->GetObject()), ObjectBytes(custom->GetObject()));
  EXPECT_TRUE(EveryTruncationFails(ListBytes(loaded.release())));

  CCustomControl pasted;
  custom->CopyProperties(&pasted, FALSE, 0, 0);
  ASSERT_NE(pasted.GetObject(), nullptr);
  EXPECT_NE(pasted.GetObject(), custom->GetObject());
  EXPECT_EQ(ObjectBytes(pasted.GetObject()), ObjectBytes(custom->GetObject()));

  custom->SizeToContent();
  EXPECT_EQ(custom->nWidth, 80);
  EXPECT_EQ(custom->nHeight, 30);

  // A kind the library does not make leaves the control without an object,
  // stored as such.
  CCustomControl unknown;
  unknown.m_custom.strKind = u"Dial";
  unknown.RegisterInGroup();
  EXPECT_EQ(unknown.GetObject(), nullptr);
  std::unique_ptr<CControl> again = LoadControl(Store(&unknown));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(static_cast<CCustomControl*>(again.get())->GetObject(), nullptr);
}

TEST_F(custom_library, a_control_saved_without_the_library_loads_with_the_objects_defaults_once_it_is_there) {
  // Saved where the library was missing: the kind is kept, the object's
  // data is the no-object marker.
  UnloadCustomLibrary();
  CCustomControl saved;
  saved.PlaceAt(CPoint(5, 5));
  saved.m_custom.strKind = u"Bar";
  saved.RegisterInGroup();
  ASSERT_EQ(saved.GetObject(), nullptr);
  const std::vector<BYTE> without = Store(&saved);
  HMODULE module = LoadLibraryW(CString((delvo_test::fixture_folder("fake_plugins") + "libCustextU.so").c_str()));
  ASSERT_EQ(LoadCustomLibrary(module), 1);

  bool thrown = true;
  std::unique_ptr<CControl> loaded = LoadControl(without, &thrown);
  EXPECT_FALSE(thrown);
  auto* custom = dynamic_cast<CCustomControl*>(loaded.get());
  ASSERT_NE(custom, nullptr);
  ASSERT_NE(custom->GetObject(), nullptr);
  EXPECT_EQ(custom->m_custom.strKind, CString(u"Bar"));
  // The object has a fresh object's data, and the control now stores it.
  CCustomControl fresh;
  fresh.m_custom.strKind = u"Bar";
  fresh.RegisterInGroup();
  ASSERT_NE(fresh.GetObject(), nullptr);
  EXPECT_EQ(ObjectBytes(custom->GetObject()), ObjectBytes(fresh.GetObject()));
  std::unique_ptr<CControl> again = LoadControl(Store(custom));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ObjectBytes(static_cast<CCustomControl*>(again.get())->GetObject()), ObjectBytes(fresh.GetObject()));
  // In a screen's list, what follows the control still reads.
  auto* first = new CCustomControl;
  first->m_custom.strKind = u"Bar";
  UnloadCustomLibrary();
  first->RegisterInGroup();
  CControlsArray list;
  list.Add(first);
  auto* after = new CCustomControl;
  after->m_custom.strKind = u"Dial";
  after->nLeft = 77;
  list.Add(after);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
    ar.Close();
  }
  ASSERT_EQ(LoadCustomLibrary(module), 1);
  file.SeekToBegin();
  CScreenDoc doc;
  CArchive in(&file, CArchive::load);
  doc.SerializeControls(in);
  ASSERT_EQ(doc.Controls().GetSize(), 2);
  EXPECT_NE(static_cast<CCustomControl*>(doc.Controls()[0])->GetObject(), nullptr);
  EXPECT_EQ(doc.Controls()[1]->nLeft, 77);
}

}  // namespace
