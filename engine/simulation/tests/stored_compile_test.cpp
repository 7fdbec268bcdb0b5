// A model stored compiled, loaded without its whole compile pass: what the
// load derives must be what the whole pass gives, and the model must run as
// the model compiled in place runs. Each model is written compiled and
// loaded both ways, and the two compared record for record (the database
// block, its stores, values, slot and lookup records, the counts no file
// keeps, the range heads, the messages). The whole pass, run again, lays
// the subscript descriptors out anew (the same descriptors at other
// places), so they are compared by what they hold. Runs of the model loaded
// without the whole pass and of the model compiled in place must then be
// equal bit for bit, every saved value and every value at the end (cells
// that hold places in the run's arena included).
//
// A stored model's run code is kept in a record after its first set-up and
// taken from there by the next: that code, its lists and what the ordering
// marked must be what generation gives, and a record that is damaged, cut
// short, another model's or made before the model changed is never taken.
// A load of bytes whose checks passed before takes them from their proof:
// the model it gives, and the code set up from it, must be the same.
#include <bit>
#include <cstring>
#include <filesystem>

#include "engine/equations/compile_model.h"
#include "engine/equations/model_file_proof.h"
#include "engine/equations/codegen.h"
#include "engine/equations/interp_strips.h"
#include "engine/equations/ordering.h"
#include "engine/equations/setup_cache.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/sim_prepare.h"
#include "engine/simulation/sim_run.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_file.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/foundation/expr.h"
#include "tests/support/raw_file_writer.h"
#include "tests/support/shown_errors.h"

namespace {

const char* const CONTROL =
    "FINAL TIME = 6 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 0.5 ~~|\n";

struct stored_case {
  const char* name;
  const char* text;
};

// A chain of stocks long enough that its links run as strip groups.
const std::string STOCK_CHAIN = [] {
  std::string text = "Source = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~~|\n";
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i), in = i ? "Flow " + std::to_string(i - 1) : "Source";
    text += "Stock " + n + " = INTEG(" + in + " - Flow " + n + ", " + std::to_string(1 + i % 7) + ") ~~|\n";
    text += "Flow " + n + " = Stock " + n + " / Delay " + n + " * (1 + 0.1 * Pressure " + n + ") ~~|\n";
    text += "Pressure " + n + " = Stock " + n + " / (1 + Stock " + n + ") - 0.5 ~~|\n";
    text += "Delay " + n + " = " + std::to_string(2 + i % 5) + " ~~|\n";
  }
  return text;
}();

const stored_case CASES[] = {
    {"Scalars",
     "Stock = INTEG(Source - Flow, 1) ~~|\nFlow = Stock / Delay * (1 + 0.1 * Pressure) ~~|\n"
     "Pressure = Stock / (1 + Stock) - 0.5 ~~|\nDelay = 2 ~~|\nSource = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~~|\n"
     "unused = 3 ~~|\n"},
    {"Subscripts",
     "r : r1, r2, r3 ~~|\ns : s1, s2 ~~|\nsub : r2, r3 ~~|\nq : q1, q2, q3 -> r ~~|\nk[r] = 1, 2, 3 ~~|\n"
     "c[r, s] = 1, 2; 3, 4; 5, 6; ~~|\nlev[r] = INTEG(k[r] * 0.1 - lev[r] / 10, k[r]) ~~|\n"
     "y[r, s] = c[r, s] * lev[r] + Time ~~|\ne[r] :EXCEPT: [r2] = k[r] * Time ~~|\ne[r2] = 100 - y[r1, s2] ~~|\n"
     "total = SUM(k[r!]) ~~|\npart[sub] = lev[sub] * 2 ~~|\nm[q] = k[r1] + e[r3] ~~|\n"},
    {"Macros",
     ":MACRO: ACCUM(in)\nACCUM = INTEG(in, 0) ~~|\n:END OF MACRO:\n"
     ":MACRO: EXPSMOOTH(in, t)\nEXPSMOOTH = INTEG(change, in) ~~|\nchange = (in - EXPSMOOTH) / t ~~|\n"
     ":END OF MACRO:\na = ACCUM(1) ~~|\nboth = ACCUM(1) + ACCUM(Time) ~~|\ns = EXPSMOOTH(STEP(10, 1), 2) ~~|\n"},
    {"LookupsAndTexts",
     "tab((0, 0), (2, 4), (5, 5), (10, 0)) ~~|\nx = Time / 2 ~~|\nf = tab(Time) + tab(x * 3) ~~|\n"
     "g = WITH LOOKUP(x, ((0, 1), (4, 3))) ~~|\nlabel :IS: 'hello' ~~|\nother :IS: 'world' ~~|\n"},
    {"StatesAndSamples",
     "in = 5 + STEP(10, 2) ~~|\nd1 = DELAY1(in, 2) ~~|\nd3 = DELAY3(in, 3) ~~|\nsm = SMOOTH(in, 1.5) ~~|\n"
     "fixed = DELAY FIXED(in, 1, 0) ~~|\nheld = SAMPLE IF TRUE(Time > 2, held + in, 7) ~~|\n"
     "start = INITIAL(in * 2) ~~|\nlev = INTEG(d1 + d3 + sm + fixed + held - lev / 4, start) ~~|\n"},
    {"TimeBasesAndConstraints",
     "begin = 3 ~~|\nclock = TIME BASE(begin, 2) ~~|\nu = clock + 1 ~~|\nx = INTEG(1, 0) ~~|\n"
     "x small :THE CONDITION: :IMPLIES: x < 5 ~~|\n"},
    {"StockChain", STOCK_CHAIN.c_str()},
};

struct model_record {
  std::vector<uint32_t> block;                // the database block, stores marked present
  std::vector<std::vector<uint32_t>> stores;  // the used words of each store, the descriptors apart
  std::vector<std::vector<uint32_t>> descriptors;  // each record's descriptor: what it holds
  std::vector<uint32_t> values;               // bits
  std::vector<uint8_t> slot_kinds, lookup_records;
  std::vector<int32_t> variable_list;
  std::vector<int32_t> ranges;                // head, count, selected
  std::vector<int64_t> counts;                // the compile fields
  std::vector<uint32_t> text_slots;
  std::string messages;
};

std::vector<uint32_t> used_words(handle_block block) {
  const uint32_t* w = block ? hblock_words(block) : nullptr;
  if (!w) return {};
  return std::vector<uint32_t>(w + 3, w + w[3]);
}

model_record record_of(model_db model) {
  model_record r;
  const uint32_t stores[] = {MDB_EQUATIONS, MDB_TOKENS, MDB_COMMENTS, MDB_NAMES,         MDB_UNITS,
                             MDB_RANGE_TABLE, MDB_USES, MDB_LOOKUP_POINTS, MDB_TEXT_VALUES};
  r.block = used_words(model);
  // The number of the model's definition set counts the loads.
  r.block[MDB_BYTE_GRAPH_SET / 4 - 3] &= ~(0xFFu << (8 * (MDB_BYTE_GRAPH_SET % 4)));
  for (uint32_t word : stores) {
    r.block[word - 3] = r.block[word - 3] != 0;
    r.stores.push_back(used_words(model_word_of(model, word)));
  }
  r.block[MDB_DESCRIPTORS - 3] = r.block[MDB_DESCRIPTORS - 3] != 0;
  const uint32_t* descriptors = hblock_words(model_word_of(model, MDB_DESCRIPTORS));
  for_each_record_slot(model, [&](int32_t v) {
    uint32_t& at = r.block[uint32_t(v) + VR_DESCRIPTOR - 3];
    std::vector<uint32_t> held;
    // Past the chain link and the use count: sizes, strides, families and
    // the dimension and mask counts.
    if (at > SCALAR_DESCRIPTOR && descriptors && at + DESCRIPTOR_WORDS <= descriptors[3])
      held.assign(descriptors + at + 2, descriptors + at + DESCRIPTOR_WORDS);
    r.descriptors.push_back(held);
    at = at != 0;
  });
  model_parts* parts = model_parts_of(model);
  for (float v : parts->values) r.values.push_back(std::bit_cast<uint32_t>(v));
  r.slot_kinds = parts->slot_kinds;
  r.lookup_records = parts->lookup_records;
  r.variable_list = parts->variable_list;
  for (const subscript_range_entry& e : parts->subscript_ranges)
    r.ranges.insert(r.ranges.end(), {e.range, e.element_count, e.selected_count});
  const model_compile_fields& c = parts->compile;
  r.counts = {c.flags, c.mode, c.auxiliaries_initial, c.text_slot_count, c.special_slot_count, c.range_slot_count,
              c.largest_lookup, c.sampled_levels};
  r.text_slots = c.text_slots;
  r.messages = delvo_test::shown_errors_text(0);
  return r;
}

// What a run's set-up made: the arena, the lists, the filed equations, the
// ordering's marks on the variables.
struct code_record {
  int result = 0;
  bool from_record = false;
  bool from_proof = false;
  std::vector<uint32_t> words, layout, range_maps, masks, filed, flags;
  std::vector<std::vector<uint32_t>> lists;
  int32_t state_index = 0;
  std::string messages;
};

void expect_same_code(const code_record& got, const code_record& want, const std::string& label) {
  EXPECT_EQ(got.result, want.result) << label;
  EXPECT_EQ(got.words, want.words) << label;
  EXPECT_EQ(got.layout, want.layout) << label;
  EXPECT_EQ(got.range_maps, want.range_maps) << label;
  EXPECT_EQ(got.masks, want.masks) << label;
  EXPECT_EQ(got.filed, want.filed) << label;
  EXPECT_EQ(got.flags, want.flags) << label;
  EXPECT_EQ(got.lists, want.lists) << label;
  EXPECT_EQ(got.state_index, want.state_index) << label;
  EXPECT_EQ(got.messages, want.messages) << label;
}

void expect_same_model(const model_record& got, const model_record& want, const std::string& label) {
  EXPECT_EQ(got.block, want.block) << label;
  EXPECT_EQ(got.stores, want.stores) << label;
  EXPECT_EQ(got.descriptors, want.descriptors) << label;
  EXPECT_EQ(got.values, want.values) << label;
  EXPECT_EQ(got.slot_kinds, want.slot_kinds) << label;
  EXPECT_EQ(got.lookup_records, want.lookup_records) << label;
  EXPECT_EQ(got.variable_list, want.variable_list) << label;
  EXPECT_EQ(got.ranges, want.ranges) << label;
  EXPECT_EQ(got.counts, want.counts) << label;
  EXPECT_EQ(got.text_slots, want.text_slots) << label;
  EXPECT_EQ(got.messages, want.messages) << label;
}

struct run_record {
  int result = 0;
  bool code_from_record = false, groups_from_record = false;
  std::string errors;
  std::vector<uint32_t> last;
  std::vector<std::vector<uint32_t>> series;
};

class StoredCompileTest : public CommandTest {
 protected:
  // Whether the last load that took its checks from their proof took the
  // constants' values from it too.
  bool proven_constants = false;

  void SetUp() override {
    CommandTest::SetUp();
    setup_cache_folder_override = dir.file("setup-cache/");
  }
  void TearDown() override {
    load_stored_compile = true;
    setup_cache_enabled = true;
    setup_cache_folder_override.clear();
    CommandTest::TearDown();
  }

  // Loads the model the load's way and prepares a one-step run of it.
  code_record set_up_code(const std::string& path) {
    code_record out;
    load_way(path, true);
    out.from_proof = checks_from_proof;
    run_options& run = model_parts_of(current_model)->run;
    run.run_name = "";
    clear_shown_messages();
    code_from_record = false;
    out.result = simulate_setup_and_run(run, 0, 1);
    out.from_record = code_from_record;
    code_pool& pool = sim_run_code();
    const run_arena& a = pool.view();
    out.words = pool.words;
    out.layout = {a.size,         a.cells_begin,    a.cells_end,     a.value_vector,   a.rate_vector,
                  a.vector_results, a.constraint_cell, a.settle_begin, a.settle_end,   a.lookup_records,
                  a.lookup_count, a.text_slots,     a.text_slot_count, a.descriptors,  a.descriptor_count,
                  a.state_count,  pool.descriptors_used};
    out.range_maps = pool.range_maps;
    for (const auto& [descriptor, at] : pool.masks) out.masks.insert(out.masks.end(), {descriptor, at});
    for (const equation_code& c : generated_equations())
      out.filed.insert(out.filed.end(), {uint32_t(c.variable), c.record, c.root, c.block, c.init_block,
                                         uint32_t(c.two_part)});
    for (int32_t i = 0; i < variable_count(current_model); ++i)
      out.flags.push_back(var_flags_of(current_model, variable_list(current_model)[i]));
    for (const std::vector<uint32_t>& list : segment_lists) out.lists.push_back(list);
    out.state_index = next_state_index;
    out.messages = delvo_test::shown_errors_text(0);
    // A run that failed (a fault at the initial time) was ended.
    if (out.result == 1) end_run();
    return out;
  }

  model_record load_way(const std::string& path, bool stored) {
    load_stored_compile = stored;
    clear_shown_messages();
    EXPECT_EQ(load(path), 1);
    EXPECT_EQ(model_byte_of(current_model, MDB_BYTE_COMPILED), 1);
    return record_of(current_model);
  }

  // A run of the model loaded the load's way, or (`text` given) of the model
  // built and compiled in place, made current as a loaded one is.
  run_record run_way(const std::string& path, const char* text, const std::string& model_name = "") {
    run_record out;
    if (text) {
      std::vector<model_builder::build_error> errors;
      model_builder::build_options options;
      options.compile = true;
      model_db model = model_builder::build_model_from_text(text, model_name, &errors, nullptr, options);
      EXPECT_NE(model, 0u);
      if (!model) return out;
      set_current_model(model, CURRENT_MODEL_LOADED, path.c_str());
    } else {
      load_way(path, true);
    }
    clear_shown_messages();
    // One length for both names (see the fast-segment runs' test).
    const std::string name = dir.file(text ? "placed" : "stored");
    std::filesystem::remove(name + ".qdf");
    code_from_record = strip_groups_from_record = false;
    out.result = run_command_text(("SIMULATE>RUNNAME|" + name + "&MENU>RUN").c_str());
    out.code_from_record = code_from_record;
    out.groups_from_record = strip_groups_from_record;
    out.errors = delvo_test::shown_errors_text(0);
    for (float v : model_parts_of(current_model)->values) out.last.push_back(std::bit_cast<uint32_t>(v));
    if (out.result == 1) out.series = saved_slot_bits(name);
    return out;
  }

  void expect_same_both_ways(const std::string& path, const std::string& text, const std::string& model_name,
                             const std::string& label) {
    model_record whole = load_way(path, false);
    EXPECT_FALSE(checks_from_proof) << label;
    model_record stored = load_way(path, true);
    EXPECT_FALSE(checks_from_proof) << label << ": no proof before the first load taken as stored";
    expect_same_model(stored, whole, label);
    // The first load taken as stored left the proof of its checks: the next
    // one takes it, and must give the same model.
    model_record proven = load_way(path, true);
    EXPECT_TRUE(checks_from_proof) << label;
    proven_constants = constants_from_proof;
    expect_same_model(proven, whole, label + ", checks from their proof");

    run_record in_place_run = run_way(path, text.c_str(), model_name);
    EXPECT_FALSE(in_place_run.groups_from_record) << label;
    // The second run of the stored file takes its code from the record the
    // first one kept, with the strip groups found when it was made.
    for (int pass = 0; pass < 2; ++pass) {
      run_record stored_run = run_way(path, nullptr);
      if (pass == 1 && stored_run.result == 1) {
        EXPECT_EQ(stored_run.groups_from_record, stored_run.code_from_record) << label;
      }
      EXPECT_EQ(stored_run.result, in_place_run.result) << label;
      EXPECT_EQ(stored_run.errors, in_place_run.errors) << label;
      EXPECT_EQ(stored_run.last, in_place_run.last) << label;
      EXPECT_EQ(stored_run.series, in_place_run.series) << label;
    }
  }

  // The code generated (no record), then kept by a first set-up and taken
  // back by the second: the same code.
  void expect_record_gives_generated_code(const std::string& path, const std::string& label) {
    setup_cache_enabled = false;
    code_record generated = set_up_code(path);
    setup_cache_enabled = true;
    code_record first = set_up_code(path);
    code_record second = set_up_code(path);
    EXPECT_FALSE(generated.from_record) << label;
    EXPECT_FALSE(first.from_record) << label;
    EXPECT_TRUE(second.from_record) << label;
    EXPECT_FALSE(generated.from_proof) << label;
    EXPECT_FALSE(first.from_proof) << label;
    EXPECT_TRUE(second.from_proof) << label;
    expect_same_code(first, generated, label);
    expect_same_code(second, generated, label);
  }
};

TEST_F(StoredCompileTest, ModelsLoadAsTheWholePassGivesThem) {
  for (const stored_case& c : CASES) {
    SCOPED_TRACE(c.name);
    std::string text = std::string(c.text) + CONTROL;
    std::string path = write_model(std::string(c.name) + ".qmf", settings_section(""), text.c_str());
    expect_same_both_ways(path, text, std::string(c.name) + ".qmf", c.name);
    EXPECT_TRUE(proven_constants) << c.name << ": the constants' values kept with the proof";
  }
}

TEST_F(StoredCompileTest, RandomModelsLoadAsTheWholePassGivesThem) {
  int compared = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    std::string path, error;
    if (!write_random_model(seed, &path, &error)) continue;
    SCOPED_TRACE(seed);
    expect_same_both_ways(path, model_builder::random_model_text(seed), "fuzz.mdl", "seed " + std::to_string(seed));
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no random model compiled";
}

TEST_F(StoredCompileTest, RunCodeTakenFromItsRecordIsTheCodeGenerated) {
  for (const stored_case& c : CASES) {
    std::string text = std::string(c.text) + CONTROL;
    expect_record_gives_generated_code(
        write_model(std::string(c.name) + ".qmf", settings_section(""), text.c_str()), c.name);
  }
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    std::string path, error;
    if (write_random_model(seed, &path, &error))
      expect_record_gives_generated_code(path, "seed " + std::to_string(seed));
  }
}

// A record that does not pass is left alone: the code is generated as
// before, nothing is said, and the record is written anew.
TEST_F(StoredCompileTest, ARecordThatDoesNotPassIsNeverTaken) {
  const std::string text = std::string(CASES[1].text) + CONTROL;
  const std::string path = write_model("m.qmf", settings_section(""), text.c_str());
  const std::string other = write_model("other.qmf", settings_section(""), (std::string(CASES[0].text) + CONTROL).c_str());
  struct damage {
    const char* name;
    void (*apply)(std::string& record, const std::string& others);
  };
  const damage damages[] = {
      {"first byte flipped", [](std::string& r, const std::string&) { r[0] ^= 1; }},
      {"a byte of the code flipped", [](std::string& r, const std::string&) { r[r.size() / 2] ^= 0x40; }},
      {"a byte of the keyed hash flipped", [](std::string& r, const std::string&) { r.back() ^= 0x80; }},
      {"cut short by a word", [](std::string& r, const std::string&) { r.resize(r.size() - 4); }},
      {"cut to half", [](std::string& r, const std::string&) { r.resize(r.size() / 2); }},
      {"a word added", [](std::string& r, const std::string&) { r.append(4, '\0'); }},
      {"empty", [](std::string& r, const std::string&) { r.clear(); }},
      {"another model's", [](std::string& r, const std::string& others) { r = others; }},
  };
  setup_cache_enabled = false;
  const code_record generated = set_up_code(path);
  setup_cache_enabled = true;
  set_up_code(other);
  const std::string others = delvo_test::read_file_bytes(kept_code_file(current_model, 0));
  ASSERT_FALSE(others.empty());
  for (const damage& d : damages) {
    set_up_code(path);
    const std::string record = kept_code_file(current_model, 0);
    std::string bytes = delvo_test::read_file_bytes(record);
    ASSERT_FALSE(bytes.empty()) << d.name;
    d.apply(bytes, others);
    delvo_test::write_file_bytes(record, bytes);
    code_record taken = set_up_code(path);
    EXPECT_FALSE(taken.from_record) << d.name;
    expect_same_code(taken, generated, d.name);
    EXPECT_TRUE(set_up_code(path).from_record) << d.name << ": written anew";
  }
}

// Constants read from a table are read again at every load, also once the
// checks come from their proof: their values are not the model file's to
// keep.
TEST_F(StoredCompileTest, ConstantsFromATableAreReadAtEveryLoad) {
  const std::string table = dir.file("c.tab");
  auto write_table = [&](int value) { delvo_test::write_file_bytes(table, "k\tv\nx\t" + std::to_string(value) + "\n"); };
  write_table(5);
  const std::string text =
      "from table = GET XLS CONSTANTS('" + table + "', '', 'B2') ~~|\ny = from table * Time ~~|\n" + CONTROL;
  const std::string path = write_model("table.qmf", settings_section(""), text.c_str());
  for (int value : {5, 7, 9}) {
    write_table(value);
    load_way(path, true);
    const variable_slot v = resolve_reference_slot(current_model, "from table");
    ASSERT_GT(v.slot, 0);
    EXPECT_EQ(model_parts_of(current_model)->values[size_t(v.slot)], float(value));
    EXPECT_FALSE(constants_from_proof) << value;
  }
  EXPECT_TRUE(checks_from_proof);
}

// A model changed after its load is no longer the file's: its code is
// generated.
TEST_F(StoredCompileTest, AModelChangedAfterItsLoadHasItsCodeGenerated) {
  const std::string path = write_model("m.qmf", settings_section(""), (std::string(CASES[0].text) + CONTROL).c_str());
  struct change {
    const char* name;
    void (*apply)(model_db model);
  };
  const change changes[] = {
      {"compiled again", [](model_db model) { compile_model(model, 1, 0); }},
      {"records rewritten", [](model_db) { expr_store_changed(); }},
      {"stored uncompiled", [](model_db model) { model_byte_of(model, MDB_BYTE_COMPILED) = 0; }},
  };
  for (const change& c : changes) {
    load_way(path, true);
    ASSERT_FALSE(kept_code_file(current_model, 0).empty()) << "as loaded";
    c.apply(current_model);
    EXPECT_TRUE(kept_code_file(current_model, 0).empty()) << c.name;
  }
}

// Under the partial-run tolerance the whole pass classifies otherwise than
// the pass that stored the model: the load then leaves the model to the
// whole pass, untouched.
TEST_F(StoredCompileTest, AModelTheShortcutCannotTakeIsLeftToTheWholePass) {
  std::string path = write_model("m.qmf", settings_section(""), (std::string("x = 1 ~~|\n") + CONTROL).c_str());
  model_db model = load_binary_model(path.c_str(), LOAD_WHOLE);
  ASSERT_NE(model, 0u);
  partial_run_tolerance = 1;
  EXPECT_EQ(compile_stored_model(model), 0);
  partial_run_tolerance = 0;
  EXPECT_EQ(model_byte_of(model, MDB_BYTE_COMPILED), 1) << "left untouched";
  EXPECT_EQ(compile_stored_model(model), 1);
  EXPECT_EQ(model_byte_of(model, MDB_BYTE_COMPILED), 1);
  model_free(model);
}

}  // namespace
