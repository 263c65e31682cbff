# Runs the check of path-based file calls over a small application folder: passes while
# such calls stay in the storage layer or in allowlisted files, fails on one anywhere else
# and on an allowlisted file that names none.
#   cmake -DCHECK=cmake/CheckRootFileCalls.cmake -DSCRATCH=<folder> -P CheckRootFileCallsTest.cmake
cmake_minimum_required(VERSION 3.22)

set(app "${SCRATCH}/app")
file(REMOVE_RECURSE "${SCRATCH}")

function(write_source path)
  list(JOIN ARGN "\n" lines)
  file(WRITE "${app}/${path}" "${lines}\n")
endfunction()

write_source(Core/Storage/Store.cpp "void f() { QFile::remove(path); ::unlink(name); }")
write_source(Editor/Picked.cpp "QSaveFile file(userPick);")
write_source(Editor/Clean.cpp
  "QString name = QFileInfo(path).fileName(); // QFile::remove(path) would go through the gate"
  "    // ::open(path) is never called here"
  "ZoomableImageView::open(item); QDir::cleanPath(path); QFile::encodeName(path);"
  "QFile icon(\":/icons/x.svg\");")

set(allowed "${SCRATCH}/allowed.cmake")
file(WRITE "${allowed}" "
set(ZAVELO_ROOT_FILE_CALLS_ALLOWED Editor/Picked.cpp)
set(ZAVELO_ROOT_FILE_CALLS_BEING_ROUTED)
")

function(run_check out_result out_errors)
  execute_process(COMMAND ${CMAKE_COMMAND} -DAPP=${app} -DALLOWED=${allowed} -P ${CHECK}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  # CMake wraps long messages; join them again.
  string(REGEX REPLACE "\n +" " " errors "${errors}")
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_errors} "${errors}" PARENT_SCOPE)
endfunction()

run_check(result errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Calls in the storage layer and allowlisted files were rejected:\n${errors}")
endif()

# Each case: the file and the line added to it (no ";": it would split the case), then what
# the report must say.
set(cases
  "Editor/Clean.cpp|  if (::open(path, O_RDONLY) < 0) {|Editor/Clean.cpp: if (::open(path, O_RDONLY) < 0) {"
  "Editor/Clean.cpp|return FileKit::removeFile(day + name)|Editor/Clean.cpp: return FileKit::removeFile(day + name)"
  "Editor/Clean.cpp|const QFileInfo info(path)|Editor/Clean.cpp: const QFileInfo info(path)"
  "Editor/Clean.cpp|if (QDir(folder).exists()) {|Editor/Clean.cpp: if (QDir(folder).exists()) {"
  "Editor/Picked.cpp|// nothing|Editor/Picked.cpp names no path-based file call any more")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 path)
  list(GET case 1 line)
  list(GET case 2 expected)
  file(READ "${app}/${path}" original)
  if(path STREQUAL "Editor/Picked.cpp")
    file(WRITE "${app}/${path}" "${line}\n")
  else()
    file(APPEND "${app}/${path}" "${line}\n")
  endif()
  run_check(result errors)
  file(WRITE "${app}/${path}" "${original}")
  if(result EQUAL 0)
    message(FATAL_ERROR "${path} with \"${line}\" passed the check")
  endif()
  string(FIND "${errors}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The report on ${path} with \"${line}\" does not say \"${expected}\":\n${errors}")
  endif()
endforeach()
