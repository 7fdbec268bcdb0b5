// Built models written with the engine's writer and read back with its
// loader hold what was built: every variable's record, name, kind, trees,
// token strings, comment and units, and the text section after the model.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_file.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"

namespace model_builder {
namespace {

const char* const RICH_MODEL = R"({UTF-8}
:MACRO: EXPAVG(input, t : out)
EXPAVG = INTEG((input - EXPAVG) / t, input) ~ input ~ The average. |
out = EXPAVG * 2 ~~|
:END OF MACRO:
region : north, south, (r1-r3) -> (other: a, b, c, d, e) ~~|
other : a, b, c, d, e ~~|
x[region] = y[region] * SUM(w[region!]) + SMOOTH(y[region], 3) ~ Widget ~ A vector. |
w[region] = 1, 2, 3, 4, 5 ~ Dmnl [0,10,0.5] ~|
y[north] = 3 ~~|
y[south] = TIME STEP * 2 ~~|
y[r1] = IF THEN ELSE(Time > 3, MAX(1, 2), LOOKUP INVERT(t, 0.5)) ~~|
y[r2] :EXCEPT: [r3] = 1 ~~|
y[r3] = DELAY FIXED(z, 2, 0) ~~|
t( [(0,0)-(1,1)], (0,0), (1,1) ) ~ Dmnl ~ A table. |
z = WITH LOOKUP(Time, ([(0,0)-(1,1)], (0,0), (1,1))) + EXPAVG(Time, 3) ~~|
data :RAW: := ~ Widget ~|
msg :IS: 'it\'s' ~~|
k = TREND(z, 3, 0) {the trend} ~ 1/Year ~|
********************************************************
	.Control
********************************************************~
		Settings of the run.
	|
FINAL TIME = 100 ~ Year ~ The final time. |
INITIAL TIME = 0 ~ Year ~ The initial time. |
TIME STEP = 0.25 ~ Year [0,?] ~ The time step. |
SAVEPER = TIME STEP ~ Year [0,?] ~ The saving interval. |
\\\---/// Sketch information - do not modify anything except names
view "z over time"
1 var "z" at=100,100
///---\\\
:GRAPH POPULATION
:VAR z
)";

std::string text_of(handle_block store, uint32_t item) {
  return item ? std::string(hblock_at(store, item)) : std::string();
}

std::string units_of(model_db model, uint32_t item) {
  if (!item) return "";
  const uint32_t* entry = hblock_words(model_word_of(model, MDB_UNITS)) + item;
  std::string out = std::to_string(entry[1] & 0xFFFF) + "/" + std::to_string(entry[1] >> 16);
  for (uint32_t i = 0; i < (entry[1] & 0xFFFF) + (entry[1] >> 16); ++i)
    out += " " + std::string(var_name(model, static_cast<int32_t>(entry[2 + i])));
  return out;
}

std::string equation_texts(model_db model, int32_t v) {
  std::string out;
  for (uint32_t record = var_record(model, v)[VR_EQUATION]; record;) {
    const uint32_t* words = expr_record(model, record);
    out += "[" + token_store_text(model, expr_token_string(words)) + "]";
    record = expr_next_record(words);
  }
  return out;
}

void expect_same_models(model_db built, model_db loaded) {
  uint32_t count = model_word_of(built, MDB_VARIABLE_COUNT);
  ASSERT_EQ(model_word_of(loaded, MDB_VARIABLE_COUNT), count);
  const std::vector<int32_t>& list = model_parts_of(built)->variable_list;
  const std::vector<int32_t>& loaded_list = model_parts_of(loaded)->variable_list;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t v = list[i];
    ASSERT_EQ(loaded_list[i], v);
    std::string name = var_name(built, v);
    SCOPED_TRACE(name);
    EXPECT_EQ(var_name(loaded, v), name);
    EXPECT_EQ(std::memcmp(var_record(built, v), var_record(loaded, v), VAR_RECORD_WORDS * 4), 0);
    EXPECT_EQ(var_kind_of(loaded, v), var_kind_of(built, v));
    EXPECT_EQ(variable_tree_shapes(loaded, name), variable_tree_shapes(built, name));
    EXPECT_EQ(equation_texts(loaded, v), equation_texts(built, v));
    uint32_t* record = var_record(built, v);
    if (var_kind_of(built, v) < 143) {
      EXPECT_EQ(text_of(model_word_of(loaded, MDB_COMMENTS), var_record(loaded, v)[VR_COMMENT]),
                text_of(model_word_of(built, MDB_COMMENTS), record[VR_COMMENT]));
      EXPECT_EQ(units_of(loaded, var_record(loaded, v)[VR_UNITS]), units_of(built, record[VR_UNITS]));
    }
    if (record[VR_TOKENS]) {
      EXPECT_EQ(token_store_text(loaded, var_record(loaded, v)[VR_TOKENS]), token_store_text(built, record[VR_TOKENS]));
    }
  }
}

uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

TEST(round_trip, a_built_model_loads_back_unchanged) {
  delvo_test::temp_dir dir;
  std::vector<build_error> errors;
  parsed_model parsed;
  model_db built = build_model_from_text(RICH_MODEL, "rich.mdl", &errors, &parsed);
  ASSERT_NE(built, 0u) << errors[0].line << ": " << errors[0].message;
  std::string error;
  ASSERT_TRUE(write_model_file(built, dir.file("rich.qmf"), parsed.text_section, &error)) << error;

  model_db loaded = load_binary_model(dir.file("rich.qmf").c_str(), LOAD_WHOLE);
  ASSERT_NE(loaded, 0u);
  expect_same_models(built, loaded);
  EXPECT_EQ(var_name(loaded, static_cast<int32_t>(model_word_of(loaded, MDB_ROOT_GROUP))), std::string(".rich"));

  // The text section follows the model part where the header says.
  std::string file = dir.read("rich.qmf");
  uint32_t at = le32(file, 108);
  ASSERT_GT(at, 164u);
  EXPECT_EQ(at, le32(file, 100));
  EXPECT_EQ(file.substr(at), "///---\\\\\\\r\n:GRAPH POPULATION\r\n:VAR z\r\n");
  model_free(loaded);
  model_free(built);
}

TEST(round_trip, a_model_without_text_section_records_none) {
  delvo_test::temp_dir dir;
  std::vector<build_error> errors;
  model_db built = build_model_from_text("x = 1 ~~|\n", "plain.mdl", &errors);
  ASSERT_NE(built, 0u);
  std::string error;
  ASSERT_TRUE(write_model_file(built, dir.file("plain"), "", &error)) << error;
  std::string file = dir.read("plain.qmf");
  EXPECT_EQ(le32(file, 108), 0u);
  EXPECT_EQ(le32(file, 100), file.size());
  model_db loaded = load_binary_model(dir.file("plain.qmf").c_str(), LOAD_WHOLE);
  ASSERT_NE(loaded, 0u);
  expect_same_models(built, loaded);
  model_free(loaded);
  model_free(built);
}

TEST(round_trip, the_sample_model_builds_and_loads) {
  delvo_test::temp_dir dir;
  std::vector<build_error> errors;
  ASSERT_TRUE(build_model_file(DELVO_SAMPLES_DIR "/population.mdl", dir.file("population.qmf"), &errors))
      << (errors.empty() ? "" : std::to_string(errors[0].line) + ": " + errors[0].message);
  model_db loaded = load_binary_model(dir.file("population.qmf").c_str(), LOAD_WHOLE);
  ASSERT_NE(loaded, 0u);
  EXPECT_EQ(var_kind_of(loaded, find_variable(loaded, "Population")), KIND_LEVEL);
  EXPECT_EQ(var_kind_of(loaded, find_variable(loaded, "life expectancy lookup")), KIND_LOOKUP);
  EXPECT_EQ(variable_tree_shapes(loaded, "SAVEPER"), "17(149:SAVEPER),149:TIME STEP");
  EXPECT_EQ(variable_tree_shapes(loaded, "TIME STEP"), "23(149:TIME STEP),166:0.25");
  int32_t control = find_variable(loaded, ".Control");
  EXPECT_EQ(var_kind_of(loaded, control), KIND_GROUP);
  EXPECT_EQ(var_record(loaded, find_variable(loaded, "FINAL TIME"))[VR_GROUP], static_cast<uint32_t>(control));
  std::string file = dir.read("population.qmf");
  EXPECT_EQ(file.substr(le32(file, 108), 11), "///---\\\\\\\r\n");
  model_free(loaded);
}

}  // namespace
}  // namespace model_builder
