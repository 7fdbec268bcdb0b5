/*
 * Builds a sample screen out of the screen controls and renders it to a cairo image.
 * AddEveryControl only fills a screen document with controls and their properties;
 * gallery_screen_image then has a view turn them into windows, refreshes them, takes the picture
 * and tears everything down. It takes the filling step as a callback, so other screens can be
 * drawn the same way. The model values come from control services with fixed numbers, installed by
 * gallery_every_control_image around the whole run. The current services and the main view are
 * shared settings, and both are put back afterwards.
 */
#include "host/gallery/gallery_every_control.h"

#include <map>
#include <string>

#include "platform/framework/afxwin.h"
#include "platform/win32/gdi.h"
#include "platform/win32/loader.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "ui/controls/table/table.h"
#include "ui/controls/animation/animation.h"
#include "ui/controls/check_button/check_button.h"
#include "ui/controls/control_services.h"
#include "ui/controls/custom_control/custom_control.h"
#include "ui/controls/drop_list/drop_list.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/group_box/group_box.h"
#include "ui/controls/group_box/radio_button.h"
#include "ui/controls/list_box/list_box.h"
#include "ui/controls/media_player/media_player.h"
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/slider/slider.h"
#include "ui/controls/static_frame/static_frame.h"
#include "ui/controls/static_text/static_text.h"
#include "ui/controls/tab_control/tab_control.h"
#include "ui/controls/tool_view/tool_view.h"
#include "ui/screens/screen_view.h"

namespace {

// Place on the screen and birth rate of each button. The places lie inside the group box that
// AddEveryControl puts at 10, 40, so moving that box means changing these too.
const every_control_radio k_radios[] = {{20, 70, 0.03f}, {20, 95, 0.04f}, {20, 120, 0.05f}};

// A negative height asks for the height of the characters, a positive one for that of the whole
// cell.
LOGFONTW GalleryFont(int height, int weight) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  const char16_t face[] = u"DejaVu Sans";
  // Stops before the terminator; the structure was zeroed, so the name still ends in a null.
  for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

// Gives the control its place and style before the document gets it, and returns it with its own
// type so that the caller can go on setting properties. Those still count, because the windows are
// made later.
template <class T>
T* Place(CScreenDoc* doc, T* control, int x, int y, int w, int h) {
  control->nLeft = x;
  control->nTop = y;
  control->nWidth = w;
  control->nHeight = h;
  // As read from a screen file: the runtime player keeps the unscaled place.
  control->rectDesign = {x, y, w, h};
  // Adds to the style the constructor chose instead of replacing it.
  control->m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
  doc->AddControl(control);
  return control;
}

// Writes the same font and colour into every entry of the control's font array, not just the
// first.
template <class T>
void SetFonts(T* control, int height, int weight, COLORREF colour) {
  for (PROP_FONT& f : control->m_font) {
    f.lf = GalleryFont(height, weight);
    f.colour = colour;
  }
}

}  // namespace

// `count` must not be null. The table is static, so the pointer stays valid and is not to be
// freed.
const every_control_radio* EveryControlRadios(int* count) {
  *count = static_cast<int>(sizeof(k_radios) / sizeof(k_radios[0]));
  return k_radios;
}

// Has to run before the view creates the controls' windows, as the styles and texts set here are
// window creation data.
void AddEveryControl(CScreenDoc* doc) {
  auto* title = Place(doc, new CStaticText, 10, 8, 1, 1);
  title->m_prop.strWindowText = u"Every control: population @%.0f,Population@";
  title->m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  SetFonts(title, -15, 700, RGB(20, 40, 120));

  auto* box = Place(doc, new CGroupBox, 10, 40, 200, 115);
  box->m_prop.strWindowText = u"Birth rate";
  box->m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  box->m_fill[0].clrFill = 0x808080;
  SetFonts(box, -12, 400, RGB(0, 0, 0));
  // The buttons share one variable and differ in value; the one for 0.04 matches the birth rate
  // the gallery's services report.
  for (const every_control_radio& r : k_radios) {
    auto* radio = Place(doc, new CRadioButton, r.x, r.y, 150, 20);
    radio->m_radio.strVariable = u"birth rate";
    radio->m_radio.fValue = r.value;
    // The half is added and taken off again, so 0.03 gives 3.5 - 0.5 = 3 and the caption "3% a
    // year". The doubled percent sign prints as one.
    radio->m_prop.strWindowText.Format(u"%.0f%% a year", double(r.value * 100.0f + 0.5f) - 0.5);
    SetFonts(radio, -12, 400, RGB(0, 0, 0));
  }

  auto* filled = Place(doc, new CStaticFrame, 220, 40, 130, 115);
  filled->m_frame.bFillFrame = 1;
  filled->m_frame.clrFill = RGB(200, 225, 250);
  filled->m_frame.nAdditionalFrameType = 3;
  auto* label = Place(doc, new CStaticText, 228, 48, 1, 1);
  label->m_prop.strWindowText = u"A filled frame";
  label->m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  SetFonts(label, -11, 400, RGB(0, 0, 0));

  auto* picture = Place(doc, new CStaticFrame, 360, 40, 120, 115);
  picture->m_frame.dwStaticStyle = 0x100E;  // a picture, sunken
  // The gallery's LoadImage ignores the name and draws a picture in code, so it needs no file
  // called this.
  picture->m_frame.strAdditionalInfo = u"tiles.bmp";
  picture->m_frame.nAdditionalFrameType = 1;
  picture->m_frame.nFrameType = 1;

  auto* model = Place(doc, new CModel, 490, 40, 140, 115);
  model->m_view.nZoom = 55;
  model->m_view.bShowScrollbars = 0;

  auto* tool = Place(doc, new CWBGraph, 10, 165, 200, 150);
  tool->m_prop.dwStyle |= WS_BORDER;
  tool->m_tool.bUseWorkbenchVariable = 0;
  tool->m_tool.strVariable = u"Population";

  auto* player = Place(doc, new CVideoControl, 220, 165, 130, 80);
  player->m_prop.strWindowText = u"Media Player";
  SetFonts(player, -11, 400, RGB(0, 0, 0));

  auto* meter = Place(doc, new CAnimControl, 220, 255, 130, 80);
  meter->m_anim.strVariable = u"births";

  Place(doc, new CCustomControl, 570, 240, 65, 30);

  auto* check = Place(doc, new CCheckButton, 360, 165, 150, 20);
  check->m_prop.strWindowText = u"Work in progress";
  check->m_check.bToggleWIP = 1;
  check->m_check.nCheck = 1;
  SetFonts(check, -12, 400, RGB(0, 0, 0));

  // The range of 0 to 0.1 at a tick every 0.01 gives ten steps, and the start value is the fourth,
  // the same 0.04 as in the services.
  auto* slider = Place(doc, new CSlider, 360, 195, 200, 30);
  slider->m_slider.strParameter = u"birth rate";
  slider->m_slider.fMin = 0.0f;
  slider->m_slider.fMax = 0.1f;
  slider->m_slider.fTickFreq = 0.01f;
  slider->m_slider.value = 0.04f;

  auto* greyed = Place(doc, new CStaticText, 360, 240, 1, 1);
  greyed->m_prop.strWindowText = u"A disabled text";
  greyed->m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  greyed->m_prop.bStartDisabled = 1;
  greyed->bDisabled = 1;
  SetFonts(greyed, -12, 400, RGB(0, 0, 0));

  auto* boxed = Place(doc, new CStaticText, 360, 265, 200, 40);
  boxed->m_prop.strWindowText = u"Births a year:\n@%.1f,births@";
  boxed->m_dwTextAlign = 1;  // centred
  boxed->m_prop.dwStyleEx = WS_EX_STATICEDGE;
  for (PROP_FILL& f : boxed->m_fill) f.clrFill = RGB(255, 250, 220);
  SetFonts(boxed, -12, 400, RGB(90, 30, 0));

  // The birth rate typed in, stepped with the spin button beside it.
  auto* edit = Place(doc, new CEditBox(CPoint(10, 330)), 10, 330, 90, 22);
  edit->m_edit.strParameter = u"birth rate";
  edit->m_edit.nVarType = 2;
  edit->m_edit.nDecimalPlaces = 3;
  // Same limits as the slider. A step of 0.005 needs the three decimals set above: with two, 0.040
  // and 0.045 could not both be shown exactly.
  edit->m_edit.bUseSpin = 1;
  edit->m_edit.MinValue = 0.0f;
  edit->m_edit.MaxValue = 0.1f;
  edit->m_edit.fDelta = 0.005f;
  SetFonts(edit, -12, 400, RGB(0, 0, 0));

  // The same choice as the radio buttons, as a drop list and a list box.
  const struct {
    float value;
    const char16_t* name;
  } rates[] = {{0.03f, u"Low (3%)"}, {0.04f, u"Usual (4%)"}, {0.05f, u"High (5%)"}};
  auto* drop = new CDropList;
  // The constructor takes no point here, unlike those of the edit box, list box, table and tabs,
  // so the point is given separately.
  drop->PlaceAt(CPoint(10, 360));
  Place(doc, drop, 10, 360, 200, 100);
  drop->m_list.strParameter = u"birth rate";
  // Every item gets a font object of its own rather than sharing one.
  for (const auto& r : rates) drop->m_list.AddItem(r.value, r.name, new PROP_FONT);
  auto* list = Place(doc, new CDelvoListBox(CPoint(360, 315)), 360, 315, 200, 64);
  // Place only adds style bits, so multiple selection has to be cleared by hand, before the window
  // exists. The list stands for one parameter, which can hold one value.
  list->m_prop.dwStyle &= ~static_cast<DWORD>(LBS_MULTIPLESEL);
  list->m_list.strParameter = u"birth rate";
  for (const auto& r : rates) list->m_list.AddItem(r.value, r.name, new PROP_FONT);
  // A table of the run: a fixed time line, then the population grouped by
  // thousands.
  auto* table = Place(doc, new CDelvoTableControl(CPoint(220, 340)), 220, 340, 130, 56);
  SetFonts(table, -11, 400, RGB(0, 0, 0));
  table->m_fill[0].clrFill = RGB(255, 255, 255);
  auto* time = new PROP_DELVOTABLE_VALUES_ROW;
  time->strVariable = u"Time";
  time->bTimeRow = time->bFixed = 1;
  time->bUseDefaultFormat = 0;
  time->strNumberFormat = u"%.0f";
  // The array is given the pointer itself, so the row must outlive its use by the table and is not
  // deleted here.
  table->m_table.arrRows.Add(time);
  auto* population = new PROP_DELVOTABLE_VALUES_ROW;
  population->strVariable = u"Population";
  population->strCustomTitle = u"Population";
  population->bUseDefaultFormat = 0;
  // THOU is not printf syntax, so this string must not reach printf unchanged.
  population->strNumberFormat = u"%THOU.0f";
  table->m_table.arrRows.Add(population);

  // Two screens behind a strip of tabs; the first is shown.
  auto* tabs = Place(doc, new CTabControl(CPoint(220, 402)), 220, 402, 410, 74);
  const struct {
    const char16_t* name;
    const char16_t* text;
  } pages[] = {{u"Inputs", u"The birth rate is chosen above."}, {u"Results", u"Population @%.0f,Population@"}};
  // Names and pages go into two arrays in step, so a tab and its page have the same index; adding
  // to only one would shift the pairs.
  for (const auto& p : pages) {
    auto* page = new CScreenDoc;
    page->GetScreenSettings()->fDefaultClr = 0;
    page->GetScreenSettings()->FillColour = RGB(250, 248, 238);
    // The place counts from the page's own corner, not from the main screen's.
    auto* text = Place(page, new CStaticText, 10, 12, 1, 1);
    text->m_prop.strWindowText = p.text;
    text->m_prop.dwStyleEx = WS_EX_TRANSPARENT;
    SetFonts(text, -12, 400, RGB(0, 0, 0));
    tabs->m_tab.arrTabNames.Add(p.name);
    tabs->m_tab.arrPages.Add(page);
  }
}

namespace {

// The gallery stands in for the core: a few model values and pictures
// drawn in code.
class every_control_services : public control_services {
 public:
  // The numbers agree with each other: 1040.8 * 0.04 is about 41.6 births, and 1040.8 is also the
  // second point of the population series in FetchData.
  std::map<std::u16string, float> values{{u"Population", 1040.8f}, {u"birth rate", 0.04f}, {u"births", 41.6f}};
  // The name must match exactly, case included. For an unknown name it returns 0 and leaves
  // `*value` untouched.
  int GetValue(const CString& name, float* value) override {
    auto it = values.find(name.str());
    if (it == values.end()) return 0;
    *value = it->second;
    return 1;
  }
  int GetValueByName(const CString& name, float* value) override { return GetValue(name, value); }
  // One loaded run of four yearly points, for the table.
  int EngineOperation(int operation, void* data) override {
    // Only this operation with a place for its result is answered, by adding one run name; `data`
    // must then be a CStringArray. Everything else goes to the base class.
    if (operation != 5 || !data) return control_services::EngineOperation(operation, data);
    static_cast<CStringArray*>(data)->Add(u"base");
    return 1;
  }
  // Fills in four points for the two variables it knows, in any case of letters, and returns 0 for
  // others. Time is plotted against itself, so its values equal its times.
  int FetchData(CTrevikData* data) override {
    const float times[] = {0, 1, 2, 3};
    const float population[] = {1000, 1040.8f, 1083.3f, 1127.5f};
    if (data->strVariable.CompareNoCase(u"Time") == 0) data->SetSeries(times, times, 4);
    else if (data->strVariable.CompareNoCase(u"Population") == 0) data->SetSeries(times, population, 4);
    else return 0;
    return data->nPoints;
  }
  int GetEngineStatus() override { return 0; }
  int GetAppType() override { return 5; }
  // Always the caller's fallback, so no stored user setting changes the picture.
  int ProfileInt(const char16_t*, const char16_t*, int fallback) override { return fallback; }
  HBITMAP LoadImage(const CString&) override {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Squares of 8 pixels, four each way: at 0, 0 the sum is 0 and gives yellow, at 8, 0 it is 1
    // and gives blue.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) SetPixel(dc, x, y, ((x / 8 + y / 8) % 2) ? RGB(40, 70, 160) : RGB(230, 190, 60));
    // The bitmap is taken out of the DC before that is deleted, since the caller receives it and
    // may select it elsewhere.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
  }
};

}  // namespace

// `add` fills the document before any control window exists and must be callable. `ready` may be
// empty; it runs once the windows are there but before the refresh and the picture. Returns null
// when the frame window cannot be made.
cairo_surface_t* gallery_screen_image(const char16_t* caption, int width, int height,
                                      const std::function<void(CScreenDoc*)>& add,
                                      const std::function<void(CScreenDoc*)>& ready) {
  // The plugin is optional: without it the screen is still drawn, and the unloading at the end is
  // skipped too.
  HMODULE plugin = LoadLibraryW(CString(DELVO_ANIMKIT_PLUGIN));
  if (plugin) LoadAnimationLibrary(plugin);
  CWnd frame;
  const char16_t* cls = AfxRegisterWndClass(0);
  RECT outer{0, 0, width, height};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  cairo_surface_t* image = nullptr;
  if (frame.CreateEx(0, cls, caption, style,
                     CRect(40, 40, 40 + outer.right - outer.left, 40 + outer.bottom - outer.top), nullptr, 0)) {
    auto* view = new CScreenView;
    // Remembered before the new view takes its place, to be put back at the end.
    CControlView* main = CControlView::GetMainView();
    CControlView::SetMainView(view);
    view->CreateView(&frame, CRect(0, 0, width, height));
    CScreenDoc* doc = view->GetScreenDoc();
    doc->GetScreenSettings()->fDefaultClr = 0;
    doc->GetScreenSettings()->FillColour = RGB(236, 233, 216);
    add(doc);
    view->CreateScreenControls(FALSE);
    if (ready) ready(doc);
    // After `ready`, so that what it changed is taken into account.
    for (INT_PTR i = 0; i < doc->Controls().GetSize(); ++i) doc->Controls()[i]->UpdateOthers(102);
    // Lets the updates settle first; then everything is marked for repainting and pumped again, so
    // the picture shows the final state.
    pump_until_idle();
    view->Invalidate();
    // A control without a window has nothing to repaint and is passed over.
    for (INT_PTR i = 0; i < doc->Controls().GetSize(); ++i)
      if (doc->Controls()[i]->GetSafeHwnd()) doc->Controls()[i]->Invalidate();
    pump_until_idle();
    UpdateWindow(frame.GetSafeHwnd());
    image = plat_window_image(frame.GetSafeHwnd());
    // Put back before the view is deleted, or the main view would point at a dead object.
    CControlView::SetMainView(main);
    view->DestroyWindow();
    delete view;
    frame.DestroyWindow();
    pump_until_idle();
  }
  // Comes after the view and frame are gone and the queue is empty, so the controls no longer need
  // the library.
  if (plugin) UnloadAnimationLibrary();
  return image;
}

cairo_surface_t* gallery_every_control_image() {
  every_control_services services;
  // The services live on this function's stack, so they must be replaced before it returns. By
  // then gallery_screen_image has destroyed its windows and emptied the queue.
  control_services* previous = SetControlServices(&services);
  // Starts the ids at a fixed number, so they do not depend on how many controls earlier scenes
  // made.
  CControl::ResetControlIdCounter(500);
  cairo_surface_t* image =
      gallery_screen_image(u"Every control", EVERY_CONTROL_WIDTH, EVERY_CONTROL_HEIGHT, AddEveryControl);
  SetControlServices(previous);
  return image;
}
