# The diagram script's fetch needs neither npm nor Node: with an empty PATH it downloads the
# package (here from a registry folder on disk), checks it against its integrity, unpacks the
# script and keeps the package, so the next build reads it from there; a package that does
# not match its integrity is refused and nothing of it is kept.
#   cmake -DFETCH=<FetchMermaid.cmake> -DSCRATCH=<folder> -P FetchMermaidTest.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${SCRATCH}")
set(script "window.mermaid = {};\n")
file(WRITE "${SCRATCH}/source/package/dist/mermaid.min.js" "${script}")
set(registry "${SCRATCH}/registry")
set(published "${registry}/mermaid/-/mermaid-1.2.3.tgz")
file(MAKE_DIRECTORY "${registry}/mermaid/-")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf "${published}" package
                WORKING_DIRECTORY "${SCRATCH}/source" RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "making the test package failed")
endif()
file(SHA512 "${published}" integrity)
set(cache "${SCRATCH}/cache")
set(output "${SCRATCH}/out/mermaid.min.js")

function(fetch sha512 result)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PATH= ${CMAKE_COMMAND} -DVERSION=1.2.3 -DSHA512=${sha512}
      -DREGISTRY=file://${registry} -DCACHE_DIR=${cache} -DOUTPUT=${output} -P ${FETCH}
    RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  set(${result} ${code} PARENT_SCOPE)
endfunction()

string(REPEAT 0 128 wrong)
fetch(${wrong} code)
file(GLOB kept "${cache}/*")
if(code EQUAL 0 OR EXISTS "${output}" OR kept)
  message(FATAL_ERROR "a package that does not match its integrity was taken: ${code} ${kept}")
endif()

fetch(${integrity} code)
if(NOT code EQUAL 0 OR NOT EXISTS "${output}")
  message(FATAL_ERROR "the fetch without npm or Node on the PATH failed: ${code}")
endif()
file(READ "${output}" unpacked)
if(NOT unpacked STREQUAL script)
  message(FATAL_ERROR "the unpacked script is not the package's")
endif()

# The next build takes the kept package: the registry is not asked again.
file(REMOVE "${published}" "${output}")
fetch(${integrity} code)
if(NOT code EQUAL 0 OR NOT EXISTS "${output}")
  message(FATAL_ERROR "the kept package was not used: ${code}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
