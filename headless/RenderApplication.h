#pragma once

// velorina-render's command line: checks the arguments, finds the command they name, runs it and
// returns the exit code; a failing command has printed "error: ..." on stderr. Needs a message manager.
int runVelorinaRender (int argc, const char* const argv[]);
