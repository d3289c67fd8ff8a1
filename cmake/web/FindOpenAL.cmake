# The web build's OpenAL: an imported target of WebPackages.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/WebPackages.cmake)
set(OpenAL_FOUND TRUE)
