# What the tests of the source checks share: a small application folder under SCRATCH
# written line by line, the check CHECK run over it, and cases that each change one file
# and must be reported.
#   include(SourceCheckTesting.cmake) after setting SCRATCH and CHECK.

set(app "${SCRATCH}/app")
file(REMOVE_RECURSE "${SCRATCH}")

function(write_source path)
  list(JOIN ARGN "\n" lines)
  file(WRITE "${app}/${path}" "${lines}\n")
endfunction()

# Runs the check with the -D arguments given; its exit code and what it reported.
function(run_check out_result out_errors)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${CHECK}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  # CMake wraps long messages; join them again.
  string(REGEX REPLACE "\n +" " " errors "${errors}")
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_errors} "${errors}" PARENT_SCOPE)
endfunction()

# Each case "file|line|what the report must say" (no ";": it would split the case): the line
# is added to the file, or replaces it whole for a file named in REPLACED, and the check run
# with the -D arguments that follow must fail and say so. The file is put back afterwards.
function(expect_reported cases)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "REPLACED;ARGUMENTS")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 path)
    list(GET case 1 line)
    list(GET case 2 expected)
    file(READ "${app}/${path}" original)
    if(path IN_LIST arg_REPLACED)
      file(WRITE "${app}/${path}" "${line}\n")
    else()
      file(APPEND "${app}/${path}" "${line}\n")
    endif()
    run_check(result errors ${arg_ARGUMENTS})
    file(WRITE "${app}/${path}" "${original}")
    if(result EQUAL 0)
      message(FATAL_ERROR "${path} with \"${line}\" passed the check")
    endif()
    string(FIND "${errors}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "The report on ${path} with \"${line}\" does not say \"${expected}\":\n${errors}")
    endif()
  endforeach()
endfunction()
