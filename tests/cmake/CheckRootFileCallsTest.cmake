# Runs the check of path-based file calls over a small application folder: passes while
# such calls stay in the storage layer or in allowlisted files, fails on one anywhere else
# and on an allowlisted file that names none.
#   cmake -DCHECK=cmake/CheckRootFileCalls.cmake -DSCRATCH=<folder> -P CheckRootFileCallsTest.cmake
cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/SourceCheckTesting.cmake)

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
")

set(arguments -DAPP=${app} -DALLOWED=${allowed})
run_check(result errors ${arguments})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Calls in the storage layer and allowlisted files were rejected:\n${errors}")
endif()

# Each case: the file and the line added to it (the allowlisted file is rewritten with it),
# then what the report must say.
set(cases
  "Editor/Clean.cpp|  if (::open(path, O_RDONLY) < 0) {|Editor/Clean.cpp: if (::open(path, O_RDONLY) < 0) {"
  "Editor/Clean.cpp|return FileKit::removeFile(day + name)|Editor/Clean.cpp: return FileKit::removeFile(day + name)"
  "Editor/Clean.cpp|const QFileInfo info(path)|Editor/Clean.cpp: const QFileInfo info(path)"
  "Editor/Clean.cpp|if (QDir(folder).exists()) {|Editor/Clean.cpp: if (QDir(folder).exists()) {"
  "Editor/Picked.cpp|// nothing|Editor/Picked.cpp names no path-based file call any more")
expect_reported("${cases}" REPLACED Editor/Picked.cpp ARGUMENTS ${arguments})
