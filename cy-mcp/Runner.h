#pragma once

#include "RunRequest.h"

#include <string_view>

// Run requests: the application asks the helper to run a shell command ("#RUN " + base64 of
// a JSON object) and gets "#RESULT " + id + " " + base64 of a JSON object back.

// Decodes and checks a request; a valid one is counted in flight and run on a thread of its
// own, an invalid one is dropped without an answer. Returns at once.
void startRun(std::string_view payload);

// Runs the command to its end and sends its result; stops counting it in flight at the very end.
void runCommand(RunRequest request);

// When the helper is asked to end: every run in flight has its process group asked to
// terminate, and what is left of it after 3 s is killed; no run starts any more. Returns
// once the groups are gone or killed.
void endAllRuns();
