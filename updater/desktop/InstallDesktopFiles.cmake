# Runs at install time: the desktop entry names the program where it is installed, so it is
# written for the prefix the install uses (`cmake --install … --prefix <folder>`).
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(program "${CMAKE_INSTALL_PREFIX}/bin/Zavelo")
if(program MATCHES "[ \"'\\\\$`]")
  string(REPLACE "\\" "\\\\\\\\" program "${program}")
  string(REPLACE "\"" "\\\\\"" program "${program}")
  set(ZAVELO_DESKTOP_EXEC "\"${program}\"")
else()
  set(ZAVELO_DESKTOP_EXEC "${program}")
endif()
configure_file("${ZAVELO_DESKTOP_SOURCE}/com.corvane.Zavelo.desktop.in"
  "${prefix}/share/applications/com.corvane.Zavelo.desktop" @ONLY)
message(STATUS "Installing: ${prefix}/share/applications/com.corvane.Zavelo.desktop")
