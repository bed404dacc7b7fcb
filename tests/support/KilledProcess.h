#pragma once
// For tests of what survives a process killed at any moment: runs a program with its arguments,
// reads the lines it prints, and kills it (SIGKILL) once it has printed `lines` of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// Every line the program printed, the last ones written just before the kill included (they are
// still in the pipe). Expects the kill to be what ended it.
inline std::vector<std::string> RunAndKillAfter(const char* program, const std::vector<std::string>& arguments,
                                                size_t lines) {
  std::vector<std::string> out;
  std::vector<char*> argv;
  if (*THRONG_EMULATOR) argv.push_back(const_cast<char*>(THRONG_EMULATOR));  // a cross build's foreign program
  argv.push_back(const_cast<char*>(program));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  FILE* in = fdopen(fds[0], "r");
  char line[256];
  while (std::fgets(line, sizeof line, in)) {
    out.emplace_back(line, std::strcspn(line, "\n"));
    if (out.size() == lines) kill(pid, SIGKILL);
  }
  std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << program << " ended by itself, status " << status;
  EXPECT_GE(out.size(), lines);
  return out;
}

}  // namespace testing_support
