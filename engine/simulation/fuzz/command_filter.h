#pragma once
// The command lines the fuzz targets carry out: any line with a folder
// separator, a drive letter or a variable, and the commands that load
// libraries, end the process, load another model or a settings file, run
// command files or a help viewer, or set the model's time bounds, are left
// out, so that an input never reaches outside the private folder or asks for
// a long run.
#include <cctype>
#include <string>

namespace delvo_fuzz {

inline const char* const LEFT_OUT[] = {"LOADDLL",   "EXTERNAL", "EXIT",        "RUNCOMMAND", "READINI",
                                       "LOADMODEL", "HELP",     "PREPROCESS",  "POSTPROCESS", "FINALTIME",
                                       "INITIALTIME", "TIMESTEP", "SAVEPER"};

inline bool command_allowed(const std::string& line) {
  if (line.find_first_of("/\\:~%$") != std::string::npos) return false;
  std::string squeezed;
  for (char c : line)
    if (c != ' ' && c != '_' && c != '\t') squeezed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* word : LEFT_OUT)
    if (squeezed.find(word) != std::string::npos) return false;
  return true;
}

}  // namespace delvo_fuzz
