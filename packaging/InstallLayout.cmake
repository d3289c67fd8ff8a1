# Where an install puts the game, relative to the install prefix, laid out
# as Debian's games are: the program in games/, its data in
# share/games/busway, its window module in lib/games/busway (a private
# folder, so the loader's cache never needs to know it). The program finds
# the other two relative to its own folder, so the places may be changed
# together; they must stay relative so `cmake --install --prefix` can move
# the whole tree.
include(GNUInstallDirs)
set(BUSWAY_INSTALL_BINDIR games CACHE STRING "Folder of the installed program, under the prefix")
set(BUSWAY_INSTALL_DATADIR share/games/busway CACHE STRING "Folder of the installed content, under the prefix")
set(BUSWAY_INSTALL_MODULEDIR lib/games/busway CACHE STRING "Folder of the installed window module, under the prefix")
foreach(var IN ITEMS BUSWAY_INSTALL_BINDIR BUSWAY_INSTALL_DATADIR BUSWAY_INSTALL_MODULEDIR)
  if(IS_ABSOLUTE "${${var}}")
    message(FATAL_ERROR "${var} must be relative to the install prefix, not '${${var}}'")
  endif()
endforeach()
option(BUSWAY_INSTALL_STRIP "Strip the installed program and window module" ON)
