#pragma once
// The save folder in a browser: the page mounts it from IndexedDB before the
// game starts, and it is written back after every frame that changed it,
// once the frame's commit is complete (never while a file is half-written).
// Outside a browser the folder is on disk and nothing more is done.
#include <cstdint>
#include <filesystem>
#include <string>

namespace bw {

class GameSession;
class PreferenceStore;

// Notices what changed in a save folder: the store's commits, and every
// other file written, added or removed.
class SaveFolderWatch {
public:
    SaveFolderWatch(std::filesystem::path folder, const PreferenceStore& store);
    // Whether the folder changed since the last call (or since it was made).
    bool changed();

private:
    std::string look() const;

    std::filesystem::path folder_;
    const PreferenceStore& store_;
    std::uint64_t commits_ = 0;
    std::string seen_;
};

// In a browser, has the page write the session's save folder back after each
// frame that changed it.
void keepSavesInBrowser(GameSession& session, const std::filesystem::path& saveDir);
// In a browser, has the page write the save folder back now (after the
// session has ended and made its saves durable).
void writeBackSaves();

}  // namespace bw
