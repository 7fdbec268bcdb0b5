#pragma once
// The model builder of the tests: model texts in, model databases and binary
// model files out. It parses the text itself, then makes the model through
// the engine's own functions (model_create, symtab_insert, the expression
// record builder, the token, comment and units stores) and writes it with the
// engine's own writer (write_binary_model_file, type 5), adding the text
// section after the model part.
//
// What the builder fills: names, equations (expression records with their
// token strings), each variable's kind byte from its equations' roots, its
// group, comment, units entry (with the units text as the variable's own
// token string) and the interpolation flags of data variables; subscript
// elements get kind 131; built-in functions become symbols with their
// operation, class, argument counts and unit rule. What the compile pass
// computes is left as a new model has it: descriptors, value slots, the
// range and uses tables, values, slot kinds and the compile state (0), so a
// test compiles a built model before it runs it.
//
//   std::vector<model_builder::build_error> errors;
//   model_db model = model_builder::build_model_from_text(text, "population.mdl", &errors);
//   model_builder::write_model_file(model, path, "", &message);
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"
#include "tests/support/model_builder/mdl_reader.h"

namespace model_builder {

// Builds the model of a parsed text; 0, with the errors added, when a part
// of it cannot be stored. `model_name` names the root group as a model file
// name would ("population.mdl" makes ".population").
// What the builder does beyond filling the database: with `compile` the
// built model goes through the engine's compile pass (compile_model with
// storage), so it arrives with kinds, slots, values and the uses table.
// `source_folder` is where the model text lies: the picture files its
// sketch names are found there. Warnings (what the sketch cannot map, a
// check calling an unknown function) join the errors with their warning
// flag set; with no error list they go to standard error.
struct build_options {
  bool compile = false;
  std::string source_folder = {};
  // A name used but defined nowhere stops the build (the model file's and
  // the command's way); otherwise it is said as a warning and becomes a data
  // variable, as many test models rely on.
  bool undefined_names_are_errors = false;
};

model_db build_model(const parsed_model& parsed, const std::string& model_name, std::vector<build_error>* errors,
                     const build_options& options = {});

// Parses and builds; 0 with the errors when the text is malformed. `parsed`,
// when given, receives what the text held (sketch, text section, macros).
model_db build_model_from_text(const std::string& text, const std::string& model_name,
                               std::vector<build_error>* errors, parsed_model* parsed = nullptr,
                               const build_options& options = {});

// Writes a binary model file (the binary model extension is added to a path
// without one) and, when `text_section` is not empty, the text section after
// the model part, recorded at header offset 108. False with `error` set when
// the file cannot be written.
bool write_model_file(model_db model, const std::string& path, const std::string& text_section, std::string* error);

// Builds the text and writes it to `path` with `text_section`; false with the
// builder's first error or the writer's in `error`. `compiled`, when given,
// says whether the compile pass accepted the model.
bool write_model_from_text(const std::string& text, const std::string& model_name, const std::string& path,
                           const std::string& text_section, std::string* error, const build_options& options = {},
                           bool* compiled = nullptr);

// Reads a model text file, builds it and writes the binary model file: what
// the command line does. Errors name their lines; a file that cannot be read
// or written gives an error of line 0.
bool build_model_file(const std::string& text_path, const std::string& model_path, std::vector<build_error>* errors);

// ---- for tests ----
// The stored tree of expression record `record` in the notation of
// tree_shape: "17(149:x),35(149:a),149:b".
std::string stored_tree_shape(model_db model, uint32_t record);
// The shapes of a variable's equations in order, joined by " | "; "" when it
// has none or does not exist.
std::string variable_tree_shapes(model_db model, const std::string& name);
// The variable's index, 0 when the model has no such name.
int32_t find_variable(model_db model, const std::string& name);

}  // namespace model_builder
