#include "host/gallery/gallery_animations.h"
#include "host/gallery/gallery_every_control.h"

#include <map>
#include <string>

#include "common/anim_base.h"
#include "platform/framework/afxwin.h"
#include "ui/controls/animation/animation.h"
#include "ui/controls/control_services.h"
#include "ui/controls/static_text/static_text.h"
#include "ui/screens/screen_doc.h"

namespace {

constexpr int WIDTH = 540, ROW_HEIGHT = 112, CELL_WIDTH = 125, CONTROL_WIDTH = 120, CONTROL_HEIGHT = 90;

// Each kind with the two values it is shown at (within its default range,
// or showing how it grows or scrolls).
struct kind_values {
  const char16_t* kind;
  float first, second;
} const k_kinds[] = {
    {u"Meter", 5, 15},           {u"Bar", 2.5f, 7.5f},          {u"Speedo", 50, 150},
    {u"Digital Counter", 42, -5}, {u"Graphic Triple Trigger", 5, 25}, {u"Multi-Coloured Bar", 10, 40},
    {u"Compass", 0, 100},        {u"Histogram", 30, 80},        {u"Oscilloscope", 50, -50},
    {u"Custom Shaped Bar", 50, 150}, {u"3D Meter", 2.5f, 7.5f}, {u"Pie", 3, 8},
    {u"Text", 5, 15},
};

// The core as far as the animation controls ask: one value per control.
class animation_services : public control_services {
 public:
  std::map<std::u16string, float> values;
  int GetValue(const CString& name, float* value) override {
    auto it = values.find(name.str());
    if (it == values.end()) return 0;
    *value = it->second;
    return 1;
  }
  int GetValueByName(const CString& name, float* value) override { return GetValue(name, value); }
};

template <class T>
T* Place(CScreenDoc* doc, T* control, int x, int y, int w, int h) {
  control->nLeft = x;
  control->nTop = y;
  control->nWidth = w;
  control->nHeight = h;
  control->rectDesign = {x, y, w, h};
  control->m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
  doc->AddControl(control);
  return control;
}

void AddAnimations(CScreenDoc* doc, animation_services* services) {
  int i = 0;
  for (const kind_values& k : k_kinds) {
    const int x = 10 + (i % 2) * (2 * CELL_WIDTH + 20), y = 8 + (i / 2) * ROW_HEIGHT;
    auto* label = Place(doc, new CStaticText, x, y, 1, 1);
    label->m_prop.strWindowText = k.kind;
    label->m_prop.dwStyleEx = WS_EX_TRANSPARENT;
    for (PROP_FONT& f : label->m_font) {
      f.lf = LOGFONTW{};
      f.lf.lfHeight = -12;
      f.lf.lfWeight = 700;
      const char16_t face[] = u"DejaVu Sans";
      for (int c = 0; face[c]; ++c) f.lf.lfFaceName[c] = face[c];
      f.colour = RGB(20, 40, 120);
    }
    const float values[2] = {k.first, k.second};
    for (int n = 0; n < 2; ++n) {
      auto* control = Place(doc, new CAnimControl, x + n * CELL_WIDTH, y + 18, CONTROL_WIDTH, CONTROL_HEIGHT);
      control->m_anim.strKind = k.kind;
      const std::u16string variable = std::u16string(k.kind) + (n ? u" second" : u" first");
      control->m_anim.strVariable = variable.c_str();
      services->values[variable] = values[n];
    }
    ++i;
  }
}

// The trigger shows the small traffic light: red, amber and green for the
// values from 0, 10 and 20. Its settings reach the plug-in's object as its
// record (the newest form), as a screen file would hand them over.
void SetUpTrigger(CAnimBase* anim) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << int32_t(11) << int32_t(407) << int32_t(3);
    for (int r = 0; r < 3; ++r) ar << 10.0 * r << 10.0 * r + 9 << CString() << CString() << CString();
    // Use parameters, previous picture, spare, custom pictures, transparent
    // colour used, the colour, refresh; then the base record.
    ar << int32_t(0) << int32_t(407) << int32_t(0) << int32_t(0) << int32_t(1) << int32_t(RGB(255, 255, 255))
       << int32_t(0);
    ar << int32_t(1) << int32_t(0) << int32_t(0) << 0.0f << int32_t(0);
    ar.Close();
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  anim->Serialize(ar);
  ar.Close();
}

}  // namespace

cairo_surface_t* gallery_animations_image() {
  animation_services services;
  control_services* previous = SetControlServices(&services);
  const int height = 8 + int((sizeof k_kinds / sizeof k_kinds[0] + 1) / 2) * ROW_HEIGHT;
  cairo_surface_t* image = gallery_screen_image(
      u"Every animation kind at two values", WIDTH, height, [&](CScreenDoc* doc) { AddAnimations(doc, &services); },
      [](CScreenDoc* doc) {
        for (INT_PTR i = 0; i < doc->Controls().GetSize(); ++i) {
          auto* control = dynamic_cast<CAnimControl*>(doc->Controls()[i]);
          if (control && control->m_anim.pAnimation &&
              control->m_anim.strKind == CString(u"Graphic Triple Trigger"))
            SetUpTrigger(control->m_anim.pAnimation);
        }
      });
  SetControlServices(previous);
  return image;
}
