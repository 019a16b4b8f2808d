// The services through which the board model and the engines reach the shell
// (messages, progress, abort polling): hook tables that the shell fills at
// start-up and tests fill with fakes, so no engine needs a window to run.
#pragma once

// The one global abort flag: every walk and long operation stops when it is set.
extern bool AbortRequested;
