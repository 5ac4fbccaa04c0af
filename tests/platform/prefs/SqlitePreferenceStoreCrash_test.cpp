#include "platform/prefs/SqlitePreferenceStore.h"

#include "TempDir.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace {

using prefs::SqlitePreferenceStore;

// Differs in size and bytes from one counter to the next, so a torn write would show.
std::string Payload(int counter) {
    return std::string(1000 + counter % 7 * 5000, static_cast<char>('a' + counter % 26)) + std::to_string(counter);
}

// The child: write and save forever, telling the parent each counter that Save() reported saved.
[[noreturn]] void WriteForever(const std::filesystem::path& file, int ackFd) {
    SqlitePreferenceStore store(file);
    int counter = store.GetInt("counter", -1);
    while (true) {
        ++counter;
        store.SetInt("counter", counter);
        store.SetString("payload", Payload(counter));
        store.SetFloat("half", counter / 2.0f);
        if (!store.Save()) _exit(2);
        if (write(ackFd, &counter, sizeof counter) != sizeof counter) _exit(3);
    }
}

bool ReadAck(int fd, int& value) {
    return read(fd, &value, sizeof value) == sizeof value;
}

TEST(SqlitePreferenceStoreCrash, WriterKilledAtAnyMomentLeavesASavedValue) {
    testing_support::LogCapture log;
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    int lastSaved = -1;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteForever(file, fds[1]);
        }
        close(fds[1]);

        // Let it get through a random number of saves, then kill it wherever it is.
        const int saves = std::uniform_int_distribution<int>(1, 3000)(random);
        int value = 0;
        for (int i = 0; i < saves && ReadAck(fds[0], value); ++i) lastSaved = value;
        kill(child, SIGKILL);
        while (ReadAck(fds[0], value)) lastSaved = value;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);

        SqlitePreferenceStore store(file);
        ASSERT_TRUE(store.IsOpen());
        const int counter = store.GetInt("counter", -1);
        // The last save it reported, or the one it finished but could not report.
        EXPECT_GE(counter, lastSaved);
        EXPECT_LE(counter, lastSaved + 1);
        EXPECT_TRUE(store.GetString("payload") == Payload(counter)) << "payload torn at counter " << counter;
        EXPECT_EQ(store.GetFloat("half"), counter / 2.0f);
        lastSaved = counter;
    }
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "")) << log.Dump();
}

} // namespace
