# One static library per layer. Sources are collected from the layer's folders so that
# adding a class is adding its two files; CONFIGURE_DEPENDS re-globs on every build.
function(zavelo_collect_sources out)
  cmake_parse_arguments(C "" "" "DIRS;RECURSIVE_DIRS" ${ARGN})
  set(found)
  foreach(dir IN LISTS C_DIRS)
    file(GLOB files CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND found ${files})
  endforeach()
  foreach(dir IN LISTS C_RECURSIVE_DIRS)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND found ${files})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(zavelo_layer name)
  cmake_parse_arguments(L "" "" "DIRS;RECURSIVE_DIRS;LINKS" ${ARGN})
  zavelo_collect_sources(sources DIRS ${L_DIRS} RECURSIVE_DIRS ${L_RECURSIVE_DIRS})
  if(NOT sources)
    # A layer whose classes are not written yet still links, so dependents can name it.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// Placeholder until the layer has classes.\nnamespace {}\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LINKS})
endfunction()

# A test suite is one GoogleTest executable over every *Test.cpp of its folders.
function(zavelo_test_suite name)
  cmake_parse_arguments(T "GUI" "" "DIRS;LINKS;ENVIRONMENT" ${ARGN})
  set(sources)
  foreach(dir IN LISTS T_DIRS)
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*Test.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*Fixture*.cpp)
    list(APPEND sources ${files})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ZaveloTestMainGui)
  else()
    target_link_libraries(${name} PRIVATE ZaveloTestMainCore)
  endif()
  target_link_libraries(${name} PRIVATE ZaveloTestSupport ${T_LINKS})
  target_compile_definitions(${name} PRIVATE
    ZAVELO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    ZAVELO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENVIRONMENT}"
    TIMEOUT 900)
endfunction()
