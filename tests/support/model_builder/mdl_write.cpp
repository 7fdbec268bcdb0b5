// Binary model files from built models, and the whole road from a text file.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/container_writer.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/model_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/ui_services.h"
#include "platform/files/file_io.h"
#include "tests/support/model_builder/model_builder.h"

namespace model_builder {

bool write_model_file(model_db model, const std::string& path, const std::string& text_section, std::string* error) {
  int handle = write_binary_model_file(model, -1, path.c_str(), MODEL_FILE_WHOLE);
  if (handle < 0) {
    *error = "cannot write the model file " + path;
    return false;
  }
  bool ok = true;
  if (!text_section.empty()) {
    // The text section follows the model part; the header records where.
    int64_t at = vfile_seek(handle, 0, 2);
    int32_t size = static_cast<int32_t>(text_section.size());
    ok = at > 0 && at <= INT32_MAX && vfile_write(handle, text_section.data(), size) == size;
    if (ok) {
      put_le32(model_parts_of(model)->info + CFH_TEXT_SECTION, static_cast<uint32_t>(at));
      ok = rewrite_model_file_header(model, handle, 0) == 1;
    }
  }
  ok = vfile_close(handle) == 1 && ok;
  if (!ok) *error = "cannot write the text section of " + path;
  return ok;
}

namespace {

bool packaged_name(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return tail == ".qpm";
}

// A packaged model holds the model text and the binary model made from it,
// the binary one second, where the loader takes the primary member from.
// The binary model is written beside the package first, under a name of
// this process's own, and read back.
bool write_packaged_model(model_db model, const std::string& path, const std::string& model_text,
                          const std::string& text_section, std::string* error) {
  const std::filesystem::path target(path);
  const std::string stem = target.stem().string();
  const std::filesystem::path scratch =
      target.parent_path() / (".model-builder-" + std::to_string(getpid()) + "-" + stem + ".qmf");
  if (!write_model_file(model, scratch.string(), text_section, error)) {
    std::remove(scratch.c_str());
    return false;
  }
  std::ifstream in(scratch, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const bool read = static_cast<bool>(in);
  in.close();
  std::remove(scratch.c_str());
  if (!read) {
    *error = "cannot read back the model file written for " + path;
    return false;
  }
  packaged_container_spec spec;
  spec.members.push_back({stem + ".mdl", model_text});
  spec.members.push_back({stem + ".qmf", bytes.str()});
  packaged_container image;
  if (!build_packaged_container(spec, &image, error)) return false;
  plat_replacing_file out;
  if (!plat_begin_replacing(out, path) || !plat_write_replacing(out, image.bytes) || !plat_commit_replacing(out)) {
    plat_abandon_replacing(out);
    *error = "cannot write the packaged model " + path;
    return false;
  }
  return true;
}

}  // namespace

bool write_model_from_text(const std::string& text, const std::string& model_name, const std::string& path,
                           const std::string& text_section, std::string* error, const build_options& options,
                           bool* compiled) {
  std::vector<build_error> errors;
  model_db model = build_model_from_text(text, model_name, &errors, nullptr, options);
  // No caller sees the list: its warnings are said here, as the command
  // line says them.
  for (const build_error& e : errors)
    if (e.warning) std::fprintf(stderr, "%s:%d: warning: %s\n", model_name.c_str(), e.line, e.message.c_str());
  if (compiled) *compiled = model && model_byte_of(model, MDB_BYTE_COMPILED) == 1;
  if (!model) {
    *error = "the model could not be built";
    for (const build_error& e : errors)
      if (!e.warning) {
        *error = e.message;
        break;
      }
    return false;
  }
  bool ok = write_model_file(model, path, text_section, error);
  model_free(model);
  return ok;
}

bool build_model_file(const std::string& text_path, const std::string& model_path, std::vector<build_error>* errors) {
  std::ifstream in(text_path, std::ios::binary);
  if (!in) {
    errors->push_back({0, "cannot read " + text_path});
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  parsed_model parsed;
  std::string name = text_path.substr(text_path.find_last_of("/\\") + 1);
  // Binary model files arrive compiled, as the engine expects of them. Files
  // the equations read lie beside the model file, where the engine will look.
  std::string saved_folder = current_model_folder();
  // The folder is made absolute: the engine does not take a relative one
  // against the current folder.
  std::error_code failed;
  std::filesystem::path folder = std::filesystem::absolute(model_path, failed).parent_path();
  set_current_model_folder(failed ? std::string() : folder.string() + "/");
  size_t shown_before = shown_messages().size();
  build_options options;
  options.compile = true;
  options.undefined_names_are_errors = true;
  size_t text_slash = text_path.find_last_of("/\\");
  options.source_folder = text_slash == std::string::npos ? "." : text_path.substr(0, text_slash);
  model_db model = build_model_from_text(text.str(), name, errors, &parsed, options);
  set_current_model_folder(saved_folder);
  if (!model) return false;
  // A model the compile pass refused would load as one whose build never
  // finished: say what the engine said instead of writing it.
  if (model_byte_of(model, MDB_BYTE_COMPILED) != 1) {
    std::string said;
    const std::vector<shown_message>& shown = shown_messages();
    for (size_t i = shown_before; i < shown.size(); ++i)
      if (shown[i].level >= LEVEL_ERROR) said += "\n  " + shown[i].text;
    errors->push_back({0, "the engine's compile pass did not accept the model" + (said.empty() ? "" : ":" + said)});
    model_free(model);
    return false;
  }
  std::string error;
  bool ok = packaged_name(model_path) ? write_packaged_model(model, model_path, text.str(), parsed.text_section, &error)
                                      : write_model_file(model, model_path, parsed.text_section, &error);
  if (!ok) errors->push_back({0, error});
  model_free(model);
  return ok;
}

}  // namespace model_builder
