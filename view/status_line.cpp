// The status line: the current settings or the message, and the cursor readout.
#include "view/status_line.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "services/rounding.h"
#include "services/services.h"
#include "uikit/feedback.h"
#include "uikit/service_routines.h"
#include "view/pick_loop.h"
#include "view/view_transform.h"

namespace {

// Works on its own copy and counts bytes, so a text of 80 or fewer comes back unchanged.
std::string Cut80(std::string Text)
{
    if (Text.size() > 80)
        Text.resize(80);
    return Text;
}

std::string PadRight(std::string Text, std::size_t Width)
{
    if (Text.size() < Width)
        Text.append(Width - Text.size(), ' ');
    return Text;
}

} // namespace

// Every append goes through Cut80, so the line never exceeds 80 bytes. Padding keeps the fields in
// place: "P:" and an 11-character name fill columns 0 to 12, and " T:" follows; a longer name
// isn't cut but shifts the rest. Without SessionSettings the name is blank and both lengths are 0.
std::string DefaultStatusLine()
{
    const TSessionSettings* S = SessionSettings;
    std::string Line = Cut80("P:" + PadRight(S ? S->PadTypeName : std::string(), 11));
    Line = Cut80(Line + " T:" + PadRight(LengthText(S ? S->TrackWidth : 0), 4));
    Line = Cut80(Line + " S:" + PadRight(LengthText(S ? S->StringSize : 0), 6));
    Line = Cut80(Line + " G:" + LengthText(Round(GetSnapGrid())));
    return Line;
}

void RunUpdateStatusLine()
{
    ClearStatusPanes();
    // With no board the panes stay cleared.
    if (!CurrentBoard)
        return;
    RefreshStatusBar();
    SetStatusRightPane(StatusMessage.empty() ? DefaultStatusLine() : StatusMessage);
    SnapCursorToGrid();
    UpdateCursorReadout();
}
