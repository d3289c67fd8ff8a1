#pragma once
// The engine's log: information and error lines, written to stderr and kept
// in memory so tests and scenarios can look for a line.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    // The process-wide log.
    static Log& get();

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    template <typename... A>
    void infof(fmt::format_string<A...> f, A&&... a) { info(fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A>
    void errorf(fmt::format_string<A...> f, A&&... a) { error(fmt::format(f, std::forward<A>(a)...)); }

    void write(LogLevel level, std::string_view text);

    // Lines below this level are neither printed nor kept.
    void setMinLevel(LogLevel level) { minLevel_ = level; }
    // Print to stderr (on by default).
    void setEcho(bool echo) { echo_ = echo; }
    // Extra receiver of every kept line (the scenario driver, a window).
    void setSink(std::function<void(const LogLine&)> sink) { sink_ = std::move(sink); }

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view substring) const;
    std::size_t errorCount() const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    LogLevel minLevel_ = LogLevel::Info;
    bool echo_ = true;
    std::function<void(const LogLine&)> sink_;
};

inline Log& log() { return Log::get(); }

}  // namespace bw
