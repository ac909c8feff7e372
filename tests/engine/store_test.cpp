/*
 * Checks that settings keep their value and type, in memory and in a SQLite file, and that a
 * damaged file is moved aside rather than overwritten. Typed tests run the same expectations over
 * both stores through the backend structs; the others lock, damage or reshape the profile file
 * through a raw connection and then open it with the store. A value that fails to save stays
 * readable, counts as dirty and is tried again by a later write or by flush. Opening a second
 * store is how the tests tell what reached the file from what is only in memory.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/pref_mirror.hpp"
#include "engine/store/profile_dir.hpp"
#include "engine/store/sqlite_store.hpp"
#include "support/raw_db.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using mf::StoreStatus;
using mf::test::TempDir;

namespace {

// The umask belongs to the whole process, so it has to be put back even when an assertion leaves
// the test early. Copying is deleted because a second guard would restore the old mask a second
// time.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t old_;
};

// Sets or unsets one environment variable for a scope. An empty optional means "not set", which is
// different from an empty string, and the destructor brings back whichever of the two states it
// found.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied into a string before set runs, because the pointer from getenv
        // may no longer be valid once the environment changes.
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~EnvGuard() { set(old_); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive the guard; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

using mf::test::RawDb;
using mf::test::exec;
using mf::test::open_raw;
using mf::test::read_bytes;
using mf::test::write_bytes;

// The fixed seed makes the bytes the same on every run with a given standard library. The
// distribution works on int because the standard does not define it for char, and each result is
// then narrowed.
std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(byte(rng));
    return out;
}

// The mask drops the file type bits and keeps the nine permission bits. If stat fails, the
// expectation is recorded and the zeroed struct gives 0, so the caller's comparison fails as well.
unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

// Moved-aside main files (not their -wal/-shm siblings).
std::vector<fs::path> corrupt_files(const fs::path& dir) {
    // regex_match must cover the whole name, so a name ending in "-wal" or "-shm" does not count;
    // the optional last group takes digits only. The regex is static so that it is compiled once.
    static const std::regex name(R"(profile\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?)");
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
    }
    return found;
}

// Appending with += adds no separator, unlike /, so "profile.sqlite" and "-wal" give
// "profile.sqlite-wal". The path is taken by value and the caller's copy stays as it was.
fs::path with_suffix(fs::path p, const char* suffix) {
    p += suffix;
    return p;
}

using Value = std::variant<int, float, std::string>;
struct Pref {
    std::string key;
    Value value;
};

// Awkward keys the game really uses, values at the edges of each type.
const std::vector<Pref>& sample_prefs() {
    // The keys must stay distinct, because tests write the whole list and then read all of it
    // back. "Case" and "case" would collide in a store that ignored case. "embedded nul" passes a
    // length of 3, since a plain literal would end after the "a". NaN cannot be added, as
    // expect_holds compares with equality.
    static const std::vector<Pref> prefs = {
        {"Temp_percentage =5", 5},
        {"Star 0", 3},
        {"Total Enemy In Mission 3", 42},
        {"'; DROP TABLE values; --", std::string("still here")},
        {"x', 1, 1, 1, 1); DROP TABLE prefs; --", 1.5f},
        {"say \"hi\" = 'there'", std::string("'single' \"double\" = ;")},
        {"Case", 1},
        {"case", 2},
        {"int min", std::numeric_limits<int>::min()},
        {"int max", std::numeric_limits<int>::max()},
        {"float neg", -0.1f},
        {"float max", std::numeric_limits<float>::max()},
        {"float denorm", std::numeric_limits<float>::denorm_min()},
        {"float inf", std::numeric_limits<float>::infinity()},
        {"utf8 ключ ☠", std::string("mañana ☠ 骨")},
        {"embedded nul", std::string("a\0b", 3)},
        {"empty string", std::string()},
        {"", std::string("empty key")},
    };
    return prefs;
}

// The type held by the variant picks the setter. v arrives as a const reference, so decay_t is
// needed before is_same can match, and if constexpr keeps the other setters from being compiled
// for the wrong type.
StoreStatus write_pref(mf::SettingsStore& store, const Pref& p) {
    return std::visit(
        [&](const auto& v) -> StoreStatus {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
                return store.set_int(p.key, v);
            } else if constexpr (std::is_same_v<T, float>) {
                return store.set_float(p.key, v);
            } else {
                return store.set_string(p.key, v);
            }
        },
        p.value);
}

// Floats are compared exactly, without a tolerance: widening a float to the double of a REAL
// column and narrowing it again gives the same value, so even -0.1f and the smallest denormal must
// come back unchanged.
void expect_holds(mf::SettingsStore& store, const Pref& p) {
    SCOPED_TRACE("key \"" + p.key + "\"");
    EXPECT_TRUE(store.has_key(p.key));
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Defaults nobody stores, so a silent fallback cannot pass.
            if constexpr (std::is_same_v<T, int>) {
                EXPECT_EQ(store.get_int(p.key, 918273), v);
            } else if constexpr (std::is_same_v<T, float>) {
                EXPECT_EQ(store.get_float(p.key, 918.25f), v);
            } else {
                EXPECT_EQ(store.get_string(p.key, "<default>"), v);
            }
        },
        p.value);
}

// ---------------------------------------------------------------------------
// Behaviour shared by both stores.

struct MemoryBackend {
    using Store = mf::MemoryStore;
    // The directory is ignored, but the parameter has to be there so that StoreTest can open
    // either backend with the same call.
    static std::unique_ptr<Store> open(const fs::path&) { return std::make_unique<Store>(); }
};

struct SqliteBackend {
    using Store = mf::SqliteStore;
    static std::unique_ptr<Store> open(const fs::path& dir) { return Store::open(dir); }
};

// GoogleTest calls GetName for each type in the list, so the suites are called StoreTest/Memory
// and StoreTest/Sqlite instead of being numbered. A third backend would need its own branch, or it
// would be named "Sqlite" too.
struct BackendNames {
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
    }
};

template <class Backend>
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record of what was already logged once lives in the shared Log. Without the reset, a
        // key reported by an earlier test would stay silent here and the log counts would be too
        // low.
        mf::Log::instance().reset_once_keys();
        store_ = Backend::open(dir_.path());
        ASSERT_NE(store_, nullptr);
    }

    // Declared before store_ on purpose of order: members are destroyed in reverse, so the store
    // is gone before its directory object is.
    TempDir dir_;
    std::unique_ptr<typename Backend::Store> store_;
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(StoreTest, Backends, BackendNames);

TYPED_TEST(StoreTest, MissingKeysReadAsTheDefaultQuietly) {
    // The fixture is a template, so store_ is a dependent name and is only found through this->.
    auto& store = *this->store_;
    const mf::LogCapture log;
    EXPECT_FALSE(store.has_key("Star 0"));
    EXPECT_EQ(store.get_int("Star 0"), 0);
    EXPECT_EQ(store.get_int("Star 0", 7), 7);
    EXPECT_EQ(store.get_float("Star 0"), 0.0f);
    EXPECT_EQ(store.get_float("Star 0", 2.5f), 2.5f);
    EXPECT_EQ(store.get_string("Star 0"), "");
    EXPECT_EQ(store.get_string("Star 0", "fallback"), "fallback");
    // Asked again after the reads, since a getter that stored its default would have created the
    // key by now.
    EXPECT_FALSE(store.has_key("Star 0"));
    EXPECT_TRUE(log.lines().empty());
}

TYPED_TEST(StoreTest, EveryTypeAndAwkwardKeyRoundTripsAtOnce) {
    auto& store = *this->store_;
    for (const Pref& p : sample_prefs()) {
        EXPECT_EQ(write_pref(store, p), StoreStatus::ok) << p.key;
        expect_holds(store, p);  // visible to the very next read
    }
    // The second pass runs after all the writes, so it also catches a key that a later one
    // replaced, which the check straight after each write cannot see.
    for (const Pref& p : sample_prefs()) expect_holds(store, p);
    EXPECT_EQ(store.dirty_count(), 0u);

    // Overwrites replace, they do not shadow.
    ASSERT_EQ(store.set_int("Star 0", 1), StoreStatus::ok);
    EXPECT_EQ(store.get_int("Star 0"), 1);
    ASSERT_EQ(store.set_string("'; DROP TABLE values; --", "again"), StoreStatus::ok);
    EXPECT_EQ(store.get_string("'; DROP TABLE values; --"), "again");
}

TYPED_TEST(StoreTest, ReadingAnotherTypeGivesTheDefaultAndLogsOncePerKey) {
    auto& store = *this->store_;
    ASSERT_EQ(store.set_float("Music Volume", 0.5f), StoreStatus::ok);
    ASSERT_EQ(store.set_int("Star 0", 3), StoreStatus::ok);

    const mf::LogCapture log;
    EXPECT_EQ(store.get_int("Music Volume", 9), 9);
    EXPECT_EQ(store.get_int("Music Volume", 9), 9);
    EXPECT_EQ(store.get_string("Music Volume", "d"), "d");
    EXPECT_EQ(store.get_float("Star 0", 1.5f), 1.5f);  // no int-to-float leniency
    // Four mismatched reads give two lines, because the limit is per key and not per type: the int
    // and string reads of "Music Volume" share one line, and "Star 0" has the other.
    EXPECT_EQ(log.count("[engine] "), 2u);
    EXPECT_EQ(log.count("\"Music Volume\""), 1u);
    EXPECT_EQ(log.count("\"Star 0\""), 1u);

    // The last write decides the type.
    ASSERT_EQ(store.set_string("Music Volume", "loud"), StoreStatus::ok);
    EXPECT_EQ(store.get_string("Music Volume"), "loud");
    // The earlier 0.5 must not come back; once the key is retyped, reading it as a float is a
    // mismatch like any other.
    EXPECT_EQ(store.get_float("Music Volume", -1.0f), -1.0f);
}

TYPED_TEST(StoreTest, InjectedWriteFailureKeepsTheValueAndIsRetried) {
    auto& store = *this->store_;
    struct Retry {
        const char* name;
        std::function<StoreStatus(mf::SettingsStore&)> run;
    };
    // Two ways to get rid of pending values. The first writes an unrelated key, so a successful
    // write has to carry the earlier failures with it.
    const std::vector<Retry> retries = {
        {"by the next write", [](mf::SettingsStore& s) { return s.set_int("Total Enemy In Mission 3", 12); }},
        {"by flush", [](mf::SettingsStore& s) { return s.flush(); }},
    };
    for (const Retry& retry : retries) {
        SCOPED_TRACE(retry.name);
        // Both rounds use the same store, so values and once-only log keys are cleared to let the
        // second round expect the same failures and messages as the first.
        store.clear();
        mf::Log::instance().reset_once_keys();
        const mf::LogCapture log;

        // The count of 2 is used up by the two set calls below, so the retry is the first write
        // allowed through.
        store.fail_next_writes(2);
        EXPECT_EQ(store.set_int("Star 0", 3), StoreStatus::write_failed);
        EXPECT_EQ(store.set_string("Player Name", "Ash"), StoreStatus::write_failed);
        EXPECT_TRUE(log.contains("could not save \"Star 0\""));
        EXPECT_TRUE(log.contains("could not save \"Player Name\""));
        EXPECT_EQ(store.get_int("Star 0"), 3);
        EXPECT_EQ(store.get_string("Player Name"), "Ash");
        EXPECT_EQ(store.dirty_count(), 2u);

        EXPECT_EQ(retry.run(store), StoreStatus::ok);
        EXPECT_EQ(store.dirty_count(), 0u);
        EXPECT_EQ(store.get_int("Star 0"), 3);
    }
}

TYPED_TEST(StoreTest, ClearDropsEveryKey) {
    auto& store = *this->store_;
    for (const Pref& p : sample_prefs()) write_pref(store, p);
    // This leaves a key that was never saved, so clear has to drop pending values too; otherwise a
    // later flush could bring "pending" back.
    store.fail_next_writes(1);
    store.set_int("pending", 1);
    store.clear();
    for (const Pref& p : sample_prefs()) EXPECT_FALSE(store.has_key(p.key)) << p.key;
    EXPECT_FALSE(store.has_key("pending"));
    EXPECT_EQ(store.dirty_count(), 0u);
}

// ---------------------------------------------------------------------------
// The file behind SqliteStore.

class SqliteStoreTest : public ::testing::Test {
protected:
    // No store is opened here, because several tests have to prepare or damage the file before the
    // first open.
    void SetUp() override { mf::Log::instance().reset_once_keys(); }

    fs::path file() const { return dir_.path() / "profile.sqlite"; }
    std::unique_ptr<mf::SqliteStore> open(std::string* message = nullptr) const {
        return mf::SqliteStore::open(dir_.path(), message);
    }

    TempDir dir_;
};

TEST_F(SqliteStoreTest, ValuesSurviveARestart) {
    {
        auto store = open();
        ASSERT_NE(store, nullptr);
        for (const Pref& p : sample_prefs()) ASSERT_EQ(write_pref(*store, p), StoreStatus::ok);
        // "Star 0" was written as an int by the loop above. The check after the restart therefore
        // skips it in the list and expects a float, with the int read giving its default.
        ASSERT_EQ(store->set_float("Star 0", 2.5f), StoreStatus::ok);  // retyped before the restart
    }
    {
        // Starting with text in the string shows that a successful open empties it rather than
        // leaving it alone.
        std::string message = "stale";
        auto store = open(&message);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(message, "");
        for (const Pref& p : sample_prefs()) {
            if (p.key != "Star 0") expect_holds(*store, p);
        }
        EXPECT_EQ(store->get_float("Star 0"), 2.5f);
        EXPECT_EQ(store->get_int("Star 0", -1), -1);
        // The store opened next must find nothing, so clear has to remove the rows from the file
        // and not just from memory.
        store->clear();
    }
    auto store = open();
    ASSERT_NE(store, nullptr);
    for (const Pref& p : sample_prefs()) EXPECT_FALSE(store->has_key(p.key)) << p.key;
}

TEST_F(SqliteStoreTest, FailedWritesReachTheFileOnlyOnceRetried) {
    auto store = open();
    ASSERT_NE(store, nullptr);
    store->fail_next_writes(1);
    ASSERT_EQ(store->set_int("Star 0", 3), StoreStatus::write_failed);
    {
        const auto second = open();  // sees the file, not the first one's memory
        ASSERT_NE(second, nullptr);
        EXPECT_FALSE(second->has_key("Star 0"));
    }
    ASSERT_EQ(store->flush(), StoreStatus::ok);
    // The first store is still open at this point, so the value must have been committed by flush
    // and not by closing.
    const auto third = open();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->get_int("Star 0"), 3);
}

// A browser copies the file to IndexedDB when this count moves: a write that
// did not reach the file must not move it, its retry must.
TEST_F(SqliteStoreTest, CommittedChangesCountOnlyWritesThatReachedTheFile) {
    auto store = open();
    ASSERT_NE(store, nullptr);
    // Only the direction of the count is compared, before and after, so the test does not depend
    // on how many changes opening the file or one write adds.
    const auto start = store->committed_changes();
    ASSERT_EQ(store->set_int("Star 0", 3), StoreStatus::ok);
    const auto one = store->committed_changes();
    EXPECT_GT(one, start);
    store->fail_next_writes(1);
    ASSERT_EQ(store->set_int("Star 1", 4), StoreStatus::write_failed);
    EXPECT_EQ(store->committed_changes(), one);
    ASSERT_EQ(store->flush(), StoreStatus::ok);
    EXPECT_GT(store->committed_changes(), one);
    EXPECT_EQ(mf::MemoryStore().committed_changes(), 0u);
}

TEST_F(SqliteStoreTest, LockedFileFailsTheWriteAndFlushRetriesIt) {
    auto store = open();
    ASSERT_NE(store, nullptr);
    const RawDb other = open_raw(file());
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for its first write and
    // leave the store free to save. Until the rollback, set_int and flush must both fail while the
    // value stays readable and dirty.
    exec(other.get(), "BEGIN IMMEDIATE");  // another instance holding the write lock

    const mf::LogCapture log;
    EXPECT_EQ(store->set_int("Star 0", 3), StoreStatus::write_failed);
    EXPECT_EQ(store->get_int("Star 0"), 3);
    EXPECT_EQ(store->dirty_count(), 1u);
    EXPECT_TRUE(log.contains("could not save \"Star 0\""));
    EXPECT_EQ(store->flush(), StoreStatus::write_failed);

    exec(other.get(), "ROLLBACK");
    EXPECT_EQ(store->flush(), StoreStatus::ok);
    EXPECT_EQ(store->dirty_count(), 0u);
    // The right side runs first, so the new store reads the file while the old one is still open.
    store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->get_int("Star 0"), 3);
}

TEST_F(SqliteStoreTest, DirectoryAndFilesArePrivate) {
    const UmaskGuard permissive(0);  // so only an explicit chmod can get the modes right
    // Neither level exists yet, so open has to create both. Only the mode of the last one is
    // checked.
    const fs::path dir = dir_.path() / "share" / "Marrowfall";
    auto store = mf::SqliteStore::open(dir);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->set_int("Star 0", 3), StoreStatus::ok);

    EXPECT_EQ(store->file(), dir / "profile.sqlite");
    EXPECT_EQ(mode_of(dir), 0700u);
    EXPECT_EQ(mode_of(dir / "profile.sqlite"), 0600u);
    for (const char* sibling : {"-wal", "-shm"}) {
        const fs::path p = with_suffix(dir / "profile.sqlite", sibling);
        // The siblings exist only while SQLite is using them, so a missing one is accepted, but
        // one that is there must be private.
        if (fs::exists(p)) {
            EXPECT_EQ(mode_of(p), 0600u) << p;
        }
    }
}

TEST_F(SqliteStoreTest, UnusableStoredValuesReadAsTheDefault) {
    {
        // Opening the store once creates the prefs table that the raw inserts below need, and the
        // "good" row shows later that its neighbours do not spoil it.
        auto store = open();
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(store->set_int("good", 7), StoreStatus::ok);
    }
    using K = mf::PrefKind;
    struct Row {
        const char* key;
        int kind;
        const char* ival;
        const char* fval;
        const char* sval;
    };
    // The values are pasted into the INSERT as SQL text, hence NULL, quoted strings and a blob
    // literal. 1099511627776 is 2 to the power 40, too wide for a 32-bit int, and 1e300 is beyond
    // the largest float, about 3.4e38. Each row puts its bad value in the column its kind points
    // to; the last has good values under a kind of 99.
    const std::vector<Row> rows = {
        {"null int", static_cast<int>(K::int32), "NULL", "NULL", "NULL"},
        {"text int", static_cast<int>(K::int32), "'many'", "NULL", "NULL"},
        {"wide int", static_cast<int>(K::int32), "1099511627776", "NULL", "NULL"},
        {"null float", static_cast<int>(K::float32), "NULL", "NULL", "NULL"},
        {"text float", static_cast<int>(K::float32), "NULL", "'half'", "NULL"},
        {"huge float", static_cast<int>(K::float32), "NULL", "1e300", "NULL"},
        {"null string", static_cast<int>(K::text), "NULL", "NULL", "NULL"},
        {"blob string", static_cast<int>(K::text), "NULL", "NULL", "X'00FF'"},
        {"odd kind", 99, "1", "1.0", "'x'"},
    };
    {
        const RawDb db = open_raw(file());
        for (const Row& r : rows) {
            exec(db.get(), fmt::format("INSERT INTO prefs(key, kind, ival, fval, sval) VALUES('{}', {}, {}, {}, {})",
                                       r.key, r.kind, r.ival, r.fval, r.sval));
        }
    }

    const mf::LogCapture log;
    std::string message;
    auto store = open(&message);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(message, "");  // bad rows are not a damaged file
    EXPECT_EQ(store->get_int("good"), 7);
    EXPECT_TRUE(log.contains("\"odd kind\""));
    // Every row is read as all three types, so a value must not leak out through a getter that
    // does not match its kind either.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(store->get_int(r.key, -3), -3);
        EXPECT_EQ(store->get_float(r.key, -3.5f), -3.5f);
        EXPECT_EQ(store->get_string(r.key, "def"), "def");
    }

    // A bad row does not block saving a good value over it.
    ASSERT_EQ(store->set_int("wide int", 4), StoreStatus::ok);
    store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->get_int("wide int"), 4);
}

TEST_F(SqliteStoreTest, DamagedProfileIsMovedAsideAndAFreshOneStarts) {
    // make builds the bad file at the given path. has_wal tells the check whether there is also a
    // -wal file whose bytes must survive the move.
    struct Damage {
        const char* name;
        std::function<void(const fs::path& file)> make;
        bool has_wal;
    };
    // 200 notes of 100 characters make about 20000 bytes, enough to pass the 8192 byte check in
    // "damaged pages". The store is closed when the lambda returns, before the case edits the
    // file.
    const auto make_profile = [](const fs::path& file) {
        auto store = mf::SqliteStore::open(file.parent_path());
        ASSERT_NE(store, nullptr);
        for (int i = 0; i < 200; ++i) store->set_string(fmt::format("Mission {} Notes", i), std::string(100, 'n'));
    };
    const std::vector<Damage> cases = {
        {"random bytes",
         [](const fs::path& file) {
             write_bytes(file, random_bytes(8192, 1));
             write_bytes(with_suffix(file, "-wal"), random_bytes(4096, 2));
         },
         true},
        {"bad header",
         [&](const fs::path& file) {
             make_profile(file);
             std::string bytes = read_bytes(file);
             // A SQLite file begins with a 16 byte signature. The replacement is also 16
             // characters long, so nothing after it moves and only the signature is wrong.
             bytes.replace(0, 16, "Marrowfall save!");
             write_bytes(file, bytes);
         },
         false},
        {"damaged pages",
         [&](const fs::path& file) {
             make_profile(file);
             std::string bytes = read_bytes(file);
             ASSERT_GT(bytes.size(), 8192u);
             // The first 4096 bytes stay intact, so the header still looks right and the damage
             // shows only when later pages are read. The file size does not change.
             bytes.replace(4096, bytes.size() - 4096, std::string(bytes.size() - 4096, 'Z'));
             write_bytes(file, bytes);
         },
         false},
        {"damaged key index",
         [](const fs::path& file) {
             {
                 auto store = mf::SqliteStore::open(file.parent_path());
                 ASSERT_NE(store, nullptr);
                 for (int i = 0; i < 5; ++i) store->set_int(fmt::format("Mission {} Notes", i), i);
             }
             mf::test::damage_key_index(file);
         },
         false},
        {"foreign table layout",
         [](const fs::path& file) {
             const RawDb db = open_raw(file);
             exec(db.get(), "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2)");
         },
         false},
        {"extra column that every insert must fill",
         [](const fs::path& file) {
             // The table has all the usual columns, but owner is NOT NULL without a default, so an
             // insert that does not name it is refused.
             const RawDb db = open_raw(file);
             exec(db.get(),
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, fval REAL, "
                  "sval TEXT, owner TEXT NOT NULL); INSERT INTO prefs VALUES('Mission 0 Notes', 3, NULL, NULL, 'n', 'me')");
         },
         false},
    };

    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        const TempDir dir;
        const fs::path file = dir.path() / "profile.sqlite";
        damage.make(file);
        // Read before the store touches the file, so that the moved copy can be compared byte for
        // byte.
        const std::string original = read_bytes(file);
        const std::string original_wal = damage.has_wal ? read_bytes(with_suffix(file, "-wal")) : "";

        const mf::LogCapture log;
        std::string message;
        auto store = mf::SqliteStore::open(dir.path(), &message);
        ASSERT_NE(store, nullptr);

        const std::vector<fs::path> moved = corrupt_files(dir.path());
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(read_bytes(moved[0]) == original) << "moved file was altered";  // untouched, never deleted
        if (damage.has_wal) {
            EXPECT_TRUE(read_bytes(with_suffix(moved[0], "-wal")) == original_wal) << "moved -wal was altered";
        }
        EXPECT_NE(message.find(moved[0].string()), std::string::npos) << message;
        // The whole recovery is one log line, and it has to name both the old path and the new
        // one, so the player's file can be found again.
        ASSERT_EQ(log.count("[engine] "), 1u);
        EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(moved[0].string()), std::string::npos) << log.lines()[0];

        // The fresh profile is empty and works.
        EXPECT_FALSE(store->has_key("Mission 0 Notes"));
        ASSERT_EQ(store->set_int("Star 0", 3), StoreStatus::ok);
        // Closed before reopening; a direct assignment would open the new store while the old one
        // was still alive.
        store.reset();
        message = "stale";
        store = mf::SqliteStore::open(dir.path(), &message);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(message, "");
        EXPECT_EQ(store->get_int("Star 0"), 3);
        // Still one moved file: the fresh profile must pass the checks at open and not be set
        // aside in its turn.
        EXPECT_EQ(corrupt_files(dir.path()).size(), 1u);
    }
}

TEST_F(SqliteStoreTest, ProfileThatRefusesWritesInPlayIsSetAsideWithNothingLost) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> before_open;  // the file still passes every check at open
        std::function<void(const fs::path& file)> in_play;      // behind the open store's back
    };
    const auto nothing = [](const fs::path&) {};
    const std::vector<Case> cases = {
        {"key index damaged while running", nothing,
         [](const fs::path& file) {
             mf::test::damage_key_index(file);
             // Another connection's commit makes the store drop the pages it had cached.
             exec(open_raw(file).get(), "PRAGMA user_version = 7");
         }},
        {"check constraint",
         [](const fs::path& file) {
             const RawDb db = open_raw(file);
             // The table is rebuilt with a limit on ival. The saved 50 meets it, so the copy and
             // the later open succeed, while the 250 written in play is refused.
             exec(db.get(), "ALTER TABLE prefs RENAME TO old; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                            "kind INTEGER NOT NULL, ival INTEGER CHECK(ival < 100), fval REAL, sval TEXT); "
                            "INSERT INTO prefs SELECT * FROM old; DROP TABLE old");
         },
         nothing},
        {"trigger",
         [](const fs::path& file) {
             // Rows can still be read, so opening works, but any insert or update of prefs is
             // aborted.
             exec(open_raw(file).get(),
                  "CREATE TRIGGER no_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'read only'); END;"
                  "CREATE TRIGGER no_update BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'read only'); END");
         },
         nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const fs::path file = dir.path() / "profile.sqlite";
        {
            auto store = mf::SqliteStore::open(dir.path());
            ASSERT_NE(store, nullptr);
            ASSERT_EQ(store->set_int("TotalDoller", 50), StoreStatus::ok);
            ASSERT_EQ(store->set_string("agecheck", "12+"), StoreStatus::ok);
        }
        c.before_open(file);

        std::string message = "stale";
        auto store = mf::SqliteStore::open(dir.path(), &message);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(message, "");
        ASSERT_TRUE(corrupt_files(dir.path()).empty());
        // The injected failure leaves "sensivity" in memory only, so the recovery has to save a
        // value that the bad file never held.
        store->fail_next_writes(1);
        ASSERT_EQ(store->set_float("sensivity", 0.5f), StoreStatus::write_failed);  // pending when the file goes bad
        c.in_play(file);

        const mf::LogCapture log;
        // The file refuses this write, yet the call reports ok: the store moves the file aside,
        // starts a fresh one and puts everything it holds into it, which is why nothing is left
        // dirty.
        EXPECT_EQ(store->set_int("TotalDoller", 250), StoreStatus::ok);
        EXPECT_EQ(store->dirty_count(), 0u);
        ASSERT_EQ(corrupt_files(dir.path()).size(), 1u);
        EXPECT_EQ(log.count("became unusable"), 1u);
        EXPECT_TRUE(log.contains(corrupt_files(dir.path())[0].string()));
        EXPECT_EQ(store->set_int("Star 0", 3), StoreStatus::ok);  // the fresh file keeps working
        store.reset();

        // Loaded, pending and new values are all in the fresh file.
        store = mf::SqliteStore::open(dir.path(), &message);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(message, "");
        EXPECT_EQ(store->get_int("TotalDoller"), 250);
        // "agecheck" was neither written nor pending in this session. It can only be here if the
        // values loaded at open were carried over along with the new ones.
        EXPECT_EQ(store->get_string("agecheck"), "12+");
        EXPECT_EQ(store->get_float("sensivity"), 0.5f);
        EXPECT_EQ(store->get_int("Star 0"), 3);
        EXPECT_EQ(corrupt_files(dir.path()).size(), 1u);
    }
}

TEST_F(SqliteStoreTest, ExtraColumnsThatFillThemselvesAreKept) {
    {
        auto store = open();
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(store->set_int("TotalDoller", 700), StoreStatus::ok);
    }
    {
        const RawDb db = open_raw(file());
        // Both columns can be left out of an insert: note may be NULL and rev has a default. That
        // sets this layout apart from the owner column in the damage test, so the file must stay
        // in place.
        exec(db.get(), "ALTER TABLE prefs ADD COLUMN note TEXT; ALTER TABLE prefs ADD COLUMN rev INTEGER NOT NULL DEFAULT 0");
    }
    std::string message = "stale";
    auto store = open(&message);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(message, "");
    EXPECT_TRUE(corrupt_files(dir_.path()).empty());
    EXPECT_EQ(store->get_int("TotalDoller"), 700);
    // One write replaces an existing row and the next adds a new one, so both have to work with
    // the extra columns present.
    ASSERT_EQ(store->set_int("TotalDoller", 732), StoreStatus::ok);
    ASSERT_EQ(store->set_string("new key", "n"), StoreStatus::ok);
    store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->get_int("TotalDoller"), 732);
    EXPECT_EQ(store->get_string("new key"), "n");
}

TEST_F(SqliteStoreTest, UnusablePathReturnsNullWithAMessage) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& root)> prepare;  // returns the profile dir to open
    };
    const std::vector<Case> cases = {
        {"directory is a file",
         [](const fs::path& root) {
             write_bytes(root / "profile", "x");
             return root / "profile";
         }},
        {"parent is a file",
         [](const fs::path& root) {
             write_bytes(root / "share", "x");
             return root / "share" / "Marrowfall";
         }},
        {"profile file is a directory",
         [](const fs::path& root) {
             fs::create_directories(root / "profile" / "profile.sqlite");
             return root / "profile";
         }},
        {"profile file is a link",
         [](const fs::path& root) {
             write_bytes(root / "elsewhere", "");
             // The mode is set explicitly to 0644 so that the check after the open does not depend
             // on the umask.
             fs::permissions(root / "elsewhere", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                     fs::perms::others_read);
             fs::create_directories(root / "profile");
             fs::create_symlink(root / "elsewhere", root / "profile" / "profile.sqlite");
             return root / "profile";
         }},
        {"directory others may write",
         [](const fs::path& root) {
             fs::create_directories(root / "profile");
             // perms::all is 0777, which lets group and others write to the directory; open has to
             // refuse it rather than tighten it.
             fs::permissions(root / "profile", fs::perms::all);
             return root / "profile";
         }},
        {"empty path", [](const fs::path&) { return fs::path(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir root;
        const fs::path dir = c.prepare(root.path());
        const mf::LogCapture log;
        std::string message;
        EXPECT_EQ(mf::SqliteStore::open(dir, &message), nullptr);
        EXPECT_FALSE(message.empty());
        EXPECT_TRUE(log.contains("[engine] settings: "));
        // A path that cannot be used is not a damaged profile, so nothing may be moved aside.
        EXPECT_TRUE(corrupt_files(root.path()).empty());
        if (fs::exists(root.path() / "elsewhere")) {  // a link's target is neither written nor chmod-ed
            EXPECT_EQ(fs::file_size(root.path() / "elsewhere"), 0u);
            EXPECT_EQ(mode_of(root.path() / "elsewhere"), 0644u);
        }
        // True only for the cases that made a real "profile" directory. A refused open must not
        // leave a -wal file behind in it.
        if (fs::is_directory(root.path() / "profile")) {
            EXPECT_FALSE(fs::exists(root.path() / "profile" / "profile.sqlite-wal"));
        }
    }
}

// ---------------------------------------------------------------------------

TEST(DefaultProfileDir, FollowsXdgThenHomeThenCurrentDirectory) {
    struct Case {
        // An empty optional unsets the variable and "" sets it to nothing; the table has both for
        // xdg, and they must give the same result.
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    // A relative XDG_DATA_HOME is passed over in favour of HOME, since the XDG convention accepts
    // absolute paths only. With neither variable set, the name gets a leading dot and goes under
    // the current directory.
    const std::vector<Case> cases = {
        {"/xdg/data", "/home/ash", "/xdg/data/Marrowfall"},
        {"relative/data", "/home/ash", "/home/ash/.local/share/Marrowfall"},
        {"", "/home/ash", "/home/ash/.local/share/Marrowfall"},
        {std::nullopt, "/home/ash", "/home/ash/.local/share/Marrowfall"},
        {std::nullopt, std::nullopt, fs::current_path() / ".Marrowfall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.string());
        // The guards live for one row, so the real environment is back before the next row sets
        // its own values.
        const EnvGuard xdg("XDG_DATA_HOME", c.xdg);
        const EnvGuard home("HOME", c.home);
        EXPECT_EQ(mf::default_profile_dir("Marrowfall"), c.expected);
    }
}

}  // namespace
