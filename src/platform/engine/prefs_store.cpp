/*
 * Keeps typed preferences in one SQLite table, with three statements prepared at opening and
 * reused for keyed reads, writes and deletes. The setters funnel into Write; the getters and
 * HasKey go through Find, which leaves select_ on the matched row so the caller can read its value
 * column before resetting it. A store whose file cannot be used is torn down and reopened in
 * memory. The static functions at the end pass their calls to the current runtime's store.
 */
#include "platform/engine/prefs_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace kora {

namespace {
// The kind column tells which of the three value columns belongs to the key; the other two are
// NULL. IF NOT EXISTS lets this run at each opening without touching saved rows.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "ivalue INTEGER, fvalue REAL, svalue TEXT) WITHOUT ROWID;";
}

PrefsStore::PrefsStore(const std::string& path) : path_(path) {
    // Open can fail after the handle or some statements exist, so both are released before the
    // second Open overwrites the pointers. path_ keeps the requested path even when the store ends
    // up in memory; persistent_ tells the two cases apart.
    if (!Open(path)) {
        Finalize();
        if (db_ != nullptr) sqlite3_close(db_);
        db_ = nullptr;
        Open(":memory:");
    }
}

PrefsStore::~PrefsStore() {
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    Finalize();
    if (db_ != nullptr) sqlite3_close(db_);
}

std::string PrefsStore::DefaultPath() {
    // A variable that is set but empty counts as unset, here and below. With none of the three
    // set, the file goes under the system's temporary directory.
    if (const char* p = std::getenv("KORA_PREFS"); p != nullptr && *p != '\0') return p;
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x != nullptr && *x != '\0') {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
        base = std::filesystem::path(h) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return (base / "Kora" / "prefs.sqlite").string();
}

bool PrefsStore::Open(const std::string& path) {
    // Set on each attempt, so the constructor's fallback to memory turns it back to false.
    persistent_ = path != ":memory:";
    if (persistent_) {
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        // The error code keeps a failure here from throwing; a directory that is still missing
        // makes the open below fail instead.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use one store
    // at the same time. A failed open can still hand back a handle, which supplies the message and
    // which the constructor closes.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Debug::LogError(Format("Preference store {0} could not be opened: {1}", path,
                               db_ ? sqlite3_errmsg(db_) : "out of memory"));
        return false;
    }
    // A lock held by another connection is waited on for up to 2000 ms before a call gives up as
    // busy.
    sqlite3_busy_timeout(db_, 2000);
    char* err = nullptr;
    const char* pragmas = persistent_ ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;" : "";
    if (sqlite3_exec(db_, pragmas, nullptr, nullptr, &err) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
        Debug::LogError(Format("Preference store {0} is not usable: {1}", path, err ? err : "unknown error"));
        // SQLite allocated the message, so it goes back through SQLite's own free, which accepts
        // null.
        sqlite3_free(err);
        return false;
    }
    Prepare();
    // Prepare returns nothing; a statement that failed to compile is left null, which is what this
    // tests.
    return select_ != nullptr && upsert_ != nullptr && delete_ != nullptr;
}

void PrefsStore::Prepare() {
    sqlite3_prepare_v2(db_, "SELECT kind, ivalue, fvalue, svalue FROM prefs WHERE key = ?1", -1, &select_,
                       nullptr);
    // The update replaces the kind and all three value columns. After SetInt("x", 5) and then
    // SetString("x", "a"), the row has kind 3 and a NULL ivalue, so GetInt("x") gives the default.
    sqlite3_prepare_v2(db_,
                       "INSERT INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5) "
                       "ON CONFLICT(key) DO UPDATE SET kind = ?2, ivalue = ?3, fvalue = ?4, svalue = ?5",
                       -1, &upsert_, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &delete_, nullptr);
}

// Finalizing null does nothing, so this also works after a partly failed Prepare. Nulling the
// pointers makes a second call harmless.
void PrefsStore::Finalize() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    select_ = upsert_ = delete_ = nullptr;
}

// Call this right after the failing step, since sqlite3_errmsg describes the connection's most
// recent call.
void PrefsStore::ReportError(const char* what) const {
    Debug::LogError(Format("Preference store {0}: {1} failed: {2}", path_, what, sqlite3_errmsg(db_)));
}

void PrefsStore::Write(std::string_view key, int kind, int64_t i, double f, std::string_view s) {
    if (upsert_ == nullptr) return;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call, and the
    // explicit length means it need not end in a NUL.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, kind);
    if (kind == kInt) {
        sqlite3_bind_int64(upsert_, 3, i);
    } else {
        sqlite3_bind_null(upsert_, 3);
    }
    if (kind == kFloat) {
        sqlite3_bind_double(upsert_, 4, f);
    } else {
        sqlite3_bind_null(upsert_, 4);
    }
    if (kind == kString) {
        sqlite3_bind_text(upsert_, 5, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(upsert_, 5);
    }
    if (sqlite3_step(upsert_) != SQLITE_DONE) ReportError("write");
    // The reset lets the statement be bound again, and clearing the bindings drops the copied key
    // and text.
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

bool PrefsStore::Find(std::string_view key, int& kind) const {
    if (select_ == nullptr) return false;
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        kind = sqlite3_column_int(select_, 0);
        return true;
    }
    // SQLITE_DONE here means that no row has the key, which is not an error.
    if (rc != SQLITE_DONE) ReportError("read");
    return false;
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Write(key, kInt, value, 0, {});
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Write(key, kFloat, 0, value, {});
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Write(key, kString, 0, 0, value);
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    int kind = 0;
    int result = defaultValue;
    // The column is read before the reset, which ends the row. The reset runs for a missing key
    // too, because a stepped statement cannot be bound again without it.
    if (Find(key, kind) && kind == kInt) result = static_cast<int>(sqlite3_column_int64(select_, 1));
    sqlite3_reset(select_);
    return result;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    int kind = 0;
    float result = defaultValue;
    if (Find(key, kind) && kind == kFloat) result = static_cast<float>(sqlite3_column_double(select_, 2));
    sqlite3_reset(select_);
    return result;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    int kind = 0;
    std::string result(defaultValue);
    if (Find(key, kind) && kind == kString) {
        // The text is fetched before its byte count, so the count matches the UTF-8 form. An empty
        // view with a null data pointer is stored as NULL but with kind kString; it comes back as
        // an empty string, not as the default.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 3));
        int n = sqlite3_column_bytes(select_, 3);
        result.assign(text ? text : "", static_cast<size_t>(n));
    }
    sqlite3_reset(select_);
    return result;
}

bool PrefsStore::HasKey(std::string_view key) const {
    int kind = 0;
    bool found = Find(key, kind);
    sqlite3_reset(select_);
    return found;
}

void PrefsStore::DeleteKey(std::string_view key) {
    if (delete_ == nullptr) return;
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // Deleting a key that does not exist also ends in SQLITE_DONE, so it logs nothing.
    if (sqlite3_step(delete_) != SQLITE_DONE) ReportError("delete");
    sqlite3_reset(delete_);
}

void PrefsStore::DeleteAll() {
    if (db_ == nullptr) return;
    // Only the rows go; the table and the prepared statements stay usable.
    if (sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK)
        ReportError("delete all");
}

// The runtime is looked up on each call, so these functions hold no store of their own.
void PlayerPrefs::SetInt(std::string_view key, int value) {
    Runtime::Get().prefs().SetInt(key, value);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Runtime::Get().prefs().SetFloat(key, value);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Runtime::Get().prefs().SetString(key, value);
}
int PlayerPrefs::GetInt(std::string_view key, int d) {
    return Runtime::Get().prefs().GetInt(key, d);
}
float PlayerPrefs::GetFloat(std::string_view key, float d) {
    return Runtime::Get().prefs().GetFloat(key, d);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view d) {
    return Runtime::Get().prefs().GetString(key, d);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Runtime::Get().prefs().HasKey(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    Runtime::Get().prefs().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Runtime::Get().prefs().DeleteAll();
}
void PlayerPrefs::Save() {
    Runtime::Get().prefs().Save();
}

}  // namespace kora
