# lv2info, with LV2_PATH at the build folder, finds Orvane and lists its ports in order with their
# symbols, its latency port, required feature and state extension.
# Usage: cmake -DBUILD_DIR=<build folder> -P check_lv2info.cmake
set(ENV{LV2_PATH} "${BUILD_DIR}")
execute_process(COMMAND lv2info https://halvendt.org/plugins/orvane
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lv2info failed (${status}):\n${listing}")
endif()
foreach(expected
    "Name:[ \t]+Orvane\n"
    "Has latency:[ \t]+yes, reported by port 16\n"
    "Required Features:[ \t]+http://lv2plug.in/ns/ext/urid#map\n"
    "Extension Data:[ \t]+http://lv2plug.in/ns/ext/state#interface\n"
    "Binary:[ \t]+file://[^\n]*/Orvane.lv2/Orvane.so\n")
  if(NOT listing MATCHES "${expected}")
    message(FATAL_ERROR "lv2info does not show \"${expected}\":\n${listing}")
  endif()
endforeach()
set(symbols in_l in_r out_l out_r threshold ratio attack release knee detector_hpf stereo_link mix output mode
    active level_match latency notify delta)
set(index 0)
foreach(symbol IN LISTS symbols)
  if(NOT listing MATCHES "\tPort ${index}:\n(\t\t[^\n]*\n|\n)*\t\tSymbol:[ \t]+${symbol}\n")
    message(FATAL_ERROR "lv2info does not list port ${index} as ${symbol}:\n${listing}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
if(listing MATCHES "Port ${index}:")
  message(FATAL_ERROR "lv2info lists more than ${index} ports:\n${listing}")
endif()
message(STATUS "lv2info lists Orvane's ${index} ports")
