# Configures the application with the Makefile generator and builds every target that lists
# the fetched diagram script at -j8 at once: the fetch must belong to one target, so no two
# make jobs run it side by side. The package comes from the calling build's cache, so the test
# needs no network.
#   cmake -DSOURCE=<source> -DSCRATCH=<folder> -DPACKAGE_CACHE=<build>/app/MermaidPackage
#         -P MakefileParallelBuildTest.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${SCRATCH}" -G "Unix Makefiles" -DZAVELO_BUILD_TESTS=OFF
  RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring a Makefile build failed")
endif()

file(GLOB_RECURSE makefiles "${SCRATCH}/app/CMakeFiles/*/build.make")
set(fetchers)
foreach(makefile IN LISTS makefiles)
  file(READ "${makefile}" rules)
  if(rules MATCHES "FetchMermaid\\.cmake")
    list(APPEND fetchers "${makefile}")
  endif()
endforeach()
list(LENGTH fetchers count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the diagram script's fetch is a rule of ${count} targets, not one: ${fetchers}")
endif()

file(GLOB tarballs "${PACKAGE_CACHE}/mermaid-*.tgz")
file(COPY ${tarballs} DESTINATION "${SCRATCH}/app/MermaidPackage")
execute_process(
  COMMAND make -j8 ZaveloDiagramEngine_resources_2 ZaveloDiagramEngine_other_files ZaveloMermaidScript
  WORKING_DIRECTORY "${SCRATCH}" RESULT_VARIABLE built OUTPUT_QUIET)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the diagram resources at -j8 failed")
endif()
if(NOT EXISTS "${SCRATCH}/app/Mermaid/mermaid.min.js")
  message(FATAL_ERROR "the diagram script is missing after the build")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
