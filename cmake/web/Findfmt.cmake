# The web build's fmt: an imported target of WebPackages.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/WebPackages.cmake)
set(fmt_FOUND TRUE)
