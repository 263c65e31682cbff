# Fails when a source file of the application outside the storage layer names a file call
# on a path (QFile, QDir or QFileInfo that touch the disk, QSaveFile, std::filesystem, the
# POSIX path calls, FileKit's path steps) and is not on the allowlist: every read, listing
# and change of the data root goes through the storage layer's gate, RootFiles. Also fails
# on an allowlisted file that names no such call any more, so the list stays short.
#   cmake -DAPP=<source>/app -DALLOWED=<source>/cmake/RootFileCallsAllowed.cmake -P cmake/CheckRootFileCalls.cmake
# ALLOWED sets ZAVELO_ROOT_FILE_CALLS_ALLOWED and ZAVELO_ROOT_FILE_CALLS_BEING_ROUTED, paths
# relative to APP.
cmake_minimum_required(VERSION 3.22)

if(NOT APP OR NOT IS_DIRECTORY "${APP}" OR NOT ALLOWED OR NOT EXISTS "${ALLOWED}")
  message(FATAL_ERROR "Pass the application folder and the allowlist: -DAPP=<source>/app -DALLOWED=<list>")
endif()
include("${ALLOWED}")
set(allowed ${ZAVELO_ROOT_FILE_CALLS_ALLOWED} ${ZAVELO_ROOT_FILE_CALLS_BEING_ROUTED})

# CMake's regular expressions know no word boundary: "[^A-Za-z0-9_]::" is a call of the
# global name, not a member named alike (ZoomableImageView::open).
set(name "[A-Za-z_][A-Za-z0-9_]*")
set(posix "open|openat|openat2|creat|stat|lstat|statx|fstatat|access|faccessat|unlink|unlinkat|rename|renameat|renameat2|mkdir|mkdirat|mkfifo|mknod|rmdir|opendir|realpath|readlink|readlinkat|chmod|fchmodat|chown|lchown|truncate|link|linkat|symlink|symlinkat|utimensat|mkstemp|mkostemp|remove")
set(qfileStatic "exists|remove|rename|copy|link|setPermissions|permissions|resize|moveToTrash|symLinkTarget")
set(infoQueries "exists|isFile|isDir|isSymLink|size|lastModified|canonicalFilePath|canonicalPath|isReadable|isWritable|isExecutable|permissions|symLinkTarget|birthTime")
set(dirQueries "exists|mkpath|mkdir|removeRecursively|entryList|entryInfoList|remove|rename|rmdir|isEmpty|count")
set(fileKitSteps "exists|isDirectory|isRegularFile|makePath|openRegularFile|readFile|readLeadingBytes|readUtf8|writeAtomically|writeIfFree|moveIfFree|moveNoReplace|copyNoReplace|removeFile|removeRecursively|discardTree|sameContent|folderEntries|entryNames")
set(patterns
  "QSaveFile|QLockFile|QDirIterator|QFileSystemWatcher|QStorageInfo"
  "QFile::(${qfileStatic})\\("
  "QFile ${name}[({]"
  "QFileInfo::exists\\("
  "QFileInfo\\([^;]*\\)\\.(${infoQueries})\\("
  "QFileInfo ${name}[({]"
  "QDir\\([^;]*\\)\\.(${dirQueries})\\("
  "QDir ${name}[({]"
  "\\.(mkpath|removeRecursively|entryList|entryInfoList)\\("
  "std::filesystem::|std::[io]?fstream|std::(remove|rename|fopen)\\("
  "(^|[^A-Za-z0-9_])fopen\\("
  "(^|[^A-Za-z0-9_])::(${posix})\\("
  "FileKit::(${fileKitSteps})\\("
  "OpenFolder::open\\(")
list(JOIN patterns "|" pattern)

file(GLOB_RECURSE sources RELATIVE "${APP}" "${APP}/*.cpp" "${APP}/*.h")
list(SORT sources)
set(violations 0)
foreach(source IN LISTS sources)
  if(source MATCHES "^Core/Storage/")
    continue()
  endif()
  # One list element a line: CMake lists split at ";" and pair square brackets.
  file(READ "${APP}/${source}" content)
  string(REPLACE ";" "," content "${content}")
  string(REPLACE "[" "<" content "${content}")
  string(REPLACE "]" ">" content "${content}")
  string(REPLACE "\\" "/" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  list(FILTER lines INCLUDE REGEX "${pattern}")
  # Qt resources (":/...") are files of the executable, never of the root.
  list(FILTER lines EXCLUDE REGEX "\":/")
  # Comments name calls without making them.
  list(FILTER lines EXCLUDE REGEX "^[ \t]*//")
  if(source IN_LIST allowed)
    if(NOT lines)
      message(SEND_ERROR "${source} names no path-based file call any more: take it off ${ALLOWED}")
      math(EXPR violations "${violations} + 1")
    endif()
    continue()
  endif()
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    message(SEND_ERROR "${source}: ${line}\n  names a file call on a path outside the storage layer: "
                       "use RootFiles for the data root, or allowlist the file in ${ALLOWED} with the reason "
                       "its files lie outside the root")
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()

foreach(source IN LISTS allowed)
  if(NOT EXISTS "${APP}/${source}")
    message(SEND_ERROR "${source} is allowlisted but does not exist: take it off ${ALLOWED}")
    math(EXPR violations "${violations} + 1")
  endif()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} path-based file call(s) outside the storage layer")
endif()
