# Script mode: puts mermaid's browser bundle at OUTPUT. The package is fetched once with
# `npm pack` into CACHE_DIR, checked against its published sha512 integrity, and reused by
# every later build of the same build folder.
#   cmake -DVERSION=... -DSHA512=<hex> -DCACHE_DIR=... -DOUTPUT=... -P FetchMermaid.cmake
set(tarball ${CACHE_DIR}/mermaid-${VERSION}.tgz)
if(EXISTS ${tarball})
  file(SHA512 ${tarball} actual)
  if(NOT actual STREQUAL SHA512)
    file(REMOVE ${tarball})
  endif()
endif()
if(NOT EXISTS ${tarball})
  find_program(NPM npm REQUIRED)
  file(MAKE_DIRECTORY ${CACHE_DIR})
  execute_process(COMMAND ${NPM} pack mermaid@${VERSION} --pack-destination ${CACHE_DIR} --silent
                  WORKING_DIRECTORY ${CACHE_DIR} RESULT_VARIABLE packed OUTPUT_QUIET)
  if(NOT packed EQUAL 0 OR NOT EXISTS ${tarball})
    message(FATAL_ERROR "npm pack mermaid@${VERSION} failed")
  endif()
  file(SHA512 ${tarball} actual)
  if(NOT actual STREQUAL SHA512)
    file(REMOVE ${tarball})
    message(FATAL_ERROR "mermaid-${VERSION}.tgz does not match its sha512 integrity")
  endif()
endif()
# A folder of this run's own, and the script moved into place whole, so a run that overlaps
# another (a second build tool on the same folder) neither deletes its files nor leaves half
# a script behind.
string(RANDOM LENGTH 12 run)
set(unpacked ${CACHE_DIR}/unpacked-${run})
file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${unpacked} PATTERNS package/dist/mermaid.min.js)
get_filename_component(outputDir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${outputDir})
file(RENAME ${unpacked}/package/dist/mermaid.min.js ${OUTPUT}.${run})
file(RENAME ${OUTPUT}.${run} ${OUTPUT})
file(REMOVE_RECURSE ${unpacked})
