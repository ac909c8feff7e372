#include "engine/store/sqlite_store.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/error.hpp"
#include "engine/base/log.hpp"

namespace mf {

namespace fs = std::filesystem;

namespace {

// Another game instance may hold the write lock for a moment; a longer wait
// would stall the frame, and a failed write is retried later anyway.
constexpr int kBusyTimeoutMs = 100;

// The kind column tells which value column counts: an int32 is stored in ival, a float in fval, a
// text in sval, and the other two are NULL.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT)";
// The update replaces all value columns, so a key that changes from int to string gets its old
// ival set back to NULL. ON CONFLICT(key) also needs a unique constraint on key, or the statement
// does not prepare.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival, "
    "fval = excluded.fval, sval = excluded.sval";
// load_rows() and value_from_row() read these columns by number, key being 0 and sval 4, so the
// order here must match them.
constexpr const char* kSelectAll = "SELECT key, kind, ival, fval, sval FROM prefs";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
// Columns beyond ours that an insert naming only ours cannot fill.
constexpr const char* kMandatoryExtraColumns =
    "SELECT name FROM pragma_table_info('prefs') WHERE \"notnull\" AND dflt_value IS NULL AND pk = 0 "
    "AND lower(name) NOT IN ('key', 'kind', 'ival', 'fval', 'sval')";

// Codes that mean the file itself is unusable, as opposed to busy, read-only or
// out of space, where moving the player's profile aside would be wrong.
bool is_damage(int rc) {
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Our upsert names every column and resolves key conflicts itself, so a
// constraint failure means a CHECK or trigger of somebody else's schema that
// will refuse this write every time it is retried.
bool refuses_our_writes(int rc) { return (rc & 0xff) == SQLITE_CONSTRAINT; }

// How often one run starts a fresh file before it settles for keeping values
// in memory: a disk that damages every file would otherwise fill the directory.
constexpr int kMaxFreshStarts = 3;

// The length comes from sqlite3_column_bytes, so text with embedded zero bytes survives whole. It
// is asked for after the text call, which may convert the value and change its size. NULL becomes
// an empty string.
std::string text_column(sqlite3_stmt* s, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// Somebody else who may write the directory may swap the profile for a link
// or their own file, so such a directory is not used; its mode is the
// player's choice and is left as it is.
std::optional<std::string> check_existing_dir(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        return fmt::format("cannot inspect {}: {}", dir.string(), std::generic_category().message(errno));
    }
    if (st.st_uid != ::geteuid()) return fmt::format("{} belongs to another user", dir.string());
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return fmt::format("{} can be written by other users (mode {:o}); use a private directory", dir.string(),
                           st.st_mode & 07777);
    }
    return std::nullopt;
}

// Creates the profile directory private to the player; an existing one is checked, never changed.
std::optional<std::string> make_private_dir(const fs::path& requested) {
    const fs::path dir = requested.has_filename() ? requested : requested.parent_path();
    if (dir.empty()) return "no profile directory given";
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    if (fs::is_directory(st)) return check_existing_dir(dir);
    if (fs::exists(st)) return fmt::format("{} exists but is not a directory", dir.string());
    if (dir.has_parent_path()) {
        fs::create_directories(dir.parent_path(), ec);
        if (ec) return fmt::format("cannot create {}: {}", dir.parent_path().string(), ec.message());
    }
    if (::mkdir(dir.c_str(), 0700) != 0) {
        const int err = errno;
        if (err == EEXIST && fs::is_directory(dir, ec)) return std::nullopt;
        return fmt::format("cannot create {}: {}", dir.string(), std::generic_category().message(err));
    }
    // mkdir's mode went through the umask; make it exactly 0700.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) log_engine("settings: cannot set mode 0700 on {}: {}", dir.string(), ec.message());
    return std::nullopt;
}

// Local time to the second, so two calls within one second give the same text; move_aside() adds a
// number in that case.
std::string local_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32] = {};
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames file (and its journal siblings, which SQLite would otherwise replay
// into or delete next to a fresh file) to file.corrupt-<stamp>.
std::optional<std::string> move_aside(const fs::path& file, fs::path& moved_to) {
    std::error_code ec;
    fs::path base = file;
    base += ".corrupt-" + local_stamp();
    moved_to = base;
    // Tries the plain name, then the endings -1 to -99. A failed existence check counts as a taken
    // name, so the loop does not settle on a target it could not examine.
    for (int n = 1; fs::exists(moved_to, ec) || ec; ++n) {
        if (n > 99) return "too many damaged profiles with the same time stamp";
        moved_to = base;
        moved_to += "-" + std::to_string(n);
    }
    // The main file goes first: if this rename fails, nothing has been moved yet.
    fs::rename(file, moved_to, ec);
    if (ec) return fmt::format("cannot rename {} to {}: {}", file.string(), moved_to.string(), ec.message());
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path from = file;
        from += suffix;
        if (!fs::exists(from, ec)) continue;
        // The suffix goes after the complete new name, since SQLite finds a database's journal
        // files by appending to its file name.
        fs::path to = moved_to;
        to += suffix;
        fs::rename(from, to, ec);
        if (ec) return fmt::format("cannot rename {} to {}: {}", from.string(), to.string(), ec.message());
    }
    return std::nullopt;
}

// A stored value the game can use, or nothing when the row is NULL or holds the wrong type.
std::optional<PrefValue> value_from_row(sqlite3_stmt* s, PrefKind kind) {
    switch (kind) {
        case PrefKind::int32: {
            // The stored type is checked before the value is read, because SQLite would otherwise
            // convert silently, for instance turning the text "abc" into 0.
            if (sqlite3_column_type(s, 2) != SQLITE_INTEGER) return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            // SQLite integers have 64 bits. A stored 3000000000 is above the int32 maximum of
            // 2147483647 and is refused rather than wrapped.
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
                return std::nullopt;
            }
            return PrefValue{static_cast<std::int32_t>(v)};
        }
        case PrefKind::float32: {
            const int type = sqlite3_column_type(s, 3);
            // Whole numbers are accepted too, since a column declared with another type can hand
            // back 1.0 as the integer 1.
            if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
            const double v = sqlite3_column_double(s, 3);
            // A finite value such as 1e300 does not fit a float and is refused. Infinity passes,
            // as float can represent it.
            if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
            return PrefValue{static_cast<float>(v)};
        }
        case PrefKind::text:
            if (sqlite3_column_type(s, 4) != SQLITE_TEXT) return std::nullopt;
            return PrefValue{text_column(s, 4)};
    }
    return std::nullopt;
}

}  // namespace

// sqlite3_close_v2 accepts a connection with unfinished statements and delays the real close until
// they are finalized, so the order of member destruction cannot make it fail.
void SqliteStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

// mirror_ takes its log name from file_, so file_ has to be declared before it in the class.
SqliteStore::SqliteStore(PassKey, fs::path file) : file_(std::move(file)), mirror_(file_.string()) {}

SqliteStore::~SqliteStore() {
    // Last chance to save values whose earlier writes failed. Without a connection, as after a
    // failed open(), there is nothing to save to.
    if (db_) flush();
}

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& dir, std::string* message) {
    if (message) message->clear();
    const auto give_up = [message](const std::string& text) -> std::unique_ptr<SqliteStore> {
        log_engine("settings: {}", text);
        if (message) *message = text;
        return nullptr;
    };
    if (const auto err = make_private_dir(dir)) return give_up(*err);

    auto store = std::make_unique<SqliteStore>(PassKey{}, dir / file_name);
    const std::string path = store->file_.string();
    // A link would point the game's writes (and its chmod) at a file of the link's choosing.
    if (std::error_code ec; fs::is_symlink(fs::symlink_status(store->file_, ec))) {
        return give_up(fmt::format("profile {} is a symbolic link; the game uses only a plain file there", path));
    }
    std::string why;
    Connect result = store->connect(&why);
    if (result == Connect::damaged) {
        store->disconnect(true);
        store->mirror_.clear();
        fs::path moved;
        if (const auto err = move_aside(store->file_, moved)) {
            return give_up(fmt::format("profile {} is damaged ({}) and could not be moved aside: {}", path, why, *err));
        }
        const std::string note = fmt::format("profile {} was damaged ({}); moved it to {} and started a fresh profile",
                                             path, why, moved.string());
        log_engine("settings: {}", note);
        if (message) *message = note;
        why.clear();
        result = store->connect(&why);
    }
    if (result != Connect::ok) {
        store->disconnect(false);
        return give_up(fmt::format("cannot open profile {}: {}", path, why));
    }
    return store;
}

SqliteStore::Connect SqliteStore::connect(std::string* error) {
    sqlite3* raw = nullptr;
    // No-follow as well as the check in open(): a link made in between is refused too.
    const int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                   nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        set_error(error, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return Connect::failed;
    }
    sqlite3* const db = db_.get();

    // The file exists but nothing is written until the first statement, so
    // tightening the mode here never exposes data; -wal/-shm inherit it.
    std::error_code ec;
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ec) log_engine("settings: cannot set mode 0600 on {}: {}", file_.string(), ec.message());

    if (sqlite3_db_readonly(db, "main") == 1) {
        set_error(error, "the file is read-only");
        return Connect::failed;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // Runs one statement to completion, keeping column 0 of the first row.
    // schema_step: an SQLITE_ERROR here means the tables are not ours to use.
    const auto run = [&](const char* sql, const char* step, bool schema_step, std::string* first = nullptr) {
        sqlite3_stmt* raw_stmt = nullptr;
        int code = sqlite3_prepare_v2(db, sql, -1, &raw_stmt, nullptr);
        const StmtPtr stmt(raw_stmt);
        bool have_first = false;
        while (code == SQLITE_OK || code == SQLITE_ROW) {
            code = sqlite3_step(stmt.get());
            if (code == SQLITE_ROW && first && !have_first) {
                *first = text_column(stmt.get(), 0);
                have_first = true;
            }
        }
        if (code == SQLITE_DONE) return Connect::ok;
        set_error(error, fmt::format("{}: {}", step, sqlite3_errmsg(db)));
        return is_damage(code) || (schema_step && (code & 0xff) == SQLITE_ERROR) ? Connect::damaged
                                                                                 : Connect::failed;
    };

    // Everything up to the journal switch only reads, so a damaged file is
    // moved aside exactly as it was found. The full check, indexes included:
    // a damaged key index passes the quick one and then refuses every write.
    std::string check;
    if (const Connect c = run("PRAGMA integrity_check", "reading the file", false, &check); c != Connect::ok) return c;
    if (check != "ok") {
        set_error(error, fmt::format("integrity check: {}", check));
        return Connect::damaged;
    }
    std::string existing;
    if (const Connect c = run("SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE", "reading schema",
                              false, &existing);
        c != Connect::ok) {
        return c;
    }
    if (!existing.empty() && existing != "table") {
        set_error(error, fmt::format("'prefs' is a {}, not a table", existing));
        return Connect::damaged;
    }
    if (!existing.empty()) {
        if (const Connect c = prepare_statements(error); c != Connect::ok) return c;
    }

    std::string mode;
    if (const Connect c = run("PRAGMA journal_mode=WAL", "journal mode", false, &mode); c != Connect::ok) return c;
    if (mode != "wal") log_engine("settings: {} stays in journal mode '{}' (WAL unavailable)", file_.string(), mode);
    // In WAL mode NORMAL still commits atomically; it only skips the fsync per write.
    if (const Connect c = run("PRAGMA synchronous=NORMAL", "synchronous", false); c != Connect::ok) return c;
    if (existing.empty()) {
        if (const Connect c = run(kCreateTable, "create table", true); c != Connect::ok) return c;
        if (const Connect c = prepare_statements(error); c != Connect::ok) return c;
    }
    return load_rows(error);
}

// Also the layout check for an existing table: these fail to prepare unless
// prefs has our columns and a unique key.
SqliteStore::Connect SqliteStore::prepare_statements(std::string* error) {
    for (auto [sql, target] : {std::pair{kUpsert, &upsert_}, std::pair{kDeleteAll, &delete_all_}}) {
        sqlite3_stmt* raw_stmt = nullptr;
        const int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw_stmt, nullptr);
        target->reset(raw_stmt);
        if (rc != SQLITE_OK) {
            set_error(error, fmt::format("unusable table layout: {}", sqlite3_errmsg(db_.get())));
            return is_damage(rc) || (rc & 0xff) == SQLITE_ERROR ? Connect::damaged : Connect::failed;
        }
    }
    // A column of its own that must be filled would refuse every one of our
    // writes; the game would play on and lose all progress at exit.
    sqlite3_stmt* raw_stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), kMandatoryExtraColumns, -1, &raw_stmt, nullptr);
    const StmtPtr extra(raw_stmt);
    if (rc == SQLITE_OK) rc = sqlite3_step(extra.get());
    if (rc == SQLITE_ROW) {
        set_error(error, fmt::format("unusable table layout: column '{}' must be filled", text_column(extra.get(), 0)));
        return Connect::damaged;
    }
    if (rc != SQLITE_DONE) {
        set_error(error, fmt::format("reading the table layout: {}", sqlite3_errmsg(db_.get())));
        return is_damage(rc) ? Connect::damaged : Connect::failed;
    }
    return Connect::ok;
}

SqliteStore::Connect SqliteStore::load_rows(std::string* error) {
    sqlite3* const db = db_.get();
    sqlite3_stmt* raw_stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &raw_stmt, nullptr);
    const StmtPtr select(raw_stmt);
    if (rc != SQLITE_OK) {
        set_error(error, fmt::format("unusable table layout: {}", sqlite3_errmsg(db)));
        return is_damage(rc) || (rc & 0xff) == SQLITE_ERROR ? Connect::damaged : Connect::failed;
    }
    sqlite3_stmt* const s = select.get();
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            log_engine("settings: ignoring a row without a text key in {}", file_.string());
            continue;
        }
        std::string key = text_column(s, 0);
        const sqlite3_int64 kind = sqlite3_column_type(s, 1) == SQLITE_INTEGER ? sqlite3_column_int64(s, 1) : 0;
        if (kind != static_cast<sqlite3_int64>(PrefKind::int32) && kind != static_cast<sqlite3_int64>(PrefKind::float32) &&
            kind != static_cast<sqlite3_int64>(PrefKind::text)) {
            log_engine("settings: ignoring {:?} in {}: unknown kind '{}'", key, file_.string(), text_column(s, 1));
            continue;
        }
        const auto pref_kind = static_cast<PrefKind>(kind);
        std::optional<PrefValue> value = value_from_row(s, pref_kind);
        if (!value) {
            log_engine("settings: {:?} in {} has no usable value of type {}; reads give the default", key, file_.string(),
                       kind_name(pref_kind));
            continue;
        }
        mirror_.load(std::move(key), std::move(*value));
    }
    if (rc == SQLITE_DONE) return Connect::ok;
    set_error(error, fmt::format("reading values: {}", sqlite3_errmsg(db)));
    return is_damage(rc) ? Connect::damaged : Connect::failed;
}

void SqliteStore::disconnect(bool keep_wal) {
    // Closing the last connection normally checkpoints the WAL into the main
    // file and deletes it; a damaged profile must be moved aside as it is.
    if (keep_wal && db_) sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    upsert_.reset();
    delete_all_.reset();
    if (db_) closed_changes_ += static_cast<std::uint64_t>(sqlite3_total_changes64(db_.get()));
    db_.reset();
}

std::uint64_t SqliteStore::committed_changes() const {
    return closed_changes_ + (db_ ? static_cast<std::uint64_t>(sqlite3_total_changes64(db_.get())) : 0);
}

int SqliteStore::upsert(std::string_view key, const PrefValue& value, std::string* error) {
    sqlite3_stmt* const s = upsert_.get();
    if (!s) {
        set_error(error, "the profile is closed");
        return SQLITE_MISUSE;
    }
    if (key.size() > INT_MAX) {
        set_error(error, "key too long");
        return SQLITE_TOOBIG;
    }
    // Bound, never spliced: keys and values are arbitrary player-facing text.
    // SQLITE_STATIC is safe because the bindings are cleared before returning.
    int rc = sqlite3_bind_text(s, 1, key.data() ? key.data() : "", static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, static_cast<int>(kind_of(value)));
    if (rc == SQLITE_OK) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            rc = sqlite3_bind_int(s, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            rc = sqlite3_bind_double(s, 4, static_cast<double>(*f));
        } else {
            const auto& text = std::get<std::string>(value);
            rc = text.size() > INT_MAX ? SQLITE_TOOBIG
                                       : sqlite3_bind_text(s, 5, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) set_error(error, sqlite3_errmsg(db_.get()));
    } else {
        set_error(error, sqlite3_errstr(rc));
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc;
}

bool SqliteStore::save_row(std::string_view key, const PrefValue& value) {
    std::string error;
    int rc = upsert(key, value, &error);
    if (rc != SQLITE_DONE && (is_damage(rc) || refuses_our_writes(rc)) && start_fresh_file(error)) {
        error.clear();
        rc = upsert(key, value, &error);
    }
    if (rc == SQLITE_DONE) return true;
    log_once(fmt::format("settings.write:{}:{}", file_.string(), key),
             fmt::format("settings: could not save {:?} to {}: {}; kept in memory, will retry", key, file_.string(),
                         error));
    return false;
}

// The file went bad while the game ran: set it aside as start-up would and
// carry on in a fresh file that gets every value of this run, so nothing the
// player earned is lost with it.
bool SqliteStore::start_fresh_file(const std::string& why) {
    if (fresh_starts_ >= kMaxFreshStarts) return false;
    ++fresh_starts_;
    disconnect(true);
    const std::string path = file_.string();
    fs::path moved;
    if (const auto err = move_aside(file_, moved)) {
        log_engine("settings: profile {} became unusable ({}) and could not be moved aside: {}; values stay in memory",
                   path, why, *err);
        return false;
    }
    std::string reason;
    if (connect(&reason) != Connect::ok) {
        disconnect(false);
        log_engine("settings: profile {} became unusable ({}); moved it to {} but cannot start a fresh one: {}", path,
                   why, moved.string(), reason);
        return false;
    }
    const StoreStatus saved = mirror_.resave_all([this](std::string_view key, const PrefValue& value) {
        return upsert(key, value, nullptr) == SQLITE_DONE;
    });
    log_engine("settings: profile {} became unusable ({}); moved it to {} and saved this run's values in a fresh "
               "profile{}",
               path, why, moved.string(), saved == StoreStatus::ok ? "" : " (some are still unsaved and retried)");
    return true;
}

// The callback captures this and is passed straight to a mirror call, which uses it during that
// call and does not keep it.
PrefMirror::Writer SqliteStore::writer() {
    return [this](std::string_view key, const PrefValue& value) { return save_row(key, value); };
}

int SqliteStore::get_int(std::string_view key, int def) { return mirror_.read_int(key, def); }
float SqliteStore::get_float(std::string_view key, float def) { return mirror_.read_float(key, def); }
std::string SqliteStore::get_string(std::string_view key, std::string_view def) {
    return mirror_.read_string(key, def);
}

StoreStatus SqliteStore::set_int(std::string_view key, int v) { return mirror_.write(key, v, writer()); }
StoreStatus SqliteStore::set_float(std::string_view key, float v) { return mirror_.write(key, v, writer()); }
StoreStatus SqliteStore::set_string(std::string_view key, std::string_view v) {
    return mirror_.write(key, std::string(v), writer());
}

bool SqliteStore::has_key(std::string_view key) { return mirror_.contains(key); }

StoreStatus SqliteStore::flush() {
    const StoreStatus status = mirror_.flush(writer());
    if (!db_) return StoreStatus::write_failed;
    // Same as PRAGMA wal_checkpoint(PASSIVE): never waits on other connections.
    const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (is_damage(rc) && start_fresh_file(sqlite3_errmsg(db_.get()))) return mirror_.flush(writer());
    if (rc != SQLITE_OK) {
        log_once(fmt::format("settings.checkpoint:{}", file_.string()),
                 fmt::format("settings: checkpoint of {} failed: {}", file_.string(), sqlite3_errmsg(db_.get())));
    }
    return status;
}

void SqliteStore::clear() {
    // Emptying the mirror also drops unsaved values, so a later flush cannot bring back keys from
    // before the wipe.
    mirror_.clear();
    sqlite3_stmt* const s = delete_all_.get();
    if (!s) return;
    if (sqlite3_step(s) != SQLITE_DONE) {
        log_engine("settings: clearing {} failed: {}", file_.string(), sqlite3_errmsg(db_.get()));
    }
    // Needed after success and failure alike, so that the statement ends and can be run again.
    sqlite3_reset(s);
}

}  // namespace mf
