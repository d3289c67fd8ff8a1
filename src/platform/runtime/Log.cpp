// The engine's log: information and error lines on stderr, kept in memory for tests.
#include "platform/runtime/Log.h"

#include <cstdio>

namespace bw {

// Filters each line by level, stores it, then echoes it and hands it to the sink, all through one
// instance built on first use.
Log& Log::get()
{
    static Log instance;
    return instance;
}

void Log::write(LogLevel level, std::string_view text)
{
    if (level < minLevel_) return;
    lines_.push_back({level, std::string(text)});
    if (echo_) {
        // The length is passed because a string_view need not end in a null.
        std::fprintf(stderr, "[%s] %.*s\n", level == LogLevel::Error ? "error" : "info",
                     static_cast<int>(text.size()), text.data());
    }
    // The sink gets a reference into lines_, which a later write or clear() can invalidate.
    if (sink_) sink_(lines_.back());
}

bool Log::contains(std::string_view substring) const
{
    for (const auto& l : lines_)
        if (l.text.find(substring) != std::string::npos) return true;
    return false;
}

std::size_t Log::errorCount() const
{
    std::size_t n = 0;
    for (const auto& l : lines_) n += l.level == LogLevel::Error;
    return n;
}

}  // namespace bw
