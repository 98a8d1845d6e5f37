#pragma once

// Called first thing in main by the programs that hold vault values (the application and the
// test host): another program of the same user can no longer read their memory through
// /proc/PID/mem or attach to them (the process is not dumpable, which also gives its /proc
// files to root), and a crash leaves no core file. Processes they start with exec are
// dumpable again; the core file limit of 0 is inherited.
namespace ProcessHardening {
void apply();
}
