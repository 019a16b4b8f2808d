// A board window on a pixel grid (one pixel is 10 mil) with the clicks, keys and commands that the
// selection, clipboard and transform tests post, and a few small records to put on the board.
#pragma once

#include "tests/shell/frame_fixture.h"

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/status_walks.h"
#include "platform/input.h"
#include "platform/message_box.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// Opens a board in a window at a known scale and drives it as a user would, so that tests name
// places in board units and never in pixels. Clicks and moves go through one conversion that needs
// the window and height stored by SetUp, so the base SetUp and the board come first. Input is only
// queued by the mouse and key helpers; a test posts a command, queues the clicks it will ask for,
// then pumps. Records are put straight on the board by the builders, and Dump turns the board into
// text that can be compared before and after an undo.
class SelectionEditTest : public FrameTest {
protected:
    static constexpr TCoord ViewLow = 1'000'000;
    static constexpr TCoord Pixel = 100'000;

    void SetUp() override
    {
        FrameTest::SetUp();
        const TPixelBoard View = OpenPixelBoard("EDIT.PCB", ViewLow, Pixel);
        Window = View.Window;
        Height = View.Height;
        SessionSettings->NearestComponent = 0;
        SessionSettings->DeselectBeforeSelecting = 0;
        SessionSettings->QuestionDelete = 0;
        SessionSettings->OnlineDrc = 0;
        SessionSettings->RotationStep = 90;
        SessionSettings->SnapToCentre = 0;
        SetCurrentLayer(TopLayer);
        // The responder reads Answer at the time a box opens, so a test can change it between
        // commands; zero falls back to the default answer for that kind of box.
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return Answer ? Answer : DefaultMessageBoxAnswer(Kind);
        });
    }

    // The move comes first so that the window has the cursor at the place before the button goes
    // down.
    void Click(TCoord X, TCoord Y)
    {
        Move(X, Y);
        const auto [PX, PY] = PixelOf(X, Y);
        SimulateMouse(Window, WM_LBUTTONDOWN, PX, PY);
        SimulateMouse(Window, WM_LBUTTONUP, PX, PY);
    }
    void Move(TCoord X, TCoord Y)
    {
        const auto [PX, PY] = PixelOf(X, Y);
        SimulateMouse(Window, WM_MOUSEMOVE, PX, PY);
    }
    void Cancel()
    {
        SimulateMouse(Window, WM_RBUTTONDOWN, 5, 5);
        SimulateMouse(Window, WM_RBUTTONUP, 5, 5);
    }
    void Key(int Vk)
    {
        SimulateKey(Window, Vk, true);
        SimulateKey(Window, Vk, false);
    }
    // Suits commands that need no further input. One that picks points needs its clicks queued
    // before the pump, so tests use PostCommand, Click and then Pump for it.
    void Run(int Command)
    {
        PostCommand(Command);
        Pump();
    }
    void Undo() { Run(99); }

    TTrack* Track(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer = TopLayer)
    {
        TTrack T;
        T.Layer = Layer, T.X1 = X1, T.Y1 = Y1, T.X2 = X2, T.Y2 = Y2, T.Width = 100'000;
        return AddTrack(T);
    }
    // Builds the record without putting it on a board, because a free pad and a component's pad
    // are inserted by different calls.
    static TPad PadRecord(TCoord X, TCoord Y, const std::string& Designator)
    {
        TPad P;
        P.Layer = MultiLayer, P.X = X, P.Y = Y, P.HoleSize = 300'000, P.Designator = Designator;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
        return P;
    }
    TPad* Pad(TCoord X, TCoord Y, const std::string& Designator = "1") { return AddPad(PadRecord(X, Y, Designator)); }
    // Two pads 2,000 mil tenths either side of the reference point, the designator above.
    TComponent* Component(const std::string& Designator, TCoord X, TCoord Y)
    {
        TComponent C;
        C.Layer = TopLayer, C.RefX = X, C.RefY = Y, C.Pattern = "AXIAL", C.DesignatorShown = 1;
        TComponent* Comp = AddComponent(C);
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Text = Designator, D.X = X - 2'000'000, D.Y = Y + 1'000'000, D.Height = 600'000;
        D.Component = Comp;
        Comp->DesignatorString = NewString(D);
        // D is reused, so the empty comment string keeps the designator's layer, X, height and
        // owner.
        D.Text = "", D.Y = Y + 2'000'000;
        Comp->CommentString = NewString(D);
        for (int I = 0; I < 2; ++I) {
            TPad P = PadRecord(X + (I ? 2'000'000 : -2'000'000), Y, std::to_string(I + 1));
            P.Component = Comp;
            InsertComponentPad(NewPad(P), Comp);
        }
        // The extents are worked out last, once the strings and both pads are in place.
        UpdateStringExtents(Comp->DesignatorString);
        UpdateStringExtents(Comp->CommentString);
        UpdateComponentExtents(Comp);
        return Comp;
    }

    // A net N1 between two pads whose connection a route left part-way: a track from From ends at (X, Y) on
    // a virtual pad that stands for To's pin. Answers the virtual pad.
    static TPad* PartlyRoutedLine(TPad* From, TPad* To, TCoord X, TCoord Y, TConnection** Made = nullptr)
    {
        TNet* Net = AddNet();
        Net->Name = "N1";
        TNode* AtFrom = AddNodeToList(Net->NodeList);
        TNode* AtTo = AddNodeToList(Net->NodeList);
        AtFrom->Pad = From, AtFrom->Component = From->Component;
        AtTo->Pad = To, AtTo->Component = To->Component;
        From->Net = To->Net = Net;
        TConnection* Line = AddConnectionToList(Net->ConnectionList);
        Line->Node1 = AtFrom, Line->Node2 = AtTo, Line->Flags = cf_Shown;
        TTrack T;
        T.Layer = TopLayer, T.X1 = From->X, T.Y1 = From->Y, T.X2 = X, T.Y2 = Y, T.Width = 100'000;
        // Puts the end with the lower X first, or the lower Y when the track is vertical: from
        // (25,000,000, 25,000,000) to (25,000,000, 15,000,000) the ends are swapped and Y1 becomes
        // 15,000,000.
        if (T.X1 > T.X2 || (T.X1 == T.X2 && T.Y1 > T.Y2))
            std::swap(T.X1, T.X2), std::swap(T.Y1, T.Y2);
        TTrack* Routed = AddTrack(T);
        Routed->Net = Net, Routed->RouteConnection = Line;
        MoveConnectionEnd(X, Y, TopLayer, Net, Line, false);
        if (Made)
            *Made = Line;
        // Read only after MoveConnectionEnd, since before it Node2 still leads to To itself.
        return Line->Node2->Pad;
    }

    // The positions and names of what is on the board (or only what is selected), one sorted line
    // per record.
    static std::string Dump(bool OnlySelected = false)
    {
        std::vector<std::string> Lines;
        const auto Add = [&](const TPrimitive* P, const char* Kind, auto... Values) {
            if (OnlySelected && !IsPrimitiveSelected(P))
                return;
            std::ostringstream O;
            O << Kind;
            ((O << ' ' << Values), ...);
            Lines.push_back(O.str());
        };
        ForEachTrack([&](TTrack* T) { Add(T, "T", T->X1, T->Y1, T->X2, T->Y2, T->Layer); });
        ForEachFill([&](TFill* F) { Add(F, "F", F->X1, F->Y1, F->X2, F->Y2, F->Layer); });
        ForEachViaAnyLayer([&](TVia* V) { Add(V, "V", V->X, V->Y, V->Diameter, V->HoleSize); });
        ForEachPad([&](TPad* P) { Add(P, "P", P->X, P->Y, P->Rotation, P->Layer, P->Designator); });
        ForEachComponent([&](TComponent* C) {
            Add(C, "C", C->RefX, C->RefY, C->Rotation, C->Layer, C->DesignatorString->Text);
            // Pads and designator are passed with C as their primitive, so under OnlySelected they
            // follow the component's selection and not their own.
            for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
                Add(C, "CP", P->X, P->Y, P->Rotation, P->Layer, P->Designator);
            const TStringPrim* D = C->DesignatorString;
            Add(C, "CD", D->X, D->Y, D->Rotation, D->Layer);
        });
        std::sort(Lines.begin(), Lines.end());
        std::string All;
        for (const std::string& L : Lines)
            All += L + '\n';
        return All;
    }

    // Texts pile up in the order shown; a test clears the list before it checks a single command.
    std::vector<std::string> Boxes;
    int Answer = 0;
    HWindow Window = 0;
    int Height = 0;

private:
    std::pair<int, int> PixelOf(TCoord X, TCoord Y) const
    {
        // Window rows count downward while board Y grows upward, hence the subtraction from
        // Height. X 15,000,000 gives column 140, and Y 20,000,000 gives row Height - 190; the
        // division drops any part of a pixel.
        return { static_cast<int>((X - ViewLow) / Pixel), Height - static_cast<int>((Y - ViewLow) / Pixel) };
    }
};
