// The routes reader: a line-oriented token scanner that knows a statement by its first word and reads
// its fields in a fixed order.
#include "extrouter/routes_import.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/model_types.h"
#include "model/primitive_access.h"
#include "model/primitives.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/status_walks.h"
#include "services/number_text.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using TBig = std::int64_t;

// Reads a routes text into the current board: old routes are taken off first, then tracks, vias
// and connections are built statement by statement, and finally the nets are completed and their
// connections marked. Wires wait in Chain and Pending, because the connect that tells which pins
// they join follows them in the text. Pads named by a connect are marked with the selected bit,
// which the last step reads to decide what counts as routed. Changes to the board go into the undo
// journal, and values the board cannot hold are counted in the result and passed over without
// ending the read.
struct TRoutePadstack {
    // A FirstLayer of -1 means that no shape was read yet. SecondLayer takes the last of any
    // further shapes and stays 0 when there is just one.
    int FirstLayer = -1, SecondLayer = 0;
    // The last shape read decides it; 0 tells ReadVia to keep the default diameter.
    TBig Diameter = 0;
};

// A segment of a wire, held until it is tied to a connection.
struct TSegment {
    // Held in 64 bits because the values are not yet checked against the board; CommitSegments
    // tests them before it narrows them to TCoord.
    TBig X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TBig Width = 0;
    int Layer = 1;
    // The net of the section the wire was read in, or null when that net is unknown. It is kept
    // here because CurrentNet may have moved on by the time the segment is inserted.
    TNet* Net = nullptr;
};

// Both ends of the range are allowed. Taking the wide type lets callers test a value before
// casting it.
bool OnBoard(TBig V)
{
    return V >= 0 && V <= BoardLimit;
}

// Mid layers are shifted by one: "Mid_Layer_3" gives 4. A number outside 1 to 14, such as
// "Mid_Layer_15", and any unknown name give MultiLayer.
int RouteLayerNumber(const std::string& Name)
{
    if (Name == "Top_Layer")
        return TopLayer;
    if (Name == "Bottom_Layer")
        return BottomLayer;
    static const std::string Mid = "Mid_Layer_";
    if (Name.compare(0, Mid.size(), Mid) == 0) {
        const auto N = ParseDecimalInteger(std::string_view(Name).substr(Mid.size()));
        if (N && *N >= 1 && *N <= 14)
            return static_cast<int>(*N) + 1;
    }
    return MultiLayer;
}

// Meant for one Run per object, as the read position and the result are not reset. It holds a view
// of the text, not a copy, so the caller's text has to outlive it.
class TRoutesReader {
public:
    explicit TRoutesReader(std::string_view T)
        : Text(T)
    {
        StartLine(0);
    }

    TRoutesImportResult Run()
    {
        // The routed flags of every net are recomputed, of the nets the file does not name too; Undo
        // must find each of those changes in the group.
        const bool WasRecording = RecordingSwitch;
        RecordingSwitch = true;
        // Comes before the selection is recorded, so that the walks there do not meet the removed
        // tracks and vias.
        RemoveOldRoutes();
        // Has to precede the clearing, since it looks at the selected bits to see what to record.
        RecordSelectionCleared();
        ClearSelectionFlags();
        while (!AtEnd()) {
            // The word picks the reader, and each reader takes the rest of its statement. An empty
            // token, as at a line end, falls through to SkipLine, and that is what moves the loop
            // on to the next line.
            NextToken();
            if (Token == "resolution")
                ReadResolution();
            else if (Token == "padstack")
                ReadPadstack();
            else if (Token == "Net")
                ReadNet();
            else if (Token == "connect")
                ReadConnect();
            else if (Token == "wire")
                ReadWire();
            else if (Token == "via")
                ReadVia();
            else if (Token == ")")
                continue;
            else if (Token == "rule")
                SkipRule();
            else
                SkipLine();
        }
        // Copper the file leaves unclaimed still goes on the board, and the designer is told.
        InsertUnmatched(Pending);
        // Read before CommitChain empties the chain: wires still held here were claimed by no
        // connect.
        if (!Chain.empty() && !CurrentConnection)
            Result.NotAllMatched = true;
        CommitChain();
        // Runs after the last wire is in. Each net is completed before its connections are marked,
        // so those just added are marked too, and the selected bits are cleared only when all nets
        // are through.
        ForEachNet([&](TNet* Net) {
            CompleteNetConnections(Net);
            ForEachConnectionInList([&](TConnection* C) { MarkImportedConnection(C); }, Net->ConnectionList);
        });
        ClearSelectionFlags();
        RecordingSwitch = WasRecording;
        return Result;
    }

private:
    std::string_view Text;
    // Offsets into Text. LineEnd leaves out the line's CR and LF, and Pos runs from LineStart up
    // to LineEnd.
    std::size_t LineStart = 0, LineEnd = 0, Pos = 0;
    // The character that ended the last token. A ")" kept here is handed out by the next call of
    // NextToken.
    char PendingChar = ' ';
    std::string Token;
    // Mils per unit of the file, set by the resolution statement; lengths read before that
    // statement count as mils.
    double Scale = 1.0;
    TNet* CurrentNet = nullptr;
    // Chain holds the newest wire, Pending the one before it. A wire moves from Chain to Pending
    // when the next wire starts, and from Pending to the board when no connect has taken it by
    // then.
    std::vector<TSegment> Chain, Pending;
    TConnection* CurrentConnection = nullptr;
    // The pin of a connect that named just one, waiting for a second such connect to complete the
    // pair.
    TNode* LastSingleNode = nullptr;
    std::map<int, TRoutePadstack> Padstacks;
    TRoutesImportResult Result;

    // Lines.
    void StartLine(std::size_t At)
    {
        LineStart = Pos = std::min(At, Text.size());
        const std::size_t Nl = Text.find('\n', LineStart);
        LineEnd = Nl == std::string_view::npos ? Text.size() : Nl;
        if (LineEnd > LineStart && Text[LineEnd - 1] == '\r')
            --LineEnd;
    }
    bool AtEnd() const { return LineStart >= Text.size(); }
    bool LineEnded() const { return Pos >= LineEnd; }
    char ReadChar() { return Pos < LineEnd ? Text[Pos++] : ' '; }
    // Looks for the line break from LineStart, not Pos, so it advances by exactly one line however
    // much was read. Resetting PendingChar drops a ")" that belonged to the line just left.
    void SkipLine()
    {
        StepProgress();
        const std::size_t Nl = Text.find('\n', LineStart);
        StartLine(Nl == std::string_view::npos ? Text.size() : Nl + 1);
        PendingChar = ' ';
    }

    // A ")" ends a token and comes back as a token of its own; a line end ends a token without
    // leaving the line.
    void NextToken()
    {
        if (PendingChar == ')') {
            Token = ")";
            PendingChar = ' ';
            return;
        }
        Token.clear();
        PendingChar = ' ';
        if (LineEnded())
            return;
        char C = ReadChar();
        // An opening parenthesis before a word is passed over like a blank, so "(wire" reads as
        // "wire". It becomes a token of its own only as the last character of a line.
        while ((C == ' ' || C == '\t' || C == '(') && !LineEnded())
            C = ReadChar();
        while (C != ' ' && C != '\t' && C != ')' && !LineEnded()) {
            // Characters past the 80th are still read but not kept, so an overlong word stays one
            // token.
            if (Token.size() < 80)
                Token += C;
            C = ReadChar();
        }
        // The loop above stops as soon as the line is used up, with the last character in C but
        // not yet stored. For "ab" at a line end it stores "a", and this adds the "b".
        if (LineEnded() && C != ' ' && C != '\t' && C != ')' && Token.size() < 80)
            Token += C;
        PendingChar = C;
    }
    // For lists that may wrap. It leaves a finished line unless a ")" is still waiting there,
    // since SkipLine would lose it.
    void NextTokenAcrossLines()
    {
        while (LineEnded() && PendingChar != ')' && !AtEnd())
            SkipLine();
        NextToken();
    }

    // Values. A length off the board's range is refused rather than wrapped.
    std::optional<TBig> Coord()
    {
        const auto N = ParseDecimalInteger(Token);
        // A token that does not parse, or lies outside 32 bits, reads as 0; only a converted
        // length that is too large gives no value.
        const double V = (N && *N >= INT32_MIN && *N <= INT32_MAX) ? static_cast<double>(*N) : 0.0;
        const double Units = MilToUnitsExact(Scale * V);
        if (!std::isfinite(Units) || std::fabs(Units) > 4e9)
            return std::nullopt;
        return static_cast<TBig>(std::llround(Units));
    }
    // Sets Bad but does not clear it, so one flag can gather the failures of several fields. The
    // -1 it returns is a value OnBoard refuses.
    TBig CoordOrBad(bool& Bad)
    {
        const auto C = Coord();
        if (!C) {
            Bad = true;
            return -1;
        }
        return *C;
    }
    // Drops the token's first character and reads the rest as a number: "P12" gives 12. The result
    // 0 stands for no usable id.
    int PadstackId() const
    {
        if (Token.size() < 2)
            return 0;
        const auto N = ParseDecimalInteger(std::string_view(Token).substr(1));
        return (N && *N >= INT16_MIN && *N <= INT16_MAX) ? static_cast<int>(*N) : 0;
    }

    void ReadResolution()
    {
        NextToken();
        // Starts afresh, so a second resolution statement replaces the first instead of adding to
        // it. "INCH 10000" gives 1000 / 10000 = 0.1 mil per unit, and a coordinate of 12500 is
        // then 1250 mil. A count of 0 is ignored, which avoids dividing by it.
        Scale = Token == "INCH" ? 1000.0 : 1.0;
        NextToken();
        const auto N = ParseDecimalInteger(Token);
        if (N && *N != 0 && *N >= INT32_MIN && *N <= INT32_MAX)
            Scale /= static_cast<double>(*N);
        SkipLine();
    }

    // The id stands on the statement's own line, and each following line that begins with "shape"
    // describes one layer. The first line that does not is consumed as well.
    void ReadPadstack()
    {
        NextToken();
        const int Id = PadstackId();
        SkipLine();
        TRoutePadstack Entry;
        NextToken();
        while (Token == "shape" && !AtEnd()) {
            // Passes over the word that follows "shape"; the next one is the layer.
            NextToken();
            NextToken();
            const int Layer = RouteLayerNumber(Token);
            if (Entry.FirstLayer == -1)
                Entry.FirstLayer = Layer;
            else
                Entry.SecondLayer = Layer;
            NextToken();
            bool Bad = false;
            Entry.Diameter = CoordOrBad(Bad);
            if (Bad || Entry.Diameter < 0 || Entry.Diameter > BoardLimit) {
                Entry.Diameter = 0;
                ++Result.BadValues;
            }
            SkipLine();
            NextToken();
        }
        SkipLine();
        // Tested only after the shape lines were read, so that the reader is past them even when
        // the padstack is dropped. An id defined twice keeps the later entry.
        if (Id <= 0) {
            ++Result.BadValues;
            return;
        }
        Padstacks[Id] = Entry;
    }

    void ReadNet()
    {
        // Wires of the previous net go on the board before CurrentNet changes. CommitChain also
        // forgets the waiting single pin, so that it cannot pair with a pin of this net.
        InsertUnmatched(Pending);
        CommitChain();
        NextToken();
        const std::string Name = Token;
        SkipLine();
        CurrentNet = nullptr;
        ForEachNet([&](TNet* Net) {
            // The file's name is compared with the sanitized form of the board's name, and the
            // first net that matches is taken.
            if (!CurrentNet && SanitizeName(Net->Name) == Name)
                CurrentNet = Net;
        });
        // An unknown net leaves CurrentNet null: its wires and vias are still read, without a net,
        // and its pins are not found.
        if (!CurrentNet)
            return;
        // The net's old connections go, since its connect statements supply new ones. Pairs the
        // file leaves out are added by CompleteNetConnections at the end. The list head is cleared
        // after the walk, which still needs it.
        ForEachConnectionInList(
            [](TConnection* C) {
                UnlinkConnection(C);
                RecordDeletion(uo_Connection, C);
            },
            CurrentNet->ConnectionList);
        CurrentNet->ConnectionList = nullptr;
    }

    void ReadWire()
    {
        // A wire whose predecessor no connect claimed: that one goes on the board unmatched.
        InsertUnmatched(Pending);
        // The shift happens before the wire's kind is known, so a wire that is not a path still
        // pushes its predecessor on. The clear gives the moved-from vector a definite empty state.
        Pending = std::move(Chain);
        Chain.clear();
        NextToken();
        if (Token != "path") {
            SkipLine();
            return;
        }
        // Layer, width and the first two points have to stand on the statement's line; further
        // points may continue on the lines below.
        TSegment S;
        S.Net = CurrentNet;
        NextToken();
        S.Layer = RouteLayerNumber(Token);
        bool Bad = false;
        NextToken();
        S.Width = CoordOrBad(Bad);
        NextToken();
        S.X1 = CoordOrBad(Bad);
        NextToken();
        S.Y1 = CoordOrBad(Bad);
        NextToken();
        S.X2 = CoordOrBad(Bad);
        NextToken();
        S.Y2 = CoordOrBad(Bad);
        std::vector<TSegment> Wire;
        NextTokenAcrossLines();
        // Each further point closes the segment in S and starts the next at its end, so three
        // points give two segments. Text that ends without a ")" stops the loop too.
        while (Token != ")" && !(AtEnd() && Token.empty())) {
            Wire.push_back(S);
            const TSegment Previous = S;
            S.X1 = Previous.X2;
            S.Y1 = Previous.Y2;
            S.X2 = CoordOrBad(Bad);
            // Does not cross lines: the two coordinates of a point must stand on the same line.
            NextToken();
            S.Y2 = CoordOrBad(Bad);
            const bool Diagonal = S.X2 != S.X1 && S.Y2 != S.Y1;
            // A slanted step to a point in line with the previous segment's start is taken as a
            // branch from that start. After (0,0) to (5,10), the point (20,0) shares Y 0 with the
            // start, so the segment becomes (0,0) to (20,0).
            if (Diagonal && (S.X2 == Previous.X1 || S.Y2 == Previous.Y1)) {
                S.X1 = Previous.X1;
                S.Y1 = Previous.Y1;
            }
            NextTokenAcrossLines();
        }
        Wire.push_back(S);
        // One value out of range drops the whole wire and counts once, so no partial wire reaches
        // the chain.
        if (Bad) {
            ++Result.BadValues;
            return;
        }
        Chain.insert(Chain.end(), Wire.begin(), Wire.end());
    }

    // Builds the via first and checks it afterwards. V belongs to this method until it is
    // inserted, so each way out after its creation either inserts or frees it.
    void ReadVia()
    {
        TVia* V = nullptr;
        if (!NewDefaultVia(V)) {
            SkipLine();
            return;
        }
        NextToken();
        const int Id = PadstackId();
        if (Id != 0) {
            const auto It = Padstacks.find(Id);
            if (It != Padstacks.end()) {
                SetViaLayerPairFromLayers(V, It->second.FirstLayer, It->second.SecondLayer);
                if (It->second.Diameter > 0)
                    V->Diameter = static_cast<TCoord>(It->second.Diameter);
            } else {
                // A padstack the file never defined: the via keeps the default shape.
                ++Result.BadValues;
            }
        }
        V->Net = CurrentNet;
        V->HoleSize = GetRouterSetup()->ViaHole;
        bool Bad = false;
        NextToken();
        const TBig X = CoordOrBad(Bad);
        NextToken();
        const TBig Y = CoordOrBad(Bad);
        NextTokenAcrossLines();
        // Attributes are passed over up to their closing parenthesis, to get at a "contact" that
        // may follow them.
        if (Token == "attr") {
            while (Token != ")" && !(AtEnd() && Token.empty()))
                NextToken();
            NextToken();
            if (Token == "(")
                NextToken();
        }
        // The whole pad must lie on the board, not just its centre: with a diameter of 600 at X
        // 200 the left edge is at -100, and the via is refused.
        const TBig Half = V->Diameter / 2;
        if (Bad || !OnBoard(X - Half) || !OnBoard(X + Half) || !OnBoard(Y - Half) || !OnBoard(Y + Half)) {
            ++Result.BadValues;
            FreeVia(V);
            SkipLine();
            return;
        }
        V->X = static_cast<TCoord>(X);
        V->Y = static_cast<TCoord>(Y);
        // Without a contact this is an ordinary via. It takes the connection of a track on its
        // start layer that has an end exactly on the via's centre; wires still held in Chain or
        // Pending are not on the board and are not found.
        if (Token != "contact") {
            const TLayer First = GetViaStartLayer(V);
            ForEachTrackOnLayer(
                [&](TTrack* T) {
                    if (!V->RouteConnection && ((T->X1 == V->X && T->Y1 == V->Y) || (T->X2 == V->X && T->Y2 == V->Y)))
                        V->RouteConnection = T->RouteConnection;
                },
                First);
            if (InsertViaWithUndo(V))
                ++Result.Vias;
            else
                FreeVia(V);
        } else {
            NextToken();
            // Any word other than the three plane names below leaves this value in place.
            std::uint8_t Code = 10;
            if (Token == "Internal_Plane_1")
                Code = 1;
            else if (Token == "Internal_Plane_2")
                Code = 4;
            else if (Token == "Internal_Plane_3")
                Code = 7;
            // A contact turns the statement into a free pad. The via then serves only as the
            // source of position, size, hole and net, and is freed whether or not the pad goes in.
            TPad* P = nullptr;
            if (NewDefaultPad(P)) {
                P->X = V->X;
                P->Y = V->Y;
                P->Layer = MultiLayer;
                P->TopShape = P->MidShape = P->BottomShape = ShapeRound;
                P->TopXSize = P->TopYSize = P->MidXSize = P->MidYSize = P->BottomXSize = P->BottomYSize = V->Diameter;
                P->HoleSize = V->HoleSize;
                P->Net = V->Net;
                P->Component = nullptr;
                P->PlaneConnection = Code;
                if (InsertPadWithUndo(P))
                    ++Result.PlanePads;
                else
                    FreePad(P);
            }
            FreeVia(V);
        }
        SkipLine();
    }

    // Designator "-" pin, each compared with the board's names as the design file writes them.
    TNode* FindTerminalNode(const std::string& Name, TNet* Net) const
    {
        const std::size_t Dash = Name.find('-');
        if (Dash == std::string::npos || !Net)
            return nullptr;
        const std::string Designator = Name.substr(0, Dash), Pin = Name.substr(Dash + 1);
        TComponent* Comp = nullptr;
        ForEachComponent([&](TComponent* C) {
            if (!Comp && C->DesignatorString && SanitizeName(C->DesignatorString->Text) == Designator)
                Comp = C;
        });
        if (!Comp)
            return nullptr;
        TPad* Pad = nullptr;
        ForEachPadInList(
            [&](TPad* P) {
                if (!Pad && SanitizeName(P->Designator) == Pin)
                    Pad = P;
            },
            Comp->PadList);
        if (!Pad)
            return nullptr;
        TNode* Found = nullptr;
        ForEachNodeInList(
            [&](TNode* N) {
                if (!Found && N->Component == Comp && GetNodeRealPad(N) == Pad)
                    Found = N;
            },
            Net->NodeList);
        return Found;
    }

    // Ties the wires read before it to a connection. Two pins make one at once; a single pin waits
    // for a partner; a wire end means that the wire stops on another wire. A pin that is not found
    // is left out of the count.
    void ReadConnect()
    {
        std::vector<TNode*> Pins;
        bool WireEnd = false;
        NextToken();
        while (Token == "terminal" && !AtEnd()) {
            NextToken();
            if (Token == "pin" || Token == "smd") {
                NextToken();
                if (TNode* N = FindTerminalNode(Token, CurrentNet)) {
                    // Only the first two pins can form the connection, but any pad found is
                    // selected, as MarkImportedConnection needs.
                    if (Pins.size() < 2)
                        Pins.push_back(N);
                    if (TPad* P = GetNodeRealPad(N))
                        SelectPad(P);
                }
            } else if (Token == "wire") {
                WireEnd = true;
            }
            NextToken();
            NextToken();
        }
        // Both pins are named, so the newest wire alone belongs to this connection and the one
        // before it was left unclaimed.
        if (Pins.size() == 2 && !WireEnd) {
            InsertUnmatched(Pending);
            CurrentConnection = NewConnectionOf(Pins[0], Pins[1]);
            CommitChain();
        } else if (Pins.size() == 1 && !WireEnd) {
            // Completes a route given in two halves. Wire A, connect to pin 1, wire B, connect to
            // pin 2: A sits in Pending and B in Chain, and both go to the one connection between
            // pins 1 and 2.
            if (LastSingleNode && GetNodeNet(LastSingleNode) == GetNodeNet(Pins[0])) {
                CurrentConnection = NewConnectionOf(LastSingleNode, Pins[0]);
                CommitSegments(Pending, CurrentConnection);
                CommitChain();
            } else if (LastSingleNode) {
                InsertUnmatched(Pending);
                LastSingleNode = Pins[0];
            } else {
                LastSingleNode = Pins[0];
            }
        }
        // Wires not yet claimed return to Chain as one group, so that the next wire shifts them to
        // Pending together. After a commit both lists are empty and this does nothing.
        Chain.insert(Chain.end(), Pending.begin(), Pending.end());
        Pending.clear();
        // The chain goes in without a connection and without setting NotAllMatched, because ending
        // on a wire is a normal case.
        if (WireEnd)
            CommitChain();
    }

    void SkipRule()
    {
        SkipLine();
        // Starts at 1 for the rule's own parenthesis, whose line was just skipped, and stops when
        // that is closed or the text ends.
        int Depth = 1;
        while (Depth > 0 && !AtEnd()) {
            // A ")" still waiting has to be counted before the line is left, since SkipLine
            // discards it.
            if (LineEnded() && PendingChar != ')') {
                SkipLine();
                continue;
            }
            NextToken();
            if (Token == "(")
                ++Depth;
            else if (Token == ")")
                --Depth;
        }
    }

    // Chain and board.
    TConnection* NewConnectionOf(TNode* A, TNode* B)
    {
        TConnection* C = NewConnection();
        if (!C)
            return nullptr;
        C->Node1 = A;
        C->Node2 = B;
        if (!InsertConnection(C)) {
            FreeConnection(C);
            return nullptr;
        }
        RecordInsertion(uo_Connection, C);
        return C;
    }

    // Checks each segment by itself, so a bad one does not hold back its neighbours. The list is
    // emptied at the end, so no segment can be inserted twice.
    void CommitSegments(std::vector<TSegment>& Segments, TConnection* Connection)
    {
        for (const TSegment& S : Segments) {
            // Must come before the casts below, which would cut a 64-bit value down to TCoord.
            if (S.Layer < FirstLayer || S.Layer > LastSignalLayer || !OnBoard(S.X1) || !OnBoard(S.Y1) || !OnBoard(S.X2)
                || !OnBoard(S.Y2) || S.Width < 0 || S.Width > BoardLimit) {
                ++Result.BadValues;
                continue;
            }
            // The board keeps no track of no length.
            if (S.X1 == S.X2 && S.Y1 == S.Y2) {
                ++Result.ZeroLength;
                continue;
            }
            TTrack* T = nullptr;
            if (!NewDefaultTrack(T))
                continue;
            T->X1 = static_cast<TCoord>(S.X1);
            T->Y1 = static_cast<TCoord>(S.Y1);
            T->X2 = static_cast<TCoord>(S.X2);
            T->Y2 = static_cast<TCoord>(S.Y2);
            T->Width = static_cast<TCoord>(S.Width);
            T->Layer = static_cast<TLayer>(S.Layer);
            T->Net = S.Net;
            T->RouteConnection = Connection;
            if (InsertTrackWithUndo(T))
                ++Result.Tracks;
            else
                FreeTrack(T);
        }
        Segments.clear();
    }

    void InsertUnmatched(std::vector<TSegment>& Segments)
    {
        // An empty list is not a mismatch, so callers may pass Pending without looking first.
        if (Segments.empty())
            return;
        Result.NotAllMatched = true;
        CommitSegments(Segments, nullptr);
    }

    // Resets the connection and the waiting pin along with the chain, so that neither carries over
    // to the next wires.
    void CommitChain()
    {
        CommitSegments(Chain, CurrentConnection);
        CurrentConnection = nullptr;
        LastSingleNode = nullptr;
    }

    // The selected bits serve the import as the marks of the pins the file names; the designer's
    // selection they replace comes back with Undo. Components go first, so that giving them back, which
    // selects all they own, comes last.
    static void RecordSelectionCleared()
    {
        const auto Record = [](TUndoObjectKind Kind, TPrimitive* P) {
            if (IsPrimitiveSelected(P))
                RecordDeselection(Kind, P);
        };
        ForEachComponent([&](TComponent* C) { Record(uo_Component, C); });
        ForEachPolygon([&](TPolygon* P) { Record(uo_Polygon, P); });
        ForEachTrack([&](TTrack* P) { Record(uo_Track, P); });
        ForEachPad([&](TPad* P) { Record(uo_Pad, P); });
        ForEachViaAnyLayer([&](TVia* P) { Record(uo_Via, P); });
        ForEachArc([&](TArc* P) { Record(uo_Arc, P); });
        ForEachFill([&](TFill* P) { Record(uo_Fill, P); });
        ForEachString([&](TStringPrim* P) { Record(uo_String, P); });
        ForEachComponent([&](TComponent* C) {
            // The two strings are recorded here and skipped in the walk below, so that neither is
            // recorded twice, even if both pointers name the same string.
            if (C->DesignatorString)
                Record(uo_String, C->DesignatorString);
            if (C->CommentString && C->CommentString != C->DesignatorString)
                Record(uo_String, C->CommentString);
            ForEachPrimitiveOfComponent(
                C, [&](TArc* P) { Record(uo_Arc, P); }, [&](TFill* P) { Record(uo_Fill, P); },
                [&](TPad* P) { Record(uo_Pad, P); },
                [&](TStringPrim* P) {
                    if (P != C->DesignatorString && P != C->CommentString)
                        Record(uo_String, P);
                },
                [&](TTrack* P) { Record(uo_Track, P); }, [&](TVia* P) { Record(uo_Via, P); });
        });
    }

    // Takes off the tracks on signal layers and the vias that have a net and no component, for all
    // nets and not just those in the file. Copper without a net and copper owned by components
    // stays. Items are unlinked during the walk, so the walks must allow the current item to go.
    void RemoveOldRoutes()
    {
        for (int Layer = FirstLayer; Layer <= LastSignalLayer; ++Layer)
            ForEachTrackOnLayer(
                [](TTrack* T) {
                    if (T->Net && !T->Component) {
                        UnlinkTrack(T);
                        RecordDeletion(uo_Track, T);
                    }
                },
                Layer);
        ForEachViaAnyLayer([](TVia* V) {
            if (V->Net && !V->Component) {
                UnlinkVia(V);
                RecordDeletion(uo_Via, V);
            }
        });
    }

    // Every node of the net reached from its first through the connections; each node left out gets
    // a connection to the nearest reached one.
    void CompleteNetConnections(TNet* Net)
    {
        std::vector<TNode*> Nodes;
        ForEachNodeInList([&](TNode* N) { Nodes.push_back(N); }, Net->NodeList);
        if (Nodes.empty())
            return;
        std::map<const void*, bool> Visited;
        // Nodes on the same pad share one key, so reaching one reaches the other; a node without a
        // pad stands for itself.
        const auto Key = [](TNode* N) -> const void* {
            TPad* P = GetNodeRealPad(N);
            return P ? static_cast<const void*>(P) : static_cast<const void*>(N);
        };
        const auto Flood = [&](TNode* From) {
            // An explicit stack instead of recursion keeps a long chain of connections from using
            // up the call stack.
            std::vector<TNode*> Work { From };
            Visited[Key(From)] = true;
            while (!Work.empty()) {
                TNode* N = Work.back();
                Work.pop_back();
                ForEachConnectionInList(
                    [&](TConnection* C) {
                        TNode* Other = C->Node1 == N ? C->Node2 : C->Node2 == N ? C->Node1 : nullptr;
                        if (Other && !Visited[Key(Other)]) {
                            Visited[Key(Other)] = true;
                            Work.push_back(Other);
                        }
                    },
                    Net->ConnectionList);
            }
        };
        Flood(Nodes.front());
        // Each round joins one node that was left out. With pins at X 0, 100 and 300 on one line
        // and no connections, the second is joined to the first, and the third to the second,
        // since 200 is less than 300.
        for (;;) {
            TNode* Lone = nullptr;
            for (TNode* N : Nodes)
                if (!Visited[Key(N)]) {
                    Lone = N;
                    break;
                }
            if (!Lone)
                break;
            TNode* Nearest = nullptr;
            std::int64_t Best = 1'999'980'000;
            const TPad* LP = GetNodeRealPad(Lone);
            for (TNode* N : Nodes) {
                if (!Visited[Key(N)])
                    continue;
                const TPad* P = GetNodeRealPad(N);
                if (!P || !LP)
                    continue;
                // Distance along X plus distance along Y, widened first so that the differences
                // cannot overflow. On a tie the earlier node stays, because the test below is
                // strict.
                const std::int64_t D = std::llabs(std::int64_t(P->X) - LP->X) + std::llabs(std::int64_t(P->Y) - LP->Y);
                if (D < Best) {
                    Best = D;
                    Nearest = N;
                }
            }
            if (Nearest)
                NewConnectionOf(Lone, Nearest);
            // Marks Lone as reached even when no partner was found or the connection failed, which
            // guarantees that the loop ends. It also takes in whatever was already connected to
            // Lone.
            Flood(Lone);
        }
    }

    static void MarkImportedConnection(TConnection* C)
    {
        const TPad* A = C->Node1 ? GetNodeRealPad(C->Node1) : nullptr;
        const TPad* B = C->Node2 ? GetNodeRealPad(C->Node2) : nullptr;
        // Routed means that both pads were named by connect statements of the file, whichever step
        // made the connection.
        const bool Routed = A && B && IsPadSelected(A) && IsPadSelected(B);
        const std::uint8_t Before = C->Flags;
        // The shown and failed flags go back with the routed one: the flag's replay alone resets them.
        const bool Changes = Routed != IsConnectionRouted(C) || (Routed && (Before & cf_Failed));
        // Recorded on both sides of the marking: Undo runs backwards and reaches this record last,
        // ending on the old flags, while a forward replay ends on the record below with the new
        // ones.
        if (Changes)
            RecordConnectionFlagsSet(C, Before, Before);
        if (Routed)
            MarkConnectionRoutedWithUndo(C, rb_ShapeBased);
        else
            MarkConnectionUnroutedWithUndo(C);
        if (Changes)
            RecordConnectionFlagsSet(C, C->Flags, Before);
    }
};

} // namespace

// Opens no undo group of its own, so the caller begins one first if the import is to be undone as
// a single step.
TRoutesImportResult ImportShapeBasedRoutesText(std::string_view Text)
{
    TRoutesReader Reader(Text);
    return Reader.Run();
}
