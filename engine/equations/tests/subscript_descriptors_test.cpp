// Descriptors, except masks, element loops, find_for and the checks of
// subscripted references.
#include "engine/equations/tests/subscript_test_support.h"

namespace {

// Checks how subscript lists become shared descriptors with sizes, strides and counts, how
// :EXCEPT: lists become masks, and how loops choose elements. Tests build a small model from text
// and look names up in it. A descriptor is an offset into a store held by the model, so some tests
// write into that store to reach the damaged cases. The table-driven test at the end judges
// references by the messages they cause.
const char* const THREE_RANGES = "r : a, b, c ~~|\ns : b, c ~~|\nt : x, y ~~|\nu : p, q -> t ~~|\n";

TEST_F(SubscriptTest, DescriptorsOneToThreeDimensions) {
  // s takes its elements b and c from r, so r is its family, while u has elements of its own and
  // only maps to t.
  build(THREE_RANGES);
  EXPECT_EQ(find_subscript_descriptor(model, 0, nullptr, 0), SCALAR_DESCRIPTOR);
  int32_t one[] = {v("s")};
  int32_t two[] = {v("r"), v("t")};
  int32_t three[] = {v("t"), v("r"), v("u")};
  uint32_t d1 = find_subscript_descriptor(model, 1, one, 0);
  uint32_t d2 = find_subscript_descriptor(model, 2, two, 0);
  uint32_t d3 = find_subscript_descriptor(model, 3, three, 0);
  subscript_descriptor d;
  ASSERT_TRUE(read_subscript_descriptor(model, d1, &d));
  // A sub-range stands for its family.
  EXPECT_EQ(d.families[0], v("r"));
  // 3 and not 2: the count covers all of r, although the list named only s.
  EXPECT_EQ(d.count, 3u);
  ASSERT_TRUE(read_subscript_descriptor(model, d3, &d));
  EXPECT_EQ(d.dimensions, 3);
  EXPECT_EQ(d.count, 12u);
  EXPECT_EQ((std::vector<uint32_t>{d.sizes[0], d.sizes[1], d.sizes[2]}), (std::vector<uint32_t>{2, 3, 2}));
  // The last dimension varies fastest: its stride is 1, then 2 for u's two elements, then 3 * 2 =
  // 6. The element (y, b, q) would lie at 6 + 2 + 1 = 9.
  EXPECT_EQ((std::vector<uint32_t>{d.strides[0], d.strides[1], d.strides[2]}), (std::vector<uint32_t>{6, 2, 1}));
  // Equal family lists share one descriptor; element subscripts stand for theirs.
  int32_t same[] = {v("a"), v("y")};
  // a belongs to r and y to t, so this list reduces to r, t, the one d2 was made for.
  EXPECT_EQ(find_subscript_descriptor(model, 2, same, 0), d2);
  EXPECT_NE(d1, d2);
  // Cleared descriptors are refilled rather than appended.
  reset_subscript_descriptors(model);
  // The three-dimensional list now gets the offset the one-dimensional one had, because it is the
  // first asked for after the reset.
  EXPECT_EQ(find_subscript_descriptor(model, 3, three, 0), d1);
  // A chain that points outside the store is refused, not followed.
  hblock_words(model_word_of(model, MDB_DESCRIPTORS))[SCALAR_DESCRIPTOR] = 0x7FFFFFF0;
  EXPECT_EQ(find_subscript_descriptor(model, 1, one, 0), 0u);
}

// The element count read without the whole descriptor: a descriptor's
// count, and 1 wherever the whole read fails or finds a mask or no count.
TEST_F(SubscriptTest, ElementCountsOfDescriptorsAndDamagedOnes) {
  build(std::string(THREE_RANGES) + "v1[r, t] :EXCEPT: [s, x] = 1 ~~|\n");
  int32_t one[] = {v("s")};
  int32_t three[] = {v("t"), v("r"), v("u")};
  const uint32_t d1 = find_subscript_descriptor(model, 1, one, 0);
  const uint32_t d3 = find_subscript_descriptor(model, 3, three, 0);
  uint32_t mask = 0;
  {
    expr_span span{};
    const expr_node* root = root_of("v1", &span);
    std::vector<uint32_t> masks;
    ASSERT_EQ(check_equation_lhs(model, span, node_first_child_in(span, root), true, &masks), 0);
    ASSERT_EQ(masks.size(), 1u);
    mask = masks[0];
  }
  const uint32_t used = hblock_words(model_word_of(model, MDB_DESCRIPTORS))[HBLOCK_USED_WORD];
  struct count_case {
    const char* what;
    uint32_t at;
    uint32_t count;
  };
  // The offset used - DESCRIPTOR_WORDS + 1 starts one word too late: a whole descriptor there
  // would end one word past the used part.
  const count_case cases[] = {
      {"scalar", SCALAR_DESCRIPTOR, 1},
      {"one range", d1, 3},
      {"three ranges", d3, 12},
      {"a mask", mask, 1},
      {"no descriptor", 0, 1},
      {"inside the header", HBLOCK_HEADER_WORDS - 1, 1},
      {"running past the store", used - DESCRIPTOR_WORDS + 1, 1},
      {"beyond the store", used + 100, 1},
  };
  for (const count_case& c : cases) {
    EXPECT_EQ(subscript_descriptor_elements(model, c.at), c.count) << c.what;
    subscript_descriptor d;
    const bool read = read_subscript_descriptor(model, c.at, &d);
    // The short way must agree with the full read: the descriptor's count when the read succeeds
    // and finds neither a mask nor a count of 0, otherwise 1.
    EXPECT_EQ(subscript_descriptor_elements(model, c.at), read && !d.is_mask() && d.count ? d.count : 1u) << c.what;
  }
  // Damage inside a descriptor: more dimensions than a descriptor holds, and
  // a count of 0.
  uint32_t* words = hblock_words(model_word_of(model, MDB_DESCRIPTORS)) + d3;
  reinterpret_cast<uint8_t*>(words)[DESCRIPTOR_DIMENSIONS_BYTE] = MAX_DIMENSIONS + 1;
  EXPECT_EQ(subscript_descriptor_elements(model, d3), 1u);
  // Putting the 3 back restores 12, which shows that the 1 came from the dimension byte alone,
  // before the count itself is damaged.
  reinterpret_cast<uint8_t*>(words)[DESCRIPTOR_DIMENSIONS_BYTE] = 3;
  EXPECT_EQ(subscript_descriptor_elements(model, d3), 12u);
  words[DW_COUNT] = 0;
  EXPECT_EQ(subscript_descriptor_elements(model, d3), 1u);
}

TEST_F(SubscriptTest, ExceptMasksMarkTheNamedElements) {
  build(std::string(THREE_RANGES) + "v1[r, t] :EXCEPT: [s, x], [a, y] = 1 ~~|\n");
  expr_span span{};
  const expr_node* root = root_of("v1", &span);
  std::vector<uint32_t> masks;
  EXPECT_EQ(check_equation_lhs(model, span, node_first_child_in(span, root), true, &masks), 0);
  ASSERT_EQ(masks.size(), 2u);
  subscript_descriptor m;
  ASSERT_TRUE(read_subscript_descriptor(model, masks[0], &m));
  // In a mask, count holds the offset of the parent descriptor instead of a number of elements.
  EXPECT_EQ(m.count, var_record(model, v("v1"))[VR_DESCRIPTOR]);
  EXPECT_EQ(m.mask_count, 2);  // (b, x) and (c, x): flat 2 and 4
  EXPECT_EQ(mask_byte_map(model, masks[0]), (std::vector<uint8_t>{0, 0, 1, 0, 1, 0}));
  EXPECT_TRUE(mask_names_element(model, masks[1], 1));
  EXPECT_FALSE(mask_names_element(model, masks[1], 0));
  // The same list under the same parent shares its mask.
  int32_t list[] = {v("s"), v("x")};
  // A parent descriptor as the last argument asks for a mask under it; calls that pass 0 get plain
  // descriptors.
  EXPECT_EQ(find_subscript_descriptor(model, 2, list, m.count), masks[0]);
  EXPECT_TRUE(errors().empty()) << errors()[0];
}

TEST_F(SubscriptTest, ElementLoopsRunTheLastDimensionFastest) {
  build(THREE_RANGES);
  // A single element in the list, here b, is a dimension with one pass, so the loop makes 2 * 1 *
  // 2 = 4 rounds.
  int32_t list[] = {v("s"), v("b"), v("t")};
  element_loop loop;
  ASSERT_TRUE(element_loop_start(model, 3, list, &loop));
  std::vector<std::string> seen;
  // A started loop already stands on its first combination, so the body runs before the first
  // element_loop_next.
  do {
    std::string names;
    for (int32_t d = 0; d < 3; ++d) names += var_name(model, element_loop_element(model, loop, d));
    seen.push_back(names);
  } while (element_loop_next(&loop));
  EXPECT_EQ(seen, (std::vector<std::string>{"bbx", "bby", "cbx", "cby"}));
  int32_t two[] = {v("s"), v("t")};
  ASSERT_TRUE(element_loop_start(model, 2, two, &loop));
  uint32_t descriptor = find_subscript_descriptor(model, 2, two, 0);
  std::vector<int64_t> flats;
  do flats.push_back(element_loop_flat(model, loop, descriptor));
  while (element_loop_next(&loop));
  // Flat positions count within the whole family r: s starts at b, index 1, so the first is 1 * 2
  // + 0 = 2.
  EXPECT_EQ(flats, (std::vector<int64_t>{2, 3, 4, 5}));
  int32_t bad[] = {v("r"), 999999};
  EXPECT_FALSE(element_loop_start(model, 2, bad, &loop));
}

TEST_F(SubscriptTest, FindForThroughLoopsAndMappings) {
  build("r : a, b ~~|\nt : x, y ~~|\nu : p, q -> t ~~|\nw : m, n -> (t: n2, n1) ~~|\nn1 : m ~~|\nn2 : n ~~|\n");
  // n1 and n2 would be sub-ranges of w's family: keep the test to elements.
  build("r : a, b ~~|\nt : x, y ~~|\nu : p, q -> t ~~|\nw : m, n -> (t: y, x) ~~|\n");
  var_record(model, v("u"))[VR_SLOT] = 10;
  // Two loops are active: r stands at index 1, element b, and t at index 0, element x.
  subscript_loop_sets[LOOP_SET_LEFT_SIDE] = {2, {{v("r"), 1}, {v("t"), 0}}};
  int32_t slot = -1, index = -1;
  EXPECT_EQ(find_for(model, v("r"), LOOP_SET_LEFT_SIDE, &slot, &index, 1), v("b"));
  // index receives the loop's position within the set, not the element's: r is the first loop, so
  // 0, and the match through t below gives 1.
  EXPECT_EQ(index, 0);
  // u is found through its mapping to t: the first mapping adds one slot.
  EXPECT_EQ(find_for(model, v("u"), LOOP_SET_LEFT_SIDE, &slot, &index, 1), v("p"));
  EXPECT_EQ(slot, 11);
  EXPECT_EQ(index, 1);
  // The explicit map names y first: t at x selects w's second element.
  EXPECT_EQ(find_for(model, v("w"), LOOP_SET_LEFT_SIDE, &slot, &index, 1), v("n"));
  subscript_loop_sets[LOOP_SET_LEFT_SIDE] = {1, {{v("r"), 0}}};
  clear_shown_messages();
  // With only r looping, t has neither a loop of its own nor a mapping to one, so the answer is 0
  // and messages are shown.
  EXPECT_EQ(find_for(model, v("t"), LOOP_SET_LEFT_SIDE, &slot, &index, 0), 0);
  ASSERT_EQ(shown_messages().size(), 2u);
  EXPECT_EQ(shown_messages()[0].text, "Loop variable is -r-");
}

struct reference_case {
  const char* what;
  const char* equation;
  const char* expected;  // part of the first message, "" for none
};

class ReferenceChecks : public SubscriptTest, public testing::WithParamInterface<reference_case> {};

// Checks the left side, then every reference of the right side.
TEST_P(ReferenceChecks, Report) {
  build(std::string("r : a, b ~~|\ns : c, d -> r ~~|\nq : e, f ~~|\ny[r] = 1 ~~|\nk[s] = 2 ~~|\nz[r,s,q,r,s,q,r,s,q] = 1 ~~|\n") +
        GetParam().equation + " ~~|\n");
  expr_span span{};
  // The variables used on the right side get their descriptors first.
  for (const char* defined : {"y"}) {
    const expr_node* left = root_of(defined, &span);
    ASSERT_NE(left, nullptr);
    check_equation_lhs(model, span, node_first_child_in(span, left), true);
  }
  const expr_node* root = root_of("x", &span);
  ASSERT_NE(root, nullptr);
  // The left side goes first, since the references on the right are judged by the ranges it loops
  // over.
  check_equation_lhs(model, span, node_first_child_in(span, root), true);
  for (const expr_node* n = node_next_sibling_in(span, root); n; n = node_next_sibling_in(span, n))
    if (node_code(n) == NC_SUBSCRIPTED || node_code(n) == NC_REFERENCE) check_equation_lhs(model, span, n, false);
  std::vector<std::string> shown = errors();
  // Every string contains an empty part, so a case that expects silence needs a branch of its own.
  if (!*GetParam().expected) {
    EXPECT_TRUE(shown.empty()) << GetParam().what << ": " << shown[0];
  } else {
    ASSERT_FALSE(shown.empty()) << GetParam().what;
    // Only the first message is compared; others may follow it.
    EXPECT_NE(shown[0].find(GetParam().expected), std::string::npos) << GetParam().what << ": " << shown[0];
  }
}

// x[r] = k[s] passes because s maps to r, so the loop over r can supply its element. In x[q] =
// y[r] nothing on the left supplies r, which gives a message.
INSTANTIATE_TEST_SUITE_P(
    Table, ReferenceChecks,
    testing::Values(reference_case{"matching", "x[r] = y[r]", ""},
                    reference_case{"mapped range", "x[r] = k[s]", ""},
                    reference_case{"element", "x[r] = y[a]", ""},
                    reference_case{"range alone on the left side", "x[r] = r", ""},
                    reference_case{"nine subscripts", "x[r] = z[r,s,q,r,s,q,r,s,q]", "Too many subscripts at q"},
                    reference_case{"range not on the left", "x[q] = y[r]", "The subscript range r on the right side"},
                    reference_case{"wrong family", "x[q] = y[q]", "Subscript 1 of y is from the family q"},
                    reference_case{"dimension count", "x[r] = y[r, q]", "y is used with a different number"},
                    reference_case{"subscripted range", "x[r] = q[r]", "A subscript range or element cannot"},
                    reference_case{"not a subscript", "x[r] = y[w]", "w is neither a subscript range"},
                    reference_case{"except list length", "x[r, q] :EXCEPT: [a] = 1", "The :EXCEPT: list 1 does not"}));

}  // namespace
