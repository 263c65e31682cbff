# One static library per layer over the files it lists, so a layer holds exactly what
# app/CMakeLists.txt names: a new class is added there with its two files.

# The Qt and standard headers most files include, compiled once per kind of target: the
# libraries, the test suites (adding GoogleTest) and the widget test suites (adding the
# widgets and QtTest). Most of a file's compile time is parsing these.
set(ZAVELO_PRECOMPILED_HEADERS_library
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
  <QSet> <QString> <QStringList>
  <algorithm> <chrono> <functional> <memory> <mutex> <optional> <utility> <vector>)
set(ZAVELO_PRECOMPILED_HEADERS_test ${ZAVELO_PRECOMPILED_HEADERS_library}
  <QFuture> <QPromise> <QCoreApplication> <QTest> <gtest/gtest.h>)
set(ZAVELO_PRECOMPILED_HEADERS_guitest ${ZAVELO_PRECOMPILED_HEADERS_test}
  <QAbstractButton> <QApplication> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPointer>
  <QPushButton> <QScrollArea> <QSignalSpy> <QVBoxLayout> <QWidget>)
# What the owner of each kind's header links: the least every target of the kind links, since
# a precompiled header may carry no macro its users lack.
set(ZAVELO_PRECOMPILED_LINKS_library Qt6::Core)
set(ZAVELO_PRECOMPILED_LINKS_test Qt6::Core Qt6::Test GTest::gtest)
set(ZAVELO_PRECOMPILED_LINKS_guitest Qt6::Widgets Qt6::Test GTest::gtest)
# On with clang, which loads a precompiled header lazily. With GCC every translation unit
# loading the large header cost more processor time (mostly system time) than it saved.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(pchDefault ON)
else()
  set(pchDefault OFF)
endif()
option(ZAVELO_PCH "Precompile the common Qt and standard headers" ${pchDefault})

# Gives a target the precompiled header of its kind (library, test or guitest), built once
# per folder by a small target of its own: Qt's test library defines the folder of the
# CMakeLists as a macro, which a precompiled header and its users must agree on.
function(zavelo_precompile_headers target kind)
  if(NOT ZAVELO_PCH)
    return()
  endif()
  # A header the compiler cannot use is parsed as text, silently: say so instead.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  string(MD5 folder "${CMAKE_CURRENT_SOURCE_DIR}")
  string(SUBSTRING ${folder} 0 8 folder)
  set(owner ZaveloPrecompiled_${kind}_${folder})
  if(NOT TARGET ${owner})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${owner}.cpp)
    file(WRITE ${source} "// Builds the precompiled header its users share.\n")
    add_library(${owner} OBJECT ${source})
    target_link_libraries(${owner} PRIVATE ${ZAVELO_PRECOMPILED_LINKS_${kind}})
    set_target_properties(${owner} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${owner} PRIVATE -Winvalid-pch)
    target_precompile_headers(${owner} PRIVATE ${ZAVELO_PRECOMPILED_HEADERS_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# Unity builds compile a target's files in batches, so the Qt and standard headers are parsed
# once per batch instead of once per file: parsing is most of a file's compile time. A file
# whose file-local names collide with a neighbour's is listed in UnityBuildAlone.cmake and
# compiled on its own.
option(ZAVELO_UNITY "Compile each target's files in batches" OFF)
include(${CMAKE_CURRENT_LIST_DIR}/UnityBuildAlone.cmake)

function(zavelo_unity_build target)
  if(NOT ZAVELO_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # GCC takes a file included into a batch for a header and warns about the test fixtures
  # in anonymous namespaces, which is only a hazard in real headers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE absolute)
    cmake_path(NORMAL_PATH absolute)
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    if(relative IN_LIST ZAVELO_UNITY_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# A layer is a library over its SOURCES. It may include only itself and what it LINKS,
# transitively: the layer check reads that from the targets themselves.
function(zavelo_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  set(sources ${L_SOURCES})
  if(NOT sources)
    # A layer whose classes are not written yet still links, so dependents can name it.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// Placeholder until the layer has classes.\nnamespace {}\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LINKS})
  zavelo_precompile_headers(${name} library)
  zavelo_unity_build(${name})
  set_property(GLOBAL APPEND PROPERTY ZAVELO_LAYERS ${name})
endfunction()

# Writes, at generate time, the build folder and each layer's sources, include folders and
# links for the layer check (cmake/CheckLayerIncludes.cmake).
function(zavelo_write_layer_table file)
  get_property(layers GLOBAL PROPERTY ZAVELO_LAYERS)
  set(content "set(ZAVELO_BUILD_DIR \"${PROJECT_BINARY_DIR}\")\nset(ZAVELO_LAYERS \"${layers}\")\n")
  foreach(layer IN LISTS layers)
    foreach(property SOURCE_DIR SOURCES INCLUDE_DIRECTORIES LINK_LIBRARIES)
      string(APPEND content
        "set(ZAVELO_LAYER_${layer}_${property} \"$<TARGET_PROPERTY:${layer},${property}>\")\n")
    endforeach()
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
endfunction()

# A test suite is one GoogleTest executable over every *Test.cpp of its folders, and over
# the files FILES names (patterns allowed). A GUI suite runs on the offscreen platform; one
# marked X_SERVER runs on a virtual X server of its own, for what only a real window system
# shows (native windows made anew, the keyboard's window, the screen's pixels).
function(zavelo_test_suite name)
  cmake_parse_arguments(T "GUI;X_SERVER" "" "DIRS;FILES;LINKS;ENVIRONMENT" ${ARGN})
  set(sources)
  foreach(dir IN LISTS T_DIRS)
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*Test.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*Fixture*.cpp)
    list(APPEND sources ${files})
  endforeach()
  foreach(pattern IN LISTS T_FILES)
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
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
  target_compile_definitions(${name} PRIVATE ZAVELO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(T_GUI)
    zavelo_precompile_headers(${name} guitest)
  else()
    zavelo_precompile_headers(${name} test)
  endif()
  zavelo_unity_build(${name})
  if(T_X_SERVER)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1440x900x24" $<TARGET_FILE:${name}>)
    set(platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(platform offscreen)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};${T_ENVIRONMENT}"
    TIMEOUT 900)
endfunction()
