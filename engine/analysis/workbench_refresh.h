#pragma once
// The tool outputs that follow the workbench variable: when the user picks a
// new one in an engine window, each host window that a WORKBENCH command
// filled is filled again by its command, now on the new variable.

// Puts the refresh behind the workbench's seam.
void install_workbench_refresh();
void remove_workbench_refresh();
