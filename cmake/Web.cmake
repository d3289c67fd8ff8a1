# The WebAssembly build (the web preset, cmake/WebToolchain.cmake): its
# flags, its packages and the compatibility headers its standard library
# needs. Included by the top CMakeLists.txt when emscripten compiles.
#
# Every object and library is built with -pthread (a module that is not
# cannot share the program's memory), C++ exceptions are real exceptions
# (without -fexceptions a throw aborts), and -mtail-call lets a coroutine's
# await_suspend hand over to the next one.
add_compile_options(-pthread -fexceptions -mtail-call)
add_link_options(-pthread -fexceptions -mtail-call)
# <coroutine>, std::bit_cast and floating-point from_chars, which this
# standard library lacks; searched before its own headers.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/compat)
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/web)

# The window front end linked into the program (no dlopen here); off, the
# program is the headless runner alone.
option(BUSWAY_WEB_WINDOW "Web build: link the window front end (src/render) into the program" OFF)
# The simulated SDKs' jobs on threads of their own instead of on the main
# thread at the frame's handshake.
option(BUSWAY_WEB_SDK_THREADS "Web build: run the simulated SDKs' jobs on worker threads" OFF)
if(BUSWAY_WEB_SDK_THREADS)
  # One worker per simulated SDK, started before main: a thread the main
  # thread starts later would wait for the browser's event loop.
  set(BUSWAY_WEB_THREAD_POOL 4 CACHE STRING "Web build: threads started before main")
else()
  set(BUSWAY_WEB_THREAD_POOL 0 CACHE STRING "Web build: threads started before main")
  add_compile_definitions(BUSWAY_SDK_JOBS_INLINE)
endif()

# The interface's font, which the page's data file carries at this same path
# (the window's code opens it there; src/render declares the same setting).
set(BUSWAY_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "TrueType font the interface is drawn in")

# SDL2 as scripts/web-deps.sh built it, not emscripten's port of it (which
# its sysroot also names, and which downloads its sources).
set(SDL2_DIR ${BUSWAY_WEB_PREFIX}/lib/cmake/SDL2 CACHE PATH "SDL2's CMake package" FORCE)
