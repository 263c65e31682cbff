# Runs the layer check over a three-layer fixture (Top links Mid, Mid links Low): passes
# while every include points down, fails on an upward include or one outside every layer.
#   cmake -DCHECK=cmake/CheckLayerIncludes.cmake -DSCRATCH=<folder> -P CheckLayerIncludesTest.cmake
cmake_minimum_required(VERSION 3.22)

set(app "${SCRATCH}/app")
file(REMOVE_RECURSE "${SCRATCH}")

function(write_source path)
  list(JOIN ARGN "\n" lines)
  file(WRITE "${app}/${path}" "${lines}\n")
endfunction()

write_source(Low/Low.h "#pragma once")
write_source(Low/Low.cpp "#include \"Low.h\"")
write_source(Mid/Mid.h "#pragma once" "#include \"Low/Low.h\"")
write_source(Top/Top.cpp "#include \"Mid/Mid.h\"" "#include \"Low/Low.h\"" "#include <vector>")
write_source(Loose/Loose.h "#pragma once")

set(table "${SCRATCH}/layers.cmake")
file(WRITE "${table}" "
set(ZAVELO_BUILD_DIR \"${SCRATCH}/build\")
set(ZAVELO_LAYERS \"Low;Mid;Top\")
set(ZAVELO_LAYER_Low_SOURCE_DIR \"${app}\")
set(ZAVELO_LAYER_Low_SOURCES \"Low/Low.h;Low/Low.cpp;${SCRATCH}/build/Low_autogen/mocs_compilation.cpp\")
set(ZAVELO_LAYER_Low_INCLUDE_DIRECTORIES \"${app}\")
set(ZAVELO_LAYER_Low_LINK_LIBRARIES \"Qt6::Core\")
set(ZAVELO_LAYER_Mid_SOURCE_DIR \"${app}\")
set(ZAVELO_LAYER_Mid_SOURCES \"Mid/Mid.h\")
set(ZAVELO_LAYER_Mid_INCLUDE_DIRECTORIES \"${app}\")
set(ZAVELO_LAYER_Mid_LINK_LIBRARIES \"Low\")
set(ZAVELO_LAYER_Top_SOURCE_DIR \"${app}\")
set(ZAVELO_LAYER_Top_SOURCES \"Top/Top.cpp\")
set(ZAVELO_LAYER_Top_INCLUDE_DIRECTORIES \"${app}\")
set(ZAVELO_LAYER_Top_LINK_LIBRARIES \"Mid\")
")

function(run_check out_result out_errors)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${table} -P ${CHECK}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  # CMake wraps long messages; join them again.
  string(REGEX REPLACE "\n +" " " errors "${errors}")
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_errors} "${errors}" PARENT_SCOPE)
endfunction()

run_check(result errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Includes that point down were rejected:\n${errors}")
endif()

# Each case: the file rewritten, then what the report must say about it.
set(cases
  "Low/Low.cpp|#include \"Top/Top.cpp\"|Low/Low.cpp includes \"Top/Top.cpp\" of Top"
  "Mid/Mid.h|#include \"Top/Top.cpp\"|Mid may include only Mid, Low"
  "Mid/Mid.h|#include \"Loose/Loose.h\"|includes \"Loose/Loose.h\", which belongs to no layer")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 path)
  list(GET case 1 line)
  list(GET case 2 expected)
  file(READ "${app}/${path}" original)
  file(APPEND "${app}/${path}" "${line}\n")
  run_check(result errors)
  file(WRITE "${app}/${path}" "${original}")
  if(result EQUAL 0)
    message(FATAL_ERROR "${path} with ${line} passed the check")
  endif()
  string(FIND "${errors}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The report on ${path} with ${line} does not say \"${expected}\":\n${errors}")
  endif()
endforeach()
