# The sketch samples' views drawn by delvosim-run as a host shows them, into
# bin/gallery/sketch/: the sketch sample's views at zoom 100 and 50, its
# first view with every hidden object shown, and the water tank's views as
# its model file gives them in the standard sketch form. A test compares
# them with their goldens. The runs work on copies of the samples, which the
# engine may write back.
set(SKETCH_RUNS ${CMAKE_CURRENT_BINARY_DIR}/sketch_runs)
set(SKETCH_PICTURES ${DELVO_BIN_DIR}/gallery/sketch)
set(SKETCH_SAMPLES sketch_views water_tank)
# sample, name, view, SKETCH commands (none: "-")
set(SKETCH_GALLERY
  "sketch_views|stock_and_flows_100|1|-"
  "sketch_views|stock_and_flows_50|1|SKETCH>ZOOM^50"
  "sketch_views|stock_and_flows_hidden|1|SKETCH>SHOWHIDDEN^17"
  "sketch_views|arrows_100|Arrows|-"
  "sketch_views|arrows_50|Arrows|SKETCH>ZOOM^50"
  "sketch_views|legend_100|3|-"
  "sketch_views|legend_50|3|SKETCH>ZOOM^50"
  "water_tank|tank_view_1|View 1|-"
  "water_tank|tank_pictures_and_notes|Pictures and notes|-"
  "water_tank|tank_notes|3|-")
set(sketch_outputs)
set(sketch_commands)
foreach(entry ${SKETCH_GALLERY})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 sample)
  list(GET fields 1 name)
  list(GET fields 2 view)
  list(GET fields 3 command)
  set(extra)
  if(NOT command STREQUAL "-")
    string(REPLACE "^" "|" command "${command}")
    set(extra --sketch-cmd "${command}")
  endif()
  list(APPEND sketch_outputs ${SKETCH_PICTURES}/${name}.png)
  list(APPEND sketch_commands
    COMMAND ${CMAKE_COMMAND} -E env TREVIKERROR=${CMAKE_BINARY_DIR} DELVO_PLATFORM_ROOT=${SKETCH_RUNS}/home
            $<TARGET_FILE:delvosim-run> ${SKETCH_RUNS}/${sample}.qmf --sketch ${view} ${extra}
            --png ${SKETCH_PICTURES}/${name}.png --out ${SKETCH_RUNS}/${name}.tab)
endforeach()
set(sketch_copies)
set(sketch_sources)
foreach(sample ${SKETCH_SAMPLES})
  list(APPEND sketch_copies
    COMMAND ${CMAKE_COMMAND} -E copy ${DELVO_BIN_DIR}/samples/${sample}.qmf ${SKETCH_RUNS}/${sample}.qmf)
  list(APPEND sketch_sources ${CMAKE_SOURCE_DIR}/samples/${sample}.mdl ${DELVO_BIN_DIR}/samples/${sample}.qmf)
endforeach()
add_custom_command(OUTPUT ${sketch_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKETCH_RUNS}/home ${SKETCH_PICTURES}
  ${sketch_copies}
  ${sketch_commands}
  # The engine library draws them: a new one draws them again.
  DEPENDS delvosim-run delvosim ${sketch_sources}
  COMMENT "Drawing the sketch sample's views"
  VERBATIM)
add_custom_target(sketch_pictures ALL DEPENDS ${sketch_outputs})
add_dependencies(sketch_pictures delvosim language_file)
if(TARGET sample_models)
  add_dependencies(sketch_pictures sample_models)
endif()
delvo_add_tests(host_sketch_gallery_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/sketch_gallery_test.cpp LIBS delvosim_core)
target_compile_definitions(host_sketch_gallery_tests PRIVATE DELVO_SKETCH_PICTURES="${SKETCH_PICTURES}")
add_dependencies(host_sketch_gallery_tests sketch_pictures)
