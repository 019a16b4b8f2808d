// The route log file.
#include "autoroute/route_log.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/primitive_access.h"
#include "model/units.h"
#include "services/date_time.h"
#include "services/file_helpers.h"
#include "services/number_text.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/texts.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

// True only once the header has been written completely. It does not mean an open handle: each
// append opens and closes the file itself.
bool RouteLogOpen = false;

namespace {

const std::string Dashes(80, '-');

std::string Upper(std::string Text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented letters can have.
    for (char& C : Text)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return Text;
}

// Text longer than Width is kept whole, so a long name pushes the later columns right instead of
// being cut.
std::string PadRight(std::string Text, std::size_t Width)
{
    if (Text.size() < Width)
        Text.append(Width - Text.size(), ' ');
    return Text;
}

std::string Right(std::int64_t N, std::size_t Width)
{
    std::string Text = std::to_string(N);
    return Text.size() < Width ? std::string(Width - Text.size(), ' ') + Text : Text;
}

std::string HuggingName(THuggingMode Mode)
{
    static const char* const Names[] = { "No Hugging", "Hugging", "Spreading" };
    // A mode beyond the three names gives an empty text instead of reading past the table.
    return Mode < 3 ? Names[Mode] : "";
}

std::string ElapsedSince(const TTimeOfDay& Start)
{
    TTimeOfDay Now, Elapsed;
    GetTimeOfDay(Now);
    GetElapsedTime(Start, Now, Elapsed);
    return FormatTimeOfDay(Elapsed);
}

void StartPassClock()
{
    GetTimeOfDay(RouteRunState.PassStartTime);
    GetCalendarDate(RouteRunState.PassStartDate);
}

// R routed of all and its percentage: R is never more than all, and no connections give 0.
void RoutedShare(std::int32_t Routed, std::int32_t& R, double& Percent)
{
    // With 12 routed of 10 the result is 10 and 100 percent; with 5 of 8 it is 5 and 62.5.
    const std::int32_t Total = RouteRunState.TotalConnectionCount;
    R = Routed < Total ? Routed : Total;
    Percent = Total > 0 ? double(R) * 100.0 / Total : 0.0;
}

// Reads LogFileName from the setup, so OpenRouteLog must store the chosen name before calling
// this.
std::vector<std::string> HeaderLines()
{
    const TRouterSetup& Setup = *GetRouterSetup();
    const TDesignRules& Rules = *GetDesignRules();
    std::vector<std::string> L;
    L.push_back("Kestra Design System Auto-Router Log");
    L.push_back("------------------------------------");
    L.push_back("Log Filename     : " + Upper(Setup.LogFileName));
    TCalendarDate Date;
    GetCalendarDate(Date);
    L.push_back("Date             : " + std::to_string(Date.Day) + "-" + std::to_string(Date.Month) + "-"
        + std::to_string(Date.Year));
    TTimeOfDay Time;
    GetTimeOfDay(Time);
    // Minutes get a leading zero, so 9:05 does not print as 9:5. The hour is left unpadded.
    std::string Minute = std::to_string(Time.Minute);
    if (Minute.size() < 2)
        Minute.insert(0, "0");
    L.push_back("Time             : " + std::to_string(Time.Hour) + ":" + Minute);
    L.push_back("");
    L.push_back("Input  .PCB File : " + Upper(GetBoardTitle()));
    L.push_back("Output .PCB File : " + Upper(Setup.OutputFileName));
    L.insert(L.end(), 2, "");
    L.push_back("Clearances");
    const std::pair<const char*, TCoord> Clearances[] = {
        { "  Arc    ", Rules.ArcClearance },
        { "  Fill   ", Rules.FillClearance },
        { "  Pad    ", Rules.PadClearance },
        { "  Track  ", Rules.TrackClearance },
        { "  Text   ", Rules.TextClearance },
        { "  Via    ", Rules.ViaClearance },
    };
    for (const auto& [Label, Value] : Clearances)
        L.push_back(std::string(Label) + ": " + FormatCoord(Value));
    L.insert(L.end(), 2, "");
    L.push_back("Layers");
    for (int Layer = FirstLayer; Layer <= LastSignalLayer; ++Layer) {
        // The added space keeps a gap before the colon when the name fills the column.
        std::string Name = GetLayerName(Layer) + " ";
        L.push_back("  " + PadRight(Name, 15) + ": "
            + GetRouteLayerName(Setup.LayerDirection[static_cast<std::size_t>(Layer)] + 1));
    }
    L.insert(L.end(), 2, "");
    L.push_back("Hugging ");
    L.push_back("  Before 100%  : " + HuggingName(Setup.HuggingBefore));
    L.push_back("  After 100%   : " + HuggingName(Setup.HuggingAfter));
    L.insert(L.end(), 2, "");
    L.push_back("Other Settings");
    L.push_back("  Route Grid  : " + FormatUnitsIn(Setup.RoutingGrid, IsBoardImperialUnits()));
    L.push_back("  Route Track : " + FormatCoord(Setup.TrackWidth));
    L.push_back("  Route Via   : " + FormatCoord(Setup.ViaSize));
    L.insert(L.end(), 2, "");
    // These headings are spaced by hand to match the widths in RoutePassLine and TotalsLines, so a
    // change to one needs the others changed too.
    L.push_back("                   Connections       Time           Items Added During Pass");
    L.push_back("Router Pass        Routed  (%)       Used        Arcs    Pads    Tracks  Vias");
    L.push_back(Dashes);
    return L;
}

std::vector<std::string> TotalsLines()
{
    // Uses the run-wide counters and the run's start time, which LogPassLine leaves alone when it
    // clears the pass counters.
    const TRouteRunState& S = RouteRunState;
    std::vector<std::string> L;
    L.push_back(Dashes);
    std::int32_t R = 0;
    double Percent = 0;
    RoutedShare(S.RoutedConnectionCount, R, Percent);
    L.push_back(PadRight("Totals", 19) + Right(R, 4) + " (" + FormatFixedReal(Percent, 5, 2) + "%)  "
        + ElapsedSince(S.RouteStartTime) + "  " + Right(S.TotalArcCount, 8) + Right(S.TotalPadCount, 8)
        + Right(S.TotalTrackCount, 8) + Right(S.TotalViaCount, 8));
    L.insert(L.end(), 3, "");
    L.push_back("Un-Routed Connections");
    L.push_back("---------------------");
    // The run gives the connections back to their nets before the totals, so the nets hold them all.
    const bool Aborted = AbortRequested;
    // Lowered while the nets are listed, so that an aborted run still gets its list, and put back
    // afterwards for the callers.
    AbortRequested = false;
    ForEachNet([&](TNet* Net) {
        // The net's heading is written with its first unrouted connection, so a fully routed net
        // does not appear.
        bool Named = false;
        ForEachConnectionInList(
            [&](TConnection* C) {
                if (IsConnectionRouted(C))
                    return;
                if (!Named)
                    L.push_back("Net Name : " + Net->Name);
                Named = true;
                L.push_back("     " + GetNodeDesignatorPin(C->Node1) + " to " + GetNodeDesignatorPin(C->Node2));
            },
            Net->ConnectionList);
    });
    AbortRequested = Aborted;
    return L;
}

void ReportFileError(int Code)
{
    // A zero code would read as success, so it is replaced by a write error.
    SetIOResult(Code ? Code : io_WriteError);
    CheckIOResult();
}

// Appends the lines to the log created for this run, closing it again.
void AppendToRouteLog(const std::vector<std::string>& Lines)
{
    if (IsRouteScoped() || !RouteLogOpen)
        return;
    const std::string& Name = GetRouterSetup()->LogFileName;
    // Binary mode keeps the explicit CR LF below as written; text mode on Windows would add a
    // second CR.
    std::FILE* File = std::fopen(Name.c_str(), "ab");
    if (!File) {
        // errno is read at once, before another library call can change it.
        ReportFileError(IOResultFromErrno(errno));
        return;
    }
    for (const std::string& Line : Lines) {
        std::fputs(Line.c_str(), File);
        std::fputs("\r\n", File);
    }
    // Read before fclose, after which the stream may no longer be used. The close comes first in
    // the test below, so it happens even after a failed write, and it also catches errors from
    // flushing the buffer.
    const bool Failed = std::ferror(File) != 0;
    if (std::fclose(File) != 0 || Failed)
        ReportFileError(io_WriteError);
}

} // namespace

// False means only that the log prompt was refused. A scoped run and a failed header both return
// true, so routing can go on without a log.
bool OpenRouteLog()
{
    if (IsRouteScoped())
        return true;
    // Cleared before the prompt, so a refusal or a failed write cannot leave the flag of an
    // earlier run standing.
    RouteLogOpen = false;
    TRouterSetup& Setup = *GetRouterSetup();
    // The proposed name follows the output file, or the board when no output file is set.
    std::string Name = SetFileExtension(Setup.OutputFileName.empty() ? GetBoardTitle() : Setup.OutputFileName, "LOG");
    if (!PromptLogFile(Name))
        return false;
    Setup.LogFileName = Name;
    // A new log replaces the old one only once it is complete.
    TSafeFile File(Name);
    for (const std::string& Line : HeaderLines())
        File.WriteLine(Line);
    if (!File.Commit()) {
        ReportFileError(File.IOCode());
        return true;
    }
    // Set last: from here on the append functions may add to the file.
    RouteLogOpen = true;
    return true;
}

// Reads the live pass counters and clock, so it must be called before LogPassLine restarts them.
std::string RoutePassLine(TRoutePass Pass)
{
    const TRouteRunState& S = RouteRunState;
    std::int32_t R = 0;
    double Percent = 0;
    RoutedShare(S.PassRoutedCount, R, Percent);
    return PadRight(GetRoutePassName(Pass), 19) + Right(R, 4) + " (" + FormatFixedReal(Percent, 6, 2) + "%)  "
        + ElapsedSince(S.PassStartTime) + "  " + Right(S.PassArcCount, 8) + Right(S.PassPadCount, 8)
        + Right(S.PassTrackCount, 8) + Right(S.PassViaCount, 8);
}

std::string RoutePassNotUsedLine(TRoutePass Pass)
{
    // The text starts after 22 + 36 = 58 columns, in place of the counts.
    return PadRight(GetRoutePassName(Pass), 22) + std::string(36, ' ') + "Not Used";
}

void LogPassLine()
{
    if (IsRouteScoped() || !RouteLogOpen)
        return;
    // The line is built before the clock and counters restart, or it would show an empty pass.
    // Without an open log the function has already returned, and neither is restarted here.
    AppendToRouteLog({ RoutePassLine(RouteRunState.RoutePassId) });
    StartPassClock();
    TRouteRunState& S = RouteRunState;
    S.PassRoutedCount = S.PassFailedCount = 0;
    S.PassArcCount = S.PassPadCount = S.PassTrackCount = S.PassViaCount = 0;
}

void LogPassNotUsed(TRoutePass Pass)
{
    if (IsRouteScoped() || !RouteLogOpen)
        return;
    AppendToRouteLog({ RoutePassNotUsedLine(Pass) });
    // Restarted so that the time up to this point is not charged to the next pass. The counters
    // are left alone.
    StartPassClock();
}

void LogRouteTotals()
{
    if (IsRouteScoped() || !RouteLogOpen)
        return;
    // Belongs after the last pass line, since it closes the table and lists what is still
    // unrouted.
    AppendToRouteLog(TotalsLines());
}
