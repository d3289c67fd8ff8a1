// Linked into the program and every test in the sanitizer build only.
//
// The graphics driver (Mesa's DRI driver with its LLVM compiler) keeps
// allocations for the life of the process and does not free them before it
// is unloaded; once unloaded, the leak checker finds them unreachable and
// cannot even name the library they came from. So in this build no library
// is ever unloaded: the driver's memory stays reachable from its own data,
// and any leak it still shows is reported against a library that can be
// named, and suppressed when that library is the driver's.
#include <cstddef>

extern "C" {

// Replaces the C library's dlclose for the whole process (the executable
// exports it); the handle stays valid, as after a dlclose of a library
// opened more than once.
__attribute__((visibility("default"))) int dlclose(void*) { return 0; }

// The driver's own libraries: whatever they leak is theirs, not the game's.
const char* __lsan_default_suppressions()
{
    return "leak:_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libglapi.so\n";
}

}  // extern "C"
