# The WebAssembly build's toolchain: Debian's emscripten, with the libraries
# scripts/web-deps.sh built into its cache (BUSWAY_WEB_DEPS) found before
# emscripten's own sysroot, through CMake and pkg-config alike.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT BUSWAY_WEB_DEPS)
  if(DEFINED ENV{BUSWAY_WEB_DEPS})
    set(BUSWAY_WEB_DEPS $ENV{BUSWAY_WEB_DEPS})
  else()
    get_filename_component(BUSWAY_WEB_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/web-deps ABSOLUTE)
  endif()
endif()
set(BUSWAY_WEB_DEPS ${BUSWAY_WEB_DEPS} CACHE PATH "Cache of the web build's libraries (scripts/web-deps.sh)")
set(BUSWAY_WEB_PREFIX ${BUSWAY_WEB_DEPS}/prefix)
if(NOT EXISTS ${BUSWAY_WEB_PREFIX}/.complete)
  message(FATAL_ERROR "The web build's libraries are not in ${BUSWAY_WEB_PREFIX}: run scripts/web-deps.sh first")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${BUSWAY_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${BUSWAY_WEB_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} ${BUSWAY_WEB_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# emcc runs node for its JavaScript passes, which need Debian's node modules.
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
