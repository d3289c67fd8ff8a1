# The web build's SQLite3: an imported target of WebPackages.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/WebPackages.cmake)
set(SQLite3_FOUND TRUE)
