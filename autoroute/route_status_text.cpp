// The route status texts.
#include "autoroute/route_status_text.h"

#include "autoroute/route_run.h"
#include "services/date_time.h"
#include "services/number_text.h"
#include "services/texts.h"

// Builds the status window's texts from RouteRunState and the clock at each call, keeping nothing
// between calls and changing no run state.
std::string RouteStatusElapsedText()
{
    TTimeOfDay Now, Elapsed;
    GetTimeOfDay(Now);
    GetElapsedTime(RouteRunState.RouteStartTime, Now, Elapsed);
    return FormatTimeOfDay(Elapsed);
}

std::string RouteStatusTotalText()
{
    const TRouteRunState& S = RouteRunState;
    // A board without connections shows 0 percent instead of dividing by zero.
    const double Percent = S.TotalConnectionCount > 0 ? S.RoutedConnectionCount * 100.0 / S.TotalConnectionCount : 0.0;
    return std::to_string(S.RoutedConnectionCount) + "/" + std::to_string(S.TotalConnectionCount) + "  "
        + FormatFixedReal(Percent, 5, 2) + "%";
}

bool RouteStatusPassText(std::string& Text)
{
    const TRouteRunState& S = RouteRunState;
    // Outside the passes Text is left untouched, so the caller must check the result.
    if (S.RoutePassId < 1 || S.RoutePassId > 9)
        return false;
    Text = GetRoutePassName(S.RoutePassId);
    if (S.RoutePassRepeat != 0)
        Text += " : " + std::to_string(S.RoutePassRepeat);
    return true;
}
