// The Tango import.
#include "exchange/tango/tango_import.h"

#include "files/staged_board.h"
#include "graphics/stroke_font.h"
#include "model/angles.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/record_fields.h"
#include "netlist/net_topology.h"
#include "services/confirmations.h"
#include "services/regular_file.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Reads the records of a Tango text onto a staged board and moves them to the current board once
// reading is done. The text is gone through three times, so that a record may name one that stands
// later: pass 1 makes components and nets, pass 2 the pads and the nodes tying them to nets, pass
// 3 lines, arcs, vias, fills and texts. Records name components and nets by number, which the
// reader's tables turn into staged objects. ImportTangoText runs the passes, hands the stage over
// and rebuilds links, extents and connections; ImportTangoFile adds the file reading, progress
// display and messages.
constexpr long TableSize = 1000;
// The longest quoted text kept; what goes beyond it is read and dropped, so the next field is
// still found.
constexpr std::size_t QuotedMax = 80;

// Indexed by the Tango layer number, so the order counts: number 4 gives layer 2, and number 22,
// the last, gives 9.
const std::array<TLayer, 23> LayerTable
    = { 1, 16, 23, 24, 2, 3, 4, 5, 17, 18, 21, 22, 29, 30, 31, 14, 33, 28, 32, 6, 7, 8, 9 };
constexpr TLayer OtherTangoLayer = 15;
// Tango layer of the connection lines (the ratsnest).
constexpr long ConnectionLayer = 15;

// The state of one import. Pass rewinds Pos but keeps the tables, Staged and Counts, which is how
// a pad read in pass 2 finds its component from pass 1. Text is a view and must stay alive while
// the reader is used.
struct TTangoReader {
    std::string_view Text;
    std::size_t Pos = 0;
    // What is read stays off the board until the three passes end; the tables name its records.
    TStagedBoard Staged;
    // Indexed by the number written in the file, 1 to 1000. Entry 0 is never filled, as 0 means no
    // component.
    std::array<TComponent*, TableSize + 1> Components {};
    std::array<TNet*, TableSize + 1> Nets {};
    // A place rather than a pointer, so it stays right when Staged.Nets grows.
    std::array<std::size_t, TableSize + 1> NetPlaces {}; // place in Staged.Nets + 1; 0 for none
    TTangoImportCounts Counts;
    std::int32_t BadRecords = 0;
    std::int32_t StepBudget = 0;

    bool AtEnd() const { return Pos >= Text.size(); }

    // Line ends and zero bytes part words just as blanks do, so the fields of a record may run
    // over several lines.
    static bool EndsWord(char C) { return C == 0 || C == '\n' || C == '\r' || C == ' '; }

    // Returns the next field, quoted or bare, or an empty string at the end of the text. Fields
    // are told apart by counting alone, so each record method has to read its fields in file order
    // and Drop those it does not use. One read too many would eat the first word of the next
    // record.
    std::string Token()
    {
        while (!AtEnd() && EndsWord(Text[Pos]))
            ++Pos;
        std::string T;
        if (AtEnd())
            return T;
        if (Text[Pos] == '"') {
            ++Pos;
            // Stopping at the line end as well means that a quote left open costs no more than the
            // rest of its line.
            while (!AtEnd() && Text[Pos] != '"' && Text[Pos] != '\n' && Text[Pos] != '\r') {
                char C = Text[Pos++];
                // Only a backslash before a quote is an escape: A\"B gives A"B, while a backslash
                // before another character is kept.
                if (C == '\\' && !AtEnd() && Text[Pos] == '"')
                    C = Text[Pos++];
                if (T.size() < QuotedMax)
                    T.push_back(C);
            }
            if (!AtEnd() && Text[Pos] == '"')
                ++Pos;
            return T;
        }
        while (!AtEnd() && !EndsWord(Text[Pos]))
            T.push_back(Text[Pos++]);
        return T;
    }

    // A 16-bit integer; anything else reads as 0.
    long Integer()
    {
        const std::string T = Token();
        std::size_t I = T.size() > 0 && (T[0] == '-' || T[0] == '+') ? 1 : 0;
        // The length is tested before std::stol, which throws on a number too large for a long;
        // seven characters always fit. "40000" gets as far as the range test below and gives 0.
        if (I == T.size() || T.size() > 7)
            return 0;
        for (std::size_t J = I; J < T.size(); ++J)
            if (T[J] < '0' || T[J] > '9')
                return 0;
        const long V = std::stol(T);
        return V < -32768 || V > 32767 ? 0 : V;
    }

    // The line end itself stays unread; the next Token passes over it.
    void SkipLine()
    {
        while (!AtEnd() && Text[Pos] != '\n' && Text[Pos] != '\r')
            ++Pos;
    }

    void Drop(int N)
    {
        for (int I = 0; I < N; ++I)
            Token();
    }

    // Counts a record refused for its numbers, and ImportTangoText reports the total. Records left
    // out for other reasons, such as a net without the "NP" flag, do not come here.
    void Bad() { ++Counts.Skipped; }

    // A component or net number: 0 is none; a number outside the table or naming nothing is reported.
    bool Owner(long N, TComponent*& C)
    {
        C = nullptr;
        if (N == 0)
            return true;
        if (N < 0 || N > TableSize || !Components[static_cast<std::size_t>(N)])
            return false;
        C = Components[static_cast<std::size_t>(N)];
        return true;
    }
    bool NetOf(long N, TNet*& Net)
    {
        Net = nullptr;
        if (N == 0)
            return true;
        if (N < 0 || N > TableSize)
            return false;
        Net = Nets[static_cast<std::size_t>(N)]; // a net not made ("NP" missing) gives no net
        return true;
    }

    // Widened to 64 bits before the multiplication, as long has only 32 bits on some platforms.
    static bool OnBoardMil(long V) { return V >= 0 && static_cast<std::int64_t>(V) * UnitsPerMil <= BoardLimit; }
    static TCoord U(long Mil) { return static_cast<TCoord>(Mil * UnitsPerMil); }

    // Called for each word that Pass takes up, but goes on to PollAbortAndMemory only once in 256
    // calls.
    void Poll()
    {
        if (++StepBudget >= 256) {
            StepBudget = 0;
            PollAbortAndMemory();
        }
    }

    // Pass 1.
    void Comp()
    {
        const std::string Designator = Token();
        Drop(1);
        const std::string Comment = Token();
        const std::string Pattern = Token();
        Drop(1);
        // X is read in full before Y, since each declarator is complete before the next one
        // starts. The record methods rely on this; as arguments of one call the reads could happen
        // in any order.
        const long X = Integer(), Y = Integer();
        Drop(4);
        const long Number = Integer();
        Drop(1);
        // Tested only after the last field has been read, so a refused record leaves Pos at its
        // end and the next one is found.
        if (Number < 1 || Number > TableSize || !OnBoardMil(X) || !OnBoardMil(Y)) {
            Bad();
            return;
        }
        TComponent C;
        CopyComponentDefaults(&C);
        C.Status = 0;
        C.Pattern = Pattern.substr(0, PatternNameMax);
        C.RefX = U(X);
        C.RefY = U(Y);
        TComponent* Made = NewComponent(C);
        if (!Made)
            return;
        Staged.Components.push_back(TStagedComponent { Made, {}, {}, {}, {}, {}, {} });
        // One record serves for both strings, which differ only in their text. Place and size are
        // provisional: a ".REFDES" or ".TYPE" text in pass 3 may still change them.
        TStringPrim S;
        CopyStringDefaults(&S);
        S.X = C.RefX;
        S.Y = C.RefY;
        S.Font = 1;
        S.Layer = 17;
        S.Height = U(60);
        S.LineWidth = U(10);
        S.Rotation = 0;
        S.Mirrored = 0;
        S.Text = Designator.substr(0, StringTextMax);
        Made->DesignatorString = NewString(S);
        S.Text = Comment.substr(0, StringTextMax);
        Made->CommentString = NewString(S);
        // A string that could not be made leaves the component without it, which is why TextRecord
        // tests its target for null.
        if (Made->DesignatorString)
            Made->DesignatorString->Component = Made;
        if (Made->CommentString)
            Made->CommentString->Component = Made;
        ShowComponentDesignator(Made);
        ShowComponentComment(Made);
        LockComponent(Made);
        // A second COMP of a number replaces the first in the table; the first goes on the board too.
        Components[static_cast<std::size_t>(Number)] = Made;
        ++Counts.Records;
    }

    // A net whose flag is not "NP" makes nothing. Pads and tracks that name it are still placed,
    // but without a net.
    void Net()
    {
        const std::string Name = Token();
        const long Number = Integer();
        Drop(3);
        const std::string Flag = Token();
        if (Flag != "NP")
            return;
        if (Number < 1 || Number > TableSize) {
            Bad();
            return;
        }
        TNet* N = NewNet();
        if (!N)
            return;
        N->Name = Name.substr(0, NetNameMax);
        N->NodeList = nullptr;
        N->ConnectionList = nullptr;
        N->Layer = MultiLayer;
        Staged.Nets.push_back(TStagedNet { N, {}, {}, 0, 0 });
        // A number given twice makes two nets; both tables then lead to the second, and later
        // records join that one.
        Nets[static_cast<std::size_t>(Number)] = N;
        // Taken after the push_back, so the first net gets 1; StagedNet takes the 1 off again.
        NetPlaces[static_cast<std::size_t>(Number)] = Staged.Nets.size();
        ++Counts.Records;
    }

    // Pass 2.
    void Pad()
    {
        // Pads have a pass of their own: they need the components and nets of pass 1, and Line
        // looks for their nodes in pass 3.
        const std::string Shape = Token();
        const long XSize = Integer(), YSize = Integer(), Hole = Integer();
        const std::string Side = Token(), Plane = Token(), Name = Token();
        const long X = Integer(), Y = Integer(), NetNumber = Integer(), CompNumber = Integer();
        Drop(1);
        TComponent* Comp = nullptr;
        TNet* Net = nullptr;
        if (!Owner(CompNumber, Comp) || !NetOf(NetNumber, Net) || !OnBoardMil(X) || !OnBoardMil(Y) || XSize < 0
            || YSize < 0 || Hole < 0) {
            Bad();
            return;
        }
        TPad P;
        CopyPadDefaults(&P);
        P.Status = 0;
        // "SQ" gives a rectangle and any other word a round pad. The side is read the same way
        // below: a word other than "TL" or "BL" puts the pad on all layers.
        const std::int16_t S = Shape == "SQ" ? ShapeRectangle : ShapeRound;
        P.TopShape = P.MidShape = P.BottomShape = S;
        P.TopXSize = P.MidXSize = P.BottomXSize = U(XSize);
        P.TopYSize = P.MidYSize = P.BottomYSize = U(YSize);
        P.HoleSize = U(Hole);
        P.Layer = Side == "TL" ? TopLayer : Side == "BL" ? BottomLayer : MultiLayer;
        P.PlaneConnection = Plane == "PT" ? 4 : Plane == "GT" ? 1 : Plane == "PD" ? 5 : Plane == "GD" ? 2 : 0;
        P.Designator = Name.substr(0, PadDesignatorMax);
        P.X = U(X);
        P.Y = U(Y);
        P.Net = Net;
        TPad* Made = NewPad(P);
        if (!Made)
            return;
        if (Comp)
            InsertComponentPad(Made, Comp);
        else
            Staged.HeldFreePads.push_back(Made);
        // The net is given again after the pad is made and listed, as Place does for the other
        // records.
        Made->Net = Net;
        NotifyPadChanged(Made);
        ++Counts.Records;
        // Only a pad with both a component and a net gets a node, so a connection line that ends
        // on a free pad finds none. Net() fills Nets and NetPlaces together, so a net that is not
        // null always has its place and StagedNet gives no null here.
        if (Comp && Net)
            Staged.AddNode(*StagedNet(NetNumber), Made, Comp);
    }

    // The staged net of a net number that names one.
    TStagedNet* StagedNet(long Number)
    {
        // There is no range test, so the number must be one that NetOf has accepted. The pointer
        // holds until Staged.Nets grows, which happens in pass 1 alone.
        const std::size_t Place = NetPlaces[static_cast<std::size_t>(Number)];
        return Place ? &Staged.Nets[Place - 1] : nullptr;
    }

    // The record on the component's list or among the free records staged; the net is given after, as
    // the factory clears it.
    template <typename T, typename TInsertOwned, typename TMakeFree>
    T* Place(const T& R, TComponent* Comp, TInsertOwned InsertOwned, TMakeFree MakeFree, std::vector<T*>& Free)
    {
        T* Made = nullptr;
        if (Comp) {
            Made = new (std::nothrow) T(R);
            // Until InsertOwned accepts the copy it belongs to this method, so a refused one is
            // deleted here.
            if (Made && !InsertOwned(Made, Comp)) {
                delete Made;
                Made = nullptr;
            }
        } else if ((Made = MakeFree(R))) {
            Free.push_back(Made);
        }
        if (!Made)
            return nullptr;
        // R.Net is the only way the net reaches the placed record, so callers set it before the
        // call.
        Made->Net = R.Net;
        ++Counts.Records;
        return Made;
    }

    // The newest node of the net on a pad at (X, Y).
    static TNode* NodeAt(const TStagedNet& Net, TCoord X, TCoord Y)
    {
        // Going backwards lets the later of two pads at one point win. Both sides are whole mils
        // put through U, so the exact comparison holds.
        for (auto N = Net.Nodes.rbegin(); N != Net.Nodes.rend(); ++N)
            if (*N && (*N)->Pad && (*N)->Pad->X == X && (*N)->Pad->Y == Y)
                return *N;
        return nullptr;
    }

    // Pass 3.
    void Line()
    {
        const long Width = Integer(), Layer = Integer(), X1 = Integer(), Y1 = Integer(), X2 = Integer(), Y2 = Integer(),
                   NetNumber = Integer(), CompNumber = Integer();
        Drop(1);
        TComponent* Comp = nullptr;
        TNet* Net = nullptr;
        if (!Owner(CompNumber, Comp) || !NetOf(NetNumber, Net) || !OnBoardMil(X1) || !OnBoardMil(Y1) || !OnBoardMil(X2)
            || !OnBoardMil(Y2) || !OnBoardMil(Width)) {
            Bad();
            return;
        }
        // A line on the connection layer with a net number is no track: it joins the nodes of the
        // pads at its two ends. If the net was not made, or an end has no node, the line is left
        // out without being counted. With net number 0 it goes on as a track, on layer 14 by the
        // table.
        if (Layer == ConnectionLayer && NetNumber != 0) {
            TStagedNet* Staging = Net ? StagedNet(NetNumber) : nullptr;
            if (!Staging)
                return;
            TNode* A = NodeAt(*Staging, U(X1), U(Y1));
            TNode* B = NodeAt(*Staging, U(X2), U(Y2));
            if (!A || !B)
                return;
            if (TConnection* C = NewConnection()) {
                Staging->Connections.push_back(C);
                SetConnectionNode1(C, A);
                SetConnectionNode2(C, B);
                ++Counts.Records;
            }
            return;
        }
        TTrack T;
        CopyTrackDefaults(&T);
        T.Status = 0;
        T.PlacedMark = 1;
        T.Width = U(Width);
        T.Layer = TangoLayer(Layer);
        T.X1 = U(X1);
        T.Y1 = U(Y1);
        T.X2 = U(X2);
        T.Y2 = U(Y2);
        T.Net = Net;
        Place(
            T, Comp, InsertComponentTrack,
            [](const TTrack& R) {
                // The mark is set again on the finished track, so it does not depend on what
                // NewTrack does with it.
                TTrack* Made = NewTrack(R);
                if (Made)
                    Made->PlacedMark = 1;
                return Made;
            },
            Staged.Tracks);
    }

    void Arc()
    {
        const long Radius = Integer(), Start = Integer(), Sweep = Integer(), Width = Integer(), Layer = Integer(),
                   X = Integer(), Y = Integer(), NetNumber = Integer(), CompNumber = Integer();
        Drop(1);
        TComponent* Comp = nullptr;
        TNet* Net = nullptr;
        // The square around the full circle must lie on the board, even for a short arc: X 100
        // with Radius 200 reaches -100 and is refused. Radius needs a test of its own, since a
        // negative one only makes the sums and differences change places.
        if (!Owner(CompNumber, Comp) || !NetOf(NetNumber, Net) || !OnBoardMil(X - Radius) || !OnBoardMil(Y - Radius)
            || !OnBoardMil(X + Radius) || !OnBoardMil(Y + Radius) || Radius < 0 || !OnBoardMil(Width)) {
            Bad();
            return;
        }
        TArc A;
        CopyArcDefaults(&A);
        A.Status = 0;
        A.Radius = U(Radius);
        A.CenterX = U(X);
        A.CenterY = U(Y);
        A.Width = U(Width);
        A.Layer = TangoLayer(Layer);
        // A sweep of 0, 360 or another multiple is taken as a full circle. In the other branch its
        // two angles would name the same direction, such as 90 and 450.
        if (Sweep % 360 == 0) {
            A.StartAngle = 0;
            A.EndAngle = 360;
        } else {
            A.StartAngle = static_cast<double>(Start);
            // The sum can pass 360: Start 270 with Sweep 180 gives 450, hence the call of
            // NormalizeAngle on the end as well.
            A.EndAngle = static_cast<double>(Start + Sweep);
            NormalizeAngle(A.StartAngle);
            NormalizeAngle(A.EndAngle);
        }
        A.Net = Net;
        // Done before Place, which works from a copy: end points set on A afterwards would not
        // reach the placed arc.
        UpdateArcEndPoints(&A);
        Place(A, Comp, InsertComponentArc, NewArc, Staged.Arcs);
    }

    void Via()
    {
        Drop(1);
        const long Diameter = Integer(), Hole = Integer();
        Drop(1);
        const long X = Integer(), Y = Integer(), NetNumber = Integer(), CompNumber = Integer();
        Drop(1);
        TComponent* Comp = nullptr;
        TNet* Net = nullptr;
        // Diameter and hole go through the same test as the position, which also refuses negative
        // sizes.
        if (!Owner(CompNumber, Comp) || !NetOf(NetNumber, Net) || !OnBoardMil(X) || !OnBoardMil(Y)
            || !OnBoardMil(Diameter) || !OnBoardMil(Hole)) {
            Bad();
            return;
        }
        TVia V;
        CopyViaDefaults(&V);
        V.Status = 0;
        V.PlacedMark = 1;
        V.LayerPair = 0;
        V.Diameter = U(Diameter);
        V.HoleSize = U(Hole);
        V.X = U(X);
        V.Y = U(Y);
        V.Net = Net;
        Place(
            V, Comp, InsertComponentVia,
            [](const TVia& R) {
                // Runs for free vias only; Place copies a component's via itself and hands it to
                // InsertComponentVia.
                TVia* Made = NewVia(R);
                if (Made) {
                    Made->PlacedMark = 1;
                    NotifyViaChanged(Made);
                }
                return Made;
            },
            Staged.Vias);
    }

    // Shared by FillRecord and Poly. The corners may come in any order and are sorted, so X1 50
    // and X2 10 are stored as 10 and 50. A fill carries no net.
    void Fill(long Layer, long X1, long Y1, long X2, long Y2, long CompNumber)
    {
        TComponent* Comp = nullptr;
        if (!Owner(CompNumber, Comp) || !OnBoardMil(X1) || !OnBoardMil(Y1) || !OnBoardMil(X2) || !OnBoardMil(Y2)) {
            Bad();
            return;
        }
        TFill F;
        CopyFillDefaults(&F);
        F.Status = 0;
        F.Layer = TangoLayer(Layer);
        F.X1 = U(std::min(X1, X2));
        F.Y1 = U(std::min(Y1, Y2));
        F.X2 = U(std::max(X1, X2));
        F.Y2 = U(std::max(Y1, Y2));
        F.Net = nullptr;
        Place(F, Comp, InsertComponentFill, NewFill, Staged.Fills);
    }

    void FillRecord()
    {
        const long Layer = Integer(), X1 = Integer(), Y1 = Integer(), X2 = Integer(), Y2 = Integer();
        Drop(1);
        const long CompNumber = Integer();
        Drop(1);
        Fill(Layer, X1, Y1, X2, Y2, CompNumber);
    }

    // Takes polygons of four points only and lays a fill over the rectangle around them: (10,10),
    // (50,10), (50,30) and (10,30) give a fill from 10,10 to 50,30. For another count it returns
    // early; Pass does not know the word "PNT" and skips those lines.
    void Poly()
    {
        const long Layer = Integer(), Count = Integer();
        Drop(1);
        const long CompNumber = Integer();
        Drop(1);
        if (Count != 4)
            return;
        long X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        for (int I = 0; I < 4; ++I) {
            if (Token() != "PNT")
                return;
            const long X = Integer(), Y = Integer();
            // The first point sets all four bounds. Starting from the zeros instead would pull the
            // lower bounds down to the origin.
            X1 = I == 0 ? X : std::min(X1, X);
            Y1 = I == 0 ? Y : std::min(Y1, Y);
            X2 = I == 0 ? X : std::max(X2, X);
            Y2 = I == 0 ? Y : std::max(Y2, Y);
        }
        Fill(Layer, X1, Y1, X2, Y2, CompNumber);
    }

    void TextRecord()
    {
        // This local hides the reader's Text for the rest of the method, while Token goes on
        // reading the member.
        const std::string Text = Token();
        const long Height = Integer(), R = Integer();
        Drop(1);
        const long Layer = Integer(), X = Integer(), Y = Integer();
        Drop(4);
        const long CompNumber = Integer(), Hidden = Integer();
        TComponent* Comp = nullptr;
        if (!Owner(CompNumber, Comp) || !OnBoardMil(X) || !OnBoardMil(Y) || !OnBoardMil(Height)) {
            Bad();
            return;
        }
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Status = 0;
        S.Text = Text.substr(0, StringTextMax);
        S.Height = U(Height);
        S.Font = 1;
        // The stroke width for the height, in whole mil.
        S.LineWidth = U(std::lround(GetStringStrokeWidth(S.Height, 1) / double(UnitsPerMil)));
        // The remainder by 4 gives the quarter turns, and a value above 3 also mirrors: 5 gives 90
        // degrees, mirrored. Adding 4 brings a negative remainder back into range, so -1 gives 3
        // and thus 270 degrees.
        S.Rotation = static_cast<double>((R % 4 + 4) % 4) * 90.0;
        S.Mirrored = R > 3 ? 1 : 0;
        S.Layer = TangoLayer(Layer);
        S.X = U(X);
        S.Y = U(Y);
        S.Net = nullptr;
        // Inside a component these two texts make no string of their own. They stand for the
        // comment and the designator made in pass 1, which take over the place, size, layer and
        // rotation but keep their own text. Without a component they are placed like any other
        // string.
        if (Comp && (S.Text == ".TYPE" || S.Text == ".REFDES")) {
            TStringPrim* Target = S.Text == ".TYPE" ? Comp->CommentString : Comp->DesignatorString;
            if (!Target)
                return;
            Target->X = S.X;
            Target->Y = S.Y;
            Target->Height = S.Height;
            Target->Font = S.Font;
            Target->LineWidth = S.LineWidth;
            Target->Layer = S.Layer;
            Target->Rotation = S.Rotation;
            Target->Mirrored = S.Mirrored;
            if (Hidden == 0) {
                if (Target == Comp->CommentString)
                    ShowComponentComment(Comp);
                else
                    ShowComponentDesignator(Comp);
            }
            UpdateStringExtents(Target);
            ++Counts.Records;
            return;
        }
        if (Comp) {
            // The new string belongs to this method until InsertComponentString accepts it, so it
            // is deleted when refused.
            TStringPrim* Made = NewString(S);
            if (Made && !InsertComponentString(Made, Comp)) {
                delete Made;
                Made = nullptr;
            }
            if (Made) {
                UpdateStringExtents(Made);
                ++Counts.Records;
            }
        } else if (TStringPrim* Made = NewString(S)) {
            UpdateStringExtents(Made);
            Staged.Strings.push_back(Made);
            ++Counts.Records;
        }
    }

    // Goes through the whole text and acts only on the record words of the given pass; other lines
    // are skipped. Fields that a method left unread come up as an unknown word, and SkipLine
    // clears the rest of their line.
    void Pass(int Number)
    {
        Pos = 0;
        while (!AtEnd() && !AbortRequested) {
            Poll();
            const std::size_t Before = Pos;
            // Token takes at least one character while any is left, so the loop moves on with
            // every turn and comes to an end.
            const std::string K = Token();
            if (Number == 1 && K == "COMP")
                Comp();
            else if (Number == 1 && K == "NET")
                Net();
            else if (Number == 2 && K == "PAD")
                Pad();
            else if (Number == 3 && K == "VIA")
                Via();
            else if (Number == 3 && K == "ARC")
                Arc();
            else if (Number == 3 && (K == "LINE" || K == "TR"))
                Line();
            else if (Number == 3 && (K == "TEXT" || K == "STR"))
                TextRecord();
            else if (Number == 3 && K == "POLY")
                Poly();
            else if (Number == 3 && K == "FILL")
                FillRecord();
            else
                SkipLine();
            for (std::size_t I = Before; I < Pos; I += 4096)
                StepProgress();
        }
    }

    // Nets drawn with connection lines keep them; every other net gets its connections by its topology.
    // (Given lines for only some of a net's pads are all the file says: nothing is invented for the rest.)
    void FinishNets()
    {
        ForEachNet([](TNet* N) {
            if (!N->ConnectionList)
                RebuildNetConnections(N);
        });
    }
};

} // namespace

// Numbers outside the table, negative ones included, give OtherTangoLayer: 4 gives 2, but 23 gives
// 15.
TLayer TangoLayer(long Number)
{
    return Number >= 0 && Number < static_cast<long>(LayerTable.size()) ? LayerTable[static_cast<std::size_t>(Number)]
                                                                        : OtherTangoLayer;
}

// Returns false when there is no current board, leaving Counts untouched, and when the import was
// stopped, with Counts filled in as far as it got.
bool ImportTangoText(std::string_view Text, TTangoImportCounts* Counts)
{
    if (!CurrentBoard)
        return false;
    TTangoReader R;
    R.Text = Text;
    // As when each record went on the board as it was read: the lists begin with the last one.
    R.Staged.NewestFirst = true;
    // The order matters, as each pass looks up what the ones before it made. A stop in one pass
    // keeps the next from starting.
    for (int P = 1; P <= 3 && !AbortRequested; ++P)
        R.Pass(P);
    // A read that was stopped leaves the board as it was.
    if (!AbortRequested)
        R.Staged.HandOver();
    RebuildOwnerLinks();
    ClearBoardModified();
    ForEachComponent([](TComponent* C) {
        if (C->DesignatorString)
            UpdateStringExtents(C->DesignatorString);
        if (C->CommentString)
            UpdateStringExtents(C->CommentString);
        UpdateComponentExtents(C);
    });
    // Comes after HandOver, because until then the new nets are held in Staged and not on the
    // board.
    R.FinishNets();
    // The tests before the question keep the user from being asked when the board has no
    // components or the import was stopped.
    if (GetBoardComponentList() && !AbortRequested && ConfirmUpdateRotations())
        RecalculateAllRotations();
    // RecalculateAllRotations may have run since the first round, so the extents are taken once
    // more, strings before components.
    ForEachString([](TStringPrim* S) { UpdateStringExtents(S); });
    ForEachComponentString([](TStringPrim* S) { UpdateStringExtents(S); });
    ForEachComponent([](TComponent* C) { UpdateComponentExtents(C); });
    ClearBoardModified();
    if (Counts)
        *Counts = R.Counts;
    if (R.Counts.Skipped > 0 && !AbortRequested)
        ShowInfoText(std::to_string(R.Counts.Skipped)
            + " Tango records were not imported: they lie off the board or refer to components or nets the file "
              "does not hold.");
    return !AbortRequested;
}

// An unreadable file and one without records both set AbortRequested besides returning false, so
// code that watches only the flag stops too.
bool ImportTangoFile(const std::string& FileName)
{
    std::string Text;
    if (ReadRegularFile(FileName, Text, MaxTextFileBytes) != 0) {
        ShowErrorText("The Tango file " + FileName + " could not be read.");
        AbortRequested = true;
        return false;
    }
    BeginProgress("Loading " + FileName.substr(0, 80) + " (Tango)", true);
    SetProgressTotal(static_cast<std::int32_t>(std::min<std::size_t>(3 * (Text.size() / 4096 + 1), INT32_MAX)));
    TTangoImportCounts Counts;
    const bool Ok = ImportTangoText(Text, &Counts);
    // Comes before the result is looked at, so the progress display is closed after a stopped
    // import as well.
    EndProgress();
    // A header over anything else would open as an empty board, as if the file were one.
    if (Ok && Counts.Records == 0) {
        ShowErrorText("Nothing was read from " + FileName + ": it holds no Tango records.");
        AbortRequested = true;
        return false;
    }
    return Ok;
}
