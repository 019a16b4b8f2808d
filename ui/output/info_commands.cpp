// The Info menu's lists, their dump files, and the two measuring commands.
#include "ui/output/info_commands.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/status_word.h"
#include "model/units.h"
#include "output/reports/report_format.h"
#include "output/reports/report_text.h"
#include "services/file_helpers.h"
#include "services/name_lists.h"
#include "services/number_text.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "uikit/command_dispatch.h"
#include "view/drawing_layer.h"
#include "view/grid_overlay.h"
#include "view/layer_colors.h"
#include "view/pick_loop.h"
#include "view/shape_painters.h"
#include "view/view_transform.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int ComponentsPlacedText = 159;
constexpr int SelectedPinsText = 160;
constexpr int NetsLoadedText = 162;
constexpr int PowerPlaneText = 163; // 163..166
constexpr int NoComponentsText = 261;
constexpr int NoPinsSelectedText = 265;
constexpr int NoNetsText = 272;
constexpr int NoPlanePinsText = 277;
constexpr int DumpCaption = 352;
constexpr int MeasureStartText = 130;
constexpr int MeasureEndText = 370;
constexpr int DistanceMeasuredText = 215;
// Points are taken practically unsnapped while measuring.
constexpr double MeasureGrid = 10;

const std::string& TextOf(const TStringPrim* S)
{
    static const std::string Empty;
    return S ? S->Text : Empty;
}

std::string PinName(const TComponent* C, const TPad* P)
{
    return TextOf(C->DesignatorString).substr(0, 10) + "-" + P->Designator;
}

// The list after OK goes to a dump file.
bool ShowList(bool Double)
{
    return (Double ? RunNameListDouble() : RunNameList()) > 0;
}

TCoord MeasureStartX = 0, MeasureStartY = 0, MeasureEndX = 0, MeasureEndY = 0;

void DrawMeasureLine()
{
    if (!CurrentBoard)
        return;
    const TDrawMode Mode = GetDrawMode();
    SetDrawMode(dm_Xor);
    SelectLayerColor(SelectionSlot);
    DrawWideLineOutline(MeasureStartX, MeasureStartY, MeasureEndX, MeasureEndY, 1);
    SetDrawMode(Mode);
}

std::string Length(double Units)
{
    return FormatCoordIn(static_cast<TCoord>(std::lround(Units)), IsBoardImperialUnits());
}

// Answers whether a point was picked; the board cursor then stands on it.
bool AskForPoint(int PromptId)
{
    SetStatusMessage(GetStringText(PromptId));
    UpdateStatusLine();
    std::int16_t Key = pk_None;
    PickPoint(Key);
    ClearStatusMessage();
    UpdateStatusLine();
    return Key == pk_Accept;
}

void MeasureWithGrid(void (*Measure)())
{
    const double Saved = GetSnapGrid();
    SetSnapGrid(MeasureGrid);
    Measure();
    SetSnapGrid(Saved);
    // The status line showed the measuring grid while the points were taken.
    UpdateStatusLine();
}

} // namespace

void DumpNameList(const std::string& What)
{
    std::string Name = ProposedReportName("DMP");
    if (!PromptSaveFile(Name, "DMP", DumpCaption))
        return;
    TReportText R(Name);
    R.Line();
    const int Count = GetNameListCount();
    for (int I = 1; I <= Count; ++I) {
        if (I > 1 && (I - 1) % 3 == 0)
            R.Write("\r\n");
        R.Write(PadRight(GetNameListItem(I), 20));
    }
    if (Count == 0)
        R.Write("NO " + What);
    if (!R.Commit()) {
        ShowErrorText("The dump file could not be written:\n" + Name);
        return;
    }
    RunReportViewer(Name, false);
}

void ShowComponentsInfo()
{
    if (!CurrentBoard)
        return;
    ClearNameLists();
    for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next))
        AddNameListItem((TextOf(C->DesignatorString) + " (" + TextOf(C->CommentString) + ")").substr(0, 18));
    if (GetNameListCount() == 0) {
        ShowErrorById(NoComponentsText);
        return;
    }
    SortNameList();
    SetNameListTitle(GetStringText(ComponentsPlacedText));
    const int Chosen = RunNameList();
    if (Chosen <= 0)
        return;
    std::string Pick = GetNameListItem(Chosen);
    Pick = TrimRight(Pick.substr(0, Pick.find(" (")));
    Pick.erase(0, Pick.find_first_not_of(' '));
    if (!Pick.empty())
        DumpNameList(GetStringText(ComponentsPlacedText));
}

void ShowSelectedPinsInfo()
{
    if (!CurrentBoard)
        return;
    SetNameListTitle(GetStringText(SelectedPinsText));
    ClearNameLists();
    for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next))
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            if (IsPrimitiveSelected(P))
                AddNameListItem(PinName(C, P));
    if (GetNameListCount() == 0) {
        ShowErrorById(NoPinsSelectedText);
        return;
    }
    BeginBusyCursor();
    SortNameList();
    EndBusyCursor();
    SetNameListTitle(GetStringText(SelectedPinsText));
    if (ShowList(false))
        DumpNameList(GetStringText(SelectedPinsText));
}

void ShowNetsInfo()
{
    if (!CurrentBoard || !CurrentBoard->NetList) {
        ShowErrorById(NoNetsText);
        return;
    }
    ClearNameLists();
    for (TNet* N = CurrentBoard->NetList; N; N = static_cast<TNet*>(N->Next))
        AddNameListItem(N->Name);
    SortNameList();
    SetNameListTitle(GetStringText(NetsLoadedText));
    if (ShowList(false))
        DumpNameList(GetStringText(NetsLoadedText));
}

void ShowPowerPlaneInfo(int Plane)
{
    if (!CurrentBoard || Plane < 1 || Plane > 4)
        return;
    ClearNameLists();
    for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next))
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            if (P->PlaneConnection >= 3 * Plane - 2 && P->PlaneConnection <= 3 * Plane)
                AddNameListItem(PinName(C, P));
    const std::string Title = GetStringText(PowerPlaneText + Plane - 1);
    SetNameListTitle(Title);
    if (GetNameListCount() == 0) {
        ShowErrorById(NoPlanePinsText);
        return;
    }
    BeginBusyCursor();
    SortNameList();
    EndBusyCursor();
    for (TNet* N = CurrentBoard->NetList; N; N = static_cast<TNet*>(N->Next))
        if (N->Layer == 22 + Plane)
            AddToNameList(N->Name);
    if (ShowList(true))
        DumpNameList(Title);
}

void MeasureDistanceFrom(bool SnapStart)
{
    TCoord X = 0, Y = 0;
    GetMouseBoardPosition(X, Y);
    if (SnapStart) {
        X = static_cast<TCoord>(std::lround(SnapToGrid(X)));
        Y = static_cast<TCoord>(std::lround(SnapToGrid(Y)));
    }
    MeasureStartX = MeasureEndX = X;
    MeasureStartY = MeasureEndY = Y;
    SetStatusMessage(GetStringText(MeasureEndText));
    UpdateStatusLine();
    DrawMeasureLine();
    AddOverlayPainter(DrawMeasureLine);
    std::int16_t Key = pk_None;
    do {
        RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
        DrawMeasureLine();
        MeasureEndX = GetBoardViewCenterX();
        MeasureEndY = GetBoardViewCenterY();
        DrawMeasureLine();
    } while (Key != pk_Accept && Key != pk_Cancel);
    DrawMeasureLine();
    ClearStatusMessage();
    UpdateStatusLine();
    RemoveOverlayPainter(DrawMeasureLine);
    if (Key == pk_Cancel)
        return;
    const double DX = double(MeasureEndX) - MeasureStartX, DY = double(MeasureEndY) - MeasureStartY;
    ShowInfoText(GetStringText(DistanceMeasuredText) + " = " + Length(std::sqrt(DX * DX + DY * DY)) + "\n"
        + "X Distance = " + Length(std::fabs(DX)) + "\n" + "Y Distance = " + Length(std::fabs(DY)));
}

void MeasureDistance()
{
    if (!CurrentBoard)
        return;
    MeasureWithGrid([] {
        while (AskForPoint(MeasureStartText))
            MeasureDistanceFrom(true);
    });
}

void MeasureFromCursor()
{
    if (!CurrentBoard)
        return;
    MeasureWithGrid([] { MeasureDistanceFrom(false); });
}

double GetArcLength(const TArc* A)
{
    double End = A->EndAngle;
    if (A->StartAngle > End)
        End += 360;
    return std::fabs(End - A->StartAngle) * std::numbers::pi / 180.0 * A->Radius / 1000.0;
}

double SelectionLengthInches()
{
    double Total = 0;
    auto Track = [&](TTrack* T) {
        if (IsPrimitiveSelected(T))
            Total += std::hypot(double(T->X2) - T->X1, double(T->Y2) - T->Y1) / 1000.0;
    };
    auto Arc = [&](TArc* A) {
        if (IsPrimitiveSelected(A))
            Total += GetArcLength(A);
    };
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    ForEachTrack(Track);
    ForEachArc(Arc);
    for (TComponent* C = CurrentBoard ? CurrentBoard->ComponentList : nullptr; C;
         C = static_cast<TComponent*>(C->Next)) {
        for (TTrack* T = C->TrackList; T; T = static_cast<TTrack*>(T->Next))
            Track(T);
        for (TArc* A = C->ArcList; A; A = static_cast<TArc*>(A->Next))
            Arc(A);
    }
    AbortRequested = Aborted;
    // Thousands of units are tenths of a mil.
    return Total / 10000.0;
}

void ShowSelectionLength()
{
    if (!CurrentBoard)
        return;
    const double Inches = SelectionLengthInches();
    const std::string Text = IsBoardImperialUnits() ? FormatFixedReal(Inches, 0, 3) + " Inch"
                                                    : FormatFixedReal(Inches * 25.4, 0, 3) + " mm";
    ShowInfoText(GetStringText(DistanceMeasuredText) + " = " + Text);
}

void RegisterInfoCommands()
{
    SetCommandHandler(142, [](TMainFrame*) { ShowComponentsInfo(); });
    SetCommandHandler(143, [](TMainFrame*) { ShowSelectedPinsInfo(); });
    SetCommandHandler(145, [](TMainFrame*) { ShowNetsInfo(); });
    SetCommandHandler(146, [](TMainFrame*) { ShowPowerPlaneInfo(1); });
    SetCommandHandler(147, [](TMainFrame*) { ShowPowerPlaneInfo(2); });
    SetCommandHandler(148, [](TMainFrame*) { ShowPowerPlaneInfo(3); });
    SetCommandHandler(149, [](TMainFrame*) { ShowPowerPlaneInfo(4); });
    SetCommandHandler(179, [](TMainFrame*) { MeasureDistance(); });
    SetCommandHandler(180, [](TMainFrame*) { ShowSelectionLength(); });
    SetCommandHandler(181, [](TMainFrame*) { MeasureFromCursor(); });
}
