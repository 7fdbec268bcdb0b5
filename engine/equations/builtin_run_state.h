#pragma once
// What the built-in functions keep per run. The run set-up calls
// begin_builtin_run once the run's arena is laid out, before initial values;
// end_builtin_run when the run ends. Each family of built-ins adds its own
// resets and its interpreter binding here.

// Binds every family of built-ins to the interpreter and resets their per-run
// state (workspaces, caches, random streams unless `keep_random`).
void begin_builtin_run(int keep_random);
// Drops what the built-ins kept for the run.
void end_builtin_run();
