/*
 * Makes the stock pens, brushes, fonts, palette and bitmap and hands out their ids. The first call
 * of stock_object or stock_bitmap builds one table holding the fixed set, and later calls only
 * read it. Solid brushes of arbitrary colours come from a separate map, filled one colour at a
 * time under a lock. Every object passes through keep, which marks it as stock before it is
 * inserted.
 */
#include "platform/gdi/stock.h"

#include <map>
#include <mutex>

#include "platform/gdi/objects.h"
#include "platform/gdi/pixels.h"

namespace gdi {
namespace {

uint32_t keep(std::unique_ptr<object> o) {
  o->stock = true;
  return insert(std::move(o));
}

// Width 0 makes pen_width answer 1 without scaling, so these pens stay one pixel thin under any
// mapping.
uint32_t make_pen(UINT style, COLORREF c) {
  auto p = std::make_unique<pen>();
  p->style = style;
  p->width = 0;
  p->colour = c;
  return keep(std::move(p));
}

uint32_t make_brush(UINT style, COLORREF c) {
  auto b = std::make_unique<brush>();
  b->style = style;
  b->colour = c;
  return keep(std::move(b));
}

uint32_t make_font(const char16_t* face, LONG height, LONG weight) {
  auto f = std::make_unique<font>();
  f->log.lfHeight = height;
  f->log.lfWeight = weight;
  // Stops one unit short of the array and writes no terminator, so it relies on the name starting
  // out zeroed.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->log.lfFaceName[i] = face[i];
  return keep(std::move(f));
}

struct stock_table {
  // Zeroed first, so an index the constructor does not fill, such as 9, answers 0 just like one
  // out of range.
  uint32_t ids[DEFAULT_GUI_FONT + 1] = {};
  uint32_t mono_bitmap = 0;
  stock_table() {
    ids[WHITE_BRUSH] = make_brush(BS_SOLID, RGB(255, 255, 255));
    ids[LTGRAY_BRUSH] = make_brush(BS_SOLID, RGB(192, 192, 192));
    ids[GRAY_BRUSH] = make_brush(BS_SOLID, RGB(128, 128, 128));
    ids[DKGRAY_BRUSH] = make_brush(BS_SOLID, RGB(64, 64, 64));
    ids[BLACK_BRUSH] = make_brush(BS_SOLID, RGB(0, 0, 0));
    ids[NULL_BRUSH] = make_brush(BS_NULL, 0);
    ids[WHITE_PEN] = make_pen(PS_SOLID, RGB(255, 255, 255));
    ids[BLACK_PEN] = make_pen(PS_SOLID, RGB(0, 0, 0));
    ids[NULL_PEN] = make_pen(PS_NULL, 0);
    ids[OEM_FIXED_FONT] = make_font(u"Courier", 12, FW_NORMAL);
    ids[ANSI_FIXED_FONT] = make_font(u"Courier", 12, FW_NORMAL);
    ids[ANSI_VAR_FONT] = make_font(u"MS Sans Serif", 12, FW_NORMAL);
    ids[SYSTEM_FONT] = make_font(u"System", 16, FW_BOLD);
    ids[DEVICE_DEFAULT_FONT] = make_font(u"System", 16, FW_BOLD);
    ids[DEFAULT_PALETTE] = keep(std::make_unique<palette>());
    ids[SYSTEM_FIXED_FONT] = make_font(u"Courier", 16, FW_NORMAL);
    ids[DEFAULT_GUI_FONT] = make_font(u"MS Shell Dlg", -11, FW_NORMAL);
    auto b = make_bitmap(1, 1, 1, true);
    mono_bitmap = keep(std::move(b));
  }
};

stock_table& table() {
  static stock_table* t = new stock_table;  // process lifetime
  return *t;
}

}  // namespace

uint32_t stock_object(int index) {
  if (index < 0 || index > DEFAULT_GUI_FONT) return 0;
  return table().ids[index];
}

uint32_t stock_bitmap() { return table().mono_bitmap; }

uint32_t stock_solid_brush(uint32_t colour) {
  static std::mutex lock;
  static auto* brushes = new std::map<uint32_t, uint32_t>;
  std::lock_guard guard(lock);
  // A colour seen for the first time gets a 0 entry here, which the next line takes as not made
  // yet. The lock spans both steps, so two threads cannot make two brushes for one colour.
  uint32_t& id = (*brushes)[colour];
  if (!id) id = make_brush(BS_SOLID, colour);
  return id;
}

}  // namespace gdi
