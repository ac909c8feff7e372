// Tampered profiles. Rows are written straight into profile.sqlite (wrong
// types, NULL, extremes, odd strings), then the real game starts on it, goes
// through the menu, plays mission 1 to its end and goes home. Nothing may
// crash, every use site must fall back to a safe value, and rows the game had
// no reason to write must still be in the file exactly as they were.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/session.hpp"
#include "support/temp_dir.hpp"
#include "support/process.hpp"
#include "engine/console/console.hpp"
#include "engine/base/log.hpp"
#include "engine/math/format.hpp"
#include "engine/store/pref_mirror.hpp"
#include "engine/store/sqlite_store.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/profile/Profile.hpp"
#include "game/profile/ProfileKeys.hpp"
#include "support/console_session.hpp"
#include "support/raw_db.hpp"

namespace {

namespace fs = std::filesystem;
namespace keys = game::keys;
using mf::test::TempDir;

using mf::test::RawDb;
using mf::test::exec;
using mf::test::open_raw;
using mf::test::read_bytes;
using mf::test::write_bytes;

// One column value as SQLite holds it.
using Cell = std::variant<std::monostate, long long, double, std::string>;

// Compares storage class as well as value: integer 1 and float 1.0 differ because the variant
// index differs. That is what lets the test notice a row rewritten with the right number in the
// wrong type.
bool same_cell(const Cell& a, const Cell& b) {
    // SQLite stores a NaN as NULL.
    const auto nan = [](const Cell& c) { return std::holds_alternative<double>(c) && std::isnan(std::get<double>(c)); };
    // A NaN that was written comes back as NULL, so a NaN on either side matches a NaN or a NULL
    // on the other. This has to run before the index check, which would call double and monostate
    // different.
    if (nan(a) || nan(b)) {
        return (nan(a) || std::holds_alternative<std::monostate>(a)) && (nan(b) || std::holds_alternative<std::monostate>(b));
    }
    if (a.index() != b.index()) return false;
    if (const auto* d = std::get_if<double>(&a)) {
        const double e = std::get<double>(b);
        return *d == e || (std::isnan(*d) && std::isnan(e));
    }
    return a == b;
}

// Failure text only. Strings over 40 characters are cut to their first 20 plus the length, so the
// 200000-character tamper does not flood the log.
std::string describe(const Cell& c) {
    if (std::holds_alternative<std::monostate>(c)) return "NULL";
    if (const auto* i = std::get_if<long long>(&c)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&c)) return fmt::format("{}", *d);
    const auto& s = std::get<std::string>(c);
    return s.size() > 40 ? fmt::format("'{}...' ({} chars)", s.substr(0, 20), s.size()) : "'" + s + "'";
}

// The value columns of one prefs row, without its key. A default Cell holds monostate, so every
// `{}` in the row tables below means NULL in that column.
struct Row {
    Cell kind, ival, fval, sval;
};

std::string describe(const Row& r) {
    return fmt::format("kind={} ival={} fval={} sval={}", describe(r.kind), describe(r.ival), describe(r.fval),
                       describe(r.sval));
}

bool same_row(const Row& a, const Row& b) {
    return same_cell(a.kind, b.kind) && same_cell(a.ival, b.ival) && same_cell(a.fval, b.fval) &&
           same_cell(a.sval, b.sval);
}

// SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the Cell need not outlive the
// call. The explicit byte count keeps the whole string, and an empty string stays an empty text,
// not a NULL. Parameter numbers start at 1 here, while column() counts from 0.
void bind(sqlite3_stmt* s, int col, const Cell& c) {
    if (const auto* i = std::get_if<long long>(&c)) sqlite3_bind_int64(s, col, *i);
    else if (const auto* d = std::get_if<double>(&c)) sqlite3_bind_double(s, col, *d);
    else if (const auto* t = std::get_if<std::string>(&c))
        sqlite3_bind_text(s, col, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(s, col);
}

// Reads by the type SQLite actually stored, not by the column's declared type, so text sitting in
// the integer column comes back as text. A type with no case of its own, such as a blob, reads as
// NULL.
Cell column(sqlite3_stmt* s, int col) {
    switch (sqlite3_column_type(s, col)) {
        case SQLITE_INTEGER: return static_cast<long long>(sqlite3_column_int64(s, col));
        case SQLITE_FLOAT: return sqlite3_column_double(s, col);
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            // The byte count is asked for after the text, so it is the length of that UTF-8 form,
            // and building from pointer and length does not stop at an embedded zero byte.
            return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
        }
        default: return std::monostate{};
    }
}

// Writes the row past the game's store, so values the store itself would not write can get in. A
// failed ASSERT leaves only this helper, not the calling test. The step is merely EXPECTed so that
// the statement is still finalized after a refusal.
void put_row(sqlite3* db, const std::string& key, const Row& r) {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)",
                                 -1, &s, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bind(s, 2, r.kind);
    bind(s, 3, r.ival);
    bind(s, 4, r.fval);
    bind(s, 5, r.sval);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << key << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(s);
}

// An empty result means the key has no row, which callers report as "lost"; a row full of NULLs is
// still a row. EXPECT is used because gtest's ASSERT macros need a function that returns void.
std::optional<Row> get_row(sqlite3* db, const std::string& key) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT kind, ival, fval, sval FROM prefs WHERE key = ?1", -1, &s, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Row> row;
    if (sqlite3_step(s) == SQLITE_ROW) row = Row{column(s, 0), column(s, 1), column(s, 2), column(s, 3)};
    sqlite3_finalize(s);
    return row;
}

// The kind numbers as the file holds them, taken from the store's enum so that the two cannot
// drift apart. They are long long because that is the Cell alternative for an SQLite integer.
constexpr long long kInt = static_cast<long long>(mf::PrefKind::int32);
constexpr long long kFloat = static_cast<long long>(mf::PrefKind::float32);
constexpr long long kText = static_cast<long long>(mf::PrefKind::text);

// A stored value and what the game may make of it: the int or float a read
// yields, or nothing when the row is unusable as that type.
struct Tamper {
    const char* name;
    Row row;
    std::optional<int> as_int;
    std::optional<float> as_float;
};

// Built once and kept for the whole run, because the test holds pointers to the elements. A row
// has at most one usable type: an int row gives no float and the other way round. An integer
// beyond 32 bits or a double beyond float range is unusable and not clamped, while a stored
// infinity is a readable float that the place using it must reject.
const std::vector<Tamper>& tampers() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr float finf = std::numeric_limits<float>::infinity();
    constexpr float fmax = std::numeric_limits<float>::max();
    static const std::vector<Tamper> list = {
        {"good int", {kInt, 5LL, {}, {}}, 5, {}},
        {"good float", {kFloat, {}, 2.5, {}}, {}, 2.5f},
        {"digits as text", {kText, {}, {}, std::string("999")}, {}, {}},
        {"text in the int column", {kInt, std::string("many"), {}, {}}, {}, {}},
        {"text in the float column", {kFloat, {}, std::string("half"), {}}, {}, {}},
        {"NULL int", {kInt, {}, {}, {}}, {}, {}},
        {"NULL float (NaN)", {kFloat, {}, std::nan(""), {}}, {}, {}},
        {"kind as text", {std::string("int"), 3LL, 3.0, std::string("3")}, {}, {}},
        {"negative int", {kInt, -7LL, {}, {}}, -7, {}},
        {"negative float", {kFloat, {}, -5.0, {}}, {}, -5.f},
        {"int64 max", {kInt, std::numeric_limits<long long>::max(), {}, {}}, {}, {}},
        {"int32 max", {kInt, static_cast<long long>(INT_MAX), {}, {}}, INT_MAX, {}},
        {"int32 min", {kInt, static_cast<long long>(INT_MIN), {}, {}}, INT_MIN, {}},
        {"1e308", {kFloat, {}, 1e308, {}}, {}, {}},
        {"float max", {kFloat, {}, static_cast<double>(fmax), {}}, {}, fmax},
        {"inf", {kFloat, {}, inf, {}}, {}, finf},
        {"-inf", {kFloat, {}, -inf, {}}, {}, -finf},
        {"int where a float goes", {kInt, 4LL, {}, {}}, 4, {}},
        {"out-of-range index", {kInt, 99LL, {}, {}}, 99, {}},
        {"empty string", {kText, {}, {}, std::string()}, {}, {}},
        {"long string", {kText, {}, {}, std::string(200000, 'x')}, {}, {}},
        {"unknown kind", {99LL, 1LL, 1.0, std::string("x")}, {}, {}},
    };
    return list;
}

// How the mission-1 flow (10 kills, one headshot, home) treats a key.
enum class Use {
    kept,           // read at most: the row stays as it was
    reward,         // "TotalDoller": balance + 32
    balance_shown,  // "TotalMedal": shown, not written
    stock,          // written back as the (non-negative) balance
    unlock,         // raised to 2 when at most 1
    counter10,      // +10
    counter1,       // +1
    best10,         // raised to 10 when below
    set10,          // 10
    time,           // + the mission time
    sensitivity,    // mirrored, checked, never written
    menu_one,       // written 1 at every menu start
    first_run,      // written `def` when `trigger` (itself when empty) was absent
    launch,         // + 1 per launch (absent reads 1)
    up_flag,        // 1 (back from the upgrade button) becomes 2
    owned_level,    // 1 when the weapon is owned and had no level
    progress,       // recomputed from the statistics: an int row
    primary_kills,  // +10 when the primary weapon (the one in hand) is shop weapon 0
};

// `def` is the value expected when the game fills the row in. `trigger` names another key whose
// state decides what happens to this one: its presence for first_run and sensitivity, its value
// for owned_level and progress.
struct Key {
    std::string name;
    Use use;
    long long def = 0;
    std::string trigger;
};

// Ties each key to the rule its row must follow. A trigger has to be listed as a key itself, since
// the test looks its state up by name. Keys for mission 2, the AK47 and the distance shot stand
// beside the mission 1 ones to show that the mission touches only its own rows.
std::vector<Key> catalogue() {
    std::vector<Key> list = {
        {std::string(keys::TotalDoller), Use::reward},
        {std::string(keys::TotalMedal), Use::balance_shown},
        {std::string(keys::TotalGarnade), Use::stock},
        {std::string(keys::TotalArmor), Use::stock},
        {std::string(keys::Total_unlock_levels), Use::unlock},
        {std::string(keys::IsRate), Use::kept},
        {std::string(keys::up), Use::up_flag},
        {std::string(keys::TutotialComplete), Use::menu_one},
        {std::string(keys::upgradegrenade), Use::kept},
        {std::string(keys::upgradearmor), Use::kept},
        {std::string(keys::Primary), Use::first_run, 0},
        {std::string(keys::Secandary), Use::first_run, 1, std::string(keys::Primary)},
        {std::string(keys::TotalKillsAllMissions), Use::counter10},
        {std::string(keys::TotalTimePlayed), Use::time},
        {std::string(keys::sound), Use::first_run, 1},
        {std::string(keys::music), Use::first_run, 1, std::string(keys::sound)},
        {std::string(keys::autoshoot), Use::first_run, 1, std::string(keys::sound)},
        {std::string(keys::lowquality), Use::first_run, 1, std::string(keys::sound)},
        {std::string(keys::sensivity), Use::sensitivity, 0, std::string(keys::sound)},
        {std::string(keys::launchCounter), Use::launch},
        {keys::TotalEnemyInMission(1), Use::set10},
        {keys::BestKillsInMission(1), Use::best10},
        {keys::KillsByWeapon("Sniper"), Use::primary_kills},
        {keys::TotalShot("HeadShot"), Use::counter1},
        {keys::TotalEnemyInMission(2), Use::kept},
        {keys::BestKillsInMission(2), Use::kept},
        {keys::KillsByWeapon("AK47"), Use::kept},
        {keys::TotalShot("Distance Shot"), Use::kept},
    };
    // Weapons 0 and 1 have their bought flag set at every menu start, while weapon 6 keeps
    // whatever its row says, so both ways of owning a weapon are covered.
    for (int i : {0, 1, 6}) {
        list.push_back({keys::Star(i), Use::first_run, 2});
        list.push_back({keys::IsGunBuyed(i), i < 2 ? Use::menu_one : Use::kept});
        list.push_back({keys::upgrade(i), Use::owned_level, 1, keys::IsGunBuyed(i)});
        list.push_back({keys::PlusRange(i), Use::kept});
        list.push_back({keys::PlusDamage(i), Use::kept});
        list.push_back({keys::PlusAccuracy(i), Use::kept});
    }
    // One quest inside the recomputed range and one just past its end: quest 1 may be rewritten,
    // quest 100 must stay as it was.
    for (int q : {1, 100}) {
        list.push_back({keys::TaskCompleted(q), Use::kept});
        // The page recomputes quests 0..99 that were not collected.
        list.push_back({keys::TempPercentage(q), q < 100 ? Use::progress : Use::kept, 0, keys::TaskCompleted(q)});
    }
    return list;
}

// Expected sums are formed in long long and then clamped, so the test itself cannot overflow:
// INT_MAX + 10 becomes INT_MAX, and -7 + 10 is simply 3.
long long saturated(long long v) { return std::clamp<long long>(v, INT_MIN, INT_MAX); }

// A game session on a profile directory, driven through its console.
class Game : public mf::test::ConsoleSession {
public:
    explicit Game(const fs::path& dir) : ConsoleSession(on(dir)) {}

private:
    // Static because it runs to build the argument of the base constructor, before the object
    // exists.
    static mf::app::Options on(const fs::path& dir) {
        mf::app::Options o;
        o.profile_dir = dir;
        return o;
    }
};

// Menu, mission 1 with its ten kills and a headshot, the result panel, home.
struct Shown {
    std::string cash, medal, garnade, armor;
    float sensitivity = 0;
};

// The order matters. The HUD texts are read before the kills, so they show the balances as loaded
// and not yet the reward. One headshot call and ten kills then give the +1 and +10 that the Use
// rules expect, and the wait lets the result panel come up before Home is pressed.
Shown play_mission_one(Game& g) {
    Shown shown;
    g.run("frames 3");
    const auto record = nlohmann::json::parse(g.run("record"), nullptr, false);
    EXPECT_TRUE(record.is_object());
    // A missing entry gives -1, which lies outside the accepted range of 0 to 10 and so can never
    // match the expected value.
    shown.sensitivity = record.value("Sensitivity", -1.f);
    g.run("press Canvas/MainMenu/Play; press \"Canvas/LevelSelection/Scroll/Levels/Level 1\"; frames 3");
    shown.cash = g.run("get HUD/Menu_main/TxtCash Text text");
    shown.medal = g.run("get HUD/Menu_main/TxtMedal Text text");
    shown.garnade = g.run("get HUD/Menu_main/TxtGarnade Text text");
    shown.armor = g.run("get HUD/Menu_main/TxtArmor Text text");
    g.run("frames 5; call GP_Manager GP_manager SaveTotalHeadShoot \"HeadShot\"; kill 10; wait 3");
    EXPECT_EQ(g.run("active HUD/Gamecompleted"), "true");
    g.run("press HUD/Gamecompleted/Home; frames 3");
    return shown;
}

TEST(ProfileTamper, EveryKeySurvivesTamperedValuesThroughAWholeMission) {
    const std::vector<Key> keys_ = catalogue();
    const auto& list = tampers();
    // A fixed seed makes the pairing repeat from run to run. Another standard library may map the
    // generator's numbers to different offsets, but the full coverage below does not depend on
    // which offsets come out.
    const unsigned seed = 20261223;
    std::mt19937 rng(seed);
    // Each round gives every key a different tamper; over all rounds each key
    // meets every tamper once, in a seeded order.
    std::vector<std::size_t> offset(keys_.size());
    for (auto& o : offset) o = std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng);
    // Rows under names the catalogue does not list. They must come through each round unchanged,
    // whatever the game saves around them.
    const std::vector<std::pair<std::string, Row>> sentinels = {
        {"Sentinel int", {kInt, 41LL, {}, {}}},
        {"Sentinel float", {kFloat, {}, 2.25, {}}},
        {"Sentinel text", {kText, {}, {}, std::string("keep me = 'quoted'")}},
    };

    // One round for each tamper, each with a fresh directory, so nothing written in one round
    // reaches the next.
    for (std::size_t round = 0; round < list.size(); ++round) {
        SCOPED_TRACE(fmt::format("seed {} round {}", seed, round));
        const TempDir dir("tamper");
        const fs::path file = dir.path() / mf::SqliteStore::file_name;
        { ASSERT_NE(mf::SqliteStore::open(dir.path()), nullptr); }  // our table layout
        std::vector<const Tamper*> given(keys_.size());
        {
            // The raw connection lives only in this block, so it is closed before the store and
            // the game open the same file.
            const RawDb db = open_raw(file);
            for (std::size_t k = 0; k < keys_.size(); ++k) {
                // The index wraps round the list. With 22 tampers, a key with offset 20 gets
                // number 20 in round 0, 21 in round 1 and 0 in round 2, and so meets each of them
                // exactly once.
                given[k] = &list[(offset[k] + round) % list.size()];
                put_row(db.get(), keys_[k].name, given[k]->row);
            }
            for (const auto& [key, row] : sentinels) put_row(db.get(), key, row);
        }

        // What the store makes of each tampered row decides what a first run writes.
        std::map<std::string, bool> present;
        // Taken from the store before the game runs, because afterwards the first-run writes would
        // hide which keys had been absent.
        std::map<std::string, int> read_as;
        {
            const mf::LogCapture quiet;
            auto store = mf::SqliteStore::open(dir.path());
            ASSERT_NE(store, nullptr);
            for (const Key& key : keys_) {
                present[key.name] = store->has_key(key.name);
                // The launch counter is read with the default 1 used by the game, so an unusable
                // row leads to an expected 2 after this launch. For the other keys an unusable row
                // reads as 0.
                read_as[key.name] = store->get_int(key.name, key.use == Use::launch ? 1 : 0);
            }
        }

        Shown shown;
        {
            const mf::LogCapture log;
            // The session ends with this block, so the file is examined only after the game has
            // let go of it.
            Game g(dir.path());
            EXPECT_EQ(g.startup_messages(), "");  // odd rows are not a damaged file
            shown = play_mission_one(g);
        }

        // What the game showed and used.
        const auto int_of = [&](const std::string& key) -> std::optional<int> {
            for (std::size_t k = 0; k < keys_.size(); ++k)
                if (keys_[k].name == key) return given[k]->as_int;
            return std::nullopt;
        };
        // Unusable and negative values both show as 0: the text "999" gives 0, -7 gives 0, and 99
        // gives 99.
        const auto balance = [&](std::string_view key) { return std::max(int_of(std::string(key)).value_or(0), 0); };
        EXPECT_EQ(shown.cash, std::to_string(balance(keys::TotalDoller)));
        EXPECT_EQ(shown.medal, std::to_string(balance(keys::TotalMedal)));
        EXPECT_EQ(shown.garnade, mf::pad2(balance(keys::TotalGarnade)));
        EXPECT_EQ(shown.armor, mf::pad2(balance(keys::TotalArmor)));
        {
            const Tamper* t = nullptr;
            for (std::size_t k = 0; k < keys_.size(); ++k)
                if (keys_[k].name == keys::sensivity) t = given[k];
            // A row without a usable float falls back to 1, and so does a float that is not finite
            // or lies outside 0 to 10. So 2.5 is used as it is, while -5, infinity and the integer
            // 4 all end up as 1.
            const float s = t->as_float.value_or(1.f);
            const float expected = std::isfinite(s) && s >= 0.f && s <= 10.f ? s : 1.f;
            EXPECT_EQ(shown.sensitivity, expected) << t->name;
        }

        // What the file holds afterwards.
        const RawDb db = open_raw(file);
        // Compares the whole row, so a save must also clear the columns it does not use. The "kind
        // as text" tamper, for one, leaves 3.0 and "3" there, and both must be NULL after an int
        // is written. The ASSERT leaves only the lambda, so the remaining keys are still checked.
        const auto expect_int = [&](const Key& key, long long expected, const Tamper& t) {
            const auto row = get_row(db.get(), key.name);
            ASSERT_TRUE(row) << key.name << " lost (" << t.name << ")";
            EXPECT_TRUE(same_row(*row, Row{kInt, expected, {}, {}}))
                << key.name << " (" << t.name << "): " << describe(*row) << ", expected " << expected;
        };
        for (std::size_t k = 0; k < keys_.size(); ++k) {
            const Key& key = keys_[k];
            const Tamper& t = *given[k];
            // Unusable rows count as 0 here. The int64 maximum is one of them, so a +10 counter
            // that held it must end at 10 and not at a clamped maximum.
            const long long stored = t.as_int.value_or(0);
            const auto kept = [&] {
                const auto row = get_row(db.get(), key.name);
                ASSERT_TRUE(row) << key.name << " lost (" << t.name << ")";
                EXPECT_TRUE(same_row(*row, t.row))
                    << key.name << " (" << t.name << ") was rewritten: " << describe(*row);
            };
            // A key without a trigger is its own trigger. "music", for example, gets its default
            // only if "sound" was absent, even when its own row is unusable.
            const bool trigger_absent = !present[key.trigger.empty() ? key.name : key.trigger];
            switch (key.use) {
                case Use::menu_one: expect_int(key, 1, t); break;
                // If the trigger was present but this key read as absent, neither a default nor
                // the old row is demanded, so that combination goes unchecked.
                case Use::first_run:
                    if (trigger_absent) expect_int(key, key.def, t);
                    else if (present[key.name]) kept();
                    break;
                // A stored 5 becomes 6, and INT_MAX stays where it is.
                case Use::launch: expect_int(key, saturated(static_cast<long long>(read_as[key.name]) + 1), t); break;
                case Use::up_flag:
                    if (read_as[key.name] == 1) expect_int(key, 2, t);
                    else kept();
                    break;
                // Weapons 0 and 1 count as owned whatever their flag held, because the menu sets
                // it to 1; weapon 6 is owned only if its flag read exactly 1. A level that is
                // already present is left alone, even an odd one such as 99.
                case Use::owned_level:
                    if (!present[key.name] && (read_as[key.trigger] == 1 || key.trigger == keys::IsGunBuyed(0) ||
                                               key.trigger == keys::IsGunBuyed(1)))
                        expect_int(key, key.def, t);
                    else kept();
                    break;
                case Use::progress: {
                    // Any non-zero flag counts as collected, so -7 keeps the row just as 5 does.
                    if (read_as[key.trigger] != 0) {
                        kept();
                        break;
                    }
                    const auto row = get_row(db.get(), key.name);
                    ASSERT_TRUE(row) << key.name << " lost (" << t.name << ")";
                    // Only the kind is checked. The percentage comes from statistics that are
                    // themselves tampered with differently in each round.
                    EXPECT_TRUE(same_cell(row->kind, kInt)) << key.name << ": " << describe(*row);
                    break;
                }
                // A value out of range is corrected only in memory: a stored -5 is used as 1, yet
                // the row must still say -5 unless the first-run defaults were written.
                case Use::sensitivity:
                    if (trigger_absent) {
                        const auto row = get_row(db.get(), key.name);
                        ASSERT_TRUE(row) << key.name << " lost (" << t.name << ")";
                        EXPECT_TRUE(same_row(*row, Row{kFloat, {}, 1.0, {}})) << key.name << ": " << describe(*row);
                    } else {
                        kept();
                    }
                    break;
                // The kills go to the weapon in hand. A Primary of 4 or 5 names another weapon, so
                // this row stays. Values outside 1 to 6, such as 99, -7 or an unusable row read as
                // 0, leave weapon 0 in hand and its count gains 10.
                case Use::primary_kills: {
                    const int primary = read_as[std::string(keys::Primary)];
                    if (primary > 0 && primary < 7) kept();
                    else expect_int(key, saturated(stored + 10), t);
                    break;
                }
                case Use::kept:
                case Use::balance_shown: kept(); break;
                // A negative balance is raised to 0 before the reward is added, so -7 ends at 32
                // and 5 at 37. The plain counters further down do add to a negative value: -7
                // becomes 3.
                case Use::reward: expect_int(key, saturated(std::max(stored, 0LL) + 32), t); break;
                // The row is saved even when its amount does not change, so a text or NULL row
                // must come back as a proper int row holding 0.
                case Use::stock: expect_int(key, std::max(stored, 0LL), t); break;
                // 5 and 99 are above 1 and stay untouched; -7 and the unusable rows become 2.
                case Use::unlock:
                    if (t.as_int && *t.as_int > 1) {
                        kept();
                    } else {
                        expect_int(key, 2, t);
                    }
                    break;
                case Use::counter10: expect_int(key, saturated(stored + 10), t); break;
                case Use::counter1: expect_int(key, saturated(stored + 1), t); break;
                // A best of 99 stands, while 5, -7 or an unusable row gives way to this mission's
                // 10.
                case Use::best10:
                    if (t.as_int && *t.as_int >= 10) {
                        kept();
                    } else {
                        expect_int(key, 10, t);
                    }
                    break;
                case Use::set10: expect_int(key, 10, t); break;
                case Use::time: {
                    const auto row = get_row(db.get(), key.name);
                    ASSERT_TRUE(row);
                    // The starting point goes through the game's own clean-up of a stored time, so
                    // the bounds below are measured from the value the game really adds to.
                    const float base = game::profile::time_played(t.as_float.value_or(0.f));
                    ASSERT_TRUE(std::holds_alternative<double>(row->fval)) << t.name << ": " << describe(*row);
                    const double after = std::get<double>(row->fval);
                    EXPECT_TRUE(std::isfinite(after)) << t.name;
                    EXPECT_GE(after, base) << t.name;
                    EXPECT_LE(after, static_cast<double>(base) + 60.0) << t.name;
                    // A float's steps widen as it grows, and at the float maximum a few seconds
                    // vanish in rounding. Strict growth is therefore asked for only below a
                    // million, where a step is at most 0.0625.
                    if (base < 1e6f) {
                        EXPECT_GT(after, base) << t.name;  // the mission's seconds were added
                    }
                    break;
                }
            }
        }
        for (const auto& [key, row] : sentinels) {
            const auto now = get_row(db.get(), key);
            ASSERT_TRUE(now) << key;
            EXPECT_TRUE(same_row(*now, row)) << key << ": " << describe(*now);
        }
    }
}

// ---------------------------------------------------------------------------
// Profile files the store cannot use as they are.

// Every row the player's file held is in `after` unchanged (writes the game
// made before a save was refused may have added rows). A file whose rows
// cannot be listed must be the same bytes.
bool rows_kept(const std::string& before_bytes, const fs::path& after, const fs::path& scratch) {
    if (read_bytes(after) == before_bytes) return true;
    { std::ofstream(scratch, std::ios::binary) << before_bytes; }
    const RawDb before = open_raw(scratch);
    const RawDb now = open_raw(after);
    sqlite3_stmt* s = nullptr;
    // The bytes already differ at this point, so an original whose keys cannot be listed leaves
    // nothing to compare and counts as altered.
    if (sqlite3_prepare_v2(before.get(), "SELECT key FROM prefs", -1, &s, nullptr) != SQLITE_OK) return false;
    bool kept = true;
    int rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const auto a = get_row(before.get(), key), b = get_row(now.get(), key);
        // Looks only for the original's rows in the later file; extra rows there do not matter,
        // but a missing or changed one does.
        kept = kept && a && b && same_row(*a, *b);
        ++rows;
    }
    sqlite3_finalize(s);
    // A listing that gave no rows at all, for instance because its first step failed, proves
    // nothing and is not accepted.
    return kept && rows > 0;
}

// SQLite's companion files start with the same name, so they are left out and one set-aside
// profile counts once.
std::vector<fs::path> moved_aside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("profile.sqlite.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm") &&
            !name.ends_with("-journal"))
            found.push_back(e.path());
    }
    return found;
}

// The hundred notes bring about 20000 bytes of text, which spreads the file over several pages and
// gives the damage cases something to hit. The flush must succeed before a case starts altering
// the file.
void make_profile(const fs::path& dir, int dollars) {
    auto store = mf::SqliteStore::open(dir);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->set_int(keys::TotalDoller, dollars), mf::StoreStatus::ok);
    for (int i = 0; i < 100; ++i) store->set_string(fmt::format("Notes {}", i), std::string(200, 'n'));
    ASSERT_EQ(store->flush(), mf::StoreStatus::ok);
}

std::vector<std::string> lines_with(const std::string& text, std::string_view needle) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos) out.push_back(line);
    return out;
}

// Each case builds a profile in an empty directory, then the real executable plays the mission on
// it and is started a second time. What is checked is the exit status, the balance, the set-aside
// file and whether the second start finds a profile it can use.
TEST(ProfileTamper, UnusableProfileFilesAreKeptAndTheGameRunsOnDefaults) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;
        bool moved;      // the file is set aside (and said so) for a fresh profile
        int dollars;     // the balance the game starts from
    };
    const std::vector<Case> cases = {
        {"not a database",
         [](const fs::path& dir) { write_bytes(dir / "profile.sqlite", std::string(5000, '\x7f') + "Marrowfall"); },
         true, 0},
        {"truncated",
         [](const fs::path& dir) {
             make_profile(dir, 700);
             const std::string bytes = read_bytes(dir / "profile.sqlite");
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Half the file plus 100 bytes ends in the middle of a page, so the last page is torn
             // as well as the later ones missing.
             write_bytes(dir / "profile.sqlite", bytes.substr(0, bytes.size() / 2 + 100));
         },
         true, 0},
        {"table missing",
         [](const fs::path& dir) {
             const RawDb db = open_raw(dir / "profile.sqlite");
             // A sound database that merely lacks the game's table: the table has to be added
             // beside `scores`, not in a new file.
             exec(db.get(), "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('me', 3)");
         },
         false, 0},
        {"extra nullable column",
         [](const fs::path& dir) {
             make_profile(dir, 700);
             const RawDb db = open_raw(dir / "profile.sqlite");
             // An insert that does not name this column simply leaves it NULL, so saves go on
             // working and the 700 is kept.
             exec(db.get(), "ALTER TABLE prefs ADD COLUMN note TEXT");
         },
         false, 700},
        {"extra column that must be filled",  // it would refuse every save
         [](const fs::path& dir) {
             const RawDb db = open_raw(dir / "profile.sqlite");
             // `owner` is NOT NULL and has no default, so an insert that does not name it fails.
             // The file is set aside at once, which is why the balance starts from 0 and not from
             // the stored 700.
             exec(db.get(),
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, fval REAL, "
                  "sval TEXT, owner TEXT NOT NULL);"
                  "INSERT INTO prefs VALUES('TotalDoller', 1, 700, NULL, NULL, 'me')");
         },
         true, 0},
        {"damaged key index",  // passes a quick check, then refuses every save
         [](const fs::path& dir) {
             make_profile(dir, 700);
             mf::test::damage_key_index(dir / "profile.sqlite");
         },
         true, 0},
        // Schemas that refuse the game's saves: set aside at the first refused
        // save, with every value the game had read kept in the fresh file.
        {"check constraint",
         [](const fs::path& dir) {
             make_profile(dir, 700);
             // The forbidden 732 is exactly 700 plus the reward of 32, so the file loads and takes
             // other saves until the reward itself is refused. The temporary connection stays open
             // until the whole exec call is done.
             exec(open_raw(dir / "profile.sqlite").get(),
                  "ALTER TABLE prefs RENAME TO old; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                  "kind INTEGER NOT NULL, ival INTEGER CHECK(ival <> 732), fval REAL, sval TEXT); "
                  "INSERT INTO prefs SELECT * FROM old; DROP TABLE old");
         },
         true, 700},
        {"trigger",
         [](const fs::path& dir) {
             make_profile(dir, 700);
             // Aborts every UPDATE of an existing row while plain inserts of new keys still pass,
             // so the set-aside file may have gained rows but cannot have had a value updated.
             exec(open_raw(dir / "profile.sqlite").get(),
                  "CREATE TRIGGER keep BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'frozen'); END");
         },
         true, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir("tamper_file");
        c.make(dir.path());
        // Read before the first start, as the yardstick for what the set-aside file must still
        // contain.
        const std::string original = read_bytes(dir.path() / "profile.sqlite");

        // A separate process turns a crash into an exit status and puts its messages in `err`,
        // where a crash inside the test program would end the remaining cases too.
        const mf::test::ProcessResult r = mf::test::run_process(
            {MF_MARROWFALL_EXE, "--headless", "--profile-dir", dir.path().string(), "--exec",
             "frames 3; press Canvas/MainMenu/Play; press \"Canvas/LevelSelection/Scroll/Levels/Level 1\"; frames 3; kill 10; wait 3; press HUD/Gamecompleted/Home; frames 3; "
             "pref TotalDoller"});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        // The undefined-behaviour sanitizer can print its report and let the program carry on to a
        // normal exit, so the exit status alone would not show it.
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        // The mission's reward lands on the balance the game started from.
        EXPECT_EQ(r.out, std::to_string(c.dollars + 32) + "\n") << r.err;

        const std::vector<fs::path> moved = moved_aside(dir.path());
        if (c.moved) {
            ASSERT_EQ(moved.size(), 1u);
            // The scratch copy is named so that moved_aside() does not pick it up, which keeps the
            // count after the second start comparable.
            EXPECT_TRUE(rows_kept(original, moved[0], dir.path() / "original.copy")) << "the player's file was altered";
            EXPECT_EQ(lines_with(r.err, moved[0].string()).size(), 1u) << r.err;  // said once
        } else {
            EXPECT_TRUE(moved.empty());
        }
        // A second start finds what the first one saved.
        const mf::test::ProcessResult again = mf::test::run_process(
            {MF_MARROWFALL_EXE, "--headless", "--profile-dir", dir.path().string(), "--exec", "pref TotalDoller"});
        EXPECT_EQ(again.exit_status, 0) << again.err;
        // The same balance again shows that the reward reached the disk and that a mere start does
        // not add to it.
        EXPECT_EQ(again.out, std::to_string(c.dollars + 32) + "\n") << again.err;
        // The fresh profile has to be one the game accepts; a second set-aside file would mean
        // that each start throws the profile away again.
        EXPECT_EQ(moved_aside(dir.path()).size(), moved.size());
        if (std::string(c.name) == "table missing") {
            const RawDb db = open_raw(dir.path() / "profile.sqlite");
            sqlite3_stmt* s = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT points FROM scores WHERE name = 'me'", -1, &s, nullptr),
                      SQLITE_OK);
            EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(s, 0), 3);  // other tables are left alone
            sqlite3_finalize(s);
        }
    }
}

}  // namespace
