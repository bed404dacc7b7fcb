#pragma once
// Runs tests/engine/store/CrashWriter.cpp's program and kills it in the middle of its writes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace engine {

// Starts the writer on dir (with `mode`, e.g. "events", when given), kills it once it has reported
// `reports` commits, and returns the last number it reported.
inline int RunWriterAndKill(const std::filesystem::path& dir, int reports, const char* mode) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl(THRONG_CRASH_WRITER, THRONG_CRASH_WRITER, dir.c_str(), mode, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  FILE* in = fdopen(fds[0], "r");
  int last = -1, seen = 0;
  char line[32];
  // Reads on after the kill: lines written before it are still in the pipe.
  while (std::fgets(line, sizeof line, in)) {
    last = std::atoi(line);
    if (++seen == reports) kill(pid, SIGKILL);
  }
  std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended by itself, status " << status;
  EXPECT_GE(seen, reports);
  return last;
}

}  // namespace engine
