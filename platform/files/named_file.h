#pragma once
// The one reader of the files a project names: its profiles (the project
// file, Scripts.ini), lists, pictures, scripts and screens. A project is
// content someone else may have made, so a name in it may stand for a FIFO
// (the reader would wait for ever), a device (it would never end) or a file
// of gigabytes (sparse costs nothing to make): only a regular file is read,
// and one larger than its kind's cap is refused by its size before a byte
// of it is read (and, should it grow meanwhile, once it passes the cap).
#include <cstdint>
#include <string>
#include <string_view>

// The stated caps: texts a user typed (profiles, lists, scripts) and the
// pictures and screens a project shows.
inline constexpr uint64_t PLAT_TEXT_FILE_CAP = uint64_t(16) << 20;
inline constexpr uint64_t PLAT_PICTURE_FILE_CAP = uint64_t(64) << 20;
inline constexpr uint64_t PLAT_SCREEN_FILE_CAP = uint64_t(64) << 20;

enum class named_read { read, missing, refused };

// Reads the file `path` names (the layer's path rules: "\\", drive letters,
// case) into `bytes`. Missing: nothing said (callers pass over a missing
// file as they always did). Refused (not a regular file, over `cap`, or
// unreadable): `refusal`, when given, names the file (with this system's
// separator) as "The <kind> <path> was not read: <why>.", with the size and
// the cap when it is too large; errno is EFBIG for a file over the cap,
// EINVAL or EISDIR for one that is not a regular file.
named_read plat_read_named_file(std::string_view path, std::string& bytes, uint64_t cap, std::string* refusal = nullptr,
                                std::string_view kind = "file");
