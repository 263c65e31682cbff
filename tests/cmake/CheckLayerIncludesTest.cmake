# Runs the layer check over a three-layer fixture (Top links Mid, Mid links Low): passes
# while every include points down, fails on an upward include or one outside every layer.
#   cmake -DCHECK=cmake/CheckLayerIncludes.cmake -DSCRATCH=<folder> -P CheckLayerIncludesTest.cmake
cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/SourceCheckTesting.cmake)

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

run_check(result errors -DTABLE=${table})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Includes that point down were rejected:\n${errors}")
endif()

# Each case: the file and the line added to it, then what the report must say.
set(cases
  "Low/Low.cpp|#include \"Top/Top.cpp\"|Low/Low.cpp includes \"Top/Top.cpp\" of Top"
  "Mid/Mid.h|#include \"Top/Top.cpp\"|Mid may include only Mid, Low"
  "Mid/Mid.h|#include \"Loose/Loose.h\"|includes \"Loose/Loose.h\", which belongs to no layer")
expect_reported("${cases}" ARGUMENTS -DTABLE=${table})
