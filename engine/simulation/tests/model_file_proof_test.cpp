// The proof that a model file's bytes passed the load's checks: a load of
// the very bytes that were checked takes it and gives the same model; a
// file damaged or written anew after its proof was made is checked again
// and refused exactly as without a proof; a proof that is damaged or made
// for other bytes is never taken; and a memory file standing for the disk
// file is neither proved nor given the disk file's run code.
#include <bit>

#include "engine/equations/codegen.h"
#include "engine/equations/model_file_proof.h"
#include "engine/equations/setup_cache.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/sim_prepare.h"
#include "engine/simulation/sim_run.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/raw_file_writer.h"
#include "tests/support/shown_errors.h"

namespace {

const char* const CONTROL =
    "FINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 0.5 ~~|\n";
const char* const MODEL_A =
    "Stock = INTEG(Inflow - Outflow, 10) ~~|\nInflow = 2 + Time ~~|\nOutflow = Stock / Delay ~~|\nDelay = 3 ~~|\n";
// The same names and layout as A, another equation: only its code differs.
const char* const MODEL_B =
    "Stock = INTEG(Inflow - Outflow, 10) ~~|\nInflow = 2 * Time ~~|\nOutflow = Stock / Delay ~~|\nDelay = 3 ~~|\n";

// What a load gave: its result, its messages, and the model's database
// block, what the blocks it names hold, and its values (when a model came
// back). The block's handle words are left out: their numbers depend on the
// handles earlier loads left behind, not on the file.
struct load_outcome {
  int result = 0;
  std::string messages;
  std::vector<uint32_t> block, held, values;
};

void expect_same_load(const load_outcome& got, const load_outcome& want, const std::string& label) {
  EXPECT_EQ(got.result, want.result) << label;
  EXPECT_EQ(got.messages, want.messages) << label;
  EXPECT_EQ(got.block, want.block) << label;
  EXPECT_EQ(got.held, want.held) << label;
  EXPECT_EQ(got.values, want.values) << label;
}

std::vector<uint32_t> used_words(handle_block block) {
  const uint32_t* w = block ? hblock_words(block) : nullptr;
  return w ? std::vector<uint32_t>(w + 3, w + w[3]) : std::vector<uint32_t>();
}

class ModelFileProofTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    setup_cache_folder_override = dir.file("setup-cache/");
  }
  void TearDown() override {
    setup_cache_room = uint64_t{256} << 20;
    setup_cache_enabled = true;
    setup_cache_folder_override.clear();
    CommandTest::TearDown();
  }

  std::string write_text_model(const std::string& name, const char* text) {
    return write_model(name, settings_section(""), (std::string(text) + CONTROL).c_str());
  }

  load_outcome load_file(const std::string& path) {
    load_outcome out;
    reset_current_model(0);
    clear_shown_messages();
    out.result = load(path);
    out.messages = delvo_test::shown_errors_text(0);
    if (out.result == 1 && current_model) {
      out.block = used_words(current_model);
      // The number of the model's definition set counts the loads.
      out.block[MDB_BYTE_GRAPH_SET / 4 - 3] &= ~(0xFFu << (8 * (MDB_BYTE_GRAPH_SET % 4)));
      for (uint32_t word : {MDB_EQUATIONS, MDB_TOKENS, MDB_COMMENTS, MDB_NAMES, MDB_DESCRIPTORS, MDB_UNITS,
                            MDB_RANGE_TABLE, MDB_USES, MDB_LOOKUP_POINTS, MDB_TEXT_VALUES, MDB_PROTECTED}) {
        out.block[word - 3] = 0;
        const std::vector<uint32_t> held = used_words(model_word_of(current_model, word));
        out.held.push_back(uint32_t(held.size()));
        out.held.insert(out.held.end(), held.begin(), held.end());
      }
      for (float v : model_parts_of(current_model)->values) out.values.push_back(std::bit_cast<uint32_t>(v));
    }
    return out;
  }

  // The load with no proof to take and none kept.
  load_outcome load_without_proofs(const std::string& path) {
    setup_cache_enabled = false;
    load_outcome out = load_file(path);
    EXPECT_FALSE(checks_from_proof);
    setup_cache_enabled = true;
    return out;
  }

  // Loads the file until its checks come from its proof.
  void prove(const std::string& path) {
    load_file(path);
    load_file(path);
    ASSERT_TRUE(checks_from_proof) << path;
  }

  // A one-step set-up of the current model; whether its code came from a
  // record, and the arena's words.
  std::vector<uint32_t> set_up(bool* from_record) {
    run_options& run = model_parts_of(current_model)->run;
    run.run_name = "";
    code_from_record = false;
    EXPECT_EQ(simulate_setup_and_run(run, 0, 1), 1);
    *from_record = code_from_record;
    std::vector<uint32_t> words = sim_run_code().words;
    end_run();
    return words;
  }
};

// Patches that only the check of what was read finds (the chunks stay
// sound), each made to the variable named first in the file's list.
struct file_damage {
  const char* name;
  uint32_t word;
  uint32_t value;
};
const file_damage FILE_DAMAGES[] = {
    {"name index beyond the name store", VR_NAME, 0x7FFFFF},
    {"equation index that is no record", VR_EQUATION, 3},
    {"token index beyond the store", VR_TOKENS, 0x7FFFFF},
    {"group that is no record", VR_GROUP, 45},
};

TEST_F(ModelFileProofTest, AFileDamagedAfterItsProofIsRefusedAsWithoutOne) {
  const std::string path = write_text_model("m.qmf", MODEL_A);
  const std::string good = delvo_test::read_file_bytes(path);
  prove(path);
  const int32_t first = variable_list(current_model)[0];
  const uint64_t database = delvo_test::find_section(delvo_test::map_model_file(good), "database").offset;
  const std::string good_proof = delvo_test::read_file_bytes(model_file_proof_path(good));
  ASSERT_FALSE(good_proof.empty());
  for (const file_damage& d : FILE_DAMAGES) {
    SCOPED_TRACE(d.name);
    std::string damaged = good;
    delvo_test::put_bytes_u32(damaged, database + 4ull * (uint32_t(first) + d.word), d.value);
    delvo_test::write_file_bytes(path, damaged);
    const load_outcome refused = load_without_proofs(path);
    ASSERT_NE(refused.result, 1) << "the damage is found";
    ASSERT_FALSE(refused.messages.empty());

    delvo_test::write_file_bytes(path, good);
    prove(path);
    delvo_test::write_file_bytes(path, damaged);
    expect_same_load(load_file(path), refused, "the good bytes' proof");
    EXPECT_FALSE(checks_from_proof);
    // The good bytes' proof put where the damaged bytes' would be: it names
    // other bytes, and is not taken.
    delvo_test::write_file_bytes(model_file_proof_path(damaged), good_proof);
    expect_same_load(load_file(path), refused, "another file's proof in its place");
    EXPECT_FALSE(checks_from_proof);
  }
}

TEST_F(ModelFileProofTest, AFileWrittenAnewIsCheckedAgain) {
  const std::string path = write_text_model("m.qmf", MODEL_A);
  const std::string path_b = write_text_model("b.qmf", MODEL_B);
  const std::string bytes_b = delvo_test::read_file_bytes(path_b);
  const load_outcome b = load_without_proofs(path_b);
  ASSERT_EQ(b.result, 1);
  prove(path);
  delvo_test::write_file_bytes(path, bytes_b);
  expect_same_load(load_file(path), b, "written anew");
  EXPECT_FALSE(checks_from_proof) << "other bytes under the same name";
  expect_same_load(load_file(path), b, "loaded again");
  EXPECT_TRUE(checks_from_proof) << "the new bytes' own proof";
}

// Damage the load's check of the file lets pass and the check of each
// variable's chain after it refuses (a node code no node uses, a chain of
// operands that ends in a pass-through node, a symbol naming a record that
// has no name): the load's findings spare the chain check only what they
// cover, so each is refused, with or without the proof of the good bytes.
TEST_F(ModelFileProofTest, DamageOnlyTheChainCheckFindsIsRefusedAfterTheLoadsCheck) {
  const std::string path = write_text_model("m.qmf", MODEL_A);
  const std::string good = delvo_test::read_file_bytes(path);
  ASSERT_EQ(load_without_proofs(path).result, 1);
  const int32_t outflow = symtab_lookup(current_model, "Outflow");
  const int32_t stock = symtab_lookup(current_model, "Stock");
  const int32_t delay = symtab_lookup(current_model, "Delay");
  const uint32_t record = var_record(current_model, outflow)[VR_EQUATION];
  const uint32_t nodes = (expr_record_bytes(current_model, record) - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
  const std::vector<delvo_test::file_section> sections = delvo_test::map_model_file(good);
  const uint64_t first_node =
      delvo_test::find_section(sections, "equations").offset + 4ull * record + EXPR_HEADER_BYTES;
  const uint64_t database = delvo_test::find_section(sections, "database").offset;
  // The node of Outflow's equation that names `v`, by its offset in the file.
  auto reference_to = [&](int32_t v) {
    for (uint32_t n = 0; n < nodes; ++n) {
      const uint64_t at = first_node + uint64_t{EXPR_NODE_BYTES} * n;
      if (delvo_test::bytes_u16(good, at) == NC_REFERENCE && int32_t(delvo_test::bytes_u32(good, at + 4)) == v)
        return at;
    }
    ADD_FAILURE() << "no reference to " << v;
    return first_node;
  };
  struct chain_damage {
    const char* name;
    uint64_t at;
    uint32_t value;
  };
  const chain_damage damages[] = {
      {"a node code no node uses", reference_to(stock),
       (delvo_test::bytes_u32(good, reference_to(stock)) & 0xFFFF0000u) | 250},
      {"operands that end in a pass-through node", reference_to(delay),
       (delvo_test::bytes_u32(good, reference_to(delay)) & 0xFFFF0000u) | NC_COMMENT},
      {"a symbol naming a record without a name", database + 4ull * (uint32_t(delay) + VR_NAME), 0},
  };
  for (const chain_damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::string damaged = good;
    delvo_test::put_bytes_u32(damaged, d.at, d.value);
    delvo_test::write_file_bytes(path, damaged);
    const load_outcome refused = load_without_proofs(path);
    EXPECT_NE(refused.messages.find("damaged: the equations of"), std::string::npos) << refused.messages;

    delvo_test::write_file_bytes(path, good);
    prove(path);
    delvo_test::write_file_bytes(path, damaged);
    expect_same_load(load_file(path), refused, "after the good bytes' proof");
  }
}

// A proof that does not pass is left alone: the file is checked, the model
// is the same, and the proof is written anew.
TEST_F(ModelFileProofTest, AProofThatDoesNotPassIsNeverTaken) {
  const std::string path = write_text_model("m.qmf", MODEL_A);
  const std::string other_path = write_text_model("other.qmf", MODEL_B);
  prove(other_path);
  const std::string others = delvo_test::read_file_bytes(model_file_proof_path(delvo_test::read_file_bytes(other_path)));
  ASSERT_FALSE(others.empty());
  const load_outcome checked = load_without_proofs(path);
  ASSERT_EQ(checked.result, 1);
  struct damage {
    const char* name;
    void (*apply)(std::string& proof, const std::string& others);
  };
  const damage damages[] = {
      {"first byte flipped", [](std::string& p, const std::string&) { p[0] ^= 1; }},
      {"a byte of the digest flipped", [](std::string& p, const std::string&) { p[12] ^= 0x10; }},
      {"a byte of the seal flipped", [](std::string& p, const std::string&) { p.back() ^= 0x80; }},
      {"cut short by a word", [](std::string& p, const std::string&) { p.resize(p.size() - 4); }},
      {"a word added", [](std::string& p, const std::string&) { p.append(4, '\0'); }},
      {"empty", [](std::string& p, const std::string&) { p.clear(); }},
      {"another file's", [](std::string& p, const std::string& o) { p = o; }},
  };
  const std::string proof = model_file_proof_path(delvo_test::read_file_bytes(path));
  for (const damage& d : damages) {
    SCOPED_TRACE(d.name);
    prove(path);
    std::string bytes = delvo_test::read_file_bytes(proof);
    ASSERT_FALSE(bytes.empty());
    d.apply(bytes, others);
    delvo_test::write_file_bytes(proof, bytes);
    expect_same_load(load_file(path), checked, "checked");
    EXPECT_FALSE(checks_from_proof);
    expect_same_load(load_file(path), checked, "the proof written anew");
    EXPECT_TRUE(checks_from_proof) << "written anew";
  }
}

// The loader reads a memory file standing for a path, not the disk file:
// the disk file's proof and run code are not the memory file's.
TEST_F(ModelFileProofTest, AMemoryFileIsNeverTakenForTheDiskFile) {
  const std::string path = write_text_model("m.qmf", MODEL_A);
  const std::string bytes_b = delvo_test::read_file_bytes(write_text_model("b.qmf", MODEL_B));
  setup_cache_enabled = false;
  load_file(dir.file("b.qmf"));
  bool from_record = true;
  const std::vector<uint32_t> code_b = set_up(&from_record);
  setup_cache_enabled = true;
  prove(path);
  set_up(&from_record);
  set_up(&from_record);
  ASSERT_TRUE(from_record) << "the disk file's code is kept";

  int slot = vfile_create(path.c_str(), 1);
  ASSERT_GE(slot, 0);
  ASSERT_EQ(vfile_write(slot, bytes_b.data(), int32_t(bytes_b.size())), int32_t(bytes_b.size()));
  ASSERT_EQ(vfile_close(slot), 1);
  ASSERT_EQ(vfile_exists(path.c_str(), 0), VF_IN_MEMORY);
  EXPECT_EQ(load_file(path).result, 1);
  EXPECT_FALSE(checks_from_proof);
  EXPECT_TRUE(kept_code_file(current_model, 0).empty()) << "no note of the disk file's bytes";
  EXPECT_EQ(set_up(&from_record), code_b);
  EXPECT_FALSE(from_record);
  vfile_flush_memory_files(-2);
}

// The records and proofs of set-ups keep within the folder's room: the
// other model's, not used since, make way; the model in use keeps its own.
TEST_F(ModelFileProofTest, TheCacheFolderKeepsWithinItsRoomLeastRecentlyUsedFirst) {
  const std::string a = write_text_model("a.qmf", MODEL_A);
  const std::string b = write_text_model("b.qmf", MODEL_B);
  bool from_record = false;
  prove(b);
  set_up(&from_record);
  const std::string record_b = kept_code_file(current_model, 0);
  const std::string proof_b = model_file_proof_path(delvo_test::read_file_bytes(b));
  ASSERT_FALSE(delvo_test::read_file_bytes(record_b).empty());
  // Room for one model's record and proof, not two.
  setup_cache_room = delvo_test::read_file_bytes(record_b).size() + delvo_test::read_file_bytes(proof_b).size() + 64;
  prove(a);
  set_up(&from_record);
  set_up(&from_record);
  EXPECT_TRUE(from_record) << "a's record was kept";
  EXPECT_TRUE(delvo_test::read_file_bytes(record_b).empty()) << "b's record made way";
  EXPECT_TRUE(delvo_test::read_file_bytes(proof_b).empty()) << "b's proof made way";
  EXPECT_FALSE(delvo_test::read_file_bytes(setup_cache_folder_override + "key").empty()) << "the key stays";
}

}  // namespace
