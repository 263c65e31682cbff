# Fails when a layer's file includes a file of a layer it does not link, directly or
# through the layers it links: such an include points up the stack.
#   cmake -DTABLE=<build>/ZaveloLayers.cmake -P cmake/CheckLayerIncludes.cmake
# The table (written by zavelo_write_layer_table) names the build folder and gives each
# layer's SOURCE_DIR, SOURCES, INCLUDE_DIRECTORIES and LINK_LIBRARIES.
cmake_minimum_required(VERSION 3.22)

if(NOT TABLE OR NOT EXISTS "${TABLE}")
  message(FATAL_ERROR "Pass the layer table: -DTABLE=<build>/ZaveloLayers.cmake")
endif()
include("${TABLE}")

# Which layer owns each file, and the project folders quoted includes are searched in.
set(projectIncludeDirs)
foreach(layer IN LISTS ZAVELO_LAYERS)
  set(${layer}_files)
  foreach(source IN LISTS ZAVELO_LAYER_${layer}_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${ZAVELO_LAYER_${layer}_SOURCE_DIR}")
    # Generated sources (moc, resources) are not the layer's own code.
    cmake_path(IS_PREFIX ZAVELO_BUILD_DIR "${source}" generated)
    if(NOT generated)
      set_property(GLOBAL PROPERTY "owner:${source}" ${layer})
      list(APPEND ${layer}_files "${source}")
    endif()
  endforeach()
  list(APPEND projectIncludeDirs ${ZAVELO_LAYER_${layer}_INCLUDE_DIRECTORIES})
endforeach()
list(REMOVE_DUPLICATES projectIncludeDirs)

# Each layer may include itself and every layer it links, transitively.
foreach(layer IN LISTS ZAVELO_LAYERS)
  set(reachable ${layer})
  set(pending ${layer})
  while(pending)
    list(POP_FRONT pending current)
    foreach(linked IN LISTS ZAVELO_LAYER_${current}_LINK_LIBRARIES)
      if(linked IN_LIST ZAVELO_LAYERS AND NOT linked IN_LIST reachable)
        list(APPEND reachable ${linked})
        list(APPEND pending ${linked})
      endif()
    endforeach()
  endwhile()
  set(${layer}_allowed ${reachable})
endforeach()

# A quoted include is looked for beside the including file first, then in the include
# folders, as the compiler does.
function(resolve_include out includingFile included)
  get_filename_component(here "${includingFile}" DIRECTORY)
  foreach(dir IN LISTS here projectIncludeDirs)
    if(EXISTS "${dir}/${included}" AND NOT IS_DIRECTORY "${dir}/${included}")
      get_filename_component(found "${dir}/${included}" ABSOLUTE)
      set(${out} "${found}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(violations 0)
foreach(layer IN LISTS ZAVELO_LAYERS)
  foreach(file IN LISTS ${layer}_files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
      set(included "${CMAKE_MATCH_1}")
      resolve_include(target "${file}" "${included}")
      if(NOT target)
        continue()
      endif()
      get_property(owner GLOBAL PROPERTY "owner:${target}")
      if(NOT owner)
        message(SEND_ERROR "${file} includes \"${included}\", which belongs to no layer")
        math(EXPR violations "${violations} + 1")
      elseif(NOT owner IN_LIST ${layer}_allowed)
        list(JOIN ${layer}_allowed ", " allowed)
        message(SEND_ERROR "${file} includes \"${included}\" of ${owner}; "
                           "${layer} may include only ${allowed}")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) outside the layers a file may use")
endif()
