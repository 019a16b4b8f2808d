// Writes the demo board (a small two-layer board) through the production binary writer:
// make_demo_board <output file>.
#include "files/binary_board_writer.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/file_helpers.h"
#include "services/services.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds a fixed board in memory and saves it with the binary board writer. The small makers
// (Track, Text, Pad) take whole mils, multiply by Mil and return heap copies. BuildDemoBoard joins
// these into components, nets, copper and text, then sets the view fields. Order matters: the pads
// go into components before Net reads the component of each pad, and the nets exist before the
// tracks, vias and fills that point at them. main sets up units, factory and settings first, and
// makes the board before filling it.
constexpr TCoord Mil = UnitsPerMil;

// Returns a heap copy that the caller hands on to a component or to the board. T needs Next and
// Prev; both are cleared so that a copy does not enter a list with links from its source record.
template <class T>
T* Copy(const T& R)
{
    T* P = new T(R);
    P->Next = P->Prev = nullptr;
    return P;
}

// Without a Net the track belongs to no net, as for the component outlines and the board outline.
TTrack* Track(TLayer Layer, int X1, int Y1, int X2, int Y2, int Width, TNet* Net = nullptr)
{
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = Layer;
    T.X1 = X1 * Mil;
    T.Y1 = Y1 * Mil;
    T.X2 = X2 * Mil;
    T.Y2 = Y2 * Mil;
    T.Width = Width * Mil;
    T.Net = Net;
    T.PlacedMark = 1;
    return Copy(T);
}

TStringPrim* Text(TLayer Layer, int X, int Y, int Height, const std::string& Value)
{
    TStringPrim S;
    CopyStringDefaults(&S);
    S.Layer = Layer;
    S.X = X * Mil;
    S.Y = Y * Mil;
    S.Height = Height * Mil;
    // The stroke is a tenth of the height: 6 mils for text 60 mils high.
    S.LineWidth = Height * Mil / 10;
    S.Text = Value;
    S.X1 = S.X;
    S.Y1 = S.Y;
    // The box is an estimate of two thirds of the height per character, not a measurement from the
    // font. "KDX DEMO BOARD" has 14 characters, so at height 70 it comes out about 653 mils wide.
    // Multiplying before dividing keeps the fraction from being lost early.
    S.X2 = S.X + static_cast<TCoord>(Value.size()) * S.Height * 2 / 3;
    S.Y2 = S.Y + S.Height;
    return Copy(S);
}

// The pad is not on the board yet; it gets there through the component it is passed to.
TPad* Pad(int X, int Y, int Size, int Hole, std::int16_t Shape, const std::string& Name)
{
    TPad P;
    CopyPadDefaults(&P);
    P.Layer = MultiLayer;
    P.X = X * Mil;
    P.Y = Y * Mil;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = Size * Mil;
    P.HoleSize = Hole * Mil;
    P.TopShape = P.MidShape = P.BottomShape = Shape;
    P.Designator = Name;
    return Copy(P);
}

// X, Y is the reference point and the lower left of the pad centres; Width and Height are the
// spans between the outer pad centres. The box and the overlay outline both lie 50 mils outside
// that.
TComponent* Component(const std::string& Designator, const std::string& Comment, const std::string& Pattern, int X,
    int Y, const std::vector<TPad*>& Pads, int Width, int Height)
{
    TComponent R;
    CopyComponentDefaults(&R);
    R.Pattern = Pattern;
    R.RefX = X * Mil;
    R.RefY = Y * Mil;
    R.X1 = (X - 50) * Mil;
    R.Y1 = (Y - 50) * Mil;
    R.X2 = (X + Width + 50) * Mil;
    R.Y2 = (Y + Height + 50) * Mil;
    R.DesignatorShown = R.CommentShown = 1;
    R.Layer = TopLayer;
    TComponent* C = Copy(R);
    // The designator starts 30 mils above the outline and the comment ends 40 mils below it. Both
    // strings hang from the component by pointer and are not inserted into the board as free text.
    C->DesignatorString = Text(TopOverlayLayer, X, Y + Height + 80, 60, Designator);
    C->CommentString = Text(TopOverlayLayer, X, Y - 140, 50, Comment);
    // The strings point back at C, the heap copy, and not at the local record R, which is gone
    // after the return.
    C->DesignatorString->Component = C->CommentString->Component = C;
    for (auto It = Pads.rbegin(); It != Pads.rend(); ++It)
        InsertComponentPad(*It, C);
    // The outline on the top overlay.
    InsertComponentTrack(Track(TopOverlayLayer, X - 50, Y - 50, X + Width + 50, Y - 50, 10), C);
    InsertComponentTrack(Track(TopOverlayLayer, X + Width + 50, Y - 50, X + Width + 50, Y + Height + 50, 10), C);
    InsertComponentTrack(Track(TopOverlayLayer, X + Width + 50, Y + Height + 50, X - 50, Y + Height + 50, 10), C);
    InsertComponentTrack(Track(TopOverlayLayer, X - 50, Y + Height + 50, X - 50, Y - 50, 10), C);
    // The component goes in last, when its strings, pads and outline are already attached.
    InsertComponent(C);
    return C;
}

// Links the pads into a chain in the order given, n pads giving n - 1 connections. The pads must
// already sit in their components, since each node copies its pad's Component pointer.
TNet* Net(const std::string& Name, std::initializer_list<TPad*> Pads)
{
    TNet* N = AddNet();
    N->Name = Name;
    N->TrackWidth = 12 * Mil;
    N->ViaDiameter = 50 * Mil;
    TNode* Previous = nullptr;
    // Nodes and connections are added at the head of their lists, so walking the pads backwards
    // leaves both in the order given. For pads A, B, C the nodes go in as C, B, A, and the
    // connections as B-C and then A-B, so the lists read A, B, C and A-B, B-C.
    for (auto It = std::rbegin(Pads); It != std::rend(Pads); ++It) {
        TNode* Node = NewNode();
        Node->Pad = *It;
        Node->Component = (*It)->Component;
        (*It)->Net = N;
        Node->Next = N->NodeList;
        if (N->NodeList)
            N->NodeList->Prev = Node;
        N->NodeList = Node;
        // The first pass has no earlier node to connect to.
        if (Previous) {
            TConnection* C = NewConnection();
            C->Node1 = Node;
            C->Node2 = Previous;
            C->Flags = cf_Routed;
            C->Next = N->ConnectionList;
            N->ConnectionList = C;
        }
        Previous = Node;
    }
    // The source is the first pad given, or null for an empty list.
    N->SourceNode = N->NodeList;
    return N;
}

void BuildDemoBoard()
{
    // Two resistors and an 8-pin IC.
    std::vector<TPad*> U1Pads;
    for (int I = 0; I < 4; ++I) {
        U1Pads.push_back(
            Pad(2000, 1300 + 100 * I, 60, 32, I == 0 ? ShapeRectangle : ShapeRound, std::to_string(I + 1)));
    }
    // The right column counts down from pin 5 at Y 1600 to pin 8 at Y 1300. Pin n lies at index n
    // - 1 of U1Pads, which the net lists below rely on.
    for (int I = 0; I < 4; ++I)
        U1Pads.push_back(Pad(2300, 1600 - 100 * I, 60, 32, ShapeRound, std::to_string(I + 5)));
    TComponent* U1 = Component("U1", "LM358", "DIP8", 2000, 1300, U1Pads, 300, 300);
    std::vector<TPad*> R1Pads = { Pad(1300, 1300, 70, 35, ShapeRound, "1"), Pad(1700, 1300, 70, 35, ShapeRound, "2") };
    // Height is 0 because both pads lie on one line; the margin of 50 still gives a box of 500 by
    // 100 mils.
    Component("R1", "10K", "AXIAL0.4", 1300, 1300, R1Pads, 400, 0);
    std::vector<TPad*> R2Pads = { Pad(1300, 1700, 70, 35, ShapeRound, "1"), Pad(1700, 1700, 70, 35, ShapeRound, "2") };
    Component("R2", "4K7", "AXIAL0.4", 1300, 1700, R2Pads, 400, 0);
    (void)U1;

    TNet* Signal = Net("SIG", { R1Pads[1], U1Pads[1] });
    TNet* Vcc = Net("VCC", { R2Pads[1], U1Pads[7] });
    TNet* Gnd = Net("GND", { R1Pads[0], R2Pads[0], U1Pads[3] });

    // Top-layer tracks.
    InsertTrack(Track(TopLayer, 1700, 1300, 1800, 1300, 12, Signal));
    InsertTrack(Track(TopLayer, 1800, 1300, 1900, 1400, 12, Signal));
    InsertTrack(Track(TopLayer, 1900, 1400, 2000, 1400, 12, Signal));
    // VCC goes down through a via and along the bottom layer.
    InsertTrack(Track(TopLayer, 1700, 1700, 1850, 1700, 20, Vcc));
    TVia V;
    CopyViaDefaults(&V);
    V.X = 1850 * Mil;
    V.Y = 1700 * Mil;
    V.Diameter = 50 * Mil;
    V.HoleSize = 28 * Mil;
    V.Net = Vcc;
    V.PlacedMark = 1;
    InsertVia(Copy(V));
    InsertTrack(Track(BottomLayer, 1850, 1700, 1850, 1850, 20, Vcc));
    InsertTrack(Track(BottomLayer, 1850, 1850, 2300, 1850, 20, Vcc));
    InsertTrack(Track(BottomLayer, 2300, 1850, 2300, 1600, 20, Vcc));
    // V still holds the net, diameter and hole of the first via, so only the position changes.
    // This works because the board received a copy.
    V.X = 2150 * Mil;
    V.Y = 1850 * Mil;
    InsertVia(Copy(V));
    // Ground on the bottom layer with a copper area.
    InsertTrack(Track(BottomLayer, 1300, 1300, 1300, 1700, 25, Gnd));
    InsertTrack(Track(BottomLayer, 1300, 1300, 1500, 1100, 25, Gnd));
    InsertTrack(Track(BottomLayer, 1500, 1100, 2000, 1100, 25, Gnd));
    InsertTrack(Track(BottomLayer, 2000, 1100, 2000, 1600, 25, Gnd));
    TFill F;
    CopyFillDefaults(&F);
    F.Layer = BottomLayer;
    F.X1 = 1100 * Mil;
    F.Y1 = 1950 * Mil;
    F.X2 = 2600 * Mil;
    F.Y2 = 2050 * Mil;
    F.Net = Gnd;
    InsertFill(Copy(F));
    F.Layer = TopLayer;
    F.X1 = 2500 * Mil;
    F.Y1 = 1150 * Mil;
    F.X2 = 2650 * Mil;
    F.Y2 = 1300 * Mil;
    // F still carries the ground net from the first fill, so it has to be cleared for this one.
    F.Net = nullptr;
    InsertFill(Copy(F));
    // A rounded corner on the top layer and a mounting ring on the overlay.
    TArc A;
    CopyArcDefaults(&A);
    A.Layer = TopLayer;
    A.CenterX = 1800 * Mil;
    A.CenterY = 1500 * Mil;
    A.Radius = 100 * Mil;
    A.StartAngle = 0;
    A.EndAngle = 90;
    A.Width = 12 * Mil;
    InsertArc(Copy(A));
    A.Layer = TopOverlayLayer;
    A.CenterX = 2550 * Mil;
    A.CenterY = 1700 * Mil;
    A.Radius = 80 * Mil;
    // StartAngle is still 0 from the first arc, so an end of 360 closes the ring.
    A.EndAngle = 360;
    A.Width = 10 * Mil;
    InsertArc(Copy(A));
    // The board outline on the keep-out layer, and its title.
    InsertTrack(Track(KeepOutLayer, 1000, 1000, 2800, 1000, 10));
    InsertTrack(Track(KeepOutLayer, 2800, 1000, 2800, 2200, 10));
    InsertTrack(Track(KeepOutLayer, 2800, 2200, 1000, 2200, 10));
    InsertTrack(Track(KeepOutLayer, 1000, 2200, 1000, 1000, 10));
    InsertString(Text(TopOverlayLayer, 1150, 2080, 70, "KDX DEMO BOARD"));
    InsertString(Text(BottomLayer, 2200, 1960, 40, "GND"));

    TBoardViewState& View = CurrentBoard->View;
    // The view centre (1900, 1600) is the middle of the board outline, so both change together if
    // the outline moves.
    View.ViewCenterX = 1900 * Mil;
    View.ViewCenterY = 1600 * Mil;
    View.Zoom = 0.00003;
    View.CurrentLayer = TopLayer;
    View.SnapGrid = 25.0 * Mil;
    View.VisibleGrid1 = 100.0 * Mil;
    View.VisibleGrid2 = 1000.0 * Mil;
    View.ComponentGrid = 50.0 * Mil;
    // Slots count from 1 up to and including LastDisplaySlot; slot 0 is left as it was.
    for (std::size_t I = 1; I <= LastDisplaySlot; ++I)
        View.Visible[I] = 1;
}

} // namespace

int main(int Argc, char** Argv)
{
    if (Argc != 2) {
        std::fprintf(stderr, "usage: make_demo_board <output file>\n");
        return 2;
    }
    InitBoardDataUnit();
    if (!InitPrimitiveFactory() || !InitSessionSettings())
        return 1;
    ResetSettingsToDefaults();
    // BuildDemoBoard and the log name below work through CurrentBoard, so the board has to exist
    // before them.
    TBoard* Board = NewBoard();
    if (!Board)
        return 1;
    SetBoardTitle(Argv[1]);
    BuildDemoBoard();
    // The log is named on its own, so it sits beside the board wherever the board is copied.
    CurrentBoard->View.EcoFileName = SetFileExtension(GetPathNameAndExt(Argv[1]), "ECO");
    // The result is kept so that the board is disposed of on success and on failure alike, before
    // the message is printed.
    const bool Written = WriteBinaryBoardFile(Argv[1]);
    DisposeBoard(Board);
    if (!Written) {
        std::fprintf(stderr, "make_demo_board: cannot write %s\n", Argv[1]);
        return 1;
    }
    return 0;
}
