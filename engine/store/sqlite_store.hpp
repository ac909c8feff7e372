#pragma once
// The player profile on disk: <dir>/profile.sqlite, one row per key.
// Every set_* is its own committed statement, so a crash loses nothing that
// was reported ok. A damaged file is moved aside (never deleted) and the game
// starts over with a fresh profile instead of refusing to boot; a file that
// goes bad while the game runs is set aside the same way and the fresh one
// gets every value the game holds.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/pref_mirror.hpp"
#include "engine/store/settings_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace mf {

class SqliteStore final : public SettingsStore {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    static constexpr std::string_view file_name = "profile.sqlite";

    // Opens (or creates) dir/profile.sqlite. Creates dir with mode 0700 when
    // missing; the file is kept at 0600. Returns nullptr when the directory or
    // file cannot be used at all (a directory others may write, a profile that
    // is a symbolic link, ...); the caller should fall back to a MemoryStore.
    // message, when given, receives the reason for nullptr or a note that a
    // damaged profile was moved aside; it is empty after a clean open.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& dir, std::string* message = nullptr);

    SqliteStore(PassKey, std::filesystem::path file);
    ~SqliteStore() override;

    int get_int(std::string_view key, int def = 0) override;
    float get_float(std::string_view key, float def = 0) override;
    std::string get_string(std::string_view key, std::string_view def = "") override;
    StoreStatus set_int(std::string_view key, int v) override;
    StoreStatus set_float(std::string_view key, float v) override;
    StoreStatus set_string(std::string_view key, std::string_view v) override;
    bool has_key(std::string_view key) override;
    std::optional<PrefKind> kind(std::string_view key) override { return mirror_.kind(key); }
    // Retries unsaved values and checkpoints the WAL into the main file.
    StoreStatus flush() override;
    void clear() override;
    std::uint64_t committed_changes() const override;

    // The next n set_* calls report write_failed without touching the file;
    // the values stay readable and dirty until a later write or flush saves them.
    void fail_next_writes(int n) { mirror_.fail_next_writes(n); }
    std::size_t dirty_count() const { return mirror_.dirty_count(); }
    const std::filesystem::path& file() const { return file_; }

private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
    using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

    enum class Connect { ok, damaged, failed };

    Connect connect(std::string* error);
    Connect prepare_statements(std::string* error);
    Connect load_rows(std::string* error);
    void disconnect(bool keep_wal);
    // One bound upsert; the SQLite result code, with its message in error.
    int upsert(std::string_view key, const PrefValue& value, std::string* error);
    bool save_row(std::string_view key, const PrefValue& value);
    bool start_fresh_file(const std::string& why);
    PrefMirror::Writer writer();

    std::filesystem::path file_;
    PrefMirror mirror_;
    int fresh_starts_ = 0;
    std::uint64_t closed_changes_ = 0;  // committed through connections already closed
    // Declared after db_ so the statements are finalized before it closes.
    DbPtr db_;
    StmtPtr upsert_;
    StmtPtr delete_all_;
};

}  // namespace mf
