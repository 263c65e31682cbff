# Installs the build into a scratch "Zavelo.app" and validates its desktop entry and metainfo.
#   cmake -DBUILD=<build folder> -DSCRATCH=<folder> -P ValidateDesktopFiles.cmake
file(REMOVE_RECURSE "${SCRATCH}")
set(prefix "${SCRATCH}/Zavelo.app")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()
execute_process(COMMAND desktop-file-validate "${prefix}/share/applications/com.corvane.Zavelo.desktop"
  RESULT_VARIABLE desktopResult OUTPUT_VARIABLE desktopOutput ERROR_VARIABLE desktopOutput)
if(NOT desktopResult EQUAL 0 OR NOT desktopOutput STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${desktopResult}\n${desktopOutput}")
endif()
# The interface is Chinese: the menu shows the entry's texts in the user's language too.
file(STRINGS "${prefix}/share/applications/com.corvane.Zavelo.desktop" desktopLines ENCODING UTF-8)
foreach(key IN ITEMS "Name" "GenericName" "Comment")
  set(found FALSE)
  foreach(line IN LISTS desktopLines)
    if(line MATCHES "^${key}\\[zh_CN\\]=.+")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "desktop entry: no ${key}[zh_CN]")
  endif()
endforeach()
execute_process(COMMAND appstreamcli validate --no-net "${prefix}/share/metainfo/com.corvane.Zavelo.metainfo.xml"
  RESULT_VARIABLE metainfoResult OUTPUT_VARIABLE metainfoOutput ERROR_VARIABLE metainfoOutput)
if(NOT metainfoResult EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${metainfoResult}\n${metainfoOutput}")
endif()
