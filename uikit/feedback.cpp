// The feedback routines over the shell's status services and the platform's cursors.
#include "uikit/feedback.h"

#include "model/board.h"
#include "model/units.h"
#include "platform/input.h"
#include "services/rounding.h"
#include "uikit/service_routines.h"

#include <cstdio>

namespace {

// Shows the user what the program is doing: a wait cursor that nests, short texts in the status
// panes, and lengths formatted for display. Begin and end calls must pair up, since BusyDepth
// counts them and the outermost pair alone saves and restores the cursor. The current cursor kind
// lives in SessionSettings, not here.
int BusyDepth = 0;
TCursorKind SavedCursorKind = ck_Arrow;
bool SavedBusy = false;

std::string Cut80(const std::string& Text)
{
    return Text.size() > 80 ? Text.substr(0, 80) : Text;
}

// Cuts three characters for mil or two for the metric unit without looking at them, so the text
// must end in the unit that IsMil names: "100mil" gives "100". Shorter text comes back whole.
std::string WithoutUnit(std::string Text, bool IsMil)
{
    std::size_t Unit = IsMil ? 3 : 2;
    if (Text.size() >= Unit)
        Text.resize(Text.size() - Unit);
    return Text;
}

} // namespace

void RunBeginBusyCursor()
{
    if (BusyDepth == 0) {
        // With the wait cursor already showing, saving it would leave it on after the last end
        // call, so the arrow is saved instead.
        if (GetCursorKind() == ck_Wait) {
            SavedCursorKind = ck_Arrow;
        } else {
            SavedCursorKind = GetCursorKind();
            SetCursorKind(ck_Wait);
            SavedBusy = IsInteractionBusy();
        }
        SetInteractionBusy();
    } else {
        // Set again because code inside the outer wait may have chosen another cursor.
        SetCursorKind(ck_Wait);
        SetInteractionBusy();
    }
    ++BusyDepth;
}

void RunEndBusyCursor()
{
    // An unpaired End must not drive the depth below zero and strand the next wait.
    if (BusyDepth <= 0)
        return;
    // Two begins and two ends take the depth through 1, 2, 1, 0, and the cursor comes back at the
    // 0.
    if (--BusyDepth == 0) {
        SetCursorKind(SavedCursorKind);
        if (!SavedBusy)
            ClearInteractionBusy();
    }
}

int GetBusyDepth()
{
    return BusyDepth;
}

void SetCursorKind(TCursorKind Kind)
{
    // The kind is recorded even if no cursor can be found for it; without settings GetCursorKind
    // keeps answering the arrow.
    if (SessionSettings)
        SessionSettings->CursorKind = Kind;
    if (HCursor Cursor = GetCursorByKind(Kind))
        SetCursor(Cursor);
}

TCursorKind GetCursorKind()
{
    return SessionSettings ? SessionSettings->CursorKind : ck_Arrow;
}

void SetBoardCursorShape(std::uint8_t Shape)
{
    if (SessionSettings)
        SessionSettings->BoardCursorShape = Shape;
}

std::uint8_t GetBoardCursorShape()
{
    return SessionSettings ? SessionSettings->BoardCursorShape : 0;
}

void RunBeep()
{
    MessageBeep(0);
}

void SetStatusLeftPane(const std::string& Text)
{
    SendStatusText1(Cut80(Text));
}
void SetStatusRightPane(const std::string& Text)
{
    SendStatusText2(Cut80(Text));
}
void SetStatusMiddlePane(const std::string& Text)
{
    SendStatusText3(Cut80(Text));
}
void ShowStatusText(const std::string& Text)
{
    SetStatusRightPane(Text);
}

void ClearStatusPanes()
{
    SetStatusLeftPane("");
    SetStatusRightPane("");
    SetStatusMiddlePane("");
}

void ShowPercent(double P)
{
    // Above 100 the pane keeps its earlier text.
    if (P > 100.0)
        return;
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%.1f%%", P);
    SetStatusMiddlePane(Buffer);
}

std::string LengthText(TCoord V)
{
    return Cut80(FormatCoordIn(V, IsBoardImperialUnits()));
}
void FormatLength(TCoord V, std::string& S)
{
    S = LengthText(V);
}

void FormatLengthBare(TCoord V, std::string& S)
{
    // Read once, so that the unit written and the unit cut off are the same.
    bool IsMil = IsBoardImperialUnits();
    S = Cut80(WithoutUnit(FormatCoordIn(V, IsMil), IsMil));
}

std::string FormatUnitsText(double X, bool IsMil, bool KeepUnit)
{
    std::string Text = FormatUnitsIn(X, IsMil);
    return Cut80(KeepUnit ? Text : WithoutUnit(Text, IsMil));
}

std::string FormatUnitsWithUnit(double X)
{
    return FormatUnitsText(X, IsBoardImperialUnits(), true);
}
std::string FormatUnitsBare(double X)
{
    return FormatUnitsText(X, IsBoardImperialUnits(), false);
}
