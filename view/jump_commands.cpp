// Jumps and cross-probe receivers: every one ends in JumpTo, which scrolls only when it must.
#include "view/jump_commands.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitives.h"
#include "model/status_word.h"
#include "model/units.h"
#include "platform/cross_app_messages.h"
#include "services/confirmations.h"
#include "services/name_lists.h"
#include "services/rounding.h"
#include "services/services.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"
#include "view/jump_location_dialog.h"
#include "view/pick_loop.h"
#include "view/renderer.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

// Turns a typed name, a list choice, a mark on a primitive or a name from the scratch file into a
// board point, and brings the cursor or the view there. The jump commands go through JumpTo; the
// component and pin receivers zoom with ZoomAround instead, and the net receiver selects the net's
// pads, tracks and vias as well as jumping. String searches pass their state through the variables
// below. The stepping jumps remember what they have visited in the Index field of the primitives
// themselves, so nothing else may rely on Index between two steps.
constexpr TCoord ProbeMargin = 1'500'000; // 150 mil around a probed object
constexpr int ScratchLineMax = 80;

// The three search variables are set by FindAndJumpToString and read by StringMatches and
// VisitString, because the walk hands its visitor nothing but the string.
std::string SearchText;
int SearchMode = 1;
bool StringFound = false;
// Carries the net to the captureless track and via visitors in ShowProbedNet; it is set just
// before each walk.
TNet* ProbedNet = nullptr;

// Restores the status message when a prompting command ends.
struct TStatusKeeper {
    // Captured on construction, so the keeper is declared first in a command, before a prompt can
    // change the message. The destructor then covers each return path.
    std::string Saved = GetStatusMessage();
    ~TStatusKeeper() { SetStatusMessage(Saved); }
};

std::string Upper(std::string S)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // characters above 127 have where char is signed.
    for (char& C : S)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return S;
}

// The view centre stands for the cursor: pad distances and the starting values of the location
// dialog are measured from it.
TCoord CursorX()
{
    return GetBoardViewCenterX();
}
TCoord CursorY()
{
    return GetBoardViewCenterY();
}

// Widens to 64 bits before subtracting, so that neither the differences nor their sum can overflow
// a coordinate.
std::int64_t Manhattan(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return std::llabs(static_cast<std::int64_t>(X2) - X1) + std::llabs(static_cast<std::int64_t>(Y2) - Y1);
}

// A null component and one without a designator string both give an empty name, so callers can
// compare without checking.
std::string DesignatorOf(const TComponent* C)
{
    return C && C->DesignatorString ? C->DesignatorString->Text : std::string();
}

TComponent* FindComponentExact(const std::string& Designator)
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (DesignatorOf(C) == Designator)
            return C;
    return nullptr;
}

// Used for names from the scratch file, whose case need not agree with the board's. When two
// designators differ only in case, the first in list order wins.
TComponent* FindComponentNoCase(const std::string& Designator)
{
    std::string Wanted = Upper(Designator);
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (Upper(DesignatorOf(C)) == Wanted)
            return C;
    return nullptr;
}

// The first pad of the component named Name, or without a component the first free pad of the board.
TPad* FindPadNamed(TComponent* Component, const std::string& Name)
{
    if (Component) {
        for (TPad* P = Component->PadList; P; P = static_cast<TPad*>(P->Next))
            if (P->Designator == Name)
                return P;
        // A pad missing from the given component is a failure; the search must not fall through to
        // a free pad that happens to have the same name.
        return nullptr;
    }
    for (int Layer = FirstLayer; Layer <= LastLayer; ++Layer)
        for (TPad* P = GetBoardPadList(Layer); P; P = static_cast<TPad*>(P->Next))
            if (P->Designator == Name)
                return P;
    return nullptr;
}

// Asks until a known designator is typed; "?" lists the board's components.
TComponent* AskComponent()
{
    // Starting with "?" means that accepting the prompt unchanged opens the list.
    std::string Text = "?";
    for (;;) {
        if (!EnterValue(Text, "Component Designator", 8, 0))
            return nullptr;
        // Typed text is upper-cased before the exact lookup, so "u1" finds "U1". A name picked
        // from the list is assigned afterwards and keeps its own case.
        Text = Upper(Text);
        if (!Text.empty() && Text[0] == '?') {
            ClearNameLists();
            for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
                AddNameListItem(DesignatorOf(C));
            SortNameList();
            int Choice = RunNameList();
            // Leaving the list without a choice cancels the whole command instead of returning to
            // the prompt.
            if (Choice <= 0)
                return nullptr;
            Text = GetNameListItem(Choice);
        }
        if (TComponent* C = FindComponentExact(Text))
            return C;
        ReportComponentNotFound();
    }
}

TNet* FindNetNamed(const std::string& Name)
{
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        if (N->Name == Name)
            return N;
    return nullptr;
}

// Works like AskComponent, but the typed net name is compared as it stands, case included. Null
// means that the prompt or the list was left without a choice.
TNet* AskNet()
{
    std::string Text = "?";
    for (;;) {
        if (!PromptNetName(Text))
            return nullptr;
        if (!Text.empty() && Text[0] == '?') {
            ClearNameLists();
            for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
                AddNameListItem(N->Name);
            SortNameList();
            int Choice = RunNameList();
            if (Choice <= 0)
                return nullptr;
            Text = GetNameListItem(Choice);
        }
        if (TNet* N = FindNetNamed(Text))
            return N;
        ShowNetNotFoundError();
    }
}

// False only when the prompt itself is cancelled, which is what ends the loop in JumpString.
// Unlike the component and net lists, this one is not sorted.
bool AskString(std::string& Text)
{
    Text = "?";
    if (!PromptStringToFind(Text))
        return false;
    if (!Text.empty() && Text[0] == '?') {
        ClearNameLists();
        ForEachString([](TStringPrim* S) { AddNameListItem(S->Text); });
        if (GetNameListCount() == 0) {
            ShowStringNotFoundError();
            Text.clear();
            return true;
        }
        int Choice = RunNameList();
        Text = Choice > 0 ? GetNameListItem(Choice) : std::string();
    }
    return true;
}

// Mode 1 wants the whole text, mode 2 a prefix in the same case, mode 3 a prefix in either case.
// With "R1" sought, "R1" matches in mode 1, "R10" from mode 2 on and "r10" only in mode 3.
bool StringMatches(const TStringPrim* S)
{
    if (!S)
        return false;
    switch (SearchMode) {
    case 1:
        return S->Text == SearchText;
    case 2:
        return S->Text.compare(0, SearchText.size(), SearchText) == 0;
    default:
        return Upper(S->Text.substr(0, SearchText.size())) == Upper(SearchText);
    }
}

void VisitString(TStringPrim* S)
{
    // The walks have no early exit, so the flag turns the remaining visits into no-ops and the
    // first match keeps the cursor.
    if (StringFound || !StringMatches(S))
        return;
    StringFound = true;
    // The string's layer is made current and visible before the jump, so that the match can be
    // seen on arrival.
    SetCurrentLayer(S->Layer);
    SetLayerVisible(S->Layer, true);
    UpdateStatusLine();
    JumpTo(S->X, S->Y);
}

// Forgets which primitives JumpToNextMarked has visited. Primitives inside components need their
// own walk, and layers beyond those the stepping visits are cleared too.
void ClearIndexes()
{
    auto Clear = [](TRecordLinks* R) { R->Index = 0; };
    ForEachTrack([&](TTrack* P) { Clear(P); });
    ForEachVia([&](TVia* P) { Clear(P); });
    ForEachFill([&](TFill* P) { Clear(P); });
    ForEachArc([&](TArc* P) { Clear(P); });
    ForEachString([&](TStringPrim* P) { Clear(P); });
    ForEachPad([&](TPad* P) { Clear(P); });
    ForEachComponent([&](TComponent* C) {
        ForEachPrimitiveOfComponent(
            C, [&](TArc* P) { Clear(P); }, [&](TFill* P) { Clear(P); }, [&](TPad* P) { Clear(P); },
            [&](TStringPrim* P) { Clear(P); }, [&](TTrack* P) { Clear(P); }, [&](TVia* P) { Clear(P); });
    });
}

void ZoomAround(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    auto Grow = [](TCoord V, TCoord D) {
        // The sum is made in 64 bits and clamped to the board, so a margin near an edge is cut
        // off: an X1 of 1,000,000 less 1,500,000 gives 0, not -500,000.
        return static_cast<TCoord>(std::clamp<std::int64_t>(static_cast<std::int64_t>(V) + D, 0, BoardLimit));
    };
    ZoomToRect(Grow(X1, -ProbeMargin), Grow(Y1, -ProbeMargin), Grow(X2, ProbeMargin), Grow(Y2, ProbeMargin));
    CallHook(ApplicationHooks.RefreshHook);
}

// The scratch file's names; missing or unreadable lines count as empty.
std::vector<std::string> ReadScratchNames(int Count)
{
    std::vector<std::string> Lines;
    ReadPrivateTextLines(GetCrossProbeFileName(), Count, ScratchLineMax, Lines);
    // The receivers index the result without checking its size, so it must hold exactly Count
    // entries even when the file gave fewer.
    Lines.resize(static_cast<std::size_t>(Count));
    return Lines;
}

} // namespace

void JumpTo(TCoord X, TCoord Y)
{
    if (!CurrentBoard)
        return;
    // The view's edges count as inside, so a point exactly on the border does not scroll.
    if (GetBoardViewX1() <= X && X <= GetBoardViewX2() && GetBoardViewY1() <= Y && Y <= GetBoardViewY2()) {
        MoveCursorTo(X, Y);
        return;
    }
    SetBoardViewCenterX(X);
    SetBoardViewCenterY(Y);
    CallHook(ApplicationHooks.PanRefreshHook);
    // The centre is read back after the pan, so the cursor lands on the centre the view really
    // has, even if that is not exactly X, Y.
    MoveCursorTo(GetBoardViewCenterX(), GetBoardViewCenterY());
}

void JumpAbsoluteOrigin()
{
    TStatusKeeper Keep;
    JumpTo(0, 0);
}

void JumpCurrentOrigin()
{
    TStatusKeeper Keep;
    JumpTo(GetBoardOriginX(), GetBoardOriginY());
}

// The dialog works relative to the board origin. With the view centre at 5,000,000 and the origin
// at 2,000,000 it opens with 3,000,000; entering 4,000,000 jumps to 6,000,000. The origin is
// negated in 64 bits and the sums saturate, so extreme values stop at the range limit instead of
// wrapping.
void JumpNewLocation()
{
    TStatusKeeper Keep;
    TCoord X = SaturatingAdd(CursorX(), -std::int64_t(GetBoardOriginX()));
    TCoord Y = SaturatingAdd(CursorY(), -std::int64_t(GetBoardOriginY()));
    if (!RunJumpLocation(X, Y))
        return;
    JumpTo(SaturatingAdd(X, GetBoardOriginX()), SaturatingAdd(Y, GetBoardOriginY()));
}

void JumpComponent()
{
    TStatusKeeper Keep;
    if (TComponent* C = AskComponent())
        JumpTo(C->RefX, C->RefY);
}

// Goes to the net's pad nearest the view centre. Nodes without a pad are skipped, and of two
// equally near pads the earlier in the node list is kept.
void JumpNet()
{
    TStatusKeeper Keep;
    if (!HasBoardNets()) {
        ShowErrorText("No Nets Loaded");
        return;
    }
    TNet* Net = AskNet();
    if (!Net)
        return;
    TPad* Best = nullptr;
    std::int64_t BestDistance = BoardLimit;
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next)) {
        TPad* P = N->Pad;
        if (!P)
            continue;
        std::int64_t D = Manhattan(P->X, P->Y, CursorX(), CursorY());
        if (D < BestDistance) {
            BestDistance = D;
            Best = P;
        }
    }
    if (Best)
        JumpTo(Best->X, Best->Y);
}

// Repeats until the prompt is cancelled, offering the last answer again. "U1-3" means pad 3 of
// component U1; text without a dash is a pad designator alone.
void JumpPad()
{
    TStatusKeeper Keep;
    std::string Answer;
    for (;;) {
        std::string Text = Answer;
        if (!PromptPinNumber(Text))
            return;
        Answer = Text;
        std::string Designator, Pin;
        // The first dash splits the text, so later dashes belong to the pin. At most 8 characters
        // are kept before it and 4 after it.
        if (auto Dash = Text.find('-'); Dash != std::string::npos) {
            Designator = Text.substr(0, std::min<std::size_t>(Dash, 8));
            Pin = Text.substr(Dash + 1, 4);
        } else {
            Pin = Text.substr(0, 8);
        }
        TComponent* Component = FindComponentExact(Designator);
        // A designator that names no component gives no pad at all; only an empty one may lead to
        // the free pads.
        TPad* Pad = Component || Designator.empty() ? FindPadNamed(Component, Pin) : nullptr;
        if (Pad)
            JumpTo(Pad->X, Pad->Y);
        else
            ShowPadNotFound();
    }
}

bool FindAndJumpToString(const std::string& Text)
{
    SearchText = Text.substr(0, 255);
    StringFound = false;
    // Each mode walks the whole board before the next looser one starts, so an exact match
    // anywhere beats a prefix match met earlier.
    for (SearchMode = 1; SearchMode <= 3 && !StringFound; ++SearchMode) {
        ForEachString(VisitString);
        ForEachComponent([](TComponent* C) {
            VisitString(C->DesignatorString);
            VisitString(C->CommentString);
            for (TStringPrim* S = C->StringList; S; S = static_cast<TStringPrim*>(S->Next))
                VisitString(S);
        });
    }
    return StringFound;
}

void JumpString()
{
    TStatusKeeper Keep;
    for (;;) {
        std::string Text;
        if (!AskString(Text))
            return;
        if (!FindAndJumpToString(Text))
            ShowStringNotFoundError();
    }
}

// Finds the first marked primitive not yet visited, sets its Index to 1 and jumps to it. When none
// is left it beeps, clears the marks and returns false, so the following call starts again from
// the first. Selections and violations share the same marks.
bool JumpToNextMarked(bool Violations)
{
    bool Found = false;
    auto Qualifies = [Violations, &Found](TPrimitive* P) {
        // Testing Found here stops later visitors from taking a second primitive, since the walks
        // themselves run on after a hit.
        return !Found && P->Index == 0 && (Violations ? HasPrimitiveDrcError(P) : IsPrimitiveSelected(P));
    };
    auto Take = [&Found](TPrimitive* P, TCoord X, TCoord Y) {
        P->Index = 1;
        Found = true;
        JumpTo(X, Y);
    };
    auto Track = [&](TTrack* T) {
        if (Qualifies(T))
            Take(T, T->X2 / 2 + T->X1 / 2, T->Y2 / 2 + T->Y1 / 2);
    };
    auto Via = [&](TVia* V) {
        if (Qualifies(V))
            Take(V, V->X, V->Y);
    };
    auto Fill = [&](TFill* F) {
        if (Qualifies(F))
            Take(F, F->X2 / 2 + F->X1 / 2, F->Y2 / 2 + F->Y1 / 2);
    };
    auto Arc = [&](TArc* A) {
        if (Qualifies(A))
            Take(A, A->EndX, A->EndY);
    };
    auto String = [&](TStringPrim* S) {
        if (Qualifies(S))
            Take(S, S->X2 / 2 + S->X1 / 2, S->Y2 / 2 + S->Y1 / 2);
    };
    auto Pad = [&](TPad* P) {
        if (Qualifies(P))
            Take(P, P->X, P->Y);
    };
    ForEachSignalTrack(Track);
    ForEachVia(Via);
    for (int Layer = FirstLayer; Layer <= LastSignalLayer && !Found; ++Layer)
        ForEachFillOnLayer(Fill, Layer);
    for (int Layer = FirstLayer; Layer <= LastSignalLayer && !Found; ++Layer)
        ForEachArcOnLayer(Arc, Layer);
    for (int Layer = FirstLayer; Layer <= LastSignalLayer && !Found; ++Layer)
        ForEachStringOnLayer(String, Layer);
    ForEachPad(Pad);
    ForEachComponent([&](TComponent* C) { ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, String, Track, Via); });
    if (!Found) {
        Beep();
        ClearIndexes();
    }
    return Found;
}

void JumpSelection()
{
    JumpToNextMarked(false);
}

void JumpViolation()
{
    // The error slot is switched on before the search, whether or not a violation is then found.
    SetLayerVisible(DrcErrorSlot, true);
    JumpToNextMarked(true);
}

// The corners are put in order with min and max because ZoomAround subtracts its margin from the
// first pair and adds it to the second.
void ShowProbedComponent()
{
    if (!CurrentBoard)
        return;
    std::vector<std::string> Names = ReadScratchNames(1);
    TComponent* C = FindComponentNoCase(Names[0]);
    if (!C) {
        ReportComponentNotFound();
        return;
    }
    ZoomAround(std::min(C->X1, C->X2), std::min(C->Y1, C->Y2), std::max(C->X1, C->X2), std::max(C->Y1, C->Y2));
}

void ShowProbedPin()
{
    if (!CurrentBoard)
        return;
    std::vector<std::string> Names = ReadScratchNames(2);
    TComponent* C = FindComponentNoCase(Names[0]);
    if (!C) {
        ReportComponentNotFound();
        return;
    }
    std::string Pin = Upper(Names[1]);
    for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next)) {
        if (Upper(P->Designator.substr(0, PadDesignatorMax)) == Pin) {
            // A pad is passed as a single point, so the margin alone sets the window: 300 mil on
            // each side, less where the board's edge cuts it.
            ZoomAround(P->X, P->Y, P->X, P->Y);
            return;
        }
    }
    ShowPadNotFound();
}

// Selects the pads, tracks and vias of the net named in the scratch file and jumps to its pad
// nearest the view centre. A matching net without pads does not end the search; the next net of
// that name, ignoring case, is tried.
void ShowProbedNet()
{
    if (!CurrentBoard)
        return;
    std::vector<std::string> Names = ReadScratchNames(1);
    std::string Wanted = Upper(Names[0]);
    bool Jumped = false;
    bool Changed = false;
    for (TNet* Net = GetBoardNetList(); Net && !Jumped; Net = static_cast<TNet*>(Net->Next)) {
        if (Upper(Net->Name) != Wanted)
            continue;
        TPad* Best = nullptr;
        // Two axis distances are summed, so the starting bound is twice the board limit.
        std::int64_t BestDistance = 2 * static_cast<std::int64_t>(BoardLimit);
        for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next)) {
            TPad* P = N->Pad;
            if (!P)
                continue;
            SelectPad(P);
            Changed = true;
            std::int64_t D = Manhattan(P->X, P->Y, CursorX(), CursorY());
            if (D < BestDistance) {
                BestDistance = D;
                Best = P;
            }
        }
        ProbedNet = Net;
        ForEachTrack([](TTrack* T) {
            if (T->Net == ProbedNet)
                SelectTrack(T);
        });
        ForEachVia([](TVia* V) {
            if (V->Net == ProbedNet)
                SelectVia(V);
        });
        if (Best) {
            JumpTo(Best->X, Best->Y);
            Jumped = true;
        }
    }
    // JumpTo only moves the cursor when the pad is already in view, so the new selection needs
    // this repaint to show.
    if (Changed)
        CallHook(ApplicationHooks.RefreshHook);
    if (!Jumped)
        ShowNetNotFoundError();
}

void RegisterJumpCommands()
{
    SetCommandHandler(151, [](TMainFrame*) { JumpAbsoluteOrigin(); });
    SetCommandHandler(152, [](TMainFrame*) { JumpComponent(); });
    SetCommandHandler(153, [](TMainFrame*) { JumpViolation(); });
    SetCommandHandler(154, [](TMainFrame*) { JumpNewLocation(); });
    SetCommandHandler(155, [](TMainFrame*) { JumpNet(); });
    SetCommandHandler(156, [](TMainFrame*) { JumpPad(); });
    SetCommandHandler(157, [](TMainFrame*) { JumpCurrentOrigin(); });
    SetCommandHandler(158, [](TMainFrame*) { JumpSelection(); });
    SetCommandHandler(159, [](TMainFrame*) { JumpString(); });
    // The empty handler is only a fallback: one that is already installed for 239 is kept.
    if (!GetCommandHandler(239))
        SetCommandHandler(239, [](TMainFrame*) {});
    SetPeerProbeReceiver(0xFF06, ShowProbedComponent);
    SetPeerProbeReceiver(0xFF0B, ShowProbedPin);
    SetPeerProbeReceiver(0xFF07, ShowProbedNet);
}
