/*
 * Exercises the preference store against real SQLite files in scratch folders: what survives a
 * reopen, when writes reach the disk, and what happens to files or folders that cannot be used. A
 * test usually writes through a store, then checks the result through a reopened store or a
 * separate raw SQL connection, which sees just what has been committed. The save folder admits one
 * store at a time, so a store has to be closed before the same folder is opened again. Error
 * counts come from the shared log, which the fixture clears before each test.
 */
#include "platform/store/PreferenceStore.h"

#include "StoreTestSupport.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <functional>

namespace bw {
namespace {

using test::RawDb;
using test::readBytes;
using test::TempDir;
using test::writeBytes;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Counts error lines that contain the text anywhere. Callers pass keys with their quotes, as in
// 'text', so that a key does not match inside a longer word.
std::size_t errorsContaining(std::string_view text)
{
    std::size_t n = 0;
    // The whole && expression is evaluated before +=, so each line adds 1 or 0.
    for (const auto& l : log().lines()) n += l.level == LogLevel::Error && l.text.find(text) != std::string::npos;
    return n;
}

// Each test gets its own folder and an emptied log. The log outlives a single test, so without the
// clear an exact error count would include errors from earlier tests.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log().setEcho(false);
        log().clear();
    }

    fs::path file() const { return dir / "prefs.sqlite3"; }
    // Matches on the prefix alone, so a moved -wal or -shm companion would be listed as well.
    // Sorting is needed because directory iteration has no defined order.
    std::vector<fs::path> asideFiles() const
    {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with("prefs.sqlite3.corrupt-")) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    TempDir dir;
};

TEST_F(PreferenceStoreTest, ValuesOfBothKindsSurviveReopen)
{
    const std::string longText(100'000, 'x');
    // The explicit length 3 keeps the NUL and the b; built from the bare literal, the string would
    // end after "a".
    const std::string withNul("a\0b", 3);
    {
        // Neither nested nor save exists yet, so open has to create both levels. The inner scope
        // closes this store, which frees the folder for the reopen below.
        auto store = PreferenceStore::open(dir.path() / "nested" / "save");
        store->setInt("Total_Cash", 1250);
        store->setInt("min", INT_MIN);
        store->setInt("max", INT_MAX);
        store->setInt("zero", 0);
        store->setString("Name", "Élodie 🚌");
        store->setString("empty", "");
        store->setString("long", longText);
        store->setString("nul", withNul);
        // Keys that differ only in case must stay separate entries, which is why CASH is expected
        // to be absent later.
        store->setInt("Cash", 1);
        store->setInt("cash", 2);
        // The second write changes the kind as well as the value: after it the key reads as the
        // integer 9 and no longer as a text.
        store->setString("changesKind", "text");
        store->setInt("changesKind", 9);
        store->setInt("rewritten", 1);
        store->setInt("rewritten", 2);
    }
    auto store = PreferenceStore::open(dir.path() / "nested" / "save");
    EXPECT_EQ(store->getInt("Total_Cash"), 1250);
    EXPECT_EQ(store->getInt("min"), INT_MIN);
    EXPECT_EQ(store->getInt("max"), INT_MAX);
    // getInt would give 0 for a missing key too, so only hasKey shows that the zero was really
    // stored. The empty text is checked for the same reason, with a non-empty default.
    EXPECT_TRUE(store->hasKey("zero"));
    EXPECT_EQ(store->getString("Name"), "Élodie 🚌");
    EXPECT_TRUE(store->hasKey("empty"));
    EXPECT_EQ(store->getString("empty", "default"), "");
    EXPECT_EQ(store->getString("long"), longText);
    EXPECT_EQ(store->getString("nul"), withNul);
    EXPECT_EQ(store->getInt("Cash"), 1);
    EXPECT_EQ(store->getInt("cash"), 2);
    EXPECT_FALSE(store->hasKey("CASH"));
    EXPECT_EQ(store->getInt("changesKind"), 9);
    EXPECT_EQ(store->getString("changesKind", "d"), "d");
    EXPECT_EQ(store->getInt("rewritten"), 2);

    auto entries = store->entries();
    // Fourteen writes leave twelve entries, because changesKind and rewritten were each written
    // twice and keep one row.
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    // The order is by byte value, where capitals sort before small letters: Cash comes ahead of
    // Name and Total_Cash, and cash comes after all three.
    EXPECT_EQ(entries.front(), (std::pair<std::string, PreferenceStore::Value>{"Cash", 1}));
    EXPECT_EQ(store->file(), dir.path() / "nested" / "save" / "prefs.sqlite3");
}

TEST_F(PreferenceStoreTest, FileIsReadableWithPlainSql)
{
    {
        auto store = PreferenceStore::open(dir.path());
        store->setInt("Total_Cash", 1250);
        store->setString("Bus_2_paint", "red");
        // Left open: each write must already be in the file.
        RawDb raw(file());
        EXPECT_EQ(raw.scalar("select value from prefs where key='Total_Cash'"), "1250");
        // Checks the storage class as well as the value, since the text '1250' would look the same
        // in the previous query.
        EXPECT_EQ(raw.scalar("select typeof(value) from prefs where key='Total_Cash'"), "integer");
        EXPECT_EQ(raw.scalar("select typeof(value) || ':' || value from prefs where key='Bus_2_paint'"), "text:red");
        // WAL mode is recorded in the database file itself, so a separate connection reports it
        // without having set it.
        EXPECT_EQ(raw.scalar("pragma journal_mode"), "wal");
    }
}

TEST_F(PreferenceStoreTest, ReadingTheOtherKindGivesTheDefault)
{
    auto store = PreferenceStore::open(dir.path());
    store->setInt("number", 5);
    store->setString("text", "12");
    EXPECT_EQ(store->getString("number", "fallback"), "fallback");
    EXPECT_EQ(store->getString("number"), "");
    EXPECT_EQ(store->getInt("text", 7), 7);
    EXPECT_EQ(store->getInt("text"), 0);
    EXPECT_EQ(store->getInt("missing", -3), -3);
    EXPECT_EQ(store->getString("missing", "d"), "d");
    EXPECT_TRUE(store->hasKey("number"));
    EXPECT_TRUE(store->hasKey("text"));
    EXPECT_FALSE(store->hasKey("missing"));
    // Never silently: one error per key, however often it is read.
    EXPECT_EQ(errorsContaining("'number' holds an integer, not a text"), 1u);
    EXPECT_EQ(errorsContaining("'text' holds a text, not an integer"), 1u);
    // Two errors in total, although each key was read twice as the wrong kind. Reading a missing
    // key gives the default and logs nothing.
    EXPECT_EQ(log().errorCount(), 2u);
}

// The rows of the file as a second process sees them: "key=value;...".
std::string rowsOnDisk(const fs::path& file)
{
    RawDb raw(file);
    // group_concat over no rows gives NULL, which coalesce turns into an empty string, so an empty
    // table reads as "". The inner ORDER BY puts the rows in key order for the comparison.
    return raw.scalar("SELECT coalesce(group_concat(key || '=' || value, ';'), '') FROM (SELECT * FROM prefs ORDER BY key)");
}

TEST_F(PreferenceStoreTest, TheWritesOfAFrameAreCommittedTogetherAtItsEnd)
{
    auto store = PreferenceStore::open(dir.path());
    World world;
    // From here on writes are held and committed when a step of this world ends. Without this call
    // each write goes to the file at once.
    store->commitAtFrameEndsOf(world);

    // Between frames, as a button press: held, but read back at once.
    store->setInt("CurrentDay", 1);
    // A flush between frames must not commit early: the file is still empty after it, and both
    // values appear together once the step has run.
    store->flush();
    store->setInt("Total_Cash", 300);
    EXPECT_EQ(store->getInt("CurrentDay"), 1);
    EXPECT_EQ(rowsOnDisk(file()), "");
    world.step(1.0 / 60);
    EXPECT_EQ(rowsOnDisk(file()), "CurrentDay=1;Total_Cash=300");

    // During a frame: a flush makes the frame's commit durable, not half of it.
    std::string midFrame;
    // The posted function runs inside the next step, with the flush placed between two writes. The
    // file read in the middle must still show the previous frame's values, which proves that the
    // flush did not split the pair.
    world.post([&] {
        store->setInt("CurrentDay", 2);
        store->flush();
        midFrame = rowsOnDisk(file());
        store->setInt("Total_Cash", 900);
    });
    world.step(1.0 / 60);
    EXPECT_EQ(midFrame, "CurrentDay=1;Total_Cash=300");
    // Durable: the commit was copied from the log into the main file.
    TempDir copy;
    // The -wal file is deliberately left out of the copy. Rows that were still only in the log
    // would be missing from it.
    fs::copy_file(file(), copy / "prefs.sqlite3");
    EXPECT_EQ(rowsOnDisk(copy / "prefs.sqlite3"), "CurrentDay=2;Total_Cash=900");
}

TEST_F(PreferenceStoreTest, ARefusedFrameCommitSavesNoneOfItsWritesUntilRetried)
{
    auto store = PreferenceStore::open(dir.path());
    World world;
    store->commitAtFrameEndsOf(world);
    {
        RawDb locker(file());
        // BEGIN IMMEDIATE takes SQLite's write lock straight away, without needing a write first.
        // The frame's commit is then refused as a whole, and each key it held is reported once.
        locker.exec("BEGIN IMMEDIATE");
        store->setInt("CurrentDay", 1);
        store->setInt("Total_Cash", 300);
        world.step(1.0 / 60);
        EXPECT_EQ(errorsContaining("'CurrentDay'"), 1u);
        EXPECT_EQ(errorsContaining("'Total_Cash'"), 1u);
        locker.exec("ROLLBACK");
    }
    EXPECT_EQ(rowsOnDisk(file()), "");
    // The lock is gone by now, yet a plain step does not retry the refused writes. It takes a
    // flush to ask for the retry and the next step to carry it out.
    world.step(1.0 / 60);
    EXPECT_EQ(rowsOnDisk(file()), "");  // retried by a flush, as before
    store->flush();
    world.step(1.0 / 60);
    EXPECT_EQ(rowsOnDisk(file()), "CurrentDay=1;Total_Cash=300");
}

// Another process holding the write lock makes SQLite refuse our writes.
TEST_F(PreferenceStoreTest, RefusedWriteIsLoggedOnceKeptAndRetriedOnFlush)
{
    auto store = PreferenceStore::open(dir.path());
    store->setInt("Total_Cash", 10);
    {
        RawDb locker(file());
        locker.exec("BEGIN IMMEDIATE");
        store->setInt("Total_Cash", 20);
        store->setInt("Total_Cash", 20);
        // Third refused write of the same key, this time with another kind. The store must return
        // this latest value from memory, and the three refusals together may log one error.
        store->setString("Total_Cash", "now text");
        EXPECT_EQ(store->getString("Total_Cash"), "now text");
        EXPECT_EQ(errorsContaining("'Total_Cash'"), 1u);
        EXPECT_EQ(log().errorCount(), 1u);
        locker.exec("ROLLBACK");
    }
    store->flush();
    // The store must be closed before the next open, which would otherwise be refused because the
    // folder is in use. Reading from a new store also proves that the value came from the file.
    store.reset();
    EXPECT_EQ(PreferenceStore::open(dir.path())->getString("Total_Cash"), "now text");
}

TEST_F(PreferenceStoreTest, RowsOfUnexpectedTypesAreSkippedWithOneErrorEach)
{
    {
        // The table is built by hand before any store exists, because setInt and setString cannot
        // produce these rows. 1099511627776 is 2^40, far above INT_MAX; -2147483649 is one below
        // INT_MIN, while -2147483648 is exactly INT_MIN and must load.
        RawDb raw(file());
        raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                 "INSERT INTO prefs VALUES('good', 3), ('text', 'hi'), ('real', 1.5), ('blob', x'00ff'),"
                 "('big', 1099511627776), ('small', -2147483649), ('edge', -2147483648);");
    }
    auto store = PreferenceStore::open(dir.path());
    EXPECT_EQ(store->getInt("good"), 3);
    EXPECT_EQ(store->getString("text"), "hi");
    EXPECT_EQ(store->getInt("edge"), INT_MIN);
    for (const char* bad : {"real", "blob", "big", "small"}) {
        EXPECT_FALSE(store->hasKey(bad)) << bad;
        EXPECT_EQ(errorsContaining(std::string("'") + bad + "'"), 1u) << bad;
    }
    EXPECT_EQ(log().errorCount(), 4u);
    // Bad rows alone do not make the file unusable, so it stays in place and its good rows are
    // kept.
    EXPECT_TRUE(asideFiles().empty());

    // The skipped rows stay in the file until the game writes those keys.
    store->setInt("real", 8);
    store.reset();
    RawDb raw(file());
    EXPECT_EQ(raw.scalar("select typeof(value) from prefs where key='blob'"), "blob");
    EXPECT_EQ(raw.scalar("select value from prefs where key='real'"), "8");
}

// Builds a sound save with rows key1, key2 and so on, each value being 200 letters. The DELETE
// journal mode leaves no -wal file behind, so the main file holds everything and the callers can
// damage it by editing its bytes.
void makeValidSave(const fs::path& file, int rows)
{
    RawDb raw(file);
    raw.exec("PRAGMA journal_mode=DELETE; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");
    raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
             ") INSERT INTO prefs SELECT 'key' || i, printf('%.200c', 'v') FROM n");
}

// One way to prepare a save file before the store opens it. The name labels failures through
// SCOPED_TRACE.
struct SpoiledFile {
    const char* name;
    std::function<void(const fs::path&)> spoil;
};

// Covers files that are not a database, databases with damaged content, and intact databases whose
// prefs has a shape the store cannot use. All of them must end the same way: moved aside whole,
// with an empty store in their place.
const SpoiledFile kUnusableFiles[] = {
    {"garbage", [](const fs::path& f) {
         writeBytes(f, std::string(5000, '\x5a'));
         // The stray log checks that a companion file moves along with its database. Left behind,
         // it would sit beside the new save under the name SQLite uses for that save's own log.
         writeBytes(f.string() + "-wal", "leftover log");
     }},
    {"truncated header", [](const fs::path& f) {
         makeValidSave(f, 10);
         // SQLite's file header is 100 bytes long, so 50 bytes cut it in half.
         writeBytes(f, readBytes(f).substr(0, 50));
     }},
    {"damaged pages", [](const fs::path& f) {
         makeValidSave(f, 200);
         std::string bytes = readBytes(f);
         // 200 rows of over 200 bytes come to more than 40,000 bytes, well above the 16,384 needed
         // here. A failed ASSERT leaves just this lambda, not the test that called it.
         ASSERT_GT(bytes.size(), 4 * 4096u);
         // Starts at byte 4096 so that the header at the front stays intact. With SQLite's usual
         // 4096-byte pages this ruins pages 2 to 4, and the file still looks like a database from
         // its first page.
         for (std::size_t i = 4096; i < 4 * 4096; ++i) bytes[i] = static_cast<char>(i * 31);
         writeBytes(f, bytes);
     }},
    {"key without unique index", [](const fs::path& f) { RawDb(f).exec("CREATE TABLE prefs(key TEXT, value)"); }},
    {"integer key", [](const fs::path& f) { RawDb(f).exec("CREATE TABLE prefs(key INTEGER PRIMARY KEY, value)"); }},
    {"case-blind key", [](const fs::path& f) {
         // NOCASE would make Cash and cash the same key, while the store treats them as two.
         RawDb(f).exec("CREATE TABLE prefs(key TEXT PRIMARY KEY COLLATE NOCASE, value)");
     }},
    {"text-only value", [](const fs::path& f) { RawDb(f).exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT)"); }},
    {"other columns", [](const fs::path& f) { RawDb(f).exec("CREATE TABLE prefs(a, b)"); }},
    {"required extra column", [](const fs::path& f) {
         // A NOT NULL column without a default refuses any insert that supplies just key and
         // value.
         RawDb(f).exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value, slot INTEGER NOT NULL)");
     }},
    {"view", [](const fs::path& f) { RawDb(f).exec("CREATE VIEW prefs AS SELECT 'k' AS key, 1 AS value"); }},
};

TEST_F(PreferenceStoreTest, UnusableFileIsMovedAsideAndStoreStartsEmpty)
{
    for (const auto& c : kUnusableFiles) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        const fs::path f = caseDir / "prefs.sqlite3";
        c.spoil(f);
        // The bytes are taken before the store opens the file, so that the moved copy can be
        // compared with what was there originally.
        const std::string original = readBytes(f);
        const bool hadWal = fs::exists(f.string() + "-wal");
        const std::string originalWal = hadWal ? readBytes(f.string() + "-wal") : "";
        log().clear();

        {
            auto store = PreferenceStore::open(caseDir.path());
            EXPECT_TRUE(store->entries().empty());
            store->setInt("fresh", 1);
        }

        std::vector<fs::path> aside;
        // Looks in this case's own folder and leaves out the companions, so that exactly one moved
        // database is counted even when its log moved too.
        for (const auto& e : fs::directory_iterator(caseDir.path()))
            if (e.path().filename().string().starts_with("prefs.sqlite3.corrupt-") &&
                !e.path().string().ends_with("-wal") && !e.path().string().ends_with("-shm"))
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_THAT(aside[0].filename().string(), ::testing::MatchesRegex(R"(prefs\.sqlite3\.corrupt-[0-9]{8}-[0-9]{6})"));
        EXPECT_TRUE(readBytes(aside[0]) == original) << "moved file differs from the original";
        if (hadWal) {
            EXPECT_TRUE(readBytes(aside[0].string() + "-wal") == originalWal);
        }

        // This has to be an ASSERT, because the next lines index the first log line and would read
        // past the end of an empty log.
        ASSERT_EQ(log().errorCount(), 1u);
        EXPECT_THAT(log().lines()[0].text, HasSubstr(f.string()));
        EXPECT_THAT(log().lines()[0].text, HasSubstr(aside[0].string()));
        EXPECT_EQ(PreferenceStore::open(caseDir.path())->getInt("fresh"), 1);
    }
}

TEST_F(PreferenceStoreTest, UsableFilesAreKept)
{
    // Reuses the same struct for files that must be accepted: an empty file, a database without a
    // prefs table, and a prefs table with an extra column that may stay NULL.
    const SpoiledFile kept[] = {
        {"empty file", [](const fs::path& f) { writeBytes(f, ""); }},
        {"other tables", [](const fs::path& f) { RawDb(f).exec("CREATE TABLE notes(x)"); }},
        {"extra optional column", [](const fs::path& f) {
             RawDb(f).exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL, note TEXT);"
                           "INSERT INTO prefs VALUES('old', 4, 'n')");
         }},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        c.spoil(caseDir / "prefs.sqlite3");
        log().clear();
        // The temporary store is destroyed at the end of this statement, which frees the folder
        // for the open on the next line.
        PreferenceStore::open(caseDir.path())->setInt("new", 2);
        EXPECT_EQ(PreferenceStore::open(caseDir.path())->getInt("new"), 2);
        EXPECT_EQ(log().errorCount(), 0u);
        // Counting every entry also proves that nothing was moved aside and that no -wal or -shm
        // file is left after a clean close.
        EXPECT_EQ(std::distance(fs::directory_iterator(caseDir.path()), fs::directory_iterator()), 2)
            << "only prefs.sqlite3 and the folder's lock should remain";
        EXPECT_TRUE(fs::exists(caseDir / "prefs.lock"));
    }
}

TEST_F(PreferenceStoreTest, RepeatedCorruptionNeverOverwritesAnEarlierCopy)
{
    writeBytes(file(), "first bad file, well past any header length......................................");
    PreferenceStore::open(dir.path()).reset();
    writeBytes(file(), "second bad file, also far too long to be mistaken for an empty database...........");
    PreferenceStore::open(dir.path()).reset();
    auto aside = asideFiles();
    // Both moves can fall within the same second, where a name built from date and time would
    // repeat. Two files with different contents show that the second move found a name of its own.
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(readBytes(aside[0]), readBytes(aside[1]));
    for (const auto& a : aside) EXPECT_THAT(readBytes(a), HasSubstr("bad file"));
}

TEST_F(PreferenceStoreTest, UnusableSaveDirectoryThrows)
{
    writeBytes(dir / "plain-file", "x");
    const struct {
        fs::path saveDir;
        const char* reason;
    } cases[] = {
        {dir / "plain-file", "Not a directory"},
        {dir / "plain-file" / "save", "Not a directory"},
        {"/proc", "cannot write"},  // exists, but refuses new files even for root
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saveDir);
        try {
            PreferenceStore::open(c.saveDir);
            ADD_FAILURE() << "no SaveDirError";
        } catch (const SaveDirError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.saveDir.string()));
            EXPECT_THAT(e.what(), HasSubstr(c.reason));
        }
    }
    // Lets callers that catch std::runtime_error handle this failure too.
    static_assert(std::is_base_of_v<std::runtime_error, SaveDirError>);
}

// SQLite's own message names no file; a first open that fails leaves no
// empty save behind.
TEST_F(PreferenceStoreTest, AFailedFirstOpenNamesTheFileAndLeavesNoSave)
{
    for (const char* blocker : {"prefs.sqlite3-shm", "prefs.sqlite3-wal"}) {
        SCOPED_TRACE(blocker);
        TempDir save;
        // A directory under the companion's name makes SQLite fail after the folder itself has
        // been accepted, so the error arises while the save file is being opened.
        fs::create_directories(save / blocker);  // SQLite cannot open its companion file
        try {
            PreferenceStore::open(save.path());
            ADD_FAILURE() << "no SaveDirError";
        } catch (const SaveDirError& e) {
            EXPECT_THAT(e.what(), HasSubstr("save file '" + (save / "prefs.sqlite3").string() + "'"));
        }
        EXPECT_FALSE(fs::exists(save / "prefs.sqlite3"));
    }
}

// Sets the immutable attribute, which stops even root from writing.
class Immutable {
public:
    // The attribute is changed through an open descriptor, and a read-only one is enough. If open
    // fails, fd_ is negative, change returns false and ok() reports it.
    explicit Immutable(const fs::path& p) : fd_(::open(p.c_str(), O_RDONLY | O_CLOEXEC)) { ok_ = change(true); }
    ~Immutable()
    {
        // The attribute has to be cleared again, or the scratch folder could not be deleted. It is
        // cleared only if this object managed to set it.
        if (ok_) change(false);
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }

private:
    bool change(bool on)
    {
        // Reads the current flags first and alters a single bit, so the file's other attributes
        // are kept.
        int flags = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    int fd_;
    bool ok_ = false;
};

TEST_F(PreferenceStoreTest, ReadOnlySaveThrows)
{
    // The save must exist and be closed before its file is made immutable below.
    PreferenceStore::open(dir / "a")->setInt("Total_Cash", 5);
    fs::create_directories(dir / "b");
    // These locals are destroyed before the fixture's dir, so both attributes are gone by the time
    // the folder is removed. Setting the attribute needs a special privilege on Linux, so an
    // ordinary user ends up at the skip.
    Immutable file(dir / "a" / "prefs.sqlite3"), directory(dir / "b");
    if (!file.ok() || !directory.ok()) GTEST_SKIP() << "this file system cannot make files immutable";

    // SQLite would quietly open the file read-only and refuse every write.
    EXPECT_THROW(PreferenceStore::open(dir / "a"), SaveDirError);
    try {
        PreferenceStore::open(dir / "b");
        ADD_FAILURE() << "no SaveDirError";
    } catch (const SaveDirError& e) {
        EXPECT_THAT(e.what(), HasSubstr((dir / "b").string()));
        EXPECT_THAT(e.what(), HasSubstr("Operation not permitted"));
    }
}

// One store per save folder: a second one, here or in another process, is
// refused naming the folder; a holder that is killed leaves no lock behind.
TEST_F(PreferenceStoreTest, OneStorePerSaveFolder)
{
    {
        auto first = PreferenceStore::open(dir.path());
        try {
            // The refusal has to work within one process as well, while first is still open.
            PreferenceStore::open(dir.path());
            ADD_FAILURE() << "a second store opened the same folder";
        } catch (const SaveDirError& e) {
            EXPECT_THAT(e.what(), HasSubstr("'" + dir.path().string() + "' is in use by another copy of the game"));
        }
        EXPECT_NO_THROW(PreferenceStore::open(dir / "other")) << "another folder is free";
    }
    EXPECT_NO_THROW(PreferenceStore::open(dir.path())) << "closing the store frees the folder";

    // A child opens the store and is killed while holding it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The parent holds no store at this point, so the child can take the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        auto held = PreferenceStore::open(dir.path());
        // No world is attached, so this write is committed at once and is already in the file when
        // the child is killed.
        held->setInt("Total_Cash", 500);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child has opened its store and written its value; without this wait the
    // check below could run before the folder is held. Should the child die early, the read
    // returns 0 and the test fails instead of hanging, since the parent has closed its own write
    // end.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_THROW(PreferenceStore::open(dir.path()), SaveDirError) << "the child holds the folder";
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the signal ended the child, so no destructor ran to release the folder.
    // Waiting for the child first makes sure it is gone before the folder is opened again.
    ASSERT_TRUE(WIFSIGNALED(status));
    auto after = PreferenceStore::open(dir.path());
    EXPECT_EQ(after->getInt("Total_Cash"), 500);
}

// A script whose prefs() is tried.
class StoreProbe : public Script {};

StoreProbe& probeIn(World& world)
{
    // The static initialiser runs once per process, so the type is registered a single time
    // although this function is called for more than one world.
    static const bool registered = [] {
        TypeRegistry::get().add<StoreProbe>("StoreProbe");
        return true;
    }();
    (void)registered;
    return world.createObject("Probe")->addComponent<StoreProbe>();
}

TEST_F(PreferenceStoreTest, AWorldAndItsScriptsReachTheStoreThatCommitsItsFrames)
{
    auto store = PreferenceStore::open(dir.path());
    World world;
    StoreProbe& probe = probeIn(world);
    // Until a store is attached, both ways of reaching it throw rather than return something
    // empty.
    EXPECT_THROW(PreferenceStore::of(world), std::logic_error);
    EXPECT_THROW(probe.prefs(), std::logic_error);
    store->commitAtFrameEndsOf(world);
    probe.prefs().setInt("levels3", 1);
    EXPECT_EQ(&PreferenceStore::of(world), store.get());
    EXPECT_EQ(store->getInt("levels3"), 1);

    // Uses another folder, since the first is still held by store and a second open there would
    // fail for a different reason.
    auto other = PreferenceStore::open(dir / "other");
    EXPECT_THROW(other->commitAtFrameEndsOf(world), std::logic_error) << "a world has one store";
    {
        // The lookup must go by world, not by whichever store or world came last: the newer world
        // finds nothing, and the older one still finds its store while the newer one lives and
        // after it is gone.
        World newer;
        EXPECT_THROW(PreferenceStore::of(newer), std::logic_error) << "a newer world has none of its own";
        EXPECT_THROW(probeIn(newer).prefs(), std::logic_error);
        EXPECT_EQ(&probe.prefs(), store.get());
    }
    EXPECT_EQ(&PreferenceStore::of(world), store.get());
}

}  // namespace
}  // namespace bw
