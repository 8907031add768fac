#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace lan::test {

struct ProgramOutput {
  int exitCode = -1;
  std::string out;
};

// Runs a program with an argument list (no shell) and collects its standard output; standard
// error passes through to the test's log.
ProgramOutput RunProgram(const std::vector<std::string>& argv);

// What a program printed on both outputs, and how it ended.
struct InterruptedRun {
  int exitCode = -1;  // or 128 + the signal that ended it
  std::string out, err;
  std::chrono::milliseconds afterInterrupt{0};  // from the SIGINT to its end
};

// Runs a program with both outputs caught; once its standard error holds `interruptOn` (when
// given), it gets a SIGINT as from Ctrl+C on a terminal. Killed after 60 s.
InterruptedRun RunProgramInterrupting(const std::vector<std::string>& argv, const std::string& interruptOn);

// A program's output, line by line.
std::vector<std::string> Lines(const std::string& text);

// Starts a program in the background, its output thrown away; the pid, or -1.
int SpawnProgram(const std::vector<std::string>& argv);

}  // namespace lan::test
