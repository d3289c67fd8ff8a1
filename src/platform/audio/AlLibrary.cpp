// Loading the sound library with dlopen the first time an output opens, and
// looking its functions up into the table. The web build links it instead.
#include "platform/audio/AlLibrary.h"

#include <fmt/format.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <mutex>

namespace bw {

namespace detail {
AlTable alTable;
}  // namespace detail

namespace sound {

namespace {

std::mutex loadMutex;
bool loaded = false;
std::string libraryFile = kSoundLibrary;

#ifndef __EMSCRIPTEN__
// The loader's last error, with the file in front when it does not name it.
std::string loaderError(const std::string& file)
{
    const char* text = ::dlerror();
    const std::string why = text != nullptr ? text : "unknown error";
    return why.find(file) == std::string::npos ? fmt::format("{}: {}", file, why) : why;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
bool loadSoundLibrary(std::string&)
{
    const std::lock_guard lock(loadMutex);
    if (!loaded) {
#define BW_AL_LINKED(name) detail::alTable.name = &::name;
        BW_AL_FUNCTIONS(BW_AL_LINKED)
#undef BW_AL_LINKED
        loaded = true;
    }
    return true;
}
#else
bool loadSoundLibrary(std::string& why)
{
    const std::lock_guard lock(loadMutex);
    if (loaded) return true;
    void* library = ::dlopen(libraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        why = "the sound library cannot be loaded: " + loaderError(libraryFile);
        return false;
    }
    AlTable table;
    const char* missing = nullptr;
#define BW_AL_LOOKUP(name)                                                                                             \
    table.name = reinterpret_cast<decltype(table.name)>(::dlsym(library, #name));                                     \
    if (table.name == nullptr && missing == nullptr) missing = #name;
    BW_AL_FUNCTIONS(BW_AL_LOOKUP)
#undef BW_AL_LOOKUP
    if (missing != nullptr) {
        why = fmt::format("the sound library {} has no function {}", libraryFile, missing);
        ::dlclose(library);
        return false;
    }
    // Kept loaded for the rest of the run: an output closed and opened again finds it.
    detail::alTable = table;
    loaded = true;
    return true;
}
#endif

bool soundLibraryLoaded()
{
    const std::lock_guard lock(loadMutex);
    return loaded;
}

void setSoundLibraryFile(std::string file)
{
    const std::lock_guard lock(loadMutex);
    libraryFile = std::move(file);
}

}  // namespace sound
}  // namespace bw
