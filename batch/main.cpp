// The batch program: the window's analysis from the command line (see --help).
#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return quibrex::RunBatch(arguments, stdout, stderr);
}
