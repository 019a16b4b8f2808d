// The texts of the route status window, from the run state: the elapsed time, the routed share, the
// running pass with its repetition.
#pragma once

#include <string>

// "hh:mm:ss" since the run began (a day added when the clock passed midnight).
std::string RouteStatusElapsedText();
// Routed + "/" + total + "  " + the percentage in 5 characters with 2 decimals + "%": "12/40  30.00%".
std::string RouteStatusTotalText();
// The running pass's name, with " : " and the repetition when there is one; false outside the passes.
bool RouteStatusPassText(std::string& Text);
