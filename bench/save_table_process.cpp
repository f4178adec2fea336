// The Save table command as a whole process, from start to exit: the default fields, the
// expansion listed into the log and riruded.ero written into the current folder, through the
// headless platform and the core libraries alone (no Qt to load). bench/save_table_timing.sh
// times it; the exit status says whether the command succeeded.
#include "app/command.h"
#include "app/headless_platform.h"
#include "results/table.h"

int main() {
  quibrex::HeadlessPlatform platform;
  quibrex::SetPlatform(&platform);
  const bool saved = quibrex::RunCommand(&quibrex::Button1Click);
  quibrex::SetPlatform(nullptr);
  return saved ? 0 : 1;
}
