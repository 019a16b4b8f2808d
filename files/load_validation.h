// Load validation and repair: the view settings of a freshly read board are brought into range, and every
// record's out-of-range values are repaired by a fixed rule and written, old and new, into the board's
// validation report (its title with the extension "VLD").
#pragma once

#include "model/primitives.h"

#include <cstdint>
#include <string>
#include <vector>

// The value rules, one per kind of field; each names its valid range and the repairs below and above it.
enum TValueRule : std::uint8_t {
    vr_Coord,
    vr_Layer,
    vr_Width,
    vr_ViaSize,
    vr_Height,
    vr_Radius,
    vr_PadSize,
    vr_Hole,
    vr_Expansion,
    vr_Relief,
    vr_NetSize,
    vr_ZeroOnly,
    vr_Shape,
    vr_Font,
    vr_PlaneConnection,
    vr_LayerPair,
    vr_Priority,
    vr_Topology,
    vr_RuleCount
};

struct TValueRange {
    const char* Name;
    std::int64_t Low, High;
    std::int64_t RepairBelow, RepairAbove;
};
extern const TValueRange ValueRules[vr_RuleCount];

// Applies Rule to Value: true when the value was out of range (and is now repaired). The shape rule judges
// the low byte: a known low byte under a high byte becomes that low byte, any other shape round.
bool ApplyValueRule(TValueRule Rule, std::int64_t& Value);
// Angles: 0 .. 360 inclusive; anything else is normalised (a value that is not a number becomes 0).
bool ApplyAngleRule(double& Angle);

// What a check looks at. A reader checks the codes that index lists and tables (layers, shapes, fonts,
// layer pairs and plane codes) and the sizes (widths, diameters, holes, heights, expansions) before a record
// enters the board, and an arc's angles, which its insertion reduces; the other positions and angles are the
// board validation's. Records whose lengths are still in the mils of an old file have only their codes (and
// arc angles) checked.
enum class TRecordScope : std::uint8_t { Whole, CodesAndSizes, Codes };

// The record checks. Owner is the component whose primitive this is (nil for a free primitive): component
// primitives keep their positions and are reported in their "Comp" form. Each repairs in place and answers
// true when it changed something; the report entry goes to the running validation, or, outside one (a
// reader checking a record before it enters the board), waits for the next ValidateBoard.
bool ValidateStringRecord(TStringPrim& S, const TComponent* Owner, TRecordScope Scope = TRecordScope::Whole);
bool ValidateTrackRecord(TTrack& T, const TComponent* Owner, TRecordScope Scope = TRecordScope::Whole);
bool ValidateFillRecord(TFill& F, const TComponent* Owner, TRecordScope Scope = TRecordScope::Whole);
bool ValidateArcRecord(TArc& A, const TComponent* Owner, TRecordScope Scope = TRecordScope::Whole);
bool ValidateViaRecord(TVia& V, const TComponent* Owner, TRecordScope Scope = TRecordScope::Whole);
bool ValidatePadRecord(TPad& P, const TComponent* Owner, TRecordScope Scope = TRecordScope::Whole);

// Report entries of records repaired while a file was read, not yet written to a report.
bool HaveReadRepairs();
void DiscardReadRepairs();

// Brings the current board's origin, view centre, grids, current layer and zoom into range. Silent.
void ClampBoardSettings();

// Results of ValidateBoard.
constexpr std::uint8_t vb_Clean = 0;
constexpr std::uint8_t vb_Repaired = 1;
constexpr std::uint8_t vb_NetsBroken = 3;

// Checks and repairs the whole current board, writes the report when anything needed an entry, tells the
// designer and opens the report. Answers vb_Clean, vb_Repaired or vb_NetsBroken (which wins over 1).
std::uint8_t ValidateBoard();

// The report viewer of the output unit, when one is installed (headless: nothing).
struct TLoadValidationHooks {
    void (*RunReportViewer)(const std::string& FileName, bool Spreadsheet) = nullptr;
};
extern TLoadValidationHooks LoadValidationHooks;
