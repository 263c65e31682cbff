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
execute_process(COMMAND appstreamcli validate --no-net "${prefix}/share/metainfo/com.corvane.Zavelo.metainfo.xml"
  RESULT_VARIABLE metainfoResult OUTPUT_VARIABLE metainfoOutput ERROR_VARIABLE metainfoOutput)
if(NOT metainfoResult EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${metainfoResult}\n${metainfoOutput}")
endif()
