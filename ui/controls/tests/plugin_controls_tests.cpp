// The controls that host objects of other libraries: the animation control
// with the animation plug-in (and without it), the custom control
// without the customer's library, and the media player without a media
// component: records, copies, values and commands.
#include "platform/win32/loader.h"
#include "ui/controls/animation/animation.h"
#include "ui/controls/custom_control/custom_control.h"
#include "ui/controls/media_player/media_player.h"
#include "ui/controls/tests/record_builder.h"

namespace {

// Binds the animation plug-in (not started: it has no main library to
// ask, so its kinds show the values they are given) for one test.
class animation_control : public controls_test {
 protected:
  HMODULE plugin = nullptr;
  void SetUp() override {
    controls_test::SetUp();
    plugin = LoadLibraryW(CString(DELVO_ANIMKIT_PLUGIN));
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(LoadAnimationLibrary(plugin), 1);
  }
  void TearDown() override {
    UnloadAnimationLibrary();
    controls_test::TearDown();
  }
};

class plugin_free_controls : public controls_test {};

TEST_F(animation_control, the_object_comes_with_the_window_and_follows_its_variable) {
  test_screen screen;
  auto* anim = new CAnimControl;
  anim->PlaceAt(CPoint(10, 10));
  anim->m_anim.strVariable = u"Population";
  anim->m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  screen.doc()->AddControl(anim);
  screen.view->CreateScreenControls(FALSE);
  ASSERT_NE(anim->GetSafeHwnd(), nullptr);
  ASSERT_NE(anim->GetAnimation(), nullptr);
  EXPECT_EQ(anim->m_prop.dwStyleEx & WS_EX_TRANSPARENT, 0u);
  struct row {
    bool readable;
    float value;
    int answer;
    float shown;
  } rows[] = {{true, 42.0f, 1, 42.0f}, {false, 0.0f, 0, 42.0f}, {true, 7.5f, 1, 7.5f}};
  for (const row& r : rows) {
    services.values.clear();
    if (r.readable) services.values[u"Population"] = r.value;
    EXPECT_EQ(anim->UpdateOthers(101), r.answer);
    EXPECT_EQ(anim->GetAnimation()->m_fCurrent, r.shown);
  }
  // Once drawn, the meter's dial is the largest square of the window; the
  // control takes that size.
  anim->nWidth = 200;
  anim->ApplyPosition(FALSE);
  {
    CClientDC dc(anim);
    anim->GetAnimation()->Draw(&dc, anim);
  }
  anim->SizeToContent();
  EXPECT_EQ(anim->nWidth, 180);
  EXPECT_EQ(anim->nHeight, 180);
}

TEST_F(animation_control, saved_with_its_object_it_loads_equal_and_a_copy_owns_its_own_meter) {
  CAnimControl anim;
  anim.m_anim.strVariable = u"Births";
  anim.RegisterInGroup();
  ASSERT_NE(anim.GetAnimation(), nullptr);
  CString births = u"Births";
  anim.GetAnimation()->SetValue(64.0f, &births);
  std::vector<BYTE> bytes = Store(&anim);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* a = dynamic_cast<CAnimControl*>(loaded.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Store(a), bytes);
  EXPECT_EQ(a->m_anim.strVariable, CString(u"Births"));
  // The value is not part of the record: the loaded meter waits for its next.
  EXPECT_EQ(a->GetAnimation()->m_fCurrent, 0.0f);
  EXPECT_EQ(Xml(anim), "");  // not part of the XML description

  CAnimControl copy;
  anim.CopyProperties(&copy, FALSE, 0, 0);
  ASSERT_NE(copy.GetAnimation(), nullptr);
  EXPECT_NE(copy.GetAnimation(), anim.GetAnimation());
  copy.GetAnimation()->SetValue(1.0f, &births);
  EXPECT_EQ(anim.GetAnimation()->m_fCurrent, 64.0f);

  auto* damaged = new CAnimControl;
  damaged->RegisterInGroup();
  EXPECT_TRUE(EveryTruncationFails(ListBytes(damaged)));
}

TEST_F(animation_control, an_unknown_kind_behaves_as_without_the_plug_in) {
  CAnimControl anim;
  anim.m_anim.strKind = u"Speedometer";
  anim.RegisterInGroup();
  EXPECT_EQ(anim.GetAnimation(), nullptr);
  services.values[u"Time"] = 3.0f;
  EXPECT_EQ(anim.UpdateOthers(101), 0);
  // Saved without an object, it loads back the same.
  std::vector<BYTE> bytes = Store(&anim);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Store(loaded.get()), bytes);
}

TEST_F(plugin_free_controls, without_the_plug_in_an_animation_control_has_no_window_and_no_object) {
  UnloadAnimationLibrary();
  EXPECT_FALSE(IsAnimationLibraryLoaded());
  test_screen screen;
  auto* anim = new CAnimControl;
  anim->PlaceAt(CPoint(0, 0));
  screen.doc()->AddControl(anim);
  EXPECT_EQ(anim->CreateControlWindow(screen.view, nullptr), -1);
  EXPECT_EQ(anim->GetSafeHwnd(), nullptr);
  EXPECT_EQ(anim->GetAnimation(), nullptr);
  // A record holding an object's data that no object can read is refused.
  old_record r(51, 468);
  r.Base("CAnimControl");
  r.ar << CString(u"Time") << CString(u"Meter") << 12.0f << static_cast<DWORD>(0xFF);
  bool thrown = false;
  EXPECT_EQ(LoadControl(r.Bytes(), &thrown), nullptr);
  EXPECT_TRUE(thrown);
}

TEST_F(plugin_free_controls, without_the_library_a_custom_control_ignores_values_and_clicks) {
  UnloadCustomLibrary();
  EXPECT_FALSE(IsCustomLibraryLoaded());
  CCustomControl custom;
  custom.PlaceAt(CPoint(5, 5));
  EXPECT_EQ(custom.m_custom.strKind, CString(u"Bar"));
  EXPECT_EQ(custom.m_prop.bUpdateOthers, 0);
  EXPECT_EQ(custom.nWidth, 150);
  test_screen screen;
  EXPECT_EQ(custom.CreateControlWindow(screen.view, nullptr), -1);
  services.values[u"Time"] = 3.0f;
  EXPECT_EQ(custom.UpdateOthers(101), 0);
  EXPECT_EQ(custom.GetObject(), nullptr);
  // Its record round-trips without an object; a record with an object's
  // data is refused.
  std::vector<BYTE> bytes = Store(&custom);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Store(loaded.get()), bytes);
  EXPECT_EQ(Xml(custom), "");
  old_record r(51, 468);
  r.Base("CCustomControl");
  r.ar << CString(u"Bar") << 1 << 2 << 3;
  bool thrown = false;
  EXPECT_EQ(LoadControl(r.Bytes(), &thrown), nullptr);
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(EveryTruncationFails(ListBytes(new CCustomControl)));
  // A value the library's object sets reaches the model.
  CustomValueCallback(u"Birth rate", 0.05f, &custom);
  EXPECT_EQ(services.values[u"Birth rate"], 0.05f);
}

void FillPlayer(CVideoControl& v) {
  v.nControlID = 720;
  v.PlaceAt(CPoint(40, 50));
  v.m_nPlayerKind = 2;
  v.m_nShownKind = 2;
  for (int i = 0; i < 3; ++i) v.m_font[i].lf = MakeFont(u"DejaVu Sans", -12, 400);
}

TEST_F(plugin_free_controls, a_media_player_keeps_its_record_and_xml_and_its_commands_find_no_player) {
  CVideoControl player;
  FillPlayer(player);
  std::vector<BYTE> bytes = Store(&player);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* v = dynamic_cast<CVideoControl*>(loaded.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Store(v), bytes);
  EXPECT_EQ(v->m_nPlayerKind, 2);
  EXPECT_EQ(v->m_nShownKind, 2);
  EXPECT_EQ(v->m_prop.pTypeData, &v->m_nPlayerKind);
  EXPECT_TRUE(MatchesXmlGolden(*v, "ui/controls/tests/golden/media_player.xml"));
  EXPECT_TRUE(EveryTruncationFails(ListBytes(new CVideoControl)));
  for (int build : {331, 332}) {
    old_record r(51, build);
    r.Base("CVideoControl");
    r.Fill();
    r.Font(false);
    r.ar << 3;
    if (r.at(332)) r.Reserved();
    auto v = LoadEndingRecord<CVideoControl>(r);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_nPlayerKind, 3);
  }

  test_screen screen;
  auto* shown = new CVideoControl;
  FillPlayer(*shown);
  screen.doc()->AddControl(shown);
  screen.view->CreateScreenControls(FALSE);
  ASSERT_NE(shown->GetSafeHwnd(), nullptr);  // the control stays, empty
  EXPECT_EQ(shown->GetPlayer(), nullptr);
  EXPECT_TRUE(shown->IsSelectableAt(CPoint(100, 100)));
  struct row {
    int action;
    const char16_t* text;
    int result;
  } rows[] = {
      {1, u"720,clip.avi", 0}, {2, u"720,", 0}, {3, u"720,", 0}, {4, u"720,", 0}, {5, u"720,", 0},
      {6, u"720,", 0},         {1, u"999,clip.avi", 0},
  };
  // Run from a control of the same screen, the player control is found but
  // has no player: every video action does nothing and answers 0, as for a
  // missing control.
  for (const row& r : rows)
    EXPECT_EQ(CCommandBtn::DoCommand(COMMAND{r.action, r.text, 3}, shown), r.result) << r.action;
  // A changed kind cannot make a player: the message, and the kind shown stays.
  shown->m_nPlayerKind = 0;
  shown->ApplyStyles(TRUE);
  EXPECT_EQ(services.boxes.back(), "Cannot create control. Check relevant multimedia control is installed");
  EXPECT_EQ(shown->m_nShownKind, 2);
}

}  // namespace
