# Fails unless the library's dynamic symbol table defines exactly clap_entry and clap_factory (or the
# names given as EXPECTED, sorted): anything else exported could clash with the host or with another
# plug-in.
# Usage: cmake -DNM=<nm> -DLIBRARY=<path> [-DEXPECTED=<a;b>] -P check_exports.cmake
if(NOT DEFINED EXPECTED)
  set(EXPECTED "clap_entry;clap_factory")
endif()
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>"; the version-script node (type A) is not a symbol of ours.
  if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^ ]+)$" AND NOT CMAKE_MATCH_1 STREQUAL "A")
    list(APPEND names "${CMAKE_MATCH_2}")
  endif()
endforeach()
list(SORT names)
if(NOT names STREQUAL EXPECTED)
  message(FATAL_ERROR "${LIBRARY} exports [${names}], expected exactly [${EXPECTED}]")
endif()
message(STATUS "exports: ${names}")
