# The web build's TinyGLTF: an imported target of WebPackages.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/WebPackages.cmake)
set(TinyGLTF_FOUND TRUE)
