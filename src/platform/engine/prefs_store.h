#pragma once
// The device's key-value preference store on SQLite. Every write is its own durable transaction
// (WAL, synchronous=FULL), so a crash at any point leaves every completed write readable and the file intact.
// A read of a missing key, or of a key stored with another type, returns the caller's default.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kora {

class PrefsStore {
  public:
    // ":memory:" keeps the store in memory. When the file cannot be opened the store logs the error and runs
    // in memory, so the game still plays (settings then last for the session only).
    explicit PrefsStore(const std::string& path);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // $KORA_PREFS, else $XDG_DATA_HOME/Kora/prefs.sqlite, else ~/.local/share/Kora/prefs.sqlite.
    static std::string DefaultPath();

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes are durable when they return; kept for callers that save explicitly.
    void Save() {}

    const std::string& path() const { return path_; }
    bool persistent() const { return persistent_; }

  private:
    enum Kind { kInt = 1, kFloat = 2, kString = 3 };
    bool Open(const std::string& path);
    void Prepare();
    void Finalize();
    void Write(std::string_view key, int kind, int64_t i, double f, std::string_view s);
    // Steps the select for `key`; true with the row's kind when found. The caller resets the statement.
    bool Find(std::string_view key, int& kind) const;
    void ReportError(const char* what) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    bool persistent_ = false;
};

// Static facade over the current runtime's store.
class PlayerPrefs {
  public:
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
};

}  // namespace kora
