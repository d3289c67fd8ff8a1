// The web build has no tinygltf library to link: its code is compiled here,
// with the stb image code from the stb library beside it.
#ifdef __EMSCRIPTEN__
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
#endif
