// Place from file.
#include "placement/pick_place_file.h"

#include "placement/component_grid.h"
#include "placement/recorded_turns.h"

#include "model/board.h"
#include "model/designator_lookup.h"
#include "model/primitive_access.h"
#include "model/primitive_fields.h"
#include "model/redraw_hooks.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "services/file_helpers.h"
#include "services/number_text.h"
#include "services/regular_file.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* UndoName = "Place From File";
constexpr const char* ProgressTitle = "Placing components";

// Degrees in 0 .. 360, 360 excluded.
double Normalized(double Angle)
{
    // fmod keeps the sign of its first operand, so -90 stays -90 and is lifted to 270 below, while
    // 450 comes out as 90.
    Angle = std::fmod(Angle, 360.0);
    return Angle < 0 ? Angle + 360.0 : Angle;
}

std::vector<std::string> SplitWords(std::string_view Line)
{
    std::vector<std::string> Words;
    std::size_t I = 0;
    while (I < Line.size()) {
        while (I < Line.size() && (Line[I] == ' ' || Line[I] == '\t' || Line[I] == '\r'))
            ++I;
        const std::size_t Start = I;
        while (I < Line.size() && Line[I] != ' ' && Line[I] != '\t' && Line[I] != '\r')
            ++I;
        if (I > Start)
            Words.emplace_back(Line.substr(Start, I - Start));
    }
    return Words;
}

// A mid coordinate of the file, relative to the origin, as an absolute board coordinate; false when
// it is not a length or lies beyond the coordinate range.
bool ReadMid(const std::string& Word, TCoord Origin, TCoord& Value)
{
    TCoord V = 0;
    bool IsMil = true;
    if (!ParseLength(Word, V, IsMil))
        return false;
    // The sum is taken in 64 bits so that an overflow shows in the range test instead of wrapping.
    // Value is written only on success.
    const std::int64_t Absolute = std::int64_t(V) + Origin;
    if (Absolute < INT32_MIN || Absolute > INT32_MAX)
        return false;
    Value = static_cast<TCoord>(Absolute);
    return true;
}

// On failure E may be partly filled, so the caller must drop it.
bool ParseEntry(const std::vector<std::string>& W, TPickPlaceEntry& E)
{
    if (W.size() < PickPlaceFieldCount)
        return false;
    E.Designator = W[0];
    if (!ReadMid(W[2], GetBoardOriginX(), E.MidX) || !ReadMid(W[3], GetBoardOriginY(), E.MidY))
        return false;
    // SplitWords stores no empty words, so the first character exists once the count is checked. A
    // word that does not begin with a capital T means the bottom side.
    E.TopSide = W[8][0] == 'T';
    // Infinity and NaN are refused here because Normalized could not reduce them to an angle.
    return ReadRealText(W[9], E.Rotation) && std::isfinite(E.Rotation);
}

// The order matters: the component is erased while it still has its old shape, then flipped,
// turned, moved and drawn again. The move comes last because a flip or a turn changes where the
// pad middle lies relative to the reference point.
void PlaceEntry(TComponent* C, const TPickPlaceEntry& E)
{
    CallRedrawHook(&TRedrawHooks::EraseComponent, C);
    if (E.TopSide != (C->Layer == TopLayer))
        FlipComponentRecorded(C);
    // The turn after the flip, to the listed rotation. A bottom-side component's rotation counts the
    // other way round, so the turn that brings it there is the opposite difference; turning by the
    // plain difference would leave it elsewhere, and turn it again on every run.
    const double Wanted = Normalized(E.Rotation), Now = Normalized(C->Rotation);
    if (Wanted != Now)
        TurnComponentRecorded(C, C->Layer == BottomLayer ? Now - Wanted : Wanted - Now);
    TCoord PX = 0, PY = 0;
    PadCentre(C, PX, PY);
    // The reference point keeps its offset from the pad middle. With MidX 1000, PX 300 and RefX
    // 250 the offset is 50, so X is 950, and the shift of 700 brings the pad middle from 300 to
    // 1000.
    const std::int64_t X = std::int64_t(E.MidX) - (std::int64_t(PX) - C->RefX);
    const std::int64_t Y = std::int64_t(E.MidY) - (std::int64_t(PY) - C->RefY);
    MoveComponentRecorded(C, static_cast<TCoord>(std::clamp<std::int64_t>(X, INT32_MIN, INT32_MAX)),
        static_cast<TCoord>(std::clamp<std::int64_t>(Y, INT32_MIN, INT32_MAX)));
    CallRedrawHook(&TRedrawHooks::DrawComponent, C);
}

std::string SkippedText(const std::string& FileName, const std::vector<int>& Lines)
{
    std::string Text = "Lines not read from " + GetPathNameAndExt(FileName) + ":";
    for (std::size_t I = 0; I < Lines.size(); ++I)
        Text += (I ? ", " : " ") + std::to_string(Lines[I]);
    return Text;
}

} // namespace

TPickPlaceList ParsePickPlaceText(std::string_view Text)
{
    TPickPlaceList List;
    int Number = 0;
    std::size_t At = 0;
    while (At < Text.size()) {
        // Without a final newline find gives npos, which min turns into the end of the text, so
        // the last line is still read.
        const std::size_t End = std::min(Text.find('\n', At), Text.size());
        const std::string_view Line = Text.substr(At, End - At);
        At = End + 1;
        // Header and blank lines are counted too, so the reported numbers match the lines of the
        // file.
        if (++Number == 1)
            continue;
        const std::vector<std::string> Words = SplitWords(Line);
        if (Words.empty())
            continue;
        // A short or malformed line is not placed: its mid point would be the previous line's.
        TPickPlaceEntry E;
        E.LineNumber = Number;
        if (ParseEntry(Words, E))
            List.Entries.push_back(std::move(E));
        else
            List.SkippedLines.push_back(Number);
    }
    return List;
}

void PadCentre(const TComponent* C, TCoord& X, TCoord& Y)
{
    X = Y = 0;
    if (!C || !C->PadList)
        return;
    TCoord MinX = C->PadList->X, MaxX = MinX, MinY = C->PadList->Y, MaxY = MinY;
    for (const TPad* P = C->PadList; P; P = static_cast<const TPad*>(P->Next)) {
        MinX = std::min(MinX, P->X), MaxX = std::max(MaxX, P->X);
        MinY = std::min(MinY, P->Y), MaxY = std::max(MaxY, P->Y);
    }
    // This is the middle of the range, not the mean: pads at 0, 0 and 100 give 50. The 64-bit sum
    // cannot overflow before it is halved.
    X = static_cast<TCoord>((std::int64_t(MinX) + MaxX) / 2);
    Y = static_cast<TCoord>((std::int64_t(MinY) + MaxY) / 2);
}

int PlaceFromList(const TPickPlaceList& List)
{
    if (!CurrentBoard)
        return 0;
    BeginUndoGroup(UndoName);
    BeginProgress(ProgressTitle, true);
    SetProgressTotal(CountList(GetBoardComponentList()));
    int Placed = 0;
    // A designator listed twice is placed twice and counted twice, and its last entry decides
    // where it ends up.
    for (const TPickPlaceEntry& E : List.Entries) {
        TComponent* C = FindComponentByDesignator(E.Designator);
        if (!C || IsComponentLocked(C))
            continue;
        StepProgress();
        PlaceEntry(C, E);
        ++Placed;
    }
    EndProgress();
    if (!IsUndoGroupEmpty(GetBoardUndoList()))
        MarkBoardModified();
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
    return Placed;
}

void PlaceFromFile(const std::string& FileName)
{
    std::string Text;
    // A nonzero code means the read failed; returning here leaves the board untouched and opens no
    // undo group.
    if (const int Code = ReadRegularFile(FileName, Text, MaxTextFileBytes)) {
        SetIOResult(Code);
        CheckIOResult();
        return;
    }
    const TPickPlaceList List = ParsePickPlaceText(Text);
    PlaceFromList(List);
    if (!List.SkippedLines.empty())
        ShowInfoText(SkippedText(FileName, List.SkippedLines));
}
