// The route log of an unscoped routing run: a header with the files, date, clearances, layer directions,
// hugging and defaults, one line per pass, the totals and the connections left unrouted. It is created at
// the start of the run and appended to after each pass, closed between writes, so that an interrupted run
// still leaves what it did. Scoped runs write nothing.
#pragma once

#include "autoroute/route_run.h"

#include <string>

// The log has been created for the current run.
extern bool RouteLogOpen;

// Asks for the log name (proposed from the results file, else the board title) and writes the header.
// False when the name prompt was cancelled: the run does not start. True at once for a scoped run.
bool OpenRouteLog();
// The pass line of RoutePassId; then the pass clock starts again and the per-pass counters are cleared.
void LogPassLine();
// The "Not Used" line of Pass; the pass clock starts again.
void LogPassNotUsed(TRoutePass Pass);
// The totals and the list of unrouted connections.
void LogRouteTotals();

// The lines themselves, for the writers above.
std::string RoutePassLine(TRoutePass Pass);
std::string RoutePassNotUsedLine(TRoutePass Pass);
