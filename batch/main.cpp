// The batch program: the window's analysis from the command line (see --help).
#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/output_file.h"

int main(int argc, char** argv) {
  quibrex::RemoveOutputsOnSignals();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return quibrex::RunBatch(arguments, stdout, stderr);
}
