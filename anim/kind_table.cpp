/*
 * Keeps one constant array that pairs each kind's display name with a function creating it, and
 * answers both the listing and the creation calls from it. A name taken from the list therefore
 * also finds its factory. A new kind needs its header and one row here.
 */
#include "anim/kind_table.h"

#include "anim/kinds/bar.h"
#include "anim/kinds/compass.h"
#include "anim/kinds/digital_counter.h"
#include "anim/kinds/histogram.h"
#include "anim/kinds/jump_text.h"
#include "anim/kinds/meter.h"
#include "anim/kinds/meter_3d.h"
#include "anim/kinds/oscilloscope.h"
#include "anim/kinds/pie.h"
#include "anim/kinds/shaped_bar.h"
#include "anim/kinds/speedo.h"
#include "anim/kinds/triple_pics.h"

namespace {

// Gives each class a plain function of the same signature, so that creation can sit in the table
// as a pointer.
template <class T>
CAnimBase* make() {
  return new T;
}

const anim_kind kinds[] = {
    {u"Meter", make<CAnimMeter>},
    {u"Bar", make<CAnimBar>},
    {u"Speedo", make<CAnimSpeedo>},
    {u"Digital Counter", make<CDigitST>},
    {u"Graphic Triple Trigger", make<CAnimPics>},
    {u"Multi-Coloured Bar", make<CAnimStripeBar>},
    {u"Compass", make<CCompass>},
    {u"Histogram", make<CHistogramCtrl>},
    {u"Oscilloscope", make<COScopeCtrl>},
    {u"Custom Shaped Bar", make<CSuperProgressCtrl>},
    {u"3D Meter", make<C3DMeterCtrl>},
    {u"Pie", make<CAnimPie>},
    {u"Text", make<CAnimJumpText>},
};

}  // namespace

const anim_kind* AnimKinds(int* count) {
  *count = int(sizeof kinds / sizeof kinds[0]);
  return kinds;
}

CAnimBase* CreateAnimationByName(const char16_t* name) {
  if (!name) return nullptr;
  const CString wanted(name);
  for (const anim_kind& k : kinds)
    if (wanted.CompareNoCase(k.name) == 0) return k.make ? k.make() : nullptr;
  return nullptr;
}

// A null `names` asks for the count alone.
int ListAnimationNames(CStringArray* names) {
  int count = 0;
  AnimKinds(&count);
  if (names)
    for (const anim_kind& k : kinds) names->Add(k.name);
  return count;
}
