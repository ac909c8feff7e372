#pragma once
// Direct access to profile files for tests that craft, damage or inspect them
// behind the store's back.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace mf::test {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using RawDb = std::unique_ptr<sqlite3, DbCloser>;

// A second, plain connection to the file.
inline RawDb open_raw(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK) << file;
    return RawDb(db);
}

inline void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

inline std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Pages of a profile file, read through a plain connection.
struct PrefsPages {
    int page_size = 0;
    int table_root = 0;
    int index_root = 0;  // the key's index
};

inline PrefsPages prefs_pages(const std::filesystem::path& file) {
    const RawDb db = open_raw(file);
    PrefsPages pages;
    const auto int_of = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        int v = 0;
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr), SQLITE_OK) << sql;
        if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        EXPECT_GT(v, 0) << sql;
        return v;
    };
    pages.page_size = int_of("PRAGMA page_size");
    pages.table_root = int_of("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
    pages.index_root = int_of("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'prefs'");
    return pages;
}

// Copies the prefs table's root page over its key index's root page, in the
// main file: the damage a quick check does not see, and every later write
// runs into. The file must hold everything (no pending -wal).
inline void damage_key_index(const std::filesystem::path& file) {
    const PrefsPages p = prefs_pages(file);
    std::string bytes = read_bytes(file);
    const auto at = [&](int page) { return static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(p.page_size); };
    ASSERT_GE(bytes.size(), at(std::max(p.table_root, p.index_root)) + static_cast<std::size_t>(p.page_size)) << file;
    bytes.replace(at(p.index_root), static_cast<std::size_t>(p.page_size), bytes, at(p.table_root),
                  static_cast<std::size_t>(p.page_size));
    // In place: a connection that has the file open keeps using the same inode.
    std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
}

}  // namespace mf::test
