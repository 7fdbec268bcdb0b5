#pragma once
// The engine's text command language: "CATEGORY>SUBCOMMAND|arguments",
// several joined by "&".
#include <cstdint>

// Runs one command text (UTF-8) through the dispatcher; the dispatcher's
// result (0 for a failed or unknown command).
int run_command_text(const char* text);
