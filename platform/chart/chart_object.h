#pragma once
// The numbered properties every chart object keeps beside its typed
// members. Whatever is put under a number can be read back; the numbers
// that the graph controls use are bound to typed members, so putting them
// changes what is drawn. Sub-objects are reached by number too, and made
// on first use.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace chart {

using chart_value = std::variant<std::monostate, bool, int32_t, double, std::u16string>;

// A value read as a number (texts and nothing read as 0).
double as_number(const chart_value& v);

class chart_object {
 public:
  chart_object() = default;
  chart_object(const chart_object&) = delete;
  chart_object& operator=(const chart_object&) = delete;

  // `index` selects one entry of an indexed property (-1: none).
  void put(int id, const chart_value& v, int index = -1);
  chart_value get(int id, int index = -1) const;
  chart_object& object(int id);
  const chart_object* find_object(int id) const;

  // Binds a number to a typed member (which must outlive this object).
  void bind(int id, bool* member) { bound_[id] = member; }
  void bind(int id, int32_t* member) { bound_[id] = member; }
  void bind(int id, double* member) { bound_[id] = member; }
  void bind(int id, uint32_t* member) { bound_[id] = member; }  // colours, kept as int32 values
  void bind(int id, std::u16string* member) { bound_[id] = member; }

  // The properties kept in the bag (bound numbers are kept by their
  // members) and the sub-objects, in number order.
  const std::map<std::pair<int, int>, chart_value>& bag() const { return bag_; }
  // The bag together with the bound numbers' values (at index -1): what a
  // saved state holds of this object.
  std::map<std::pair<int, int>, chart_value> all_values() const;
  const std::map<int, std::unique_ptr<chart_object>>& children() const { return children_; }
  void clear_bag();

 private:
  using binding = std::variant<bool*, int32_t*, double*, uint32_t*, std::u16string*>;
  std::map<int, binding> bound_;
  std::map<std::pair<int, int>, chart_value> bag_;
  std::map<int, std::unique_ptr<chart_object>> children_;
};

}  // namespace chart
