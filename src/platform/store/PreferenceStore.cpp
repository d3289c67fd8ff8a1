// The saves in memory and in SQLite: opening, reading, writing through and
// committing each frame's writes.
#include "platform/store/PreferenceStore.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace bw {

namespace fs = std::filesystem;

namespace {

// Makes a store its world's, for PreferenceStore::of: a system that takes
// part in no frame hook.
class WorldStore final : public EngineSystem {
public:
    explicit WorldStore(PreferenceStore& store) : store(store) {}
    PreferenceStore& store;
};

constexpr const char* kFileName = "prefs.sqlite3";
// Held with flock while a store is open: one game per save folder. The kernel
// drops the lock when its holder exits, however it ends.
constexpr const char* kLockName = "prefs.lock";
// A write waits at most this long for another process (a debugging shell)
// holding the file's write lock, then fails and is retried on flush.
constexpr int kBusyTimeoutMs = 100;

// The file is not a database this store can use; open() moves it aside.
struct Unusable {
    std::string why;
};

std::string osReason(int err) { return std::strerror(err); }

// Errors that mean the bytes on disk are bad, as opposed to the disk or the
// directory being unusable.
bool isDamage(int rc)
{
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK) fail(rc, sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row.
    bool step()
    {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(rc, sqlite3_sql(stmt_));
    }
    sqlite3_stmt* get() const { return stmt_; }
    std::string_view text(int col) const
    {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
    }

    [[noreturn]] void fail(int rc, const char* sql) const
    {
        std::string why = fmt::format("{} ({})", sqlite3_errmsg(db_), sql);
        if (isDamage(rc)) throw Unusable{why};
        throw SaveDirError(why);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql)
{
    Statement s(db, sql);
    while (s.step()) {
    }
}

// Column affinity from a declared type, by SQLite's own rules.
enum class Affinity { Integer, Text, None, Real, Numeric };
Affinity affinityOf(std::string type)
{
    for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto has = [&](const char* s) { return type.find(s) != std::string::npos; };
    if (has("INT")) return Affinity::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::Text;
    if (type.empty() || has("BLOB")) return Affinity::None;
    if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::Real;
    return Affinity::Numeric;
}

std::string timestamp()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

void fsyncPath(const fs::path& p)
{
    int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Creates the save directory and proves a file can be created in it: SQLite
// would otherwise open an existing save read-only without complaint.
void prepareDirectory(const fs::path& dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw SaveDirError(fmt::format("cannot create save directory '{}': {}", dir.string(), ec.message()));
    if (!fs::is_directory(dir, ec))
        throw SaveDirError(fmt::format("save directory '{}' is not a directory", dir.string()));
    fs::path probe = dir / fmt::format(".prefs-probe-{}", ::getpid());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw SaveDirError(fmt::format("cannot write in save directory '{}': {}", dir.string(), osReason(errno)));
    ::close(fd);
    ::unlink(probe.c_str());
}

// The save folder's lock, or SaveDirError naming the folder when another
// store (another copy of the game) holds it.
int lockDirectory(const fs::path& dir)
{
    const fs::path file = dir / kLockName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw SaveDirError(fmt::format("cannot lock save directory '{}': {}", dir.string(), osReason(errno)));
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw SaveDirError(fmt::format(
                "save directory '{}' is in use by another copy of the game; close it first or choose another folder",
                dir.string()));
        throw SaveDirError(fmt::format("cannot lock save directory '{}': {}", dir.string(), osReason(err)));
    }
    return fd;
}

}  // namespace

PreferenceStore::PreferenceStore(fs::path file) : file_(std::move(file)) {}

PreferenceStore::~PreferenceStore()
{
    queueUnsaved();
    commitPending();
    // Closing the last connection checkpoints the log into the main file.
    closeDatabase();
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const fs::path& saveDir)
{
    prepareDirectory(saveDir);
    const int lock = lockDirectory(saveDir);
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(saveDir / kFileName));
    store->lockFd_ = lock;
    const std::string file = store->file_.string();
    std::error_code ec;
    const bool existed = fs::exists(store->file_, ec);
    try {
        std::string why;
        if (!store->openDatabase(why)) {
            store->moveAside(why);
            if (!store->openDatabase(why)) throw SaveDirError(fmt::format("cannot create a fresh save file: {}", why));
        }
    } catch (const SaveDirError& e) {
        // A first open that failed leaves no empty save behind to be taken
        // for the player's next time.
        if (!existed)
            for (const char* companion : {"", "-wal", "-shm"})
                if (fs::is_regular_file(file + companion, ec)) fs::remove(file + companion, ec);
        const std::string what = e.what();
        throw SaveDirError(what.find(file) != std::string::npos ? what : fmt::format("save file '{}': {}", file, what));
    }
    return store;
}

bool PreferenceStore::openDatabase(std::string& whyUnusable)
{
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeDatabase();
        throw SaveDirError(fmt::format("cannot open save file '{}': {}", file_.string(), msg));
    }
    // Until the file is judged usable, closing must not checkpoint: that would
    // rewrite the player's file and delete its -wal before it is moved aside.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    try {
        if (sqlite3_db_readonly(db_, "main") == 1)
            throw SaveDirError(fmt::format("save file '{}' is read-only", file_.string()));
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_extended_result_codes(db_, 1);

        // Reading the schema is the first touch of the file: garbage or a
        // truncated header fails here with SQLITE_NOTADB.
        exec(db_, "SELECT count(*) FROM sqlite_schema");
        {
            Statement check(db_, "PRAGMA quick_check");
            if (check.step() && check.text(0) != "ok") throw Unusable{fmt::format("damaged: {}", check.text(0))};
        }
        // Judge an existing table before anything writes to the file, so a
        // file that gets moved aside keeps its bytes.
        checkSchema();
        {
            Statement mode(db_, "PRAGMA journal_mode=WAL");
            if (mode.step() && mode.text(0) != "wal")
                log().errorf("Save file '{}' could not use write-ahead logging (journal mode {})", file_.string(),
                             mode.text(0));
        }
        // In WAL mode NORMAL commits without fsync: a write survives the game
        // crashing but not power loss until flush().
        exec(db_, "PRAGMA synchronous=NORMAL");
        exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");

        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&upsert_,
             "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
            {&begin_, "BEGIN IMMEDIATE"},
            {&commit_, "COMMIT"},
        };
        for (const auto& [stmt, sql] : statements) {
            rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) throw Unusable{sqlite3_errmsg(db_)};
        }
        loadRows();
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return true;
    } catch (const Unusable& u) {
        whyUnusable = u.why;
    } catch (...) {
        closeDatabase();
        throw;
    }
    closeDatabase();
    values_.clear();
    return false;
}

// An existing table must be one this store can write through: text keys compared
// exactly, values kept with their own type, no other column demanding a value.
void PreferenceStore::checkSchema()
{
    {
        Statement kind(db_, "SELECT type, sql FROM sqlite_schema WHERE name = 'prefs'");
        if (!kind.step()) return;  // a new file: the table is created next
        if (kind.text(0) != "table") throw Unusable{"'prefs' is not a table"};
        if (kind.text(1).starts_with("CREATE VIRTUAL")) throw Unusable{"'prefs' is a virtual table"};
    }
    bool haveKey = false, haveValue = false;
    int pkColumns = 0;
    Statement cols(db_, "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk FROM pragma_table_info('prefs')");
    while (cols.step()) {
        std::string_view name = cols.text(0);
        Affinity aff = affinityOf(std::string(cols.text(1)));
        bool notNull = sqlite3_column_int(cols.get(), 2) != 0;
        bool hasDefault = sqlite3_column_int(cols.get(), 3) != 0;
        bool pk = sqlite3_column_int(cols.get(), 4) != 0;
        pkColumns += pk;
        if (name == "key") {
            const char* collation = nullptr;
            sqlite3_table_column_metadata(db_, "main", "prefs", "key", nullptr, &collation, nullptr, nullptr, nullptr);
            if (aff != Affinity::Text || !pk || !collation || std::strcmp(collation, "BINARY") != 0)
                throw Unusable{"'prefs.key' is not a case-sensitive text primary key"};
            haveKey = true;
        } else if (name == "value") {
            if (aff != Affinity::None) throw Unusable{"'prefs.value' converts the values it stores"};
            haveValue = true;
        } else if (notNull && !hasDefault && !pk) {
            throw Unusable{fmt::format("'prefs.{}' needs a value on every row", name)};
        }
    }
    if (!haveKey || !haveValue || pkColumns != 1) throw Unusable{"'prefs' lacks the key and value columns"};
}

void PreferenceStore::loadRows()
{
    values_.clear();
    Statement rows(db_, "SELECT key, value FROM prefs");
    while (rows.step()) {
        sqlite3_stmt* s = rows.get();
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            log().errorf("Save file '{}' has a row whose key is not text; skipped", file_.string());
            continue;
        }
        std::string key(rows.text(0));
        switch (sqlite3_column_type(s, 1)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(s, 1);
            if (v < INT_MIN || v > INT_MAX) {
                log().errorf("Preference '{}' holds {}, outside the 32-bit range; skipped", key, v);
                continue;
            }
            values_.insert_or_assign(std::move(key), Entry{static_cast<int>(v)});
            break;
        }
        case SQLITE_TEXT:
            values_.insert_or_assign(std::move(key), Entry{std::string(rows.text(1))});
            break;
        case SQLITE_FLOAT:
            log().errorf("Preference '{}' holds a real number, not an integer or text; skipped", key);
            break;
        case SQLITE_BLOB:
            log().errorf("Preference '{}' holds a blob, not an integer or text; skipped", key);
            break;
        default:
            log().errorf("Preference '{}' holds no value; skipped", key);
            break;
        }
    }
}

void PreferenceStore::closeDatabase()
{
    for (sqlite3_stmt** stmt : {&upsert_, &begin_, &commit_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Keeps the player's bytes: the file and its log companions get a new,
// unused name beside it.
void PreferenceStore::moveAside(const std::string& why)
{
    static constexpr const char* kCompanions[] = {"", "-wal", "-shm"};
    const std::string base = file_.string() + ".corrupt-" + timestamp();
    std::string aside = base;
    auto taken = [&](const std::string& name) {
        std::error_code ec;
        for (const char* c : kCompanions)
            if (fs::exists(name + c, ec) || fs::is_symlink(name + c, ec)) return true;
        return false;
    };
    for (int n = 2; taken(aside); ++n) aside = fmt::format("{}-{}", base, n);

    for (const char* c : kCompanions) {
        std::error_code ec;
        const std::string from = file_.string() + c;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, aside + c, ec);
        if (ec)
            throw SaveDirError(fmt::format("save file '{}' is unusable ({}) and could not be moved aside: {}", from,
                                           why, ec.message()));
    }
    log().errorf("Save file '{}' is not a usable database ({}); moved it to '{}' and started with empty preferences",
                 file_.string(), why, aside);
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second.value)) return *v;
    wrongKind(it->first, it->second, "an integer");
    return defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const
{
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second.value)) return *v;
        wrongKind(it->first, it->second, "a text");
    }
    return std::string(defaultValue);
}

// The default stands in for the value, as designed, but never silently: a
// balance saved as text would otherwise read as 0 without a word.
void PreferenceStore::wrongKind(const std::string& key, const Entry& entry, const char* wanted) const
{
    if (entry.kindLogged) return;
    entry.kindLogged = true;
    log().errorf("Preference '{}' holds {}, not {}; reading the default instead", key,
                 std::holds_alternative<int>(entry.value) ? "an integer" : "a text", wanted);
}

bool PreferenceStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool PreferenceStore::refused(std::string_view key) const
{
    const auto it = values_.find(key);
    return it != values_.end() && it->second.unsaved;
}

const PreferenceStore::Value* PreferenceStore::find(std::string_view key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second.value;
}

void PreferenceStore::setInt(std::string_view key, int value)
{
    auto it = values_.find(key);
    if (it != values_.end()) {
        const int* old = std::get_if<int>(&it->second.value);
        // Scripts often store the same value every frame; the file already has it.
        if (old && *old == value && !it->second.unsaved) return;
        it->second.value = value;
    } else {
        it = values_.emplace(std::string(key), Entry{value}).first;
    }
    written(*it);
}

void PreferenceStore::setString(std::string_view key, std::string_view value)
{
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (std::string* old = std::get_if<std::string>(&it->second.value)) {
            if (*old == value && !it->second.unsaved) return;
            old->assign(value);
        } else {
            it->second.value.emplace<std::string>(value);
        }
    } else {
        it = values_.emplace(std::string(key), Entry{std::string(value)}).first;
    }
    written(*it);
}

void PreferenceStore::written(Map::value_type& kv)
{
    kv.second.kindLogged = false;
    if (!kv.second.pending) {
        kv.second.pending = true;
        pending_.push_back(&kv);
    }
    if (!holding_) commitPending();
}

void PreferenceStore::queueUnsaved()
{
    if (unsavedCount_ == 0) return;
    for (auto& kv : values_)
        if (kv.second.unsaved && !kv.second.pending) {
            kv.second.pending = true;
            pending_.push_back(&kv);
        }
}

bool PreferenceStore::saveRow(const Map::value_type& kv)
{
    const std::string& key = kv.first;
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const int* i = std::get_if<int>(&kv.second.value)) {
        sqlite3_bind_int(upsert_, 2, *i);
    } else {
        const std::string& s = std::get<std::string>(kv.second.value);
        sqlite3_bind_text64(upsert_, 2, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    return rc == SQLITE_DONE;
}

// Every pending write in one transaction (a single one commits by itself):
// all of them reach the file or none does.
void PreferenceStore::commitPending()
{
    if (pending_.empty()) return;
    auto stepDone = [](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    };
    const bool together = pending_.size() > 1;
    bool ok = !together || stepDone(begin_);
    for (std::size_t i = 0; ok && i < pending_.size(); ++i) ok = saveRow(*pending_[i]);
    if (together && ok) ok = stepDone(commit_);
    if (ok) ++commits_;
    const std::string msg = ok ? std::string() : sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);

    for (Map::value_type* kv : pending_) {
        Entry& entry = kv->second;
        entry.pending = false;
        if (ok && entry.unsaved) {
            entry.unsaved = false;
            --unsavedCount_;
            log().infof("Preference '{}' saved after an earlier failure", kv->first);
        } else if (!ok && !entry.unsaved) {
            // One error per key until it is saved again, so a value written
            // every frame onto a full disk does not flood the log.
            entry.unsaved = true;
            ++unsavedCount_;
            log().errorf("Could not save preference '{}' to '{}': {}; keeping it in memory and retrying on flush",
                         kv->first, file_.string(), msg);
        }
    }
    pending_.clear();
}

void PreferenceStore::flush()
{
    queueUnsaved();
    if (holding_) {
        flushAsked_ = true;
        return;
    }
    commitPending();
    makeDurable();
}

void PreferenceStore::commitAtFrameEndsOf(World& world)
{
    if (world.system<WorldStore>() != nullptr) throw std::logic_error("the world has a save store already");
    world.addSystem<WorldStore>(*this);
    holding_ = true;
    world.addFrameEndHook([this] { commitFrame(); });
}

void PreferenceStore::commitFrame()
{
    if (flushAsked_) queueUnsaved();
    commitPending();
    if (flushAsked_) {
        flushAsked_ = false;
        makeDurable();
    }
}

// Commits go to the write-ahead log without fsync (synchronous=NORMAL). A
// checkpoint fsyncs the log, copies it into the main file and fsyncs that, so
// afterwards every committed write is on stable storage, and the log restarts
// small. One fsync-pair per flush instead of one per write.
void PreferenceStore::makeDurable()
{
    int logFrames = 0, copiedFrames = 0;
    int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_FULL, &logFrames, &copiedFrames);
    if (rc != SQLITE_OK || copiedFrames < logFrames)
        log().errorf("Could not make the saved preferences in '{}' durable: {}", file_.string(),
                     rc != SQLITE_OK ? sqlite3_errmsg(db_) : "another process is reading the file");
    // The file's directory entry (and a newly created save directory's) must
    // reach the disk too; once is enough.
    if (!dirSynced_) {
        fsyncPath(file_.parent_path());
        fsyncPath(file_.parent_path().parent_path());
        dirSynced_ = true;
    }
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::entries() const
{
    std::vector<std::pair<std::string, Value>> out;
    out.reserve(values_.size());
    for (const auto& [key, entry] : values_) out.emplace_back(key, entry.value);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

PreferenceStore& PreferenceStore::of(const World& world)
{
    const WorldStore* s = world.system<WorldStore>();
    if (s == nullptr) throw std::logic_error("no save store in this world (commitAtFrameEndsOf was not called)");
    return s->store;
}

PreferenceStore& Script::prefs() const
{
    return PreferenceStore::of(world());
}

}  // namespace bw
