// Numbered properties (see chart_object.h).
#include "platform/chart/chart_object.h"

#include <type_traits>

namespace chart {

// Keeps numbered values either in a bound member or in the object's own bag, with child objects
// nested by number. put and get use the bound member when the index is negative and the bag under
// id and index otherwise; put converts through as_number, which reads text and unset values as 0.
double as_number(const chart_value& v) {
  if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto i = std::get_if<int32_t>(&v)) return *i;
  if (auto d = std::get_if<double>(&v)) return *d;
  return 0;
}

void chart_object::put(int id, const chart_value& v, int index) {
  const auto b = bound_.find(id);
  if (b != bound_.end() && index < 0) {
    std::visit(
        [&](auto* member) {
          using T = std::remove_pointer_t<decltype(member)>;
          if constexpr (std::is_same_v<T, std::u16string>) {
            // A value that is not text empties a bound string rather than being formatted into it.
            const auto* text = std::get_if<std::u16string>(&v);
            *member = text ? *text : std::u16string();
          } else if constexpr (std::is_same_v<T, uint32_t>) {
            *member = uint32_t(int64_t(as_number(v)));
          } else {
            *member = static_cast<T>(as_number(v));
          }
        },
        b->second);
    return;
  }
  bag_[{id, index}] = v;
}

chart_value chart_object::get(int id, int index) const {
  const auto b = bound_.find(id);
  if (b != bound_.end() && index < 0)
    return std::visit(
        [](auto* member) -> chart_value {
          // Colours leave as signed numbers; 0xFFFFFFFF comes out as -1, and put's step through
          // int64_t restores the same bits.
          if constexpr (std::is_same_v<std::remove_pointer_t<decltype(member)>, uint32_t>) return int32_t(*member);
          else return *member;
        },
        b->second);
  const auto it = bag_.find({id, index});
  return it == bag_.end() ? chart_value{} : it->second;
}

chart_object& chart_object::object(int id) {
  auto& slot = children_[id];
  if (!slot) slot = std::make_unique<chart_object>();
  return *slot;
}

const chart_object* chart_object::find_object(int id) const {
  const auto it = children_.find(id);
  return it == children_.end() ? nullptr : it->second.get();
}

std::map<std::pair<int, int>, chart_value> chart_object::all_values() const {
  auto out = bag_;
  // A bound value replaces a bag entry left under the same id with index -1.
  for (const auto& [id, b] : bound_) out[{id, -1}] = get(id);
  return out;
}

void chart_object::clear_bag() {
  // Bound members keep their values, and children are emptied but not removed.
  bag_.clear();
  for (auto& [id, child] : children_) child->clear_bag();
}

}  // namespace chart
