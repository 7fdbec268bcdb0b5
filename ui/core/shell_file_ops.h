#pragma once
// The shell's file operations as the project's code uses them: copy,
// delete, rename and move files and folders, each 1 on success and 0
// otherwise. Quiet operations ask nothing. A path of 260 characters or more
// fails (it is never cut short, which could name another file). The file
// operations refuse a path that names only folders, with the last error
// 0x10000000.
#include "platform/framework/afx.h"

constexpr int SHELL_MAX_PATH = 259;
constexpr DWORD SHELL_FOLDERS_ONLY = 0x10000000;

int ShellCopy(const CString& from, const CString& to, int quiet);
int ShellCopyFiles(const CString& from, const CString& to, int quiet);
int ShellDeleteFiles(const CString& path, int quiet);
int ShellRenameFiles(const CString& from, const CString& to, int quiet);
// Steps the current folder out of `path` first, so a folder that holds the
// current folder can go.
int ShellDeleteFolder(const CString& path, int quiet);
int ShellMoveFolder(const CString& from, const CString& to, int quiet);
// A file into the recycle bin without a question.
int ShellRecycleFile(const CString& path);

// 0 nothing matches `pattern`, 2 some match is not a folder, 1 every match
// is a folder.
int ClassifyPath(const CString& pattern);
// 1 when `path` begins with `folder` (no case), followed by a separator,
// and is at least two characters longer.
int IsInsideFolder(const CString& folder, const CString& path);
// The drive letter of "X:" or "X:\", else 0.
char16_t DriveRootLetter(const CString& text);
// The current folder one level up (to `out` when given): 1, or 0 when it
// is a drive root or would become one.
int StepUpCurrentFolder(CString* out);
