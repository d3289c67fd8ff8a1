#pragma once
// The game's saved state: 32-bit integers and texts by case-sensitive key,
// kept in memory for reads and written through to DIR/prefs.sqlite3.
// Main thread only.
#include "platform/store/PrefKey.h"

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
    static std::unique_ptr<PreferenceStore> open(const std::filesystem::path& saveDir);

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Reads come from memory; a missing key or one holding the other kind gives the default.
    int getInt(std::string_view key, int defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    bool hasKey(std::string_view key) const;

    // Each write is committed to the file at once. A refused write is logged,
    // kept in memory and retried by flush().
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);

    // Makes every write so far durable on disk.
    void flush();

    // Every key and value, sorted by key.
    std::vector<std::pair<std::string, Value>> entries() const;
    const std::filesystem::path& file() const { return file_; }

    // The store the game's scripts use.
    static PreferenceStore& current();
    static void setCurrent(PreferenceStore* store);

private:
    struct Entry {
        Value value;
        bool unsaved = false;  // the last write of this key was refused by SQLite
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
    void save(Map::value_type& entry);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    Map values_;
    std::size_t unsavedCount_ = 0;
    bool dirSynced_ = false;
};

}  // namespace bw
