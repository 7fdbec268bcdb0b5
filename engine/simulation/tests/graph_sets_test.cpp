// Graph and report definitions: a model's text section read into its set,
// shown through CUSTOM, written with the model and read again; definition
// files in text and binary form; faulty definitions and damaged sets.
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/text_output.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/model_file.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/interface_lists.h"
#include "engine/simulation/tests/command_test_support.h"

namespace {

// Checks how graph, table, bar graph and report definitions are parsed into a set, stored, shown
// and refused. Definition text reaches the loader inside a model file or as a file of its own; the
// resulting set is found by index, and dump turns its linked records into text that tests compare
// with one expected string. The fixture installs the loaders before a model is loaded and empties
// the graph builder links, so CUSTOM leaves requests that can be inspected. Sets, open text
// outputs and builder links are shared by the whole process, so teardown has to release or restore
// them.
std::string crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// One definition of each kind, chosen for its defaults and its scope rules. The graph has no name
// and becomes USER0. :Y-MIN stands before the variables and reaches all three, while :RUN and
// :SHAPE reach both variables of the :VAR line above them. Inside the report a line such as
// :X-AXIS is plain text, not a keyword.
const char* const DEFINITIONS =
    ":GRAPH\n"
    ":TITLE Stock and flow\n"
    ":Y-MIN 0\n"
    ":VAR stock|Widgets, inflow\n"
    ":RUN *B\n"
    ":SHAPE CIRCLE,3\n"
    ":VAR price[north]\n"
    ":1 base |Current\n"
    ":BAR-GRAPH bars\n"
    ":SORT 0\n"
    ":VAR stock\n"
    ":BAR-VAR-TIME 5\n"
    ":RUN *3\n"
    ":TABLE tab\n"
    ":COMLINE a comment row\n"
    ":VAR stock, price[south]\n"
    ":FORMAT %.2f\n"
    ":RUN *1\n"
    ":REPORT rep\n"
    ":VAR stock\n"
    ":VAR rate\n"
    "Stock \\/ at rate \\/\n"
    ":X-AXIS kept as text\n"
    ":END-OF-REPORT\n";

// Builds the tail of a model file: the definitions under their opening line, then the settings
// marker, then the settings lines. The marker is copied by its array size and not as a C string,
// so its bytes are taken whole whatever they are.
std::string model_section(const std::string& definitions, const std::string& settings = "") {
  return "///---\\\\\\\r\n" + crlf(definitions) + std::string(SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER) +
         "\r\n" + crlf(settings);
}

// What a set holds, as text: one line per definition and per record.
std::string dump(int index) {
  const graph_set* set = graph_set_at(index);
  if (!set) return "no set";
  std::string out;
  // Records hold text as 32-bit offsets into the set, so each field is read as an offset first and
  // then looked up.
  auto text = [&](const uint8_t* r, uint32_t at) { return std::string(graph_set_text(set, rec_u32(r, at))); };
  for (size_t i = 0; i < set->items.size(); ++i) {
    const uint8_t* d = graph_definition(set, i);
    // A definition that cannot be reached ends the dump with a word no expected text contains, so
    // the comparison fails visibly.
    if (!d) return out + "damaged\n";
    out += std::to_string(d[DH_KIND]) + " " + text(d, DH_NAME) + " '" + text(d, DH_TITLE) + "'\n";
    if (d[DH_KIND] == DEF_GRAPH)
      for (uint32_t v : graph_record_chain(set, rec_u32(d, GR_FIRST_VAR), GRAPH_VAR_BYTES, GV_NEXT, 100)) {
        const uint8_t* r = graph_set_record(set, v, GRAPH_VAR_BYTES);
        out += " var " + text(r, GV_NAME) + "|" + text(r, GV_LABEL) + " run " + text(r, GV_RUN_LABEL) + " sel " +
               std::to_string(r[GV_SELECTOR]) + " scale " + std::to_string(r[GV_SCALE]) + " plain " +
               std::to_string(r[GV_PLAIN]) + " shape " + std::to_string(r[GV_SHAPE]) + "," +
               std::to_string(r[GV_SHAPE_SIZE]) + " ymin " + std::to_string(rec_float(r, GV_Y_MIN)) + "\n";
      }
    if (d[DH_KIND] == DEF_BAR_GRAPH) {
      out += " sort " + std::to_string(d[BG_SORT]) + "\n";
      // Variables and runs of a bar graph are two separate chains of the same record type;
      // variables are printed first, which is why the run entry comes last in the expected text.
      for (uint32_t first : {rec_u32(d, BG_FIRST_VAR), rec_u32(d, BG_FIRST_RUN)})
        for (uint32_t e : graph_record_chain(set, first, BAR_ENTRY_BYTES, BE_NEXT, 100)) {
          const uint8_t* r = graph_set_record(set, e, BAR_ENTRY_BYTES);
          out += " entry " + text(r, BE_NAME) + " time " + std::to_string(rec_float(r, BE_TIME)) + " sel " +
                 std::to_string(r[BE_SELECTOR]) + "\n";
        }
    }
    if (d[DH_KIND] == DEF_TABLE)
      for (uint32_t row : graph_record_chain(set, rec_u32(d, TB_FIRST_ROW), TABLE_ROW_BYTES, TR_NEXT, 100)) {
        const uint8_t* r = graph_set_record(set, row, TABLE_ROW_BYTES);
        out += " row " + text(r, TR_NAME) + "|" + text(r, TR_LABEL) + " format " + text(r, TR_FORMAT) + " sel " +
               std::to_string(r[TR_SELECTOR]) + " plain " + std::to_string(r[TR_PLAIN]) + "\n";
      }
    if (d[DH_KIND] == DEF_REPORT) {
      // The counts are read as signed 16-bit values and turned back to unsigned, so a count above
      // 32767 does not become negative.
      uint16_t lines = uint16_t(rec_i16(d, RP_LINE_COUNT)), vars = uint16_t(rec_i16(d, RP_VAR_COUNT));
      // The report's lines are an array of 4-byte text offsets, not a chain: line i has its offset
      // at byte i * 4. If the array cannot be reached, no line is printed.
      const uint8_t* a = graph_set_record(set, rec_u32(d, RP_LINES), lines * 4u);
      for (uint16_t i = 0; a && i < lines; ++i) out += " line " + std::string(graph_set_text(set, rec_u32(a, i * 4u))) + "\n";
      out += " vars " + std::to_string(vars) + "\n";
    }
  }
  return out;
}

// Run selectors are stored counting from zero, so *3 gives 2 and *1 gives 0, while *B gives 254.
// The plain flag is 1 for a name without subscripts and 0 for price[north]. The bar graph's run
// entry got no :BAR-VAR-TIME and shows the filler -2^110 written out in full. The comment row has
// a label but no name.
const char* const EXPECTED_DUMP =
    "5 USER0 'Stock and flow'\n"
    " var stock|Widgets run  sel 254 scale 0 plain 1 shape 3,3 ymin 0.000000\n"
    " var inflow| run  sel 254 scale 1 plain 1 shape 3,3 ymin 0.000000\n"
    " var price[north]| run Current sel 0 scale 2 plain 0 shape 0,0 ymin 0.000000\n"
    "9 bars 'bars'\n"
    " sort 2\n"
    " entry stock time 5.000000 sel 0\n"
    " entry  time -1298074214633706907132624082305024.000000 sel 2\n"
    "6 tab 'tab'\n"
    " row |a comment row format  sel 0 plain 0\n"
    " row stock| format %.2f sel 0 plain 1\n"
    " row price[south]| format %.2f sel 0 plain 0\n"
    "19 rep 'rep'\n"
    " line Stock \\/ at rate \\/\n"
    " line :X-AXIS kept as text\n"
    " vars 2\n";

class GraphSetTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    install_graph_set_loaders();
    custom_output_requests().clear();
    // Graphs are recorded, not built, whatever an engine started by an
    // earlier test installed.
    kept_builders_ = custom_build_links;
    // With no builder linked, showing a graph only leaves a request. The previous links are kept
    // so that teardown can put them back for later tests.
    custom_build_links = {};
  }
  void TearDown() override {
    custom_build_links = kept_builders_;
    while (!open_text_outputs().empty()) free_text_output(open_text_outputs().front());
    CommandTest::TearDown();
    free_graph_set_table();
  }
  custom_build_services kept_builders_{};
  // Binary mode keeps the bytes as given, so definition files here have bare newlines while model
  // sections have CRLF, and binary sets are written unaltered.
  std::string write_text(const std::string& name, const std::string& text) {
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(GraphSetTest, ModelTextSectionBecomesItsSet) {
  load_test_model("m.qmf", model_section(DEFINITIONS));
  ASSERT_NE(current_graph_set(), 0);
  EXPECT_EQ(dump(current_graph_set()), EXPECTED_DUMP);
  // These are the complaints that the faulty definitions further down provoke; a sound section
  // must raise none of them.
  for (int message : {1841, 1846, 1848, 1829, 1832, 1833, 1834}) EXPECT_FALSE(shown_number(message)) << message;
}

// The stored code is the given number moved one away from zero with its sign kept: 3 becomes 4 and
// -3 becomes -4, held in a byte as 252. 0 is stored like 1, as 2, so the sign is never lost.
TEST_F(GraphSetTest, SortCodes) {
  struct sort_case {
    const char* value;
    uint8_t stored;
  } cases[] = {{"0", 2}, {"3", 4}, {"1", 2}, {"-1", uint8_t(-2)}, {"-3", uint8_t(-4)}};
  for (const sort_case& c : cases) {
    std::string path = write_text("s.qcf", std::string(":BAR-GRAPH b\n:SORT ") + c.value + "\n:VAR stock\n");
    int index = load_graph_set(0, path.c_str(), false, false, false);
    const uint8_t* d = graph_definition(graph_set_at(index), 0);
    ASSERT_NE(d, nullptr) << c.value;
    EXPECT_EQ(d[BG_SORT], c.stored) << c.value;
    free_graph_set(index);
  }
}

TEST_F(GraphSetTest, CustomShowsDefinitionsAndExpandsReports) {
  // The added report has three \/ markers but only two :VAR lines, which sets up the count message
  // checked below.
  load_test_model("m.qmf", model_section(DEFINITIONS +
                                         std::string(":REPORT short\n:VAR stock\n:VAR rate\n\\/ \\/ \\/\n:END-OF-REPORT\n")));
  EXPECT_EQ(run_command_text("CUSTOM>user0"), 1);
  ASSERT_EQ(custom_output_requests().size(), 1u) << "a name in other capitals finds the graph";
  EXPECT_EQ(custom_output_requests()[0].kind, DEF_GRAPH);
  EXPECT_EQ(show_custom_graph("**NEW**", 0, 0), 0);

  engine_settings.embedded_mode = 0;
  clear_shown_messages();
  EXPECT_EQ(run_command_text("CUSTOM>rep"), 1);
  ASSERT_EQ(open_text_outputs().size(), 1u);
  const text_output* report = open_text_outputs()[0];
  EXPECT_EQ(report->title, "rep");
  // Each \/ marker takes the next variable's value. With no run loaded there is none, so "Stock \/
  // at rate \/" becomes "Stock -- at rate --".
  ASSERT_EQ(report->lines.size(), 2u);
  EXPECT_EQ(report->lines[0], "Stock -- at rate --") << "no run is loaded";
  EXPECT_EQ(report->lines[1], ":X-AXIS kept as text");
  // Two markers and two :VAR lines agree, so there is nothing to report about the count.
  EXPECT_FALSE(shown_number(1821));

  // The report is written; the count's message returns to the caller.
  EXPECT_EQ(run_command_text("CUSTOM>short"), 0);
  // The command returned 0, yet the output exists: a wrong count is reported after the text is
  // produced and does not withdraw it.
  ASSERT_EQ(open_text_outputs().size(), 2u);
  EXPECT_EQ(open_text_outputs()[1]->lines, std::vector<std::string>{"-- -- --"});
  EXPECT_TRUE(shown_text("3 variable references were filled in the report, but it has 2 VAR lines"));
  clear_shown_messages();
  EXPECT_EQ(show_custom_graph("missing", 0, 0), 0);
  EXPECT_TRUE(shown_number(1845));
}

// What the stand-in graph builder saw of the current output record.
struct custom_target_seen {
  // Counts the builds since the last reset and also picks which address the builder hands out
  // next.
  int builds = 0;
  bool had_target = false;
  void* earlier = nullptr;
};
custom_target_seen graph_build_seen;
// Only the addresses of these elements matter; they serve as distinguishable outputs and their
// contents are not used.
int graph_build_outputs[4];

TEST_F(GraphSetTest, CustomWithBangHandsTheEarlierOutputToItsRecord) {
  load_test_model("m.qmf", model_section(DEFINITIONS));
  const custom_build_services kept = custom_build_links;
  graph_build_seen = {};
  // The builder captures nothing and leaves what it saw in file-level variables. The earlier
  // output is read only when the current record is the custom target, since otherwise the pointer
  // may be null.
  custom_build_links.build_custom_graph = [](const graph_set*, uint32_t) -> void* {
    graph_build_seen.had_target = current_custom_target && current_output_record == current_custom_target;
    graph_build_seen.earlier = graph_build_seen.had_target ? current_custom_target->earlier_output : nullptr;
    return &graph_build_outputs[graph_build_seen.builds++ % 4];
  };
  EXPECT_EQ(run_command_text("CUSTOM>user0|!"), 1);
  EXPECT_TRUE(graph_build_seen.had_target);
  EXPECT_EQ(graph_build_seen.earlier, nullptr) << "shown for the first time";
  EXPECT_EQ(run_command_text("CUSTOM>user0"), 1);
  EXPECT_FALSE(graph_build_seen.had_target) << "no record without the option";
  EXPECT_EQ(run_command_text("CUSTOM>user0|!"), 1);
  EXPECT_TRUE(graph_build_seen.had_target);
  // The builds returned elements 0, 1 and 2 in turn. The third is offered element 1, from the show
  // without the option, so a plain show also updates what counts as shown last.
  EXPECT_EQ(graph_build_seen.earlier, &graph_build_outputs[1]) << "the output shown last";
  // Both pointers are set only while an output is being built; left over, they would tie a later
  // output to this record.
  EXPECT_EQ(current_output_record, nullptr);
  EXPECT_EQ(current_custom_target, nullptr);
  // Another model, and then the first loaded again: its new set takes the
  // record the first one's left, and what the first one showed is nothing
  // of the new one's.
  load_test_model("other.qmf", model_section(DEFINITIONS));
  load_test_model("m.qmf", model_section(DEFINITIONS));
  EXPECT_EQ(run_command_text("CUSTOM>user0|!"), 1);
  EXPECT_TRUE(graph_build_seen.had_target);
  EXPECT_EQ(graph_build_seen.earlier, nullptr) << "shown for the first time in the model loaded again";
  custom_build_links = kept;
}

TEST_F(GraphSetTest, ModelWrittenAgainKeepsDefinitionsAndSettings) {
  load_test_model("m.qmf", model_section(DEFINITIONS, "4:Time\n24:0\n25:10\n26:5\n"));
  // The settings are taken as text before the rewritten file is loaded, because loading changes
  // the current model.
  std::string lines = settings_lines_text(current_model);
  std::string again = dir.file("again.qmf");
  int handle = write_binary_model_file(current_model, -1, again.c_str(), MODEL_FILE_WHOLE);
  ASSERT_GE(handle, 0);
  // The writer returns the file still open, so it has to be closed before the same path is loaded.
  ASSERT_EQ(vfile_close(handle), 1);
  ASSERT_EQ(load(again), 1);
  EXPECT_EQ(dump(current_graph_set()), EXPECTED_DUMP);
  EXPECT_EQ(settings_lines_text(current_model), lines);
  EXPECT_EQ(settings().special_time, 5);
}

TEST_F(GraphSetTest, BinarySetsRoundTripAndDamagedOnesAreRefused) {
  int text_set = load_graph_set(0, write_text("d.qcf", DEFINITIONS).c_str(), false, false, false);
  ASSERT_NE(text_set, 0);
  std::string binary = dir.file("d.qcb");
  ASSERT_EQ(write_graph_set_binary(text_set, binary.c_str()), 1);
  int read = load_graph_set(0, binary.c_str(), false, false, false);
  ASSERT_NE(read, 0);
  EXPECT_EQ(dump(read), EXPECTED_DUMP);
  free_graph_set(read);

  std::string good = file_text(binary);
  // The damage offsets count from the set's record, which follows the file header. Within it the
  // count is at byte 20, the version at 22 and the first definition's offset at 28.
  constexpr size_t RECORD = CHUNK_FILE_HEADER_BYTES;
  struct damage_case {
    const char* what;
    size_t at;
    std::string bytes;
    // Values are little-endian: 1b 0c is 0x0C1B, or 3099, and 60 ea is 60000. The lengths are
    // given explicitly because a string built from ff ff 00 00 would otherwise end at its first
    // zero byte. A case without bytes cuts the file at its offset instead.
    int message;
  } cases[] = {
      {"version 3099", RECORD + 22, std::string("\x1b\x0c", 2), 1838},
      {"a count past the file", RECORD + 20, std::string("\x60\xea", 2), 1839},
      {"a definition offset outside the store", RECORD + 28, std::string("\xff\xff\x00\x00", 4), 1839},
      {"the store cut short", good.size() - 40, "", 1839},
  };
  for (const damage_case& c : cases) {
    std::string bad = c.bytes.empty() ? good.substr(0, c.at) : good;
    if (!c.bytes.empty()) bad.replace(c.at, c.bytes.size(), c.bytes);
    std::string path = write_text("bad.qcb", bad);
    clear_shown_messages();
    int before = graph_set_count();
    EXPECT_EQ(load_graph_set(0, path.c_str(), false, false, false), 0) << c.what;
    EXPECT_TRUE(shown_number(c.message)) << c.what;
    // 1839 comes with every refusal, also with the version's own 1838.
    EXPECT_TRUE(shown_number(1839)) << c.what;
    EXPECT_TRUE(graph_set_at(find_graph_set(nullptr))->free) << c.what << ": the record is free again";
    // A failed load may add one record to the table, but the next one must reuse it, so repeated
    // failures do not make the table grow.
    EXPECT_LE(graph_set_count(), before + 1) << c.what;
  }
  EXPECT_EQ(dump(text_set), EXPECTED_DUMP) << "a failed load leaves the other sets alone";
}

TEST_F(GraphSetTest, FaultyDefinitionsReportAndTheRestIsKept) {
  // A definition left without content is dropped with its message, while an unknown keyword, a bad
  // value or a stray line costs only that line. The set itself is still created, even when nothing
  // in it is kept.
  struct fault_case {
    const char* text;
    int message;
    const char* kept;  // the dump of what is kept
  } cases[] = {
      {":GRAPH empty\n:TITLE t\n:GRAPH full\n:VAR stock\n", 1829, "5 full 'full'\n"},
      {":GRAPH g\n:WOBBLE 3\n:VAR stock\n", 1848, "5 g 'g'\n"},
      {":VAR stock\n:GRAPH g\n:VAR stock\n", 1841, "5 g 'g'\n"},
      {":BAR-GRAPH b\n:SORT 1\n", 1832, ""},
      {":TABLE t\n:NOTIME\n", 1834, ""},
      {":REPORT r\n:VAR stock\n:END-OF-REPORT\n", 1833, ""},
      {":GRAPH g\n:HEIGHT tall\n:VAR stock\n", 1828, "5 g 'g'\n"},
      {":GRAPH g\nno keyword here\n:VAR stock\n", 1846, "5 g 'g'\n"},
  };
  for (const fault_case& c : cases) {
    clear_shown_messages();
    int index = load_graph_set(0, write_text("f.qcf", c.text).c_str(), false, false, false);
    ASSERT_NE(index, 0) << c.text;
    EXPECT_TRUE(shown_number(c.message)) << c.text;
    std::string kept = dump(index);
    // Only the header lines of the dump.
    std::string headers;
    // Detail lines start with a space and are skipped. Every dump line ends in a newline, so the
    // search always finds an end, and an empty dump never enters the loop.
    for (size_t at = 0; at < kept.size();) {
      size_t end = kept.find('\n', at);
      if (kept[at] != ' ') headers += kept.substr(at, end - at + 1);
      at = end + 1;
    }
    EXPECT_EQ(headers, c.kept) << c.text;
    free_graph_set(index);
  }
  clear_shown_messages();
  EXPECT_EQ(load_graph_set(0, dir.file("none.qcf").c_str(), false, false, false), 0);
  EXPECT_TRUE(shown_number(1837));
}

TEST_F(GraphSetTest, ReadCustomAndSettingsLineEightLoadFilesOfTheirOwn) {
  std::string file = write_text("own.qcf", ":GRAPH own\n:VAR stock\n");
  load_test_model("m.qmf", model_section(DEFINITIONS));
  int embedded = current_graph_set();
  EXPECT_EQ(run_command_text(("SPECIAL>READCUSTOM|" + file).c_str()), 1);
  EXPECT_NE(current_graph_set(), embedded);
  // Without :Y-MIN the field holds the largest float, not 0, so an axis minimum given as 0 can be
  // told from none given.
  EXPECT_EQ(dump(current_graph_set()), "5 own 'own'\n var stock| run  sel 0 scale 0 plain 1 shape 0,0 ymin 340282346638528859811704183484516925440.000000\n");
  EXPECT_NE(settings_lines_text(current_model).find("8:own.qcf"), std::string::npos);

  load_test_model("n.qmf", model_section("", "8:own.qcf\n"));
  const graph_set* set = graph_set_at(current_graph_set());
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->items.size(), 1u);
  EXPECT_STREQ(graph_set_text(set, rec_u32(graph_definition(set, 0), DH_NAME)), "own");
}

// The information items of the programming interface name the current set
// (its file's name; a model's own set has none) and its definitions.
TEST_F(GraphSetTest, InformationNamesTheSetAndItsDefinitions) {
  auto information = [](int item) {
    std::vector<char> list(512, 0);
    const int32_t length = interface_information(item, list.data(), int64_t(list.size()));
    std::vector<std::string> names;
    // The names lie one after another, each ended by a zero byte: "prey" and "tab" start at 0 and
    // 5, and the walk stops at 9. The zero-filled buffer makes an empty name end the list even if
    // the length counts further.
    for (int32_t at = 0; at < length && list[size_t(at)];) {
      names.emplace_back(list.data() + at);
      at += int32_t(names.back().size()) + 1;
    }
    return names;
  };
  load_test_model("m.qmf", model_section(":GRAPH prey\n:VAR stock\n:TABLE tab\n:VAR stock\n"));
  EXPECT_EQ(information(8), std::vector<std::string>{});
  EXPECT_EQ(information(9), (std::vector<std::string>{"prey", "tab"}));
  std::string file = write_text("own.qcf", ":GRAPH own\n:VAR stock\n");
  ASSERT_EQ(run_command_text(("SPECIAL>READCUSTOM|" + file).c_str()), 1);
  EXPECT_EQ(information(8), std::vector<std::string>{"own.qcf"});
  EXPECT_EQ(information(9), std::vector<std::string>{"own"});
}

}  // namespace
