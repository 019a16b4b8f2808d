// The pick-and-place file.
#include "output/reports/pick_and_place.h"

#include "model/board.h"
#include "model/units.h"
#include "output/reports/report_format.h"
#include "output/reports/report_text.h"
#include "output/walk/travel_order.h"
#include "services/number_text.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Gives a coordinate relative to the board origin. The difference of two 32-bit values can leave
// the 32-bit range, so it is taken in 64 bits and clamped: 2,000,000,000 minus -1,000,000,000
// becomes 2,147,483,647 and does not wrap.
std::string Position(TCoord V, TCoord Origin)
{
    return FormatCoord(static_cast<TCoord>(std::clamp<std::int64_t>(std::int64_t(V) - Origin, INT32_MIN, INT32_MAX)));
}

} // namespace

void GetComponentPadCentre(const TComponent* C, TCoord& X, TCoord& Y)
{
    X = Y = 0;
    if (!C || !C->PadList)
        return;
    // Starts from the first pad, so no artificial extreme enters the box. Only pad positions
    // count, not pad sizes: pads at X 100, 300 and 200 give (100 + 300) / 2 = 200.
    TCoord MinX = C->PadList->X, MaxX = MinX, MinY = C->PadList->Y, MaxY = MinY;
    for (const TPad* P = C->PadList; P; P = static_cast<const TPad*>(P->Next)) {
        MinX = std::min(MinX, P->X);
        MaxX = std::max(MaxX, P->X);
        MinY = std::min(MinY, P->Y);
        MaxY = std::max(MaxY, P->Y);
    }
    // Truncated toward zero, in 64 bits so that no sum wraps.
    X = static_cast<TCoord>((std::int64_t(MinX) + MaxX) / 2);
    Y = static_cast<TCoord>((std::int64_t(MinY) + MaxY) / 2);
}

void GetComponentSideText(const TComponent* C, std::string& Side, double& Rotation)
{
    Side = C && C->Layer == TopLayer ? "T" : "B";
    Rotation = C ? C->Rotation : 0.0;
    // fmod of an infinite value is NaN, which would end up in the file, so such a rotation becomes
    // 0.
    if (!std::isfinite(Rotation))
        Rotation = 0;
    // Exactly 360 is skipped because fmod would turn it into 0. fmod keeps the sign of its
    // argument, hence the added turn: 450 gives 90, and -90 gives 270.
    if (Rotation != 360.0) {
        Rotation = std::fmod(Rotation, 360.0);
        if (Rotation < 0)
            Rotation += 360.0;
    }
}

bool WritePickAndPlace(const std::string& FileName, bool Csv)
{
    if (!CurrentBoard)
        return false;
    TReportText R(FileName);
    // Both layouts take their headings from this list, so the Values built for each component must
    // stay in the same order.
    static const std::vector<std::string> Coordinates { "Mid X", "Mid Y", "Ref X", "Ref Y", "Pad X", "Pad Y" };
    if (Csv) {
        std::string Line = CsvField("Designator") + "," + CsvField("Pattern");
        for (const std::string& C : Coordinates)
            Line += "," + CsvField(C);
        R.Line(Line + "," + CsvField("Layer") + "," + CsvField("Rotation"));
        R.Line("\"\"");
    } else {
        std::string Line = PadRight("Designator", 10) + " " + PadRight("Pattern", 14);
        for (const std::string& C : Coordinates)
            Line += PadWithBlanks(C, 14);
        R.Line(Line + PadWithBlanks("TB", 3) + PadWithBlanks("Rotation", 14));
        R.Line();
    }
    // A null result leaves the list as it was. The new head is stored before the counting and
    // writing loops, which then follow the travel order.
    if (TComponent* Ordered = SortComponentsForPlot())
        SetBoardComponentList(Ordered);
    int Count = 0;
    for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next))
        ++Count;
    SetProgressTotal(Count);
    BeginProgress("Writing Component Information", false);
    const TCoord OX = GetBoardOriginX(), OY = GetBoardOriginY();
    for (TComponent* C = CurrentBoard->ComponentList; C && !AbortRequested; C = static_cast<TComponent*>(C->Next)) {
        StepProgress();
        // Tested again because the step may have set the flag; leaving before any text is built
        // keeps the last line whole.
        if (AbortRequested)
            break;
        TCoord MidX = 0, MidY = 0;
        GetComponentPadCentre(C, MidX, MidY);
        const TCoord PadX = C->PadList ? C->PadList->X : 0, PadY = C->PadList ? C->PadList->Y : 0;
        std::string Side;
        double Rotation = 0;
        GetComponentSideText(C, Side, Rotation);
        const std::string Designator = C->DesignatorString ? C->DesignatorString->Text : "";
        const std::vector<std::string> Values { Position(MidX, OX), Position(MidY, OY), Position(C->RefX, OX),
            Position(C->RefY, OY), Position(PadX, OX), Position(PadY, OY) };
        const std::string Angle = FormatFixedReal(Rotation, 0, 3);
        if (Csv) {
            std::string Line = CsvField(Designator) + "," + CsvField(C->Pattern);
            for (const std::string& V : Values)
                Line += "," + CsvField(V);
            R.Line(Line + "," + CsvField(Side) + "," + CsvField(Angle));
        } else {
            // The designator is cut as well as padded, so a long one cannot push the later columns
            // to the right.
            std::string Line = PadRight(Designator.substr(0, 10), 10) + " " + PadRight(C->Pattern, 14);
            for (const std::string& V : Values)
                Line += PadWithBlanks(V, 14);
            R.Line(Line + PadWithBlanks(Side, 3) + PadWithBlanks(Angle, 14));
        }
    }
    R.Line();
    EndProgress();
    // A stopped run is committed too, and its file holds the components written up to that point.
    return R.Commit();
}
