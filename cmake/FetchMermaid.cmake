# Script mode: puts mermaid's browser bundle at OUTPUT. The package is downloaded once from
# the npm registry's tarball address into CACHE_DIR (CMake alone: neither npm nor Node is
# needed), checked against its published sha512 integrity, and reused by every later build of
# the same build folder.
#   cmake -DVERSION=... -DSHA512=<hex> -DCACHE_DIR=... -DOUTPUT=... [-DREGISTRY=<url>] -P FetchMermaid.cmake
# REGISTRY is the registry's address, npm's own unless given (a mirror, or a folder in tests).
if(NOT REGISTRY)
  set(REGISTRY https://registry.npmjs.org)
endif()
set(tarball ${CACHE_DIR}/mermaid-${VERSION}.tgz)
if(EXISTS ${tarball})
  file(SHA512 ${tarball} actual)
  if(NOT actual STREQUAL SHA512)
    file(REMOVE ${tarball})
  endif()
endif()
# A name of this run's own for everything it writes, so a run that overlaps another (a second
# build tool on the same folder) neither deletes its files nor leaves half a file behind.
string(RANDOM LENGTH 12 run)
if(NOT EXISTS ${tarball})
  set(url ${REGISTRY}/mermaid/-/mermaid-${VERSION}.tgz)
  set(partial ${tarball}.${run})
  file(MAKE_DIRECTORY ${CACHE_DIR})
  # The server's certificate is checked too (the install script brings ca-certificates).
  file(DOWNLOAD ${url} ${partial} TLS_VERIFY ON INACTIVITY_TIMEOUT 60 STATUS status)
  list(GET status 0 code)
  if(NOT code EQUAL 0)
    list(GET status 1 reason)
    file(REMOVE ${partial})
    message(FATAL_ERROR "Downloading ${url} failed: ${reason}")
  endif()
  # Checked here rather than by EXPECTED_HASH, whose failure leaves the bad download behind.
  file(SHA512 ${partial} actual)
  if(NOT actual STREQUAL SHA512)
    file(REMOVE ${partial})
    message(FATAL_ERROR "${url} does not match its sha512 integrity")
  endif()
  file(RENAME ${partial} ${tarball})
endif()
set(unpacked ${CACHE_DIR}/unpacked-${run})
file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${unpacked} PATTERNS package/dist/mermaid.min.js)
get_filename_component(outputDir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${outputDir})
file(RENAME ${unpacked}/package/dist/mermaid.min.js ${OUTPUT}.${run})
file(RENAME ${OUTPUT}.${run} ${OUTPUT})
file(REMOVE_RECURSE ${unpacked})
