// The load's check of a model file walks every record, and hands the pass
// that follows the views of every chain it found whole: those must be the
// views the pass finds by checking each chain itself. A chain with a record
// that is no equation of its variable is left to the pass, which finds what
// it always found (the sound head of the chain, and that it is not whole).
#include "engine/equations/tests/compile_test_support.h"

#include "engine/equations/compile_internal.h"
#include "engine/foundation/equation_view.h"
#include "engine/foundation/model_file.h"

namespace {

// What a pass is handed for one variable.
struct handed {
  bool sound = false;
  std::vector<equation_view> views;
};

bool same_view(const equation_view& a, const equation_view& b) {
  return a.record == b.record && a.span.record == b.span.record && a.span.size_bytes == b.span.size_bytes &&
         a.raw_root == b.raw_root && a.root == b.root && a.code == b.code && a.left == b.left && a.right == b.right;
}

void expect_same(const handed& got, const handed& checked, const std::string& what) {
  EXPECT_EQ(got.sound, checked.sound) << what;
  ASSERT_EQ(got.views.size(), checked.views.size()) << what;
  for (size_t i = 0; i < got.views.size(); ++i) EXPECT_TRUE(same_view(got.views[i], checked.views[i])) << what << " " << i;
}

// The chain as a look-up outside any pass checks it, record by record.
handed checked_anew(model_db model, int32_t variable) {
  handed h;
  equation_list list = variable_equations(model, variable, &h.sound);
  h.views.assign(list.begin(), list.end());
  return h;
}

struct loaded_case {
  const char* name;
  const char* text;
  const char* damaged;  // a variable whose last equation's left side is made to name `named`
  const char* named;
};

const loaded_case LOADED_CASES[] = {
    {"scalars", "a = 2 ~ w ~ |\nb = a + 1 ~ w ~ |\nc = INTEG(b - c, 1) ~ w ~ |\n", nullptr, nullptr},
    {"subscripts and exceptions",
     "r : r1, r2, r3 ~~|\nk[r] = 1, 2, 3 ~~|\ne[r] :EXCEPT: [r2] = k[r] * Time ~~|\ne[r2] = 100 - k[r1] ~~|\n"
     "t :IS: 'text' ~~|\ntab((0, 0), (1, 2)) ~~|\n",
     nullptr, nullptr},
    {"one equation naming another variable", "a = 2 ~ w ~ |\nb = a + 1 ~ w ~ |\n", "b", "a"},
    {"the second of two naming another",
     "r : r1, r2, r3 ~~|\nk[r] = 1, 2, 3 ~~|\ne[r] :EXCEPT: [r2] = k[r] ~~|\ne[r2] = 100 ~~|\n", "e", "k"},
};

TEST_F(CompileTest, TheLoadHandsOnTheViewsOfItsChecks) {
  for (const loaded_case& c : LOADED_CASES) {
    SCOPED_TRACE(c.name);
    compile(c.text);
    ASSERT_TRUE(compiled()) << all_errors();
    if (c.damaged) {
      equation_list views = variable_equations(model, v(c.damaged));
      ASSERT_FALSE(views.empty());
      const equation_view& last = views.back();
      const expr_node* named = last.left;
      if (node_code(named) == NC_EXCEPT) named = node_first_child_in(last.span, named);
      uint32_t* words = expr_record_mut(model, last.record);
      words[(named - last.span.record) + 1] = static_cast<uint32_t>(v(c.named));
    }
    const std::string path = folder.file("loaded.qmf");
    std::string error;
    ASSERT_TRUE(model_builder::write_model_file(model, path, "", &error)) << error;
    model_free(model);
    model = 0;

    // The views the load kept, chain by chain, against the chain checked anew.
    model_bytes_reading reading;
    model = load_binary_model(path.c_str(), LOAD_WHOLE, reading);
    ASSERT_NE(model, 0u) << all_errors();
    loaded_equation_views loaded;
    ASSERT_TRUE(expr_take_load_views(model, &loaded));
    size_t finished = 0;
    for_each_record_slot(model, [&](int32_t variable) {
      const std::string what = std::string(var_name(model, variable));
      const handed checked = checked_anew(model, variable);
      const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
      ASSERT_LT(at, loaded.chains.size()) << what;
      const equation_chain& chain = loaded.chains[at];
      if (chain.variable == 0) {
        EXPECT_FALSE(checked.sound) << what << ": a whole chain the load did not finish";
        return;
      }
      ++finished;
      EXPECT_EQ(chain.variable, variable) << what;
      EXPECT_EQ(chain.head, var_record(model, variable)[VR_EQUATION]) << what;
      handed got;
      got.sound = chain.sound;
      got.views.assign(chain.views, chain.views + chain.count);
      expect_same(got, checked, what);
    });
    EXPECT_GT(finished, 0u);
    if (c.damaged) {
      EXPECT_EQ(loaded.chains[static_cast<uint32_t>(v(c.damaged)) / VAR_RECORD_WORDS].variable, 0);
    }
    model_free(model);

    // A pass over a model just loaded takes them: what it hands out is the
    // same again.
    model = load_binary_model(path.c_str(), LOAD_WHOLE, reading);
    ASSERT_NE(model, 0u) << all_errors();
    std::vector<std::pair<int32_t, handed>> passed;
    {
      equation_check_scope scope(model);
      for_each_record_slot(model, [&](int32_t variable) {
        handed h;
        equation_list list = variable_equations(model, variable, &h.sound);
        h.views.assign(list.begin(), list.end());
        passed.emplace_back(variable, std::move(h));
      });
    }
    for (const auto& [variable, h] : passed) expect_same(h, checked_anew(model, variable), var_name(model, variable));
  }
}

}  // namespace
