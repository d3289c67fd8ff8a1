#pragma once
// The game's saved state: 32-bit integers and texts by case-sensitive key,
// kept in memory for reads and written through to DIR/prefs.sqlite3.
// In the game, the writes of one frame are committed together at its end,
// so an operation that writes several keys is saved whole or not at all.
// Main thread only.
#include "platform/store/PrefKey.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bw {

class World;

// The save directory cannot be created or written (the app exits with code 2).
class SaveDirError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreferenceStore {
public:
    using Value = std::variant<int, std::string>;

    // Opens or creates saveDir/prefs.sqlite3, creating saveDir and its parents.
    // A file that is not a usable database is moved aside and the store starts empty.
    // The store holds saveDir's lock while it is open: a second store on the
    // same folder, in this process or another, is a SaveDirError.
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& saveDir);

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Reads come from memory and see every write at once. A missing key or
    // one holding the other kind gives the default; the latter is logged
    // once per key.
    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    bool hasKey(std::string_view key) const;
    // The value of either kind, for tools that show what is saved; null when absent.
    const Value* find(std::string_view key) const;

    // Each write is committed to the file at once, or with the rest of its
    // frame once commitAtFrameEndsOf() is on. A refused commit is logged,
    // kept in memory and retried by flush().
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);

    // Makes every write so far durable on disk. While frames hold the writes,
    // it makes the commit at the end of this frame durable instead, so the
    // frame's operation is never saved half-done.
    void flush();

    // From now on every write made during a frame of world, or between two
    // of its frames (a button pressed by the player), is held in memory and
    // committed in one transaction at the frame's end, and this is the
    // world's store (of). The store must outlive the world's frames; a world
    // has one store.
    void commitAtFrameEndsOf(World& world);
    // Commits the held writes now, durably when a flush was asked for.
    void commitFrame();

    // Whether the key's value is held in memory only because writing it to
    // the file was refused (it is retried by flush()); how many keys are.
    bool refused(std::string_view key) const;
    std::size_t refusedCount() const { return unsavedCount_; }

    // How many commits have reached the file so far.
    std::uint64_t commits() const { return commits_; }

    // Every key and value, sorted by key.
    std::vector<std::pair<std::string, Value>> entries() const;
    const std::filesystem::path& file() const { return file_; }

    // The store of world, the one committing at its frame ends; throws
    // std::logic_error when it has none.
    static PreferenceStore& of(const World& world);

private:
    struct Entry {
        Value value;
        bool unsaved = false;  // the last write of this key was refused by SQLite
        bool pending = false;  // written, not yet committed
        mutable bool kindLogged = false;  // a read of the other kind was logged
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

    explicit PreferenceStore(std::filesystem::path file);
    bool openDatabase(std::string& whyUnusable);
    void checkSchema();
    void loadRows();
    void closeDatabase();
    void moveAside(const std::string& why);
    void written(Map::value_type& entry);
    void queueUnsaved();
    void commitPending();
    bool saveRow(const Map::value_type& entry);
    void makeDurable();
    void wrongKind(const std::string& key, const Entry& entry, const char* wanted) const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    Map values_;
    std::vector<Map::value_type*> pending_;  // in the order first written; map nodes never move
    std::size_t unsavedCount_ = 0;
    std::uint64_t commits_ = 0;
    bool holding_ = false;
    bool flushAsked_ = false;
    bool dirSynced_ = false;
    int lockFd_ = -1;  // the save folder's lock (flock), held while the store is open
};

}  // namespace bw
