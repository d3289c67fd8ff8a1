# The libraries of the WebAssembly build as imported targets, under the names
# the native build's packages give them: the libraries scripts/web-deps.sh
# built, and the header-only ones it linked into its include folder.
include_guard(GLOBAL)
set(_web_include ${BUSWAY_WEB_PREFIX}/include)
set(_web_lib ${BUSWAY_WEB_PREFIX}/lib)

add_library(SQLite::SQLite3 STATIC IMPORTED GLOBAL)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${_web_lib}/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${_web_include})

add_library(TinyGLTF::TinyGLTF STATIC IMPORTED GLOBAL)
set_target_properties(TinyGLTF::TinyGLTF PROPERTIES IMPORTED_LOCATION ${_web_lib}/libtinygltf.a
  INTERFACE_INCLUDE_DIRECTORIES ${_web_include} INTERFACE_LINK_LIBRARIES ${_web_lib}/libstb.a)

foreach(name nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_web_include})
endforeach()
# fmt compiled into each user: there is no wasm build of its library.
add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
set_target_properties(fmt::fmt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_web_include}
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
add_library(fmt::fmt-header-only ALIAS fmt::fmt)

# emscripten's own OpenAL over Web Audio (part of its JavaScript library).
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_OPTIONS -lopenal)

# WebGL 2 as OpenGL ES 3.0, through emscripten's GLES3 headers: what the
# window draws with on the web, where the native build uses libepoxy.
add_library(Busway::WebGL INTERFACE IMPORTED GLOBAL)
set_target_properties(Busway::WebGL PROPERTIES INTERFACE_LINK_OPTIONS
  "-sUSE_WEBGL2=1;-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2;-sFULL_ES3=1")
