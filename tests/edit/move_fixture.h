// A board window on a pixel grid for the move, drag and break tests: clicks and keys posted as a
// person gives them, small builders of copper, and the dump of every record.
#pragma once

#include "tests/edit/board_dump.h"
#include "tests/shell/frame_fixture.h"

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "view/pick_loop.h"
#include "view/view_transform.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// Gives move tests a board window with fixed settings, input helpers and builders that put single
// primitives on the board. A test builds its primitives, usually clears the undo list, drags with
// PickAndDrag or PostAtMouse, and then reads the primitives through the pointers the builders
// returned. PickAndDrag and Undo pump the messages themselves; after the smaller helpers the test
// has to call Pump before it checks anything. Message boxes are answered at once and their texts
// kept in Boxes, where Saw looks them up.
class MoveFrameTest : public FrameTest {
protected:
    static constexpr TCoord ViewLow = 1'000'000;
    // A test offset is easiest to read in pixels: a pick 200'000 from a centre is 2 pixels away.
    static constexpr TCoord Pixel = 100'000; // one pixel is 10 mil

    void SetUp() override
    {
        FrameTest::SetUp();
        View = OpenPixelBoard("MOVE.PCB", ViewLow, Pixel);
        Window = View.Window;
        Height = View.Height;
        // Fixed here so that expected positions do not hang on defaults; a test that needs another
        // value sets it after this SetUp.
        SessionSettings->SnapToCentre = 0;
        SessionSettings->DragTracksMode = 0;
        SessionSettings->RotationStep = 90;
        SessionSettings->OnlineDrc = 0;
        SessionSettings->TabPopsDialog = 0;
        SetCurrentLayer(TopLayer);
        Boxes.clear();
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
    }

    int PX(TCoord X) const { return View.PX(X); }
    int PY(TCoord Y) const { return View.PY(Y); }
    // Keys carries the mouse message's modifier flags, such as MK_CONTROL for a Ctrl click.
    void MoveTo(TCoord X, TCoord Y, unsigned Keys = 0) { View.MoveTo(X, Y, Keys); }
    void Click(TCoord X, TCoord Y, unsigned Keys = 0) { View.Click(X, Y, Keys); }
    void Cancel() { View.RightClick(); }
    void Key(int Vk) { View.Key(Vk); }
    // A repeated command: pick at From, drag to To, accept or cancel, end the repeat.
    void PickAndDrag(int Command, TCoord FromX, TCoord FromY, TCoord ToX, TCoord ToY, bool Accept)
    {
        PostCommand(Command);
        Click(FromX, FromY);
        MoveTo(ToX, ToY);
        if (Accept)
            Click(ToX, ToY);
        else
            Cancel();
        // The command starts over after each move, so a cancelled drag takes two right clicks: one
        // drops the drag, the other ends the command.
        Cancel();
        Pump();
    }
    // An at-cursor command with the mouse resting at (X, Y) when its key comes.
    void PostAtMouse(int Command, TCoord X, TCoord Y)
    {
        // The pointer is placed before the command is posted, because the at-cursor commands take
        // what lies under it.
        SetBoardViewCenterX(X);
        SetBoardViewCenterY(Y);
        MovePointerToCursor();
        PostCommand(Command);
    }
    void Undo()
    {
        PostCommand(99);
        Pump();
    }
    // The list is tested first, so its current group is looked at only when there is one.
    bool NoUndoStep() { return IsUndoListEmpty() || IsUndoGroupEmpty(GetBoardUndoList()); }
    bool Saw(const std::string& Text) const { return std::find(Boxes.begin(), Boxes.end(), Text) != Boxes.end(); }

    static TTrack* Track(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer = TopLayer)
    {
        TTrack T;
        T.X1 = X1, T.Y1 = Y1, T.X2 = X2, T.Y2 = Y2, T.Layer = Layer, T.Width = 100'000;
        // The local record is only a template; the returned pointer is the one to read after a
        // move.
        return AddTrack(T);
    }
    static TVia* Via(TCoord X, TCoord Y)
    {
        TVia V;
        V.X = X, V.Y = Y, V.Diameter = 500'000, V.HoleSize = 250'000, V.Layer = MultiLayer;
        TVia* Made = NewVia(V);
        InsertVia(Made);
        return Made;
    }
    static TPad* Pad(TCoord X, TCoord Y, TLayer Layer = MultiLayer)
    {
        TPad P;
        // Only a multilayer pad gets a hole; on any other layer it is a surface pad with hole size
        // 0.
        P.X = X, P.Y = Y, P.Layer = Layer, P.HoleSize = Layer == MultiLayer ? 300'000 : 0;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
        TPad* Made = NewPad(P);
        InsertPad(Made);
        return Made;
    }
    static TFill* Fill(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
    {
        TFill F;
        F.X1 = X1, F.Y1 = Y1, F.X2 = X2, F.Y2 = Y2, F.Layer = TopLayer;
        TFill* Made = NewFill(F);
        InsertFill(Made);
        return Made;
    }
    // A quarter circle about (CX, CY) from 0 to 90 degrees.
    static TArc* Arc(TCoord CX, TCoord CY, TCoord R)
    {
        TArc A;
        A.CenterX = CX, A.CenterY = CY, A.Radius = R, A.StartAngle = 0, A.EndAngle = 90, A.Width = 100'000;
        A.Layer = TopLayer;
        TArc* Made = NewArc(A);
        InsertArc(Made);
        return Made;
    }
    static TStringPrim* String(TCoord X, TCoord Y, const std::string& Text)
    {
        TStringPrim S;
        S.X = X, S.Y = Y, S.Text = Text, S.Height = 600'000, S.Layer = TopOverlayLayer;
        TStringPrim* Made = NewString(S);
        // The extents depend on the text and its height, so they are worked out before the string
        // goes on the board.
        UpdateStringExtents(Made);
        InsertString(Made);
        return Made;
    }

    TPixelBoard View;
    HWindow Window = 0;
    int Height = 0;
    // Gathers over the whole test, so Saw also finds a text from an earlier command.
    std::vector<std::string> Boxes;
};
