# object_symbol_names(<out> <line-regex> <skip-regex> <kind> <what>), for the
# link-time scripts run with -DREADELF=... -DOUTPUT=... -DINPUTS=a|b|...: the
# names of the symbols `readelf -sW` lists in INPUTS on lines matching
# <line-regex> (the name last on the line), but those matching <skip-regex>,
# sorted, each once. Stops the link when readelf fails or none is found (an
# empty list would export or bind the wrong things without a word).
function(object_symbol_names out line_regex skip_regex kind what)
  if(NOT READELF OR NOT OUTPUT OR NOT INPUTS)
    message(FATAL_ERROR "READELF, OUTPUT and INPUTS are needed")
  endif()
  string(REPLACE "|" ";" inputs "${INPUTS}")
  execute_process(COMMAND ${READELF} -sW ${inputs} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf failed on ${what}")
  endif()
  string(REGEX MATCHALL "${line_regex}" lines "${symbols}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".* ([^ \n]+)\n$" "\\1" name "${line}")
    if(NOT name MATCHES "${skip_regex}")
      list(APPEND names "${name}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  if(NOT names)
    message(FATAL_ERROR "no ${kind} found in ${what}")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
