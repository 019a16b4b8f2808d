// The two whole-board route commands that need no pick: Route All, with its results file and the undo
// lists it clears, and the maze pass alone.
#pragma once

#include <string>

// The results file Route All proposes: the board's file name with "R" in front, beside it.
std::string ProposeRouteResultsName(const std::string& BoardTitle);
// Auto Route/All.
void RouteAll();
// Auto Route/Tremolan Route Connections: clears the undo lists without asking.
void RouteMazeOnly();
