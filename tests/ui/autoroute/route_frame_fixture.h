// The frame with a small board for the route commands: two pairs of pads joined by horizontal two-pin
// nets (N1, N2) and a free pair on nets of their own (NA, NB), shown in a pixel board window; a test
// line-probe pattern that runs a straight track between two ends on one line stands for the line-probe
// pass, which is not built yet.
#pragma once

#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "autoroute/pass_driver.h"
#include "autoroute/route_log.h"
#include "autoroute/route_run.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/clearance_kernel.h"
#include "platform/message_box.h"
#include "uikit/command_dispatch.h"

#include <functional>
#include <string>
#include <vector>

// Called by the test pattern before it tries a connection, so a test can act while the run works.
inline std::function<void()> DuringRun;

inline void StraightTestPattern()
{
    if (DuringRun)
        DuringRun();
    const TConnectionEnds& E = ConnectionEnds;
    const TLayer L = RouteRunState.HorizontalRouteLayer;
    if (E.Y1 == E.Y2 && IsRouteSegmentClear(E.X1, E.Y1, E.X2, E.Y2, L, false))
        CreateRouterTrack(E.X1, E.Y1, E.X2, E.Y2, L);
}

class RouteFrameTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        View = OpenPixelBoard((Home / "DEMO.PCB").string(), 0, MilToUnits(10));
        RoutePassEngines.LineProbePatterns = { StraightTestPattern };
        TRouterSetup& Setup = *GetRouterSetup();
        Setup.PreRouter = Setup.SmdStringer = Setup.MemoryPass = Setup.MazePass = Setup.SmoothPass = 0;
        Setup.MiterCorners = Setup.SmdFanOut = 0;
        Setup.LineProbe = 1;
        Setup.LayerDirection = {};
        Setup.LayerDirection[TopLayer] = ld_Horizontal;
        Setup.LayerDirection[BottomLayer] = ld_Vertical;
        GetDesignRules()->TrackClearance = GetDesignRules()->PadClearance = MilToUnits(10);
        U1 = Part("U1", { { 1000, 1000 }, { 1000, 1200 }, { 1000, 2000 } });
        U2 = Part("U2", { { 2000, 1000 }, { 2000, 1200 }, { 2000, 2000 } });
        N1 = Join("N1", Pad(U1, 0), Pad(U2, 0));
        N2 = Join("N2", Pad(U1, 1), Pad(U2, 1));
        Join("NA", Pad(U1, 2), nullptr);
        Join("NB", Pad(U2, 2), nullptr);
        UpdateBoardExtents();
        SetMessageBoxResponder([this](MessageBoxKind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return BoxAnswer;
        });
        Pump();
    }
    void TearDown() override
    {
        DuringRun = nullptr;
        RoutePassEngines = BuiltRoutePassEngines();
        UndoRecording = false;
        RouteLogOpen = false;
        ClearRouteScope();
        FrameTest::TearDown();
    }

    struct TSpot {
        double X, Y; // mil
    };
    // A component with 60-mil through-hole pads "1", "2" ... at the points (in mil).
    TComponent* Part(const std::string& Designator, std::initializer_list<TSpot> Pads)
    {
        TComponent R;
        CopyComponentDefaults(&R);
        TComponent* C = AddComponent(R);
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = Designator;
        S.Layer = TopOverlayLayer;
        C->DesignatorString = NewString(S);
        S.Text = "";
        C->CommentString = NewString(S);
        C->DesignatorString->Component = C->CommentString->Component = C;
        int N = 0;
        for (const TSpot& P : Pads) {
            TPad Made;
            CopyPadDefaults(&Made);
            Made.Designator = std::to_string(++N);
            Made.X = MilToUnits(P.X), Made.Y = MilToUnits(P.Y);
            Made.Layer = MultiLayer;
            Made.TopXSize = Made.TopYSize = Made.MidXSize = Made.MidYSize = Made.BottomXSize = Made.BottomYSize
                = MilToUnits(60);
            Made.HoleSize = MilToUnits(30);
            Made.PlaneConnection = 0;
            InsertComponentPad(NewPad(Made), C);
        }
        UpdateComponentExtents(C);
        return C;
    }
    // The pad of the component in the order the pads were given.
    static TPad* Pad(TComponent* C, int I)
    {
        std::vector<TPad*> Pads;
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            Pads.insert(Pads.begin(), P);
        return Pads[static_cast<std::size_t>(I)];
    }
    // A net of the pads, joined by one shown connection when there are two.
    static TNet* Join(const std::string& Name, TPad* A, TPad* B)
    {
        TNet* Net = AddNet();
        Net->Name = Name;
        std::vector<TNode*> Nodes;
        for (TPad* P : { A, B })
            if (P) {
                P->Net = Net;
                TNode* Node = AddNodeToList(Net->NodeList);
                Node->Component = P->Component;
                Node->Pad = P;
                Nodes.push_back(Node);
            }
        if (Nodes.size() == 2) {
            TConnection* C = AddConnectionToList(Net->ConnectionList);
            C->Node1 = Nodes[0];
            C->Node2 = Nodes[1];
            C->Flags = cf_Shown;
        }
        return Net;
    }

    static bool Routed(const TNet* Net) { return Net->ConnectionList && IsConnectionRouted(Net->ConnectionList); }
    static int TracksOf(const TNet* Net)
    {
        int N = 0;
        ForEachTrack([&](TTrack* T) { N += T->Net == Net; });
        return N;
    }
    static int CountTracks()
    {
        int N = 0;
        ForEachTrack([&](TTrack*) { ++N; });
        return N;
    }
    void Click(double XMil, double YMil) { View.Click(MilToUnits(XMil), MilToUnits(YMil)); }
    // Runs the command, clicks each point (in mil) in turn and cancels.
    void RunPicking(int Command, std::vector<TSpot> Points)
    {
        PostCommand(Command);
        for (const TSpot& P : Points)
            Click(P.X, P.Y);
        View.RightClick();
        Pump();
    }
    void Undo()
    {
        PostCommand(99);
        Pump();
    }
    // Chooses Command from the menu and answers each save prompt in turn with a file of the test's home.
    void RunSavingAs(int Command, const std::vector<std::string>& Names)
    {
        TInputScript* Script = TInputScript::Start();
        for (const std::string& Name : Names) {
            Script->WaitFor("GET_SAVE_AS_FILENAME");
            Script->Type(100, (Home / Name).string());
            Script->Click(IDOK);
        }
        PostCommand(Command);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    // Routes a net's connection by hand, as the router would have.
    static void RouteByHand(TNet* Net)
    {
        TConnection* C = Net->ConnectionList;
        SetCurrentConnection(C);
        RouteTrackWidth = MilToUnits(10);
        CreateRouterTrack(C->Node1->Pad->X, C->Node1->Pad->Y, C->Node2->Pad->X, C->Node2->Pad->Y, TopLayer);
        SetCurrentConnection(nullptr);
        MarkConnectionRouted(C, rp_LineProbe);
    }

    TPixelBoard View;
    TComponent* U1 = nullptr;
    TComponent* U2 = nullptr;
    TNet* N1 = nullptr;
    TNet* N2 = nullptr;
    std::vector<std::string> Boxes;
    int BoxAnswer = IDYES;
};
