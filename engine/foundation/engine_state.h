#pragma once
// Process-wide engine state shared by every part of the engine.
#include <cstdint>
#include <string>

// Engine operations in progress. Scratch memory is released only while it is
// 0; a release sets it to -10000 and the next scratch allocation adds 10000.
extern int32_t engine_call_nesting;
// Engine state bits; bit value 2 is set once start-up has finished.
extern uint32_t engine_status_flags;
// Modal operations (dialogs, message boxes) in progress.
extern int32_t engine_modal_count;

// The folder of the engine library, with a trailing separator. Found from the
// library's own address; tests may point it elsewhere.
const std::string& engine_folder();
void set_engine_folder(const std::string& folder);

// Engine version bytes and texts.
constexpr uint8_t ENGINE_VERSION_BYTES[4] = {6, 0, 2, 0};
constexpr const char* ENGINE_PRODUCT_TEXT = "Trevik\u00ae DLL";
constexpr const char* ENGINE_EDITION_TEXT = "(Full)";
constexpr const char* ENGINE_VERSION_TEXT = "6.0b";

// The folder of the current model, with a trailing separator; empty while no
// model folder is set. Relative file names of a model resolve against it.
const std::string& current_model_folder();
void set_current_model_folder(const std::string& folder);
