// The route section of a PADS-PCB file: nets, their connections, and the tracks and vias that route them.
#include "exchange/common/layer_translation.h"
#include "exchange/pads/pads_import_state.h"
#include "model/board.h"
#include "model/designator_lookup.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/record_fields.h"
#include "model/session_settings.h"
#include "services/services.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr TRoutedBy RoutedByAlienRouter = 99;
// A point whose layer word carries this number closes its connection; it is never translated to a
// board layer.
constexpr std::int32_t LastPointLayer = 31;

// One route point, with the origin already added. An empty LayerWord keeps the layer, except on a
// first point, and a Width of 0 keeps the current width.
struct TRoutePoint {
    TBig X = 0, Y = 0;
    std::string LayerWord;
    TBig Width = 0;
};

// Reads the section in three levels: Run finds signals, Signal reads the connections of one net,
// and Connection reads the points of one connection. A level knows that it is finished only after
// reading a line too many, and since the reader cannot step back, that line is handed up through
// Next.
class TRouteReader {
public:
    explicit TRouteReader(TPadsImport& S)
        : S(S)
    {
    }

    std::string Run()
    {
        std::string Header;
        bool Ended = false;
        while (!AbortRequested && !Ended) {
            // An empty Header means that the next signal must still be searched for in the file;
            // otherwise Signal has already consumed its header line.
            if (Header.empty()) {
                if (S.R.AtEnd())
                    break;
                PollAbortAndMemory();
                const std::string W = UpperCase(S.R.Word());
                if (W.find("*END*") != std::string::npos)
                    return W;
                std::string Rest = S.R.Line();
                if (W.find("*SIG") == std::string::npos)
                    continue;
                Header = Rest;
            }
            std::string Next;
            if (!Signal(Header, Next, Ended))
                return {};
            Header = Next;
        }
        return Ended ? std::string("*END*") : std::string();
    }

private:
    TPadsImport& S;
    TNet* Net = nullptr;
    TConnection* Conn = nullptr;
    // 'R' routed, 'P' protected or 'U' unrouted, by the status word's first letter. It carries
    // over to later connections, even of other signals, until another of these letters appears.
    char Mode = 'R';
    // Starts each signal at the header's width; every nonzero point width replaces it, and the new
    // value carries on to the signal's later connections.
    TBig Width = 0;
    // The layer of the segment that leaves the current point; 0 when there is no board layer for
    // it.
    TLayer RouteLayer = 0;
    // Whether the next two points of a protected route are joined by a track. It is false after a
    // change to layer 0, and then the connection's ends are moved instead.
    bool Segment = false;

    // A point line: X, Y, the layer word and the width; false when the line holds no point.
    bool ParsePoint(std::string Line, TRoutePoint& P)
    {
        // Line is a copy, so when this is no point the caller still has the full line to read as
        // something else. A numeric first word is what tells a point from a connection or a
        // starred line.
        const std::string First = NextLineWord(Line);
        double V = 0;
        if (!ParsePadsNumber(First, V))
            return false;
        P.X = RoundToBig(V * S.Units.CoordScale) + S.OriginX;
        P.Y = S.LineCoord(Line) + S.OriginY;
        P.LayerWord = NextLineWord(Line);
        P.Width = S.LineCoord(Line);
        return true;
    }

    // The number after a layer word's first character (0 when it is none).
    static std::int32_t LayerNumberOf(const std::string& Word)
    {
        // The leading letter is skipped: "T31" gives 31, "T" alone gives 0. Numbers beyond 16 bits
        // also become 0.
        const std::int32_t N = Word.size() > 1 ? PadsInteger(std::string_view(Word).substr(1)) : 0;
        return N >= -32768 && N <= 32767 ? N : 0;
    }

    // Answers 0 both for number 0 and for a number without a board layer, but only the latter is
    // counted as bad.
    TLayer Mapped(std::int32_t N)
    {
        if (N == 0)
            return 0;
        const TLayer L = TranslatePadsLayer(N);
        if (L == 0)
            ++S.Counts.BadLayers;
        return L;
    }

    // One signal from the rest of its header line. Next receives the rest of a following signal's header line
    // when one follows at once; Ended is set at the section's end word.
    bool Signal(std::string Header, std::string& Next, bool& Ended)
    {
        const std::string Name = NextLineWord(Header).substr(0, NetNameMax);
        const TBig SignalWidth = S.LineCoord(Header);
        Width = std::clamp<TBig>(SignalWidth, 0, BoardLimit);
        // Looked up before it is added, so that a net met a second time is extended and not
        // counted again.
        Net = S.FindNet(Name);
        if (!Net) {
            Net = S.FindOrAddNet(Name);
            if (!Net) {
                HandleOutOfMemory();
                return false;
            }
            ++S.Counts.Nets;
        }
        SetNetTrackWidth(Net, static_cast<TCoord>(Width));
        std::string Line = S.R.Line();
        while (!AbortRequested) {
            PollAbortAndMemory();
            // An empty line ends the signal with Next untouched, which sends Run back to searching
            // for a header.
            if (!LineHasMore(Line))
                return true;
            std::string Rest = Line;
            const std::string First = UpperCase(NextLineWord(Rest));
            if (!First.empty() && First[0] == '*') {
                if (First.find("*END*") != std::string::npos) {
                    Ended = true;
                    return true;
                }
                if (First.find("*SIG") != std::string::npos) {
                    Next = Rest;
                    return true;
                }
                Line = S.R.Line();
                continue;
            }
            // The first parameter is taken by value, so Line can be passed twice: Connection works
            // on its copy while writing the following line back.
            if (!Connection(Line, Line))
                return false;
            if (Line.empty() && S.R.AtEnd())
                return true;
        }
        return false;
    }

    // Finds or adds the node of a pin in the current net. Nil has two meanings: with Bad set the
    // reference names no known pin, without it the node could not be created.
    TNode* NodeFor(const std::string& Reference, bool& Bad)
    {
        // "U1.3" splits at the first dot into component U1 and pin 3; without a dot the pin name
        // is empty.
        const std::size_t Dot = Reference.find('.');
        const std::string Designator = Reference.substr(0, Dot);
        const std::string Pin = Dot == std::string::npos ? std::string() : Reference.substr(Dot + 1);
        TComponent* Comp = S.FindComponent(Designator);
        TPad* Pad = Comp ? FindPadByName(Comp, Pin) : nullptr;
        if (!Comp || !Pad) {
            Bad = true;
            return nullptr;
        }
        TStagedNet& Staged = S.StagedNetOf(Net);
        // A pin that several connections of the net share gets a single node, so an existing one
        // is reused.
        for (auto N = Staged.Nodes.rbegin(); N != Staged.Nodes.rend(); ++N)
            if (*N && (*N)->Component == Comp && (*N)->Pad == Pad)
                return *N;
        S.Stage.Board.AddNode(Staged, Pad, Comp);
        TNode* N = Staged.Nodes.back();
        if (!N)
            return nullptr;
        SetPrimitiveNet(Pad, Net);
        return N;
    }

    // One connection line and its points; Next receives the line that follows them. False: stop (memory).
    bool Connection(std::string Line, std::string& Next)
    {
        const std::string Ref1 = NextLineWord(Line), Ref2 = NextLineWord(Line);
        const std::string Status = UpperCase(NextLineWord(Line));
        if (!Status.empty() && (Status[0] == 'R' || Status[0] == 'P' || Status[0] == 'U'))
            Mode = Status[0];
        bool Bad = false;
        TNode* A = NodeFor(Ref1, Bad);
        TNode* B = Bad ? nullptr : NodeFor(Ref2, Bad);
        // Stays nil for a bad connection. Its points still pass through Point, which keeps width
        // and layer up to date but creates no tracks or vias.
        Conn = nullptr;
        if (Bad) {
            // Only this connection is left out: its points are read past.
            ++S.Counts.BadConnections;
            S.Problem("Unknown pin in connection " + Ref1 + " " + Ref2);
        } else if (!A || !B) {
            HandleOutOfMemory();
            return false;
        } else {
            Conn = NewConnection();
            if (!Conn) {
                HandleOutOfMemory();
                return false;
            }
            S.StagedNetOf(Net).Connections.push_back(Conn);
            Conn->Node1 = A;
            Conn->Node2 = B;
            // Only mode 'R' marks the connection routed; a protected one stays unrouted even
            // though its points may give tracks.
            if (Mode == 'R')
                MarkConnectionRouted(Conn, RoutedByAlienRouter);
            else
                MarkConnectionUnrouted(Conn);
            ++S.Counts.Connections;
        }
        bool First = true;
        TRoutePoint Previous;
        while (!S.R.AtEnd() && !AbortRequested) {
            Next = S.R.Line();
            TRoutePoint Q;
            // Next now holds the first line that is no point, which Signal goes on with.
            if (!ParsePoint(Next, Q))
                return true;
            const bool Last = Point(First, Previous, Q);
            First = false;
            Previous = Q;
            if (Last) {
                // The closing point has been used, so the line after it is fetched for Signal.
                Next = S.R.Line();
                return true;
            }
        }
        // The file ended on a point line; clearing it keeps Signal from taking that point for a
        // connection.
        Next.clear();
        return true;
    }

    static bool Fits(TBig X, TBig Y) { return FitsCoord(X) && FitsCoord(Y); }

    // One route point; true when it ends the connection's points.
    bool Point(bool First, const TRoutePoint& P, const TRoutePoint& Q)
    {
        // The first point only sets the starting width and layer, since a segment needs two
        // points. Without a layer word the route starts on layer 16, and the closing number gives
        // layer 0 without being counted as bad.
        if (First) {
            if (Q.Width != 0)
                Width = std::clamp<TBig>(Q.Width, 0, BoardLimit);
            if (Q.LayerWord.empty()) {
                RouteLayer = 16;
            } else {
                const std::int32_t N = LayerNumberOf(Q.LayerWord);
                RouteLayer = N == LastPointLayer ? TLayer(0) : Mapped(N);
            }
            Segment = RouteLayer != 0;
            return LayerNumberOf(Q.LayerWord) == LastPointLayer;
        }
        // TrackFromTemplate is given only coordinates, so width and layer are put into the session
        // settings before it is called.
        SessionSettings->TrackWidth = static_cast<TCoord>(Width);
        SetCurrentLayer(RouteLayer == 0 ? TLayer(MultiLayer) : RouteLayer);
        if (Conn && !Fits(P.X, P.Y)) {
            ++S.Counts.OffBoard;
        } else if (Conn && !Fits(Q.X, Q.Y)) {
            ++S.Counts.OffBoard;
        } else if (Conn && (Mode == 'R' || (Mode == 'P' && Segment))) {
            if (TTrack* T = S.TrackFromTemplate(static_cast<TCoord>(P.X), static_cast<TCoord>(P.Y),
                    static_cast<TCoord>(Q.X), static_cast<TCoord>(Q.Y))) {
                T->Status = 0;
                T->Net = Net;
                T->RouteConnection = Conn;
            }
        } else if (Conn && Mode == 'P') {
            MoveEnd(static_cast<TCoord>(P.X), static_cast<TCoord>(P.Y), GetCurrentLayer(), true);
            MoveEnd(static_cast<TCoord>(Q.X), static_cast<TCoord>(Q.Y), GetCurrentLayer(), false);
        }
        Segment = true;
        bool Last = false;
        if (!Q.LayerWord.empty()) {
            const char Kind = static_cast<char>(std::toupper(static_cast<unsigned char>(Q.LayerWord[0])));
            std::int32_t N = LayerNumberOf(Q.LayerWord);
            Last = N == LastPointLayer;
            const TLayer L = Last ? TLayer(0) : Mapped(N);
            // A change of layer puts a via at Q. Via must run before RouteLayer is updated,
            // because it reads the layer being left from RouteLayer and gets the new one as L.
            if (!Last && L != RouteLayer) {
                if (L != 0)
                    SetCurrentLayer(L);
                Via(Kind, L, Q);
                if (L == 0)
                    Segment = false;
                RouteLayer = L;
            }
        }
        // Applied after the track was made: a width given at Q belongs to the segment that leaves
        // Q, not to the one arriving there.
        if (Q.Width != 0)
            Width = std::clamp<TBig>(Q.Width, 0, BoardLimit);
        return Last;
    }

    // A protected route's end moved to (X, Y) among the staged records: the end's virtual pad moves
    // there, or a virtual pad there, with a node of its own, becomes the end, as MoveConnectionEnd does
    // on the board.
    void MoveEnd(TCoord X, TCoord Y, TLayer Layer, bool FirstEnd)
    {
        if (!Conn || !IsBoardLayer(Layer))
            return;
        // A reference to the connection's own field, so the assignment at the end of the method
        // redirects the connection itself.
        TNode*& End = FirstEnd ? Conn->Node1 : Conn->Node2;
        TNode* OldNode = End;
        TPad* OldPad = OldNode ? OldNode->Pad : nullptr;
        if (IsPadVirtual(OldPad)) {
            OldPad->X = X;
            OldPad->Y = Y;
            OldPad->Layer = Layer;
            return;
        }
        TPad* Virtual = Net ? NewVirtualEndPad(X, Y, Layer, Net, OldNode) : nullptr;
        if (!Virtual)
            return;
        TStagedNet& Staged = S.StagedNetOf(Net);
        S.Stage.Board.AddNode(Staged, Virtual, OldNode ? OldNode->Component : nullptr);
        // Without a node nothing refers to the new pad, so it is freed here; otherwise it is kept
        // in HeldFreePads.
        if (!Staged.Nodes.back()) {
            FreePad(Virtual);
            return;
        }
        S.Stage.Board.HeldFreePads.push_back(Virtual);
        End = Staged.Nodes.back();
    }

    // Sets the via size from the library, then places a via at Q where the route goes from
    // RouteLayer to L. Kind 'T' takes its size from STANDARDVIA, any other letter from BURIEDVIA.
    void Via(char Kind, TLayer L, const TRoutePoint& Q)
    {
        const TPadsDecal* Decal = S.Lib.FindDecal(Kind == 'T' ? "STANDARDVIA" : "BURIEDVIA");
        // Without the via decal or its stack the via keeps the session's size.
        if (Decal && !Decal->PadStacks.empty()) {
            const TPadsPadStack& Stack = Decal->PadStacks.back();
            if (IsBoardLength(Stack.TopX) && IsBoardLength(Stack.Hole)) {
                SessionSettings->ViaSize = static_cast<TCoord>(Stack.TopX);
                SessionSettings->ViaHoleSize = static_cast<TCoord>(Stack.Hole);
            }
        }
        // Tested only after the sizes are stored, so the session's via size changes even when no
        // via is placed.
        if (!Conn || Mode == 'U' || !Fits(Q.X, Q.Y))
            return;
        TVia* V = S.ViaFromTemplate(static_cast<TCoord>(Q.X), static_cast<TCoord>(Q.Y));
        if (!V)
            return;
        V->Status = 0;
        V->Net = Net;
        V->RouteConnection = Conn;
        if (Kind == 'B') {
            SetViaLayerPairFromLayers(V, RouteLayer, L);
            const TLayer Low = std::min<TLayer>(RouteLayer, L), High = std::max<TLayer>(RouteLayer, L);
            if (GetPairStartLayer(V->LayerPair) != Low && GetPairEndLayer(V->LayerPair) != High)
                ++S.Counts.BadBlindVias;
        }
        NotifyViaChanged(V);
    }
};

} // namespace

// One reader serves the whole section, because the route mode has to survive from one signal to
// the next.
std::string ReadPadsRoutes(TPadsImport& S)
{
    return TRouteReader(S).Run();
}
