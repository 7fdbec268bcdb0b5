// Random model texts (see model_fuzz.h).
#include "tests/support/model_builder/model_fuzz.h"

#include <cstdio>
#include <random>
#include <vector>

namespace model_builder {

namespace {

// Builds one random model text from a seed. The generator first writes ranges, constants and a
// lookup, then draws the names and dimensions of the levels, and only then writes the auxiliaries,
// the level equations and the time settings. Equations come from a recursive expression writer
// whose leaves pick among the variables recorded so far, so the order of these steps decides what
// an equation may name. Each finished equation is appended to one output string, while two members
// carry the equation being written down through the recursion.
struct range_def {
  std::string name;
  std::vector<std::string> elements;
};

// An empty `dims` means a variable without subscripts. The indices stay valid because ranges are
// added only before the first variable is made.
struct variable_def {
  std::string name;
  std::vector<int> dims;  // indices into the ranges
};

class generator {
 public:
  explicit generator(uint64_t seed) : rng_(seed) {}

  // Meant for one call per generator: the lists and the text are appended to and never cleared, so
  // a second call would write the same names again.
  std::string run() {
    make_ranges();
    make_constants();
    make_lookup();
    int levels = 1 + pick(3);
    int auxiliaries = 1 + pick(6);
    // Levels are only declared here, so that auxiliaries can refer to them. Their equations wait
    // until every auxiliary exists, since a level may use them all.
    for (int i = 0; i < levels; ++i) levels_.push_back({"level " + std::to_string(i + 1), random_dims()});
    for (int i = 0; i < auxiliaries; ++i) {
      auxiliaries_.push_back({"aux " + std::to_string(i + 1), random_dims()});
      // Auxiliaries see the ones before them only.
      define_auxiliary(auxiliaries_.back(), i);
    }
    for (const variable_def& level : levels_) define_level(level);
    control();
    return out_;
  }

 private:
  // ---- randomness ----
  int pick(int n) { return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  // pick(100) gives 0 to 99, so chance(45) holds for the 45 values 0 to 44.
  bool chance(int percent) { return pick(100) < percent; }
  std::string number() {
    static const char* const NUMBERS[] = {"0", "1", "2", "3", "0.5", "0.25", "10", "-1", "-2.5", "100", "1e-3", "7"};
    return NUMBERS[pick(sizeof NUMBERS / sizeof NUMBERS[0])];
  }

  // ---- the parts of the model ----
  void make_ranges() {
    // Zero, one or two ranges. The prefixes "r" and "k" keep element names distinct between them;
    // three elements in the first give "region : r1, r2, r3".
    int count = pick(3);
    for (int r = 0; r < count; ++r) {
      range_def range{r == 0 ? "region" : "kind", {}};
      int elements = 1 + pick(4);
      for (int e = 0; e < elements; ++e) range.elements.push_back((r == 0 ? "r" : "k") + std::to_string(e + 1));
      std::string line = range.name + " :";
      for (size_t e = 0; e < range.elements.size(); ++e) line += (e ? ", " : " ") + range.elements[e];
      entry(line);
      ranges_.push_back(range);
    }
  }

  // The indices come out ascending and without repeats, so a variable has at most two dimensions,
  // and none when the model has no ranges.
  std::vector<int> random_dims() {
    std::vector<int> dims;
    for (int r = 0; r < static_cast<int>(ranges_.size()); ++r)
      if (chance(45)) dims.push_back(r);
    return dims;
  }

  std::string left_side(const variable_def& v) {
    std::string out = v.name;
    if (v.dims.empty()) return out;
    out += "[";
    for (size_t i = 0; i < v.dims.size(); ++i) out += (i ? ", " : "") + ranges_[v.dims[i]].name;
    return out + "]";
  }

  void make_constants() {
    int count = 1 + pick(4);
    for (int i = 0; i < count; ++i) {
      variable_def c{"const " + std::to_string(i + 1), random_dims()};
      constants_.push_back(c);
      size_t cells = 1;
      for (int d : c.dims) cells *= ranges_[d].elements.size();
      if (c.dims.empty()) {
        // With a single element the :EXCEPT: equation would have nothing left to define, hence the
        // test for more than one.
        entry(c.name + " = " + number());
      } else if (c.dims.size() == 1 && ranges_[c.dims[0]].elements.size() > 1 && chance(40)) {
        // The first element on its own, the rest by :EXCEPT:.
        const range_def& r = ranges_[c.dims[0]];
        entry(c.name + "[" + r.elements[0] + "] = " + number());
        entry(left_side(c) + " :EXCEPT: [" + r.elements[0] + "] = " + number());
      } else if (c.dims.size() == 2) {
        // The first dimension gives the rows and the second the columns. Two by three elements
        // become "1, 2, 3; 0, 7, 10; ", with a semicolon after the last row too.
        std::string rows;
        for (size_t a = 0; a < ranges_[c.dims[0]].elements.size(); ++a) {
          for (size_t b = 0; b < ranges_[c.dims[1]].elements.size(); ++b) rows += (b ? ", " : "") + number();
          rows += "; ";
        }
        entry(left_side(c) + " = " + rows);
      } else if (chance(30)) {
        // Only one-dimensional constants get this far, so `cells` is the element count of their
        // range.
        std::string tabbed;
        for (size_t k = 0; k < cells; ++k) tabbed += (k ? "\t" : "") + number();
        entry(left_side(c) + " = TABBED ARRAY(" + tabbed + ")");
      } else {
        std::string list;
        for (size_t k = 0; k < cells; ++k) list += (k ? ", " : "") + number();
        entry(left_side(c) + " = " + list);
      }
    }
  }

  void make_lookup() {
    std::string points;
    double x = -1;
    int count = 2 + pick(4);
    for (int i = 0; i < count; ++i) {
      // Each step is at least 0.5, which keeps the x values strictly rising. Picks of 0 and 2 give
      // x = -0.5 and then 2.
      x += 0.5 + pick(4);
      char point[64];
      std::snprintf(point, sizeof point, "%s(%g,%s)", i ? "," : "", x, number().c_str());
      points += point;
    }
    entry("table(" + points + ")");
  }

  void define_auxiliary(const variable_def& v, int visible) {
    visible_auxiliaries_ = visible;
    // The pointer may refer into `auxiliaries_`, where a later push_back can move the elements. It
    // is set anew for each equation and read only while that equation is written.
    self_ = &v;
    entry(left_side(v) + " = " + expression(3, false));
  }

  void define_level(const variable_def& v) {
    visible_auxiliaries_ = static_cast<int>(auxiliaries_.size());
    self_ = &v;
    entry(left_side(v) + " = INTEG(" + expression(3, false) + ", " + expression(2, true) + ")");
  }

  void control() {
    static const char* const STEPS[] = {"1", "0.5", "0.25", "0.125"};
    entry("FINAL TIME = " + std::to_string(2 + pick(12)));
    entry("INITIAL TIME = " + std::string(chance(80) ? "0" : "3"));
    entry("TIME STEP = " + std::string(STEPS[pick(4)]));
    // Either choice is a whole multiple of the time step, as 1 divides evenly by all of STEPS.
    entry(chance(70) ? "SAVEPER = TIME STEP" : "SAVEPER = 1");
  }

  // ---- expressions ----
  // A reference to `v` from the equation being written: ranges the left side
  // has stay ranges; any other dimension takes one element, or the whole
  // range under a vector function.
  std::string reference(const variable_def& v) {
    if (v.dims.empty()) return v.name;
    std::string subscripts;
    bool vector = false;
    for (size_t i = 0; i < v.dims.size(); ++i) {
      const range_def& r = ranges_[v.dims[i]];
      bool on_left = false;
      // With `region` alone on the left, a variable over both ranges may come out as "SUM(aux
      // 1[region, kind!])": `region` follows the left side and `kind!` is folded by the function.
      for (int d : self_->dims) on_left = on_left || d == v.dims[i];
      std::string s;
      if (on_left && chance(85)) {
        s = r.name;
      } else if (!on_left && chance(50)) {
        s = r.name + "!";
        vector = true;
      } else {
        // Also reached when a shared range fails its 85 percent chance, so an equation over a
        // range sometimes reads one fixed element.
        s = r.elements[pick(static_cast<int>(r.elements.size()))];
      }
      subscripts += (i ? ", " : "") + s;
    }
    std::string out = v.name + "[" + subscripts + "]";
    if (!vector) return out;
    static const char* const VECTORS[] = {"SUM", "PROD", "VMIN", "VMAX"};
    return std::string(VECTORS[pick(4)]) + "(" + out + ")";
  }

  std::string leaf(bool initial) {
    // With `initial` the choice ends at 2, which leaves numbers and constants. The picks below
    // rely on at least one constant and one level existing.
    int choice = pick(initial ? 3 : 7);
    if (choice == 0) return number();
    if (choice <= 2) return reference(constants_[pick(static_cast<int>(constants_.size()))]);
    if (choice == 3) return "Time";
    if (choice == 4 && !ranges_.empty()) return "ELMCOUNT(" + ranges_[pick(static_cast<int>(ranges_.size()))].name + ")";
    // Choice 4 lands here too when there are no ranges to count.
    if (choice <= 5) return reference(levels_[pick(static_cast<int>(levels_.size()))]);
    // Picks below the index of the auxiliary being defined, so it can name neither itself nor a
    // later one. The first auxiliary gets a number instead.
    if (visible_auxiliaries_ > 0) return reference(auxiliaries_[pick(visible_auxiliaries_)]);
    return number();
  }

  // An expression of at most `depth` levels; `initial` keeps to numbers and
  // constants (an initial value must not need the run).
  std::string expression(int depth, bool initial) {
    if (depth <= 0 || chance(25)) return leaf(initial);
    // Passes `initial` on, so everything nested inside an initial value keeps the restriction.
    auto e = [&](int less = 1) { return expression(depth - less, initial); };
    // Used for arguments such as delay times and starting values, which are held to constants even
    // inside an ordinary equation.
    auto k = [&]() { return expression(depth - 1, true); };
    // The first 12 cases are plain operators, simple functions and the lookup. Time functions and
    // stateful forms must stay at 12 or above, or initial values could draw them.
    int choice = pick(initial ? 12 : 40);
    switch (choice) {
      case 0: return e() + " + " + e();
      case 1: return e() + " - " + e();
      // Operands are not put in parentheses, so the parsed tree can differ from the recursion: "1
      // + 2" times "3" is written "1 + 2 * 3" and groups as 1 + (2 * 3).
      case 2: return e() + " * " + e();
      case 3: return e() + " / " + e();
      case 4: return e() + " ^ " + e();
      case 5: return "-" + e();
      case 6: return "(" + e() + ")";
      case 7: return "MIN(" + e() + ", " + e() + ")";
      case 8: return "MAX(" + e() + ", " + e() + ")";
      case 9: return "IF THEN ELSE(" + e() + " > " + e() + ", " + e() + ", " + e() + ")";
      case 10: return "XIDZ(" + e() + ", " + e() + ", " + e() + ")";
      case 11: return "table(" + e() + ")";
      case 12: return "ZIDZ(" + e() + ", " + e() + ")";
      case 13: return "ABS(" + e() + ")";
      case 14: return "SQRT(" + e() + ")";
      case 15: return "EXP(" + e() + ")";
      case 16: return "LN(" + e() + ")";
      case 17: return "STEP(" + e() + ", " + e() + ")";
      case 18: return "RAMP(" + e() + ", " + e() + ", " + e() + ")";
      case 19: return "PULSE(" + e() + ", " + e() + ")";
      case 20: return "PULSE TRAIN(" + e() + ", " + e() + ", " + e() + ", " + e() + ")";
      case 21: return "MODULO(" + e() + ", " + e() + ")";
      case 22: return "(" + e() + " >= " + e() + " :AND: " + e() + " <> " + e() + ") :OR: :NOT: " + e();
      case 23: return "SMOOTH(" + e() + ", " + k() + ")";
      case 24: return "SMOOTHI(" + e() + ", " + k() + ", " + k() + ")";
      case 25: return "SMOOTH3(" + e() + ", " + k() + ")";
      case 26: return "DELAY1(" + e() + ", " + k() + ")";
      case 27: return "DELAY3I(" + e() + ", " + k() + ", " + k() + ")";
      case 28: return "DELAY FIXED(" + e() + ", " + k() + ", " + k() + ")";
      // The order is a literal from 1 to 4, not an expression.
      case 29: return "DELAY N(" + e() + ", " + k() + ", " + k() + ", " + std::to_string(1 + pick(4)) + ")";
      case 30: return "SMOOTH N(" + e() + ", " + k() + ", " + k() + ", " + std::to_string(1 + pick(4)) + ")";
      case 31: return "TREND(" + e() + ", " + k() + ", " + k() + ")";
      case 32: return "FORECAST(" + e() + ", " + k() + ", " + k() + ")";
      case 33: return "SAMPLE IF TRUE(" + e() + " > " + e() + ", " + e() + ", " + k() + ")";
      case 34: return "INITIAL(" + e() + ")";
      case 35: return "ACTIVE INITIAL(" + e() + ", " + k() + ")";
      case 36: return "RANDOM UNIFORM(" + e() + ", " + e() + ", " + std::to_string(pick(5)) + ")";
      case 37: return "WITH LOOKUP(" + e() + ", ((0,0),(1,2),(5," + number() + ")))";
      case 38: return "DELAY3(" + e() + ", " + k() + ")";
      default: return "INTEGER(" + e() + ") + QUANTUM(" + e() + ", " + e() + ")";
    }
  }

  // The two tildes enclose an empty units field, and the bar ends the entry.
  void entry(const std::string& equation) { out_ += equation + " ~~|\n"; }

  // All choices draw from this one sequence, so adding, dropping or moving a draw changes the rest
  // of the text for a given seed.
  std::mt19937_64 rng_;
  std::vector<range_def> ranges_;
  std::vector<variable_def> constants_, levels_, auxiliaries_;
  // How many auxiliaries, counted from the first, the current equation may name.
  int visible_auxiliaries_ = 0;
  const variable_def* self_ = nullptr;
  std::string out_;
};

}  // namespace

std::string random_model_text(uint64_t seed) { return generator(seed).run(); }

}  // namespace model_builder
