#include "engine/equations/bench/model_texts.h"

namespace delvo_bench {

namespace {

constexpr uint32_t CONSTANTS = 16;

// Texts are built by appending only: g++ 12 at -O2 warns falsely (-Wrestrict)
// on a literal prepended to a temporary string.
std::string name(const char* prefix, uint32_t i) {
  std::string s(prefix);
  s += std::to_string(i);
  return s;
}

}  // namespace

model_text scalar_chain_model(uint32_t count) {
  model_text m;
  std::string& t = m.text;
  t.reserve(size_t(count) * 48);
  for (uint32_t i = 0; i < CONSTANTS; ++i) {
    t += name("k", i);
    t += " = ";
    t += std::to_string(i % 5 + 1);
    t += ".25 ~~|\n";
  }
  t += "a0 = Time * k0 + 1 ~~|\n";
  for (uint32_t i = 1; i < count; ++i) {
    // Halving the previous value and subtracting a third of an older one
    // keeps every value bounded however long the chain.
    t += name("a", i);
    t += " = ";
    t += name("a", i - 1);
    t += " * 0.5 + ";
    t += name("k", i % CONSTANTS);
    t += " - ";
    t += name("a", i / 2);
    t += " / 3 ~~|\n";
  }
  m.evaluations = count;
  m.probe = name("a", count - 1);
  return m;
}

model_text subscripted_model(uint32_t rows, uint32_t columns) {
  model_text m;
  std::string& t = m.text;
  const std::string r = std::to_string(rows), c = std::to_string(columns);
  t += "row : (row1-row";
  t += r;
  t += ") -> place ~~|\nplace : (place1-place";
  t += r;
  // A numbered range needs a rising pair, so one column is named alone.
  t += ") ~~|\ncol : ";
  if (columns > 1) {
    t += "(col1-col";
    t += c;
    t += ")";
  } else {
    t += "col1";
  }
  t += " ~~|\n"
       "weight[col] = 0.5 ~~|\n"
       "base[row] = 2 ~~|\n"
       "x[row, col] = base[row] * weight[col] + Time * 0.25 ~~|\n"
       "y[place, col] = x[row, col] * 0.5 - base[row] / 3 + weight[col] ~~|\n";
  m.evaluations = 2ull * rows * columns;
  m.probe = std::string("y");  // move-assigned: see name() on g++ 12
  return m;
}

}  // namespace delvo_bench
