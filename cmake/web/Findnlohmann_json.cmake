# The web build's nlohmann_json: an imported target of WebPackages.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/WebPackages.cmake)
set(nlohmann_json_FOUND TRUE)
