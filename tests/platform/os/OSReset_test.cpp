/*
 * Checks reset requests by recording them, or by letting a forked child carry them out and reading
 * its exit status. Each outcome has its own code, so the parent can tell a restart from a plain
 * end or a call that returned.
 */
#include "platform/os/OSReset.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

TEST(OSReset, RecordsRequestsWhileATestAsks) {
  OSResetRecordRequests(true);
  OSResetSystem(OS_RESET_HOTRESET, 0, TRUE);
  OSResetSystem(OS_RESET_RESTART, 0, FALSE);
  OSResetRequest r = OSResetLastRequest();
  EXPECT_EQ(r.reset, OS_RESET_RESTART);
  EXPECT_EQ(r.forceMenu, FALSE);
  EXPECT_EQ(r.count, 2u);
  OSResetRecordRequests(false);
}

// The second run of the program, started by the restart below.
TEST(OSReset, RestartedRun) {
  const char* stage = std::getenv("OS_RESET_TEST_STAGE");
  if (!stage) GTEST_SKIP() << "runs only as the restarted program";
  // 42 shows that both the arguments and the environment variable reached the restarted program.
  _exit(std::string(stage) == "restarting" ? 42 : 1);
}

namespace {
int run_child(s32 kind, BOOL menu, bool withArgs) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("OS_RESET_TEST_STAGE", "restarting", 1);
    // The filter makes the restarted program run just the test above, not the whole suite again.
    const char* argv[] = {"test_platform_os", "--gtest_filter=OSReset.RestartedRun"};
    if (withArgs) OSResetSetArguments(2, argv);
    OSResetSystem(kind, 0, menu);
    _exit(3);  // OSResetSystem never returns
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(OSReset, RestartRunsTheProgramAgainAndMenuResetEndsIt) {
  EXPECT_EQ(run_child(OS_RESET_RESTART, FALSE, true), 42);
  EXPECT_EQ(run_child(OS_RESET_HOTRESET, FALSE, true), 42);
  EXPECT_EQ(run_child(OS_RESET_HOTRESET, TRUE, true), 0) << "no system menu here: the program ends";
  EXPECT_EQ(run_child(OS_RESET_RESTART, FALSE, false), 0) << "no command line installed: it ends";
}

TEST(OSReset, HostShutsDownBeforeTheProgramEndsOrStartsAgain) {
  for (const s32 kind : {OS_RESET_RESTART, OS_RESET_SHUTDOWN}) {
    pid_t pid = fork();
    if (pid == 0) {
      // The hook ends the child itself, so 9 proves that it ran before any restart or exit.
      OSResetSetHostShutdown([] { _exit(9); });
      OSResetSystem(kind, 0, FALSE);
      _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 9) << kind;
  }
  OSResetRecordRequests(true);
  OSResetSetHostShutdown([] { _exit(9); });
  OSResetSystem(OS_RESET_RESTART, 0, FALSE);  // recorded: the host is left running
  // Turning recording on starts the count again, so requests recorded earlier are not included.
  EXPECT_EQ(OSResetLastRequest().count, 1u);
  // Left installed, the hook could end the test program at a later reset.
  OSResetSetHostShutdown(nullptr);
  OSResetRecordRequests(false);
}
