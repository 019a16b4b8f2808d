// A board window on a pixel grid (one pixel is 10 mil, the snap grid too) with the input a person
// gives the place commands: moves, clicks, right clicks and keys on the board window, and Undo.
#pragma once

#include "tests/shell/frame_fixture.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/message_box.h"

#include <string>
#include <vector>

// Opens a board with known settings and turns board coordinates into input on its window, so that
// a test can speak in coordinates instead of pixels. Moves, clicks and keys go through View, and
// message boxes are answered at once with their texts kept in Boxes. The tests queue a command
// with its input and call Pump to run it; Undo does both itself. Wipe gives a test an empty board
// again between its cases.
class PlaceTest : public FrameTest {
public:
    static int CountTracks()
    {
        int N = 0;
        ForEachTrack([&](TTrack*) { ++N; });
        return N;
    }
    static std::vector<TTrack*> Tracks()
    {
        std::vector<TTrack*> All;
        ForEachTrack([&](TTrack* T) { All.push_back(T); });
        return All;
    }
    static std::vector<TStringPrim*> Strings()
    {
        std::vector<TStringPrim*> All;
        ForEachString([&](TStringPrim* S) { All.push_back(S); });
        return All;
    }

protected:
    // Takes every free primitive and component off the board and empties the journal.
    static void Wipe()
    {
        // The journal goes first, so that no step is left referring to an object freed below.
        ClearUndoList();
        ClearRedoList();
        // Each object is unlinked before it is freed, or its list would keep a dangling pointer.
        // The walks have to cope with losing the object they are on.
        ForEachTrack([](TTrack* T) { UnlinkTrack(T), FreeTrack(T); });
        ForEachVia([](TVia* V) { UnlinkVia(V), FreeVia(V); });
        ForEachPad([](TPad* P) { UnlinkPad(P), FreePad(P); });
        ForEachFill([](TFill* F) { UnlinkFill(F), FreeFill(F); });
        ForEachArc([](TArc* A) { UnlinkArc(A), FreeArc(A); });
        ForEachString([](TStringPrim* S) { UnlinkString(S), FreeString(S); });
        ForEachComponent([](TComponent* C) { UnlinkComponent(C), FreeComponentWithContents(C); });
        ClearBoardModified();
    }

    // The board coordinate at the window's origin: X 15,000,000 is pixel (15,000,000 - 1,000,000)
    // / 100,000 = 140.
    static constexpr TCoord ViewLow = 1'000'000;
    static constexpr TCoord Pixel = 100'000;
    static constexpr TCoord Mil = 10'000;

    void SetUp() override
    {
        FrameTest::SetUp();
        View = OpenPixelBoard("PLACE.PCB", ViewLow, Pixel);
        Window = View.Window;
        Height = View.Height;
        // The session settings are shared, so the ones these tests depend on are given fixed
        // values here.
        SessionSettings->OnlineDrc = 0;
        SessionSettings->TabPopsDialog = 0;
        SessionSettings->SnapToCentre = 0;
        SessionSettings->TrackWidth = 10 * Mil;
        SessionSettings->ViaSize = 50 * Mil;
        SessionSettings->ViaHoleSize = 28 * Mil;
        SessionSettings->RotationStep = 90;
        SetCurrentLayer(TopLayer);
        Boxes.clear();
        // Records the text and returns the default answer, so no box waits for a person.
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
        // Done last, so that undo counts and the modified flag start clean for the test.
        ClearUndoList();
        ClearBoardModified();
    }

    int PX(TCoord X) const { return View.PX(X); }
    int PY(TCoord Y) const { return View.PY(Y); }
    void MoveTo(TCoord X, TCoord Y) { View.MoveTo(X, Y); }
    void Click(TCoord X, TCoord Y) { View.Click(X, Y); }
    void RightClick() { View.RightClick(); }
    void Key(int Vk) { View.Key(Vk); }
    // Input still in the queue is handled before the undo.
    void Undo()
    {
        PostCommand(99);
        Pump();
    }

    // Every third pixel of the board window.
    std::vector<ColorRef> Pixels() const
    {
        std::vector<ColorRef> P;
        HDc Dc = GetDC(Window);
        // Samples a grid, which is enough to compare two states of the window without reading each
        // pixel.
        for (int Y = 0; Y < Height; Y += 3)
            for (int X = 0; X < 460; X += 3)
                P.push_back(GetPixel(Dc, X, Y));
        ReleaseDC(Window, Dc);
        return P;
    }
    ColorRef PixelAt(TCoord X, TCoord Y) const
    {
        HDc Dc = GetDC(Window);
        const ColorRef C = GetPixel(Dc, PX(X), PY(Y));
        ReleaseDC(Window, Dc);
        return C;
    }

    TPixelBoard View;
    HWindow Window = 0;
    int Height = 0;
    std::vector<std::string> Boxes;
};
