# Writes the version script of the engine library from the objects it is
# linked from (cmake -DREADELF=... -DOUTPUT=... -DINPUTS=a|b|... -P this):
# the functions with C names and default visibility leave the library, and
# nothing else. Every entry a host or another library finds is one of those
# (the exported entries, the interface twins, the dialog procedures the
# tests name); no consumer refers to the engine's data. So the library's
# own C++ calls and data, its data with C names too, are bound when it is
# linked, not looked up by the loader each time a host opens the library
# (the data alone were about 320 look-ups at every opening).
include(${CMAKE_CURRENT_LIST_DIR}/../tools/object_symbols.cmake)
object_symbol_names(names "[^\n]*FUNC +(GLOBAL|WEAK) +DEFAULT +[0-9]+ [A-Za-z_][A-Za-z0-9_]*\n" "^_Z"
                    "exported function" "${INPUTS}")
set(text "/* Made by engine/export_names.cmake when the library is linked. */\n{\n  global:\n")
foreach(name IN LISTS names)
  string(APPEND text "    ${name};\n")
endforeach()
string(APPEND text "  local: *;\n};\n")
file(WRITE "${OUTPUT}" "${text}")
