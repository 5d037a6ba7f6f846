// The device preference store: types, durability across reopen and a crash mid-write.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine_fixture.h"

namespace kora::test {
namespace {

// Keeps stores of test processes running at the same time apart by putting the process id in the
// directory name. The "-wal" and "-shm" files that SQLite keeps beside a database are removed with
// it, so that nothing from an earlier run is replayed into the new store.
std::string TempStore(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("kora-prefs-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / (name + ".sqlite");
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    return path.string();
}

TEST(Prefs, TypedValuesSurviveReopeningAndWrongTypesReadAsDefault) {
    const std::string path = TempStore("reopen");
    {
        // The inner block ends this store's lifetime before the same path is opened again, so the
        // reads below have to come from the file.
        PrefsStore store(path);
        EXPECT_TRUE(store.persistent());
        store.SetInt("Coins", 1200);
        store.SetFloat("Sensitivity", 2.5f);
        store.SetString("NickName", "Vex <b>");
        store.SetString("Gone", "x");
        store.DeleteKey("Gone");
        store.SetInt("Coins", 1300);  // overwrite
    }
    PrefsStore store(path);
    EXPECT_EQ(store.GetInt("Coins"), 1300);
    EXPECT_FLOAT_EQ(store.GetFloat("Sensitivity"), 2.5f);
    EXPECT_EQ(store.GetString("NickName"), "Vex <b>");
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_EQ(store.GetInt("Missing", 7), 7);
    // "NickName" holds a string, so the integer read gives the caller's default instead of
    // converting; the next line checks the opposite direction.
    EXPECT_EQ(store.GetInt("NickName", -1), -1);
    EXPECT_EQ(store.GetString("Coins", "none"), "none");
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("Coins"));
}

TEST(Prefs, ChildKilledMidWriteLeavesEveryCompletedWriteReadable) {
    const std::string path = TempStore("crash");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With its own read end closed, the child's writes stop succeeding once the parent is
        // gone, so the endless loop cannot outlive it.
        close(pipeFds[0]);
        PrefsStore store(path);
        for (int i = 0;; ++i) {
            // Keys are reused after 500 rounds: 0 and 500 both write "k0". The numbered key goes
            // in before "last", so "last" never names a round whose key was not yet written.
            store.SetInt("k" + std::to_string(i % 500), i);
            store.SetInt("last", i);
            // Report each completed write; the parent kills us at some arbitrary point.
            if (write(pipeFds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
        }
    }
    // While the parent held a write end, the second read loop would never see the end of the pipe.
    close(pipeFds[1]);
    int last = -1, value = 0;
    while (last < 300 && read(pipeFds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
        last = value;
    // Numbers reported before the kill may still sit in the pipe. Draining it afterwards leaves
    // the highest reported round in "last".
    kill(child, SIGKILL);
    while (read(pipeFds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
        last = value;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    PrefsStore store(path);
    const int stored = store.GetInt("last", -1);
    EXPECT_GE(stored, last);  // every reported write is there (a later one may be too)
    for (int i = std::max(0, stored - 499); i <= stored; ++i) {
        ASSERT_EQ(store.GetInt("k" + std::to_string(i % 500), -1), i) << "key k" << i % 500;
    }
}

TEST(Prefs, UnopenableStoreFallsBackToMemoryAndSaysSo) {
    Runtime rt(TestOptions());
    Runtime::Scope scope(rt);
    PrefsStore store("/proc/kora-cannot-write-here/prefs.sqlite");
    EXPECT_FALSE(store.persistent());
    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_TRUE(rt.log().Contains("could not be opened"));
}

}  // namespace
}  // namespace kora::test
