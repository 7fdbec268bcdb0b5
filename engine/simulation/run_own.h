#pragma once
// The run a host makes and then reads back by its name (its table, its
// tools' graphs): read from the very file this process wrote, so that
// another process writing a file of that name meanwhile (a host making runs
// of the same project) never has its run printed as this one's.

// The run this process makes next under `run_name` is its own: once
// written, every reader of that name here reads the file written, whatever
// replaces it on disk.
void own_run_named(const char* run_name);
// Whether the run file at canonical `path`, about to be written, is the one
// asked for.
bool own_run_wanted(const char* path);
// Takes `fd` (vfile_keep_descriptor of the file just written at `path`) as
// the own run's; the one before is released.
void keep_own_run(const char* path, int fd);
// A new read slot on the own run's file when `path` is its name; -1 else.
int own_run_reopen(const char* path);
// A file is about to be written anew at `path`: the own run of that path
// (a file written before) is forgotten.
void own_run_replaced(const char* path);
// Forgets the own run (releasing its descriptor).
void forget_own_run();
