#pragma once
// The window commands every engine output window understands (text, grid,
// graph, sketch): one table for the windows that take them and for the
// simulation side that posts them to a host's outputs.
constexpr int OUTPUT_CMD_FREEZE = 122;
constexpr int OUTPUT_CMD_UNFREEZE = 123;
constexpr int OUTPUT_CMD_EXPORT = 487;
constexpr int OUTPUT_CMD_PRINT = 488;
constexpr int OUTPUT_CMD_COPY = 489;
constexpr int OUTPUT_CMD_CLOSE = 492;
constexpr int OUTPUT_CMD_TOGGLE_FROZEN = 493;
constexpr int OUTPUT_CMD_EXPORT_AS = 494;
