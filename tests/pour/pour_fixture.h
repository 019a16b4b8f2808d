// The pour engine tests' board: one open board with 10 mil clearances, a 20 mil grid and 10 mil plane
// tracks, builders for components, nets and copper, a pour of a plane on a given outline, and the
// batch rule check's copper clearances over the result.
#pragma once

#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/clearance_kernel.h"
#include "netlist/design_rule_check.h"
#include "pour/polygon_planes.h"
#include "pour/pour_state.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Gives each test a fresh board with known rules and plane settings, then lets it place copper,
// pour a plane and measure the result. SetUp must run first, because the builders add to the board
// it opens and ClearanceViolations writes into its temporary directory. Tests place nets before
// the pads, tracks and vias that point at them, then call Pour, and count the plane's pieces or
// run the rule check. The builders take mil and convert through one helper, while the settings and
// primitives hold board units.
class PourTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        OpenBoard();
        InitClearanceKernel();
        // The directory has to exist before the title is set, since the board's path is built
        // inside it.
        Dir = std::make_unique<ScopedTempDir>(ScopedTempDir::CurrentTestTag());
        CurrentBoard->Title = Dir->PathOf("BOARD.PCB");
        // Whole records are reset before single fields are set, so a value changed by an earlier
        // test, such as a wider track or fills in place of tracks, can't carry over.
        TDesignRules* R = GetDesignRules();
        *R = TDesignRules {};
        R->ArcClearance = R->FillClearance = R->PadClearance = Mil(10);
        R->TrackClearance = R->TextClearance = R->ViaClearance = Mil(10);
        GetPlacementSetup()->LargeComponentClearance = GetPlacementSetup()->SmallComponentClearance = 0;
        TPolygonSetup* S = GetPolygonSetup();
        *S = TPolygonSetup {};
        S->GridSize = Mil(20);
        S->TrackWidth = Mil(10);
        S->HatchHorizontal = S->HatchVertical = 1;
        S->RemoveDeadCopper = S->ConnectToNet = S->PourOverSameNet = 1;
        SetCurrentLayer(TopLayer);
        PourHooks = {};
    }
    void TearDown() override
    {
        // Hooks are cleared here as well as in SetUp, so one a test installs doesn't outlive it.
        PourHooks = {};
        InitClearanceKernel();
        Dir.reset();
        ModelSession::TearDown();
    }

    static TCoord Mil(double M) { return MilToUnits(M); }

    TNet* Net(const std::string& Name)
    {
        TNet* N = AddNet();
        N->Name = Name;
        return N;
    }

    // A component of round through-hole pads (Size mil, holes half that) at points in mil.
    struct TPin {
        double X, Y;
        TNet* Net;
    };
    TComponent* Part(const std::string& Designator, std::initializer_list<TPin> Pins, double Size = 60,
        std::int16_t Shape = ShapeRound, double Rotation = 0)
    {
        TComponent* C = AddComponent(TComponent {});
        C->Pattern = "P" + Designator;
        TStringPrim S;
        S.Text = Designator;
        S.Layer = TopOverlayLayer;
        C->DesignatorString = NewString(S);
        C->DesignatorString->Component = C;
        // The record is reused, so the comment string carries the same text and layer as the
        // designator.
        C->CommentString = NewString(S);
        C->CommentString->Component = C;
        int Pin = 0;
        for (const TPin& P : Pins) {
            TPad R;
            // Pads are numbered from 1 in the order given, so the third pin of U1 is written as
            // U1-3 in the netlist.
            R.Designator = std::to_string(++Pin);
            R.X = Mil(P.X), R.Y = Mil(P.Y);
            R.Layer = MultiLayer;
            R.TopXSize = R.TopYSize = R.MidXSize = R.MidYSize = R.BottomXSize = R.BottomYSize = Mil(Size);
            R.TopShape = R.MidShape = R.BottomShape = Shape;
            R.HoleSize = Mil(Size / 2);
            R.Rotation = Rotation;
            TPad* Pad = NewPad(R);
            Pad->Net = P.Net;
            InsertComponentPad(Pad, C);
            // A pad with a net is tied both ways: the pad points at the net, and the net's node
            // list names the pad. ClearanceViolations writes its netlist from the nodes alone, so
            // a pad without one would be left out.
            if (P.Net) {
                TNode* N = AddNodeToList(P.Net->NodeList);
                N->Component = C;
                N->Pad = Pad;
            }
        }
        return C;
    }

    TTrack* Track(double X1, double Y1, double X2, double Y2, TNet* N, double Width = 10, int Layer = TopLayer)
    {
        TTrack R;
        R.Layer = static_cast<TLayer>(Layer);
        R.X1 = Mil(X1), R.Y1 = Mil(Y1), R.X2 = Mil(X2), R.Y2 = Mil(Y2), R.Width = Mil(Width);
        TTrack* T = AddTrack(R);
        T->Net = N;
        return T;
    }

    TVia* Via(double X, double Y, TNet* N, double Diameter = 40)
    {
        TVia R;
        R.X = Mil(X), R.Y = Mil(Y), R.Diameter = Mil(Diameter), R.HoleSize = Mil(Diameter / 2);
        TVia* V = AddVia(R);
        V->Net = N;
        return V;
    }

    // The closed outline of corners in mil.
    static std::vector<TOutlinePoint> Outline(std::initializer_list<std::pair<double, double>> Corners)
    {
        std::vector<TOutlinePoint> Out;
        for (const auto& [X, Y] : Corners)
            Out.push_back({ Mil(X), Mil(Y) });
        // Three corners give four points, the last equal to the first. At least one corner is
        // needed, as front() of an empty vector is undefined.
        Out.push_back(Out.front());
        return Out;
    }

    // A plane of Net (nil: none) on the current layer.
    TPolygon* Pour(const std::vector<TOutlinePoint>& Points, TNet* N, std::vector<TArc*> Arcs = {})
    {
        // Numbering comes first because the net's Index is read on the next line; 0 is passed for
        // a plane without a net.
        NumberNets();
        GetPolygonSetup()->NetNumber = N ? N->Index : 0;
        // Overrides the value from SetUp at each pour, so a pour without a net doesn't affect the
        // next one.
        GetPolygonSetup()->ConnectToNet = N != nullptr;
        return PlacePolygonPlane(Points, Arcs);
    }

    // Pieces of the plane's copper.
    template <typename T>
    static int Owned(const TPolygon* P, void (*Walk)(TFunctionRef<void(T*)>))
    {
        int N = 0;
        // Walks the whole board and adds 1 for each piece whose Polygon is P, so free copper and
        // other planes' pieces don't count.
        Walk([&](T* R) { N += R->Polygon == P; });
        return N;
    }
    static int OwnedTracks(const TPolygon* P) { return Owned<TTrack>(P, ForEachTrack); }
    static int OwnedArcs(const TPolygon* P) { return Owned<TArc>(P, ForEachArc); }
    static int OwnedFills(const TPolygon* P) { return Owned<TFill>(P, ForEachFill); }

    // The batch check's copper clearances against a netlist of the board's components and nets: the
    // number of primitives it marks.
    int ClearanceViolations()
    {
        std::string Net;
        ForEachComponent(
            [&](TComponent* C) { Net += "[\n" + C->DesignatorString->Text + "\n" + C->Pattern + "\n\n]\n"; });
        // A net GND with pin 1 of U1 becomes the lines "(", "GND", "U1-1" and ")".
        ForEachNet([&](TNet* N) {
            Net += "(\n" + N->Name + "\n";
            for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
                Net += Node->Component->DesignatorString->Text + "-" + Node->Pad->Designator + "\n";
            Net += ")\n";
        });
        const std::string NetFile = Dir->PathOf("BOARD.NET");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the check opens the file.
        std::ofstream(NetFile, std::ios::binary) << Net;
        TDesignRules* R = GetDesignRules();
        // The count below reads error marks on the primitives, and the failure message reads the
        // report, so both outputs are switched on. They stay on for the rest of the test.
        R->GenerateMarkers = 1;
        R->CheckClearances = 1;
        R->GenerateReportFile = 1;
        const TDrcResult Result = RunDesignRuleCheckOn(NetFile, Dir->PathOf("BOARD.DRC"));
        EXPECT_TRUE(Result.Ran);
        int Marked = 0;
        auto Count = [&](TPrimitive* P) { Marked += HasPrimitiveDrcError(P); };
        ForEachTrack(Count);
        ForEachArc(Count);
        ForEachFill(Count);
        ForEachVia(Count);
        ForEachPad(Count);
        ForEachComponentPad(Count);
        if (Marked) {
            std::ifstream In(Dir->PathOf("BOARD.DRC"));
            std::string Report((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            // Any marked primitive fails the test with the report as its message, even if the
            // caller ignores the count. The failure isn't fatal, so the count is still returned.
            ADD_FAILURE() << Report;
        }
        return Marked;
    }

    std::unique_ptr<ScopedTempDir> Dir;
};
