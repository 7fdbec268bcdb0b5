#pragma once
// The one table behind every drawing-object handle (device contexts, pens,
// brushes, fonts, bitmaps, regions, palettes). A handle is a 32-bit id: the
// slot index + 1 in the low 20 bits and the slot's generation above, so a
// handle kept after DeleteObject names nothing (the slot's generation moved
// on) instead of reaching whatever object took the slot next.
#include <cstdint>
#include <memory>

namespace gdi {

enum class kind : uint8_t { dc, pen, brush, font, bitmap, region, palette, icon };

struct object {
  explicit object(gdi::kind k) : kind(k) {}
  virtual ~object() = default;
  object(const object&) = delete;
  object& operator=(const object&) = delete;
  const gdi::kind kind;
  bool stock = false;  // never deleted
  int selected = 0;    // number of contexts that hold it selected
};

// Takes ownership; 0 when the table is full.
uint32_t insert(std::unique_ptr<object> obj);
// The live object of the id, or null (0, stale, deleted, wrong id).
object* lookup(uint32_t id);
// Destroys the object and retires the id; false when the id is not live.
bool erase(uint32_t id);

template <class T>
T* get(uint32_t id) {
  object* o = lookup(id);
  return o && o->kind == T::object_kind ? static_cast<T*>(o) : nullptr;
}

}  // namespace gdi
