// The Outline's text and the Tree Diagram's layout, fitting and drawing on
// a small bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/outline_tool.h"
#include "engine/analysis/tests/current_model_test.h"
#include "engine/analysis/text_output.h"
#include "engine/analysis/tree_diagram_tool.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/output_record.h"
#include "platform/tests/gdi_canvas.h"

namespace {

// A stock fed by a flow that uses it, a rate, and a variable met twice
// below "total".
const char* const TREE_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, start) ~~|\n"
    "inflow = stock * rate ~~|\n"
    "rate = 0.1 ~~|\n"
    "start = 10 ~~|\n"
    "total = inflow + share ~~|\n"
    "share = inflow / 2 ~~|\n"
    "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

// Lets tree_output_ptr give a diagram back through free_tree_diagram, so it is released even when
// an ASSERT leaves the test early. unique_ptr doesn't call the deleter for a null pointer. The
// tests declare the pointer as a local, so the diagram is gone before TearDown closes the context
// it was drawn with.
struct tree_output_deleter {
  void operator()(output_record* r) const { free_tree_diagram(r); }
};
using tree_output_ptr = std::unique_ptr<output_record, tree_output_deleter>;

// The tests work on the variables of TREE_MODEL, looked up by name through v(). A test that draws
// opens context_ itself and leaves closing it to TearDown, and then reads the result back through
// spots() or the canvas pixels.
class OutlineTreeTest : public current_model_test {
 protected:
  void SetUp() override {
    use_model(TREE_MODEL, "tree.mdl");
    set_default_settings();
  }
  void TearDown() override {
    // Tests that only build text or a tree never open a context, so null is normal here.
    if (context_) gfx_close(context_);
    current_model_test::TearDown();
  }
  int32_t v(const char* name) { return symtab_lookup(model, name); }
  // Direction 0 follows causes and 1 follows uses, as the expected outlines for "inflow" show. If
  // no output comes back, the expectation fails and the result is empty, so the caller's
  // comparison still runs.
  std::vector<std::string> outline(const char* name, int depth, int direction) {
    outline_options o = default_outline_options();
    o.depth = depth;
    o.direction = uint8_t(direction);
    text_output* out = outline_variable(model, v(name), o, "Outline", nullptr);
    EXPECT_NE(out, nullptr);
    if (!out) return {};
    EXPECT_EQ(out->title, std::string(name) + " : Outline");
    // The lines are copied first because free_text_output releases the object that holds them.
    std::vector<std::string> lines = out->lines;
    free_text_output(out);
    return lines;
  }
  // Starts at index 1 because index 0 is not a real entry: a child index of 0 means "no child".
  std::vector<std::string> labels(const tree_diagram* d) {
    std::vector<std::string> out;
    for (size_t i = 1; i < d->nodes.size(); ++i) out.push_back(d->nodes[i].label);
    return out;
  }
  // The hot spots the drawing left: text and rectangle.
  std::vector<std::pair<std::string, RECT>> spots(output_record* r) {
    std::vector<std::pair<std::string, RECT>> out;
    // The hot spots form a list linked by index, where 0 ends it. An index that can't be resolved
    // ends the walk too, and spots without text are passed over.
    for (uint32_t i = r->hot_spots; i;) {
      const output_hot_spot* s = output_hot_spot_at(r, i);
      if (!s) break;
      if (s->text) out.emplace_back(hblock_at(r->items, s->text), RECT{s->left, s->top, s->right, s->bottom});
      i = s->next;
    }
    return out;
  }
  gfx_context* context_ = nullptr;
};

TEST_F(OutlineTreeTest, OutlinesAsIndentedText) {
  struct outline_case {
    const char* variable;
    int depth, direction;
    std::vector<std::string> lines;
  };
  // A "+" marks a line with children below it, a "-" one without, and each level indents by five
  // spaces. At depth 1 stock gets "-" although it has causes, because the depth stops there; at
  // depth 2 it opens into inflow and start. The constant rate has no causes and stays "-" at
  // either depth.
  const outline_case cases[] = {
      {"rate", 2, 0, {"- rate"}},
      {"inflow", 1, 0, {"+ inflow", "     - stock", "     - rate"}},
      // The stock's own cause closes the loop: shown, never expanded again.
      {"inflow", 2, 0, {"+ inflow", "     + stock", "          - inflow", "          - start", "     - rate"}},
      {"inflow", 1, 1, {"+ inflow", "     - stock", "     - share", "     - total"}},
  };
  for (const outline_case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " depth " + std::to_string(c.depth));
    EXPECT_EQ(outline(c.variable, c.depth, c.direction), c.lines);
  }
}

TEST_F(OutlineTreeTest, AVariableMetTwiceIsShownInParenthesesAndNotExpanded) {
  tree_diagram_options o = default_tree_diagram_options();
  // Depth 3 is needed to reach both repeats: total gives inflow and share; inflow gives stock and
  // rate, and share gives inflow again; stock then gives inflow once more, along with start.
  o.depth = 3;
  tree_output_ptr r(new_tree_diagram(model, v("total"), o, "Tree"));
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(output_title(r.get()), "total: Tree");
  const tree_diagram* d = tree_diagram_of(r.get());
  const std::vector<std::string> names = labels(d);
  EXPECT_EQ(std::count(names.begin(), names.end(), "inflow"), 1);
  // Met again under "share" and, through the loop, under "stock".
  EXPECT_EQ(std::count(names.begin(), names.end(), "(inflow)"), 2);
  for (size_t i = 1; i < d->nodes.size(); ++i)
    if (d->nodes[i].label == "(inflow)") {
      // Child index 0 means that nothing hangs below the repeated node, which is what stops the
      // loop through stock from growing without end.
      EXPECT_EQ(d->nodes[i].child, 0);
    }
}

// Causes are drawn to the left of the root and uses to the right. The count compares the whole
// text, so a repeat written as "(inflow)" would not be taken for the root.
TEST_F(OutlineTreeTest, BothSidesShareTheRootLabelOnce) {
  gdi_test::canvas canvas(400, 200);
  context_ = gfx_open_window(HWND{}, canvas.dc(), nullptr);
  tree_diagram_options o = default_tree_diagram_options();
  o.direction = TREE_BOTH;
  tree_output_ptr r(new_tree_diagram(model, v("inflow"), o, "Tree"));
  ASSERT_NE(r, nullptr);
  // No window owns this record, so the test gives it the context and marks it drawable itself
  // before calling draw_tree_diagram.
  r->context = context_;
  r->drawable = 1;
  draw_tree_diagram(r.get());
  const auto drawn = spots(r.get());
  const auto count = std::count_if(drawn.begin(), drawn.end(), [](const auto& s) { return s.first == "inflow"; });
  EXPECT_EQ(count, 1);
  RECT root{}, cause{}, use{};
  // rate is only a cause of inflow and total only a use, so each name has one side. stock would
  // not do here: it is both a cause and a use of inflow.
  for (const auto& [text, cell] : drawn) {
    if (text == "inflow") root = cell;
    if (text == "rate") cause = cell;
    if (text == "total") use = cell;
  }
  EXPECT_LT(cause.right, root.left);
  EXPECT_GT(use.left, root.right);
}

TEST_F(OutlineTreeTest, CausesBranchLeftFromTheRootWithConnectorsBetween) {
  gdi_test::canvas canvas(300, 120);
  context_ = gfx_open_window(HWND{}, canvas.dc(), nullptr);
  tree_diagram_options o = default_tree_diagram_options();
  // One level leaves just stock and rate beside the root, so exactly two connectors are expected
  // below.
  o.depth = 1;
  tree_output_ptr r(new_tree_diagram(model, v("inflow"), o, "Tree"));
  r->context = context_;
  r->drawable = 1;
  draw_tree_diagram(r.get());
  RECT root{}, stock{}, rate{};
  for (const auto& [text, cell] : spots(r.get())) {
    if (text == "inflow") root = cell;
    if (text == "stock") stock = cell;
    if (text == "rate") rate = cell;
  }
  // A rectangle that was never filled in has a right edge of 0, so this stops the test when the
  // root's label left no hot spot.
  ASSERT_GT(root.right, 0);
  EXPECT_GT(root.left, stock.right);
  EXPECT_GT(root.left, rate.right);
  EXPECT_LT(stock.bottom, rate.bottom);  // in order, top down
  // The root stands centred vertically; a connector's pixels lie between
  // the children's labels and the root's.
  const int mid_y = (root.top + root.bottom) / 2;
  // The canvas is 120 pixels high, so its middle is 60; the margin accepts 40 to 80 and leaves
  // room for font differences.
  EXPECT_NEAR(mid_y, 60, 20);
  int dark = 0;
  // Halfway between stock's right edge and the root's left edge, a column that the lines from both
  // children have to cross.
  const int x = (stock.right + root.left) / 2;
  for (int y = 0; y < 120; ++y)
    if (canvas.at(x, y) != RGB(255, 255, 255)) ++dark;
  // A lower bound, because a slanted or thick line can colour more than one pixel of the column.
  EXPECT_GE(dark, 2);  // one for each connector
  // Nothing drawn right of the root's label beyond its margin.
  for (int y = 0; y < 120; ++y)
    for (int xx = root.right + 2; xx < 300; ++xx) ASSERT_EQ(canvas.at(xx, y), RGB(255, 255, 255)) << xx << "," << y;
}

TEST_F(OutlineTreeTest, FittingTriesSmallerFontsBeforeShrinking) {
  gdi_test::canvas canvas(40, 40);
  context_ = gfx_open_window(HWND{}, canvas.dc(), nullptr);
  tree_diagram_options o = default_tree_diagram_options();
  o.depth = 3;
  tree_output_ptr r(new_tree_diagram(model, v("total"), o, "Tree"));
  tree_diagram* d = tree_diagram_of(r.get());
  // With 4000 by 4000 there is room to spare, so the fit stays at the first font, 0.
  fit_tree_diagram(r.get(), context_, 4000, 4000);
  EXPECT_EQ(d->font, 0);
  // Far too small even for font 4, so the fit ends at that font and has to scale the drawing as
  // well.
  fit_tree_diagram(r.get(), context_, 30, 20);
  EXPECT_EQ(d->font, 4);
  EXPECT_LT(d->scale_h, 0.9);
  // needed_width and needed_height come from the fit just before. A height of 95 percent, say 190
  // where 200 is needed, calls for a scale of about 0.95, so the font stays at 4 and the scale
  // stays above 0.9. Multiplying before dividing matters, since 95 / 100 alone is 0 in integers.
  fit_tree_diagram(r.get(), context_, d->needed_width, d->needed_height * 95 / 100);
  EXPECT_EQ(d->font, 4);
  EXPECT_GE(d->scale_v, 0.9);
}

TEST(TreeDiagramConnector, SketchLineStylesBecomeWidthCodes) {
  // The pairs sit at the ends of the ranges: 3 and 10 give the negated style, 11 and 19 the style
  // less 10, 20 and 25 the style less 19, and 0 gives 1.
  const std::pair<int, int> cases[] = {{0, 1}, {3, -3}, {10, -10}, {11, 1}, {19, 9}, {20, 1}, {25, 6}};
  for (const auto& [style, code] : cases) EXPECT_EQ(sketch_width_code(style), code) << style;
}

}  // namespace
