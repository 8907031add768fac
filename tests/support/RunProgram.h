#pragma once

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

// A program's output, line by line.
std::vector<std::string> Lines(const std::string& text);

// Starts a program in the background, its output thrown away; the pid, or -1.
int SpawnProgram(const std::vector<std::string>& argv);

}  // namespace lan::test
