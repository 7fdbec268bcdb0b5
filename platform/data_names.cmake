# Writes the dynamic list of the platform library from the objects it is
# linked from (cmake -DREADELF=... -DOUTPUT=... -DINPUTS=a|b|... -P this):
# the data a program or another library may hold a copy of, or compare by
# address, stays looked up by the loader; everything else the library defines
# is bound to its own definition when it is linked.
#
# Listed: every exported datum but the class records of the compiler (vtables,
# type records and their names). A program that refers to one of the layer's
# data in its own code gets a copy of it, which the layer must then use as
# well (a runtime class record, a handle constant, a lazy library's table,
# a static of an inline function); those stay looked up. A vtable or type
# record copied into a program holds the same entries as the layer's own,
# and type records are told apart by their names, so the layer may keep
# using its own: about 330 look-ups fewer at every start. Functions are not
# listed: as before, the layer's own calls and the functions its tables name
# are bound inside it (programs define none of its functions but as inline
# copies).
include(${CMAKE_CURRENT_LIST_DIR}/../tools/object_symbols.cmake)
# Num: Value Size Type Bind Vis Ndx Name; defined (Ndx not UND), default
# visibility, global, weak or unique.
object_symbol_names(names "[^\n]* (OBJECT|TLS) +(GLOBAL|WEAK|UNIQUE) +DEFAULT +[0-9]+ [^ \n]+\n" "^_ZT[VIS]"
                    "exported datum" "the platform's objects")
set(text "/* Made by platform/data_names.cmake when the library is linked. */\n{\n")
foreach(name IN LISTS names)
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
file(WRITE "${OUTPUT}" "${text}")
