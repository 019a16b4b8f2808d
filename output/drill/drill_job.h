// The NC drill job: every drilled hole of pads and vias grouped into tools by hole size, ordered along a
// short path (a serpentine walk over a grid of buckets, nearest neighbour inside a bucket), written as
// one ASCII and one EIA program per layer pair, with the drill report.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr TCoord DrillBucketWidth = 15'624'843;
constexpr int DrillGridSize = 65;
constexpr std::size_t DrillBucketListMax = 1000;

// A pad or via with a hole that no tool drills (its size is 0 in whole mils or above 1000 mil).
struct TUndrilledHole {
    TCoord X = 0, Y = 0; // relative to the board origin
    TCoord HoleSize = 0;
};

struct TDrillJobResult {
    bool NoHoles = false;
    // Esc was confirmed: the files written end normally but do not hold every hole.
    bool Aborted = false;
    // The files written, and those that could not be written (their old contents are kept).
    std::vector<std::string> Written;
    std::vector<std::string> Failed;
    std::string ReportName;
    bool ReportWritten = false;
    std::vector<TUndrilledHole> Undrilled;
    std::int32_t HoleCount = 0;
    std::int32_t DuplicateCount = 0;
    bool Complete() const { return !NoHoles && !Aborted && Failed.empty() && ReportWritten; }
};

// The ASCII and EIA names of a layer pair (0: "TXT" and "DRL", 1..8: "TX1".."TX8", "DR1".."DR8").
std::string DrillAsciiName(const std::string& DrlName, int Pair);
std::string DrillEiaName(const std::string& DrlName, int Pair);

// Runs the job on the current board for the chosen file name (its extension becomes "DRL"); the
// progress meter runs inside. The board's records are only read.
TDrillJobResult RunNcDrillJob(const std::string& DrlName);
