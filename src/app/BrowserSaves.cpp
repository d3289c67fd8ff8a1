// Watching the save folder, and asking the page to write it back.
#include "app/BrowserSaves.h"

#include "app/GameSession.h"
#include "platform/store/PreferenceStore.h"

#include <fmt/format.h>

#include <memory>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's writer starts a write-back, or queues one more behind the
// one under way.
EM_JS(void, bw_write_back_saves, (), {
    if (Module["buswayWriteBackSaves"]) Module["buswayWriteBackSaves"]();
});
#endif

namespace bw {

namespace fs = std::filesystem;

SaveFolderWatch::SaveFolderWatch(fs::path folder, const PreferenceStore& store)
    : folder_(std::move(folder)), store_(store), commits_(store.commits()), seen_(look())
{
}

// Each file's name, size and time of its last write.
std::string SaveFolderWatch::look() const
{
    std::string out;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const auto size = it->is_regular_file(ec) ? it->file_size(ec) : 0;
        const auto written = it->last_write_time(ec).time_since_epoch().count();
        out += fmt::format("{}\n{} {}\n", it->path().filename().string(), size, written);
    }
    return out;
}

bool SaveFolderWatch::changed()
{
    std::string now = look();
    const bool committed = store_.commits() != commits_;
    if (!committed && now == seen_) return false;
    commits_ = store_.commits();
    seen_ = std::move(now);
    return true;
}

#ifdef __EMSCRIPTEN__

void keepSavesInBrowser(GameSession& session, const fs::path& saveDir)
{
    // After the store's own frame-end commit, which was added first.
    auto watch = std::make_shared<SaveFolderWatch>(saveDir, session.store());
    session.world().addFrameEndHook([watch] {
        if (watch->changed()) bw_write_back_saves();
    });
}

void writeBackSaves()
{
    bw_write_back_saves();
}

#else

void keepSavesInBrowser(GameSession&, const fs::path&) {}
void writeBackSaves() {}

#endif

}  // namespace bw
