# The web build's CLI11: an imported target of WebPackages.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/WebPackages.cmake)
set(CLI11_FOUND TRUE)
