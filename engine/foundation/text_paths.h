#pragma once
// Path texts in UTF-8. Every result is a new text in scratch memory (it lives
// until the engine call ends). The default folder is the folder of the current
// model when one is set, else the current directory. Separators "/" and "\"
// are both understood; the paths this system makes use "/".

// The current directory with a trailing separator.
char* current_directory();
// The folder relative names resolve against, with a trailing separator.
char* path_default_folder();
// The text after the last "/", ":" or "\".
char* path_file_name(const char* path);
// A name without separator gets the default folder in front. With width > 0 a
// longer result keeps its first characters (width minus the length of the
// file name, at least 8), then "...", then the file name.
char* path_qualify(const char* name, int width);
// `path` without the leading `base` folder (default: the model's folder) when
// it lies inside it (compared without regard to case), else `path` itself.
char* path_relative_to(const char* base, const char* path);
// Splits `name` (blanks around it removed) against `base` (default: the
// default folder). A name with a separator is made canonical and split at its
// last separator; the result is the file name alone when its folder is the
// base, else the full path. A name without separator lies in the base and is
// returned as it is. Each out parameter may be null.
char* path_split(const char* base, const char* name, char** out_folder, char** out_file, char** out_full);
// The short form of a path. Linux keeps no short names, so this is the path
// itself; with `forward_slashes` every "\" becomes "/".
char* path_short_form(const char* path, int forward_slashes);
// Changes the current directory; a path "X:" alone goes to the root of that
// drive as the platform maps drives. 0 success, -1 failure.
int change_directory(const char* path);
