# Runs the artwork generator again and compares its files byte for byte with the built ones.
# EMULATOR, when given, runs the generator of a cross-build (wine).
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${EMULATOR} ${GENERATOR} ${OUT_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "artwork generator failed: ${rc}")
endif()
foreach(name orvane-background-relic-v2.png knob-face-relic-v1.png button-states-relic-v1.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${REFERENCE_DIR}/${name} ${OUT_DIR}/${name}
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${name} differs between two runs of the generator")
  endif()
  message(STATUS "${name}: identical")
endforeach()
