// Linked into the program and every test in the sanitizer builds only.
//
// The graphics driver (Mesa's DRI driver with its LLVM compiler) keeps
// allocations for the life of the process and does not free them before it
// is unloaded; once unloaded, the leak checker finds them unreachable and
// cannot even name the library they came from. So in these builds no
// library is ever unloaded: the driver's memory stays reachable from its
// own data, and any leak it still shows is reported against a library that
// can be named, and suppressed when that library is the driver's. The
// thread sanitizer likewise ignores the driver's own threads and locks,
// which it cannot see into, and requires such a library to stay loaded.
#include <cstddef>

extern "C" {

// Replaces the C library's dlclose for the whole process (the executable
// exports it); the handle stays valid, as after a dlclose of a library
// opened more than once.
__attribute__((visibility("default"))) int dlclose(void*) { return 0; }

#if defined(__SANITIZE_ADDRESS__)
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
#endif

#if defined(__SANITIZE_THREAD__)
// The driver's threads synchronise in ways the sanitizer cannot see (it is
// not instrumented): its races and the calls it makes are its own.
const char* __tsan_default_suppressions()
{
    return "called_from_lib:swrast_dri.so\n"
           "race:_dri.so\n"
           "race:libgallium\n"
           "race:libLLVM\n";
}
#endif

}  // extern "C"
