// The PADS-PCB import: the section loop, the board settings, free texts, drawn lines and copper areas, and
// the finishing steps.
#include "exchange/pads/pads_import.h"

#include "exchange/common/layer_translation.h"
#include "exchange/common/outline_hatching.h"
#include "exchange/pads/pads_import_state.h"
#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/units.h"
#include "services/regular_file.h"
#include "services/services.h"
#include "services/text_helpers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// How many problem texts are kept; later ones are only counted and reported as "more like these".
constexpr std::size_t ProblemsShown = 8;

// Layer 0 marks a file layer outside the map. Callers count and drop such records, so the
// MultiLayer returned for them is a mere placeholder that never reaches a primitive.
TLayer OrMultiLayer(TLayer L)
{
    return L == 0 ? TLayer(MultiLayer) : L;
}

// The section loop and the readers for board settings, texts and drawn items. Each section reader
// stops at the word that opens the next section and returns it, and Run dispatches on that word
// without reading it again. S holds the units, counts and staged primitives that all readers
// share.
class TPadsSections {
public:
    explicit TPadsSections(TPadsImport& S)
        : S(S)
        , R(S.R)
    {
    }

    void Run()
    {
        std::string Word;
        std::size_t Stepped = 0;
        while (!AbortRequested) {
            PollAbortAndMemory();
            // One step per 100 characters read, the measure ImportPadsFile sets as the total. A
            // section may consume thousands of characters in one go, so the loop catches up: at
            // 1250 characters consumed, 12 steps have been made.
            if (R.Consumed() / 100 > Stepped) {
                for (; Stepped < R.Consumed() / 100; Stepped += 1)
                    StepProgress();
            }
            if (ContainsText("*END*", Word))
                break;
            // An empty word alone does not end the loop, since Word starts out empty; it must
            // coincide with the end of the text.
            if (Word.empty() && R.AtEnd())
                break;
            if (ContainsText("*PADS", Word) || ContainsText("*SCHEMA", Word)) {
                Header(Word);
                Word = R.Word();
            } else if (ContainsText("*PCB*", Word)) {
                R.Line();
                Word = BoardSettings();
            } else if (ContainsText("*MAT", Word)) {
                R.Line();
                Word = Skip(false);
            } else if (ContainsText("*TEX", Word)) {
                R.Line();
                Word = Texts();
            } else if (ContainsText("*LIN", Word)) {
                R.Line();
                Word = Lines();
            } else if (ContainsText("*PARTD", Word)) {
                R.Line();
                Word = ReadPadsDecals(R, S.Units, S.Lib);
            } else if (ContainsText("*PARTT", Word)) {
                R.Line();
                Word = ReadPadsPartTypes(R, S.Units, S.Lib);
            } else if (ContainsText("*PART*", Word)) {
                // The closing star tells this section from the headers starting with *PARTD and
                // *PARTT tested above.
                R.Line();
                Word = ReadPadsParts(S);
            } else if (ContainsText("*CON", Word) || ContainsText("*NET*", Word)) {
                R.Line();
                // Connections are passed over. Star lines inside them are dropped whole, so the
                // words after the star word are not tested as section headers.
                Word = Skip(true);
            } else if (ContainsText("*ROU", Word)) {
                R.Line();
                Word = ReadPadsRoutes(S);
            } else {
                Word = R.Word();
            }
        }
    }

private:
    TPadsImport& S;
    TPadsReader& R;

    // Reads words until one opens a section, and returns that word for Run to dispatch. At the end
    // of the text or after an abort it returns an empty word.
    std::string Skip(bool DropStarLines)
    {
        while (!R.AtEnd() && !AbortRequested) {
            const std::string W = R.Word();
            if (EndsPadsSection(W))
                return W;
            if (DropStarLines && !W.empty() && W[0] == '*')
                R.Line();
        }
        return {};
    }

    void Header(const std::string& Word)
    {
        R.Line();
        const std::string U = UpperCase(Word);
        // Headers beginning with *PADS-PCB or *SCHEMA-PCB name no unit and get a scale of 1; the
        // others state it in a suffix.
        S.Units.UnitsHeader = U.rfind("*PADS-PCB", 0) != 0 && U.rfind("*SCHEMA-PCB", 0) != 0;
        if (!S.Units.UnitsHeader) {
            S.Units.UnitScale = 1;
            return;
        }
        // UnitScale turns a file number into mils for imperial files: 38,100 basic units make 1
        // mil and 1 inch makes 1000. It enters CoordScale when BoardSettings meets UNITS, so the
        // header has to be read first. A suffix not listed leaves the scale as it was.
        if (U.find("-BASIC*") != std::string::npos)
            S.Units.UnitScale = 1.0 / 38100.0;
        else if (U.find("-MILS*") != std::string::npos || U.find("-METRIC*") != std::string::npos)
            S.Units.UnitScale = 1;
        else if (U.find("-INCHES*") != std::string::npos)
            S.Units.UnitScale = 1000;
    }

    // The limits are applied to the wide value before it is narrowed, so an oversized number
    // cannot wrap: negatives become 0 and large ones BoardLimit.
    static TCoord Clamped(TBig V) { return static_cast<TCoord>(std::clamp<TBig>(V, 0, BoardLimit)); }

    // Each branch must consume exactly the values of its keyword, including those it has no use
    // for, or they would be taken for keywords themselves. Keywords are matched as substrings, the
    // first match wins, and an unknown word without a star drops the rest of its line.
    std::string BoardSettings()
    {
        std::array<std::int32_t, 31> Directions {};
        TDesignRules* Rules = CurrentBoard->DesignRules;
        TRouterSetup* Router = CurrentBoard->RouterSetup;
        std::string End;
        while (!R.AtEnd() && !AbortRequested) {
            const std::string W = UpperCase(R.Word());
            if (W.empty())
                break;
            if (EndsPadsSection(W)) {
                End = W;
                break;
            }
            if (W.find("USERGRID") != std::string::npos) {
                S.Coord();
            } else if (W.find("WORKLEVEL") != std::string::npos) {
                R.Integer();
            } else if (W.find("VIAMODE") != std::string::npos) {
                const bool Blind = UpperCase(R.Word()) == "B";
                // Rules and Router may be null. The value is read before the test, here and in the
                // clearance branches, so that the reader stays in step either way.
                if (Router)
                    Router->BlindBuriedVias = Blind ? 1 : 0;
            } else if (W.find("LINEWIDTH") != std::string::npos) {
                SessionSettings->TrackWidth = Clamped(S.Coord());
            } else if (W.find("TEXTSIZE") != std::string::npos) {
                SessionSettings->StringSize = Clamped(PadsTextHeight(S.Coord()));
                S.Coord();
            } else if (W.find("DOTGRID") != std::string::npos) {
                const TBig G = S.Coord();
                // A grid that is zero, negative or too large is ignored rather than clamped, which
                // keeps the grids already set.
                if (G > 0 && G <= BoardLimit) {
                    SetVisibleGrid1(double(G));
                    SetVisibleGrid2(double(G));
                }
            } else if (W.find("ORIGIN") != std::string::npos) {
                // The two declarators are evaluated from left to right, so X takes the first
                // number and Y the second; as arguments of a single call the order would not be
                // guaranteed.
                const TBig X = S.Coord(), Y = S.Coord();
                // An origin the board cannot hold would move everything off it: it is left at 0.
                if (FitsCoord(X) && FitsCoord(Y)) {
                    S.OriginX = X;
                    S.OriginY = Y;
                }
            } else if (W.find("REFNAMESIZE") != std::string::npos) {
                const TCoord H = Clamped(PadsTextHeight(S.Coord()));
                // The second number of the pair is read and dropped; only the height is used.
                S.Coord();
                S.CommentHeight = S.DesignatorHeight = H;
                SessionSettings->CommentDefaults.TextHeight = H;
                SessionSettings->DesignatorDefaults.TextHeight = H;
            } else if (W.find("PADTOPAD") != std::string::npos) {
                // The gap is split between the two objects and the half rounded up, so two halves
                // never total less than the gap: 13 gives 7 and 7.
                const TCoord V = Clamped(S.Coord());
                if (Rules)
                    Rules->PadClearance = Rules->ViaClearance = (V + 1) / 2;
            } else if (W.find("TRACKTOTRACK") != std::string::npos) {
                const TCoord V = Clamped(S.Coord());
                if (Rules)
                    Rules->TrackClearance = Rules->ArcClearance = Rules->FillClearance = Rules->TextClearance
                        = (V + 1) / 2;
            } else if (W.find("UNITS") != std::string::npos) {
                // Codes 0 and 2 mean imperial and 1 metric; any other leaves the units alone.
                // CoordScale changes for what is read afterwards, so the position of this entry
                // among the settings matters.
                const std::int32_t U = R.Integer();
                if (U == 0 || U == 2) {
                    SetBoardImperialUnits(true);
                    S.Units.CoordScale = UnitsPerMil * S.Units.UnitScale;
                } else if (U == 1) {
                    SetBoardImperialUnits(false);
                    S.Units.CoordScale = UnitsPerMillimetre * S.Units.UnitScale;
                }
            } else if (W.find("SROUTGRID") != std::string::npos) {
                const TCoord V = Clamped(S.Coord());
                if (Router)
                    Router->TrackWidth = V;
            } else if (W.find("ROUTLYRDIR") != std::string::npos) {
                double N = 0;
                // The layer number is part of the keyword and starts at its twelfth character; the
                // length test must come first because substr throws when the start lies past the
                // end.
                const bool Numbered = W.size() > 11 && ParsePadsNumber(std::string_view(W).substr(11), N);
                const std::int32_t Direction = R.Integer();
                R.Line();
                if (Numbered && N >= 1 && N <= 30)
                    Directions[static_cast<std::size_t>(N)] = Direction;
            } else if (W[0] != '*') {
                R.Line();
            }
        }
        // A direction of 0 means the file gave none, and the router's own setting stays. Numbers
        // up to 30 are collected, but only 1 to 16 are applied, and only where they map to a
        // signal layer.
        for (std::int32_t N = 1; N <= 16 && Router; ++N) {
            const std::int32_t D = Directions[static_cast<std::size_t>(N)];
            const TLayer L = TranslatePadsLayer(N);
            // Directions belong to signal layers only.
            if (D != 0 && L >= 1 && L <= 16 && D >= 0 && D <= 255)
                Router->LayerDirection[static_cast<std::size_t>(L)] = static_cast<TLayerDirection>(D);
        }
        return End;
    }

    // One text record whose X is Word: position relative to (XOffset, YOffset).
    void Text(const std::string& Word, TBig XOffset, TBig YOffset)
    {
        // X arrives as a word because the caller had to read it to see whether the section had
        // ended. It gets the same scaling as the coordinates and then the offset.
        const TBig X = RoundToBig(PadsReal(Word) * S.Units.CoordScale) + XOffset;
        const TBig Y = S.Coord() + YOffset;
        const double Rotation = R.Integer();
        const std::int32_t LayerNumber = R.Integer();
        const TBig Height = PadsTextHeight(S.Coord());
        R.Word();
        const bool Mirrored = ContainsText("M", R.Line());
        const std::string Body = R.Line();
        const TLayer Layer = OrMultiLayer(PadsBoardLayer(LayerNumber));
        // The record, including the line with its text, has been read in full before any
        // rejection, so the reader stands at the next record whichever way this goes.
        if (LayerNumber != 0 && PadsBoardLayer(LayerNumber) == 0) {
            ++S.Counts.BadLayers;
            return;
        }
        if (!FitsCoord(X) || !FitsCoord(Y) || Height < 0 || Height > BoardLimit) {
            ++S.Counts.OffBoard;
            return;
        }
        TStringPrim P;
        CopyStringDefaults(&P);
        P.X = static_cast<TCoord>(X);
        P.Y = static_cast<TCoord>(Y);
        // The two fmod calls bring any angle into 0 up to 360, since fmod keeps the sign: -90
        // becomes 270 and 450 becomes 90.
        P.Rotation = std::fmod(std::fmod(Rotation, 360.0) + 360.0, 360.0);
        P.Layer = Layer;
        P.Height = static_cast<TCoord>(Height);
        P.Font = 2;
        P.LineWidth = GetStringStrokeWidth(P.Height, 2);
        P.Mirrored = Mirrored ? 1 : 0;
        P.Text = Body;
        P.Net = nullptr;
        if (TStringPrim* Made = NewString(P)) {
            Made->Status = 0;
            UpdateStringExtents(Made);
            // New strings are only staged here; HandOver puts them on the board after the whole
            // text has been read.
            S.Stage.Board.Strings.push_back(Made);
        }
    }

    std::string Texts()
    {
        while (!R.AtEnd() && !AbortRequested) {
            PollAbortAndMemory();
            const std::string W = R.Word();
            if (EndsPadsSection(W))
                return UpperCase(W);
            if (W.empty())
                break;
            // A star word that opens no section has the rest of its line skipped, so it is not
            // taken for a text's X coordinate.
            if (W[0] == '*')
                R.Line();
            else
                Text(W, S.OriginX, S.OriginY);
        }
        return {};
    }

    // Draws one straight piece, or counts it as off the board and returns null when an end or the
    // width is out of range. Such a track is left out whole, not clipped.
    TTrack* Track(TLayer Layer, TBig X1, TBig Y1, TBig X2, TBig Y2, TBig Width, TNet* Net)
    {
        if (!FitsCoord(X1) || !FitsCoord(Y1) || !FitsCoord(X2) || !FitsCoord(Y2) || Width < 0 || Width > BoardLimit) {
            ++S.Counts.OffBoard;
            return nullptr;
        }
        // The new track takes its width and layer from the session, so both are set just before
        // the call. ImportPadsText saves the user's values and puts them back at the end.
        SessionSettings->TrackWidth = static_cast<TCoord>(Width);
        SetCurrentLayer(Layer);
        TTrack* T = S.TrackFromTemplate(
            static_cast<TCoord>(X1), static_cast<TCoord>(Y1), static_cast<TCoord>(X2), static_cast<TCoord>(Y2));
        if (T) {
            T->Status = 0;
            T->PlacedMark = 1;
            T->Net = Net;
        }
        return T;
    }

    void Arc(TLayer Layer, TBig CX, TBig CY, TBig Radius, double Start, double End, TBig Width, TNet* Net)
    {
        // The square around the full circle must fit, even for a short arc: a centre at 50 with
        // radius 100 reaches -50, which is accepted because negative positions are allowed until
        // the board is moved.
        if (!FitsCoord(CX - Radius) || !FitsCoord(CX + Radius) || !FitsCoord(CY - Radius) || !FitsCoord(CY + Radius)
            || Radius < 0 || Width < 0 || Width > BoardLimit) {
            ++S.Counts.OffBoard;
            return;
        }
        TArc A;
        CopyArcDefaults(&A);
        A.CenterX = static_cast<TCoord>(CX);
        A.CenterY = static_cast<TCoord>(CY);
        A.Radius = static_cast<TCoord>(Radius);
        // Angles are brought into 0 up to 360, so a sweep of 360 degrees ends with equal start and
        // end angles, the form the CIRCLE case in Pieces uses for a full circle.
        A.StartAngle = std::fmod(std::fmod(Start, 360.0) + 360.0, 360.0);
        A.EndAngle = std::fmod(std::fmod(End, 360.0) + 360.0, 360.0);
        A.Width = static_cast<TCoord>(Width);
        A.Layer = Layer;
        A.Net = Net;
        // Computed from the centre, radius and angles, so it must follow them and come before
        // NewArc takes the record.
        UpdateArcEndPoints(&A);
        if (TArc* Made = NewArc(A)) {
            Made->Status = 0;
            Made->Net = Net;
            S.Stage.Board.Arcs.push_back(Made);
        }
    }

    // The arc data after a corner's X and Y (Line holds the rest).
    void CornerArc(std::string& Line, TBig XOffset, TBig YOffset, TBig Width, TLayer Layer, TNet* Net)
    {
        // Angles come in tenths of a degree and are rounded to whole degrees: 900 gives 90.
        double Start = std::round(LineReal(Line) / 10.0);
        const double Sweep = std::round(LineReal(Line) / 10.0);
        double End = Start + Sweep;
        // A negative sweep runs clockwise and is turned into the same arc drawn the other way.
        // Start 90 with sweep -90 gives an end of 0, raised to 360; after the swap it runs from
        // 360, which Arc reduces to 0, to 90.
        if (Sweep < 0) {
            End += 360;
            std::swap(Start, End);
        }
        LineReal(Line);
        const TBig X1 = S.LineCoord(Line), Y1 = S.LineCoord(Line), X2 = S.LineCoord(Line), Y2 = S.LineCoord(Line);
        // The radius is half the longer side of the box, and the centre lies that far from its
        // first corner: a box from 0 to 200 gives radius 100 and centre 100.
        const TBig Radius = std::max((X2 - X1) / 2, (Y2 - Y1) / 2);
        Arc(Layer, X1 + Radius + XOffset, Y1 + Radius + YOffset, Radius, Start, End, Width, Net);
    }

    // Reads Count pieces, each a head line followed by its corner lines, placed relative to X and
    // Y. Corners are drawn as they arrive, using the previous corner in PX and PY; copper pieces
    // also gather them into an outline that is hatched at the end.
    void Pieces(TBig X, TBig Y, std::int32_t Count, const std::string& Signal)
    {
        for (std::int32_t I = 0; I < Count && !R.AtEnd() && !AbortRequested; ++I) {
            std::string Head = R.Line();
            const std::string KindWord = UpperCase(NextLineWord(Head));
            // A kind word that is not listed is taken as pk_Copper, so it is drawn and hatched.
            const TPadsPieceKind Kind = KindWord == "OPEN"     ? pk_Open
                : KindWord == "CLOSED"                         ? pk_Closed
                : KindWord == "CIRCLE" || KindWord == "CIRCUT" ? pk_Circle
                : KindWord == "COPOPN"                         ? pk_CopperOpen
                                                               : pk_Copper;
            TNet* Net = nullptr;
            // Only the two copper kinds carry the signal; other pieces stay without a net. If the
            // net cannot be created, the remaining pieces are given up.
            if ((Kind == pk_CopperOpen || Kind == pk_Copper) && !Signal.empty()) {
                Net = S.FindOrAddNet(Signal);
                if (!Net)
                    return;
            }
            const std::int32_t Corners = LineInteger(Head);
            const TBig Width = S.LineCoord(Head);
            const std::int32_t LayerNumber = LineInteger(Head);
            const TLayer Mapped = PadsBoardLayer(LayerNumber);
            // A piece on a layer outside the map is read past and left out.
            const bool Bad = LayerNumber != 0 && Mapped == 0;
            if (Bad)
                ++S.Counts.BadLayers;
            const TLayer Layer = OrMultiLayer(Mapped);
            std::vector<TOutlineVertex> Outline;
            bool OutlineFits = true;
            bool InArc = false;
            TBig PX = 0, PY = 0;
            // The corners of a piece on a bad layer are still read, because the next head line
            // comes right after them.
            for (std::int32_t C = 0; C < Corners && !R.AtEnd() && !AbortRequested; ++C) {
                std::string Line = R.Line();
                const TBig CX = S.LineCoord(Line), CY = S.LineCoord(Line);
                const bool HasArc = LineHasMore(Line);
                if (Kind == pk_Copper) {
                    // One corner off the board rules out hatching the whole outline, as a polygon
                    // lacking a corner would cover a different area. The border tracks that fit
                    // are still drawn.
                    if (IsOnBoard(CX + X) && IsOnBoard(CY + Y))
                        Outline.push_back({ static_cast<TCoord>(CX + X), static_cast<TCoord>(CY + Y) });
                    else
                        OutlineFits = false;
                }
                // This empty branch keeps a bad piece from drawing while PX and PY below still
                // follow the corners.
                if (Bad) {
                } else if (C == 0) {
                    if (HasArc) {
                        CornerArc(Line, X, Y, Width, Layer, Net);
                        InArc = true;
                    }
                } else if (InArc) {
                    // The corner after an arc is where that arc ends, so no track is drawn to it.
                    // It either starts another arc or returns the piece to straight lines from the
                    // next corner on.
                    if (HasArc)
                        CornerArc(Line, X, Y, Width, Layer, Net);
                    else
                        InArc = false;
                } else if (Kind == pk_Circle) {
                    // The corners (0,0) and (100,0) give radius 50 and centre (50,0), before the
                    // piece's offset is added.
                    const TBig Radius = std::max(std::abs(CX - PX) / 2, std::abs(CY - PY) / 2);
                    const TBig MX = (CX + PX) / 2 + X, MY = (CY + PY) / 2 + Y;
                    // Two corners across a diameter: a full circle starting at the first one.
                    const double Start = std::atan2(double(PY + Y - MY), double(PX + X - MX)) * 180.0 / M_PI;
                    Arc(Layer, MX, MY, Radius, Start, Start, Width, Net);
                } else {
                    // The straight line up to this corner is drawn first; arc data on the same
                    // line then describes the arc that leaves it.
                    Track(Layer, PX + X, PY + Y, CX + X, CY + Y, Width, Net);
                    if (HasArc) {
                        CornerArc(Line, X, Y, Width, Layer, Net);
                        InArc = true;
                    }
                }
                PX = CX;
                PY = CY;
            }
            if (Kind == pk_Copper && !Bad && !AbortRequested) {
                // Fewer than three corners enclose no area, so there is nothing to hatch; the
                // piece is counted among those left out.
                if (!OutlineFits || Outline.size() < 3) {
                    ++S.Counts.OffBoard;
                    continue;
                }
                THatchTarget Target;
                Target.Layer = Layer;
                // The line width doubles as the hatch spacing and is capped before it is narrowed
                // to a coordinate.
                Target.Spacing = static_cast<TCoord>(std::min<TBig>(Width, BoardLimit));
                Target.Grid = CurrentRoutingGrid();
                Target.Net = Net;
                HatchImportedOutline(Outline, Target, S.Stage);
            }
        }
    }

    std::string Lines()
    {
        while (!R.AtEnd() && !AbortRequested) {
            PollAbortAndMemory();
            const std::string W = R.Word();
            if (EndsPadsSection(W))
                return UpperCase(W);
            if (W.empty())
                break;
            if (W[0] == '*') {
                R.Line();
                continue;
            }
            R.Word(); // the item's type
            // The item's position includes the board origin, so its pieces and texts need no other
            // offset.
            const TBig X = S.Coord() + S.OriginX, Y = S.Coord() + S.OriginY;
            const std::int32_t Count = R.Integer();
            std::string Rest = R.Line();
            std::int32_t TextCount = 0;
            std::string Signal = NextLineWord(Rest);
            double N = 0;
            // The word after the piece count may be a text count or already the signal. A whole
            // number of at most four characters is taken as the count: "2 GND" gives two texts and
            // signal GND, while "GND" alone gives no texts.
            if (!Signal.empty() && Signal.size() <= 4 && ParsePadsNumber(Signal, N) && N == std::floor(N) && N >= -32768
                && N <= 32767) {
                TextCount = static_cast<std::int32_t>(N);
                Signal = NextLineWord(Rest);
            }
            Pieces(X, Y, Count, Signal);
            // An item's texts follow its last piece and use the same offset, so they must be read
            // after Pieces.
            for (std::int32_t I = 0; I < TextCount && !R.AtEnd() && !AbortRequested; ++I)
                Text(R.Word(), X, Y);
        }
        return {};
    }
};

// A board with negative extents is moved into the positive range when it fits.
void RelocatePadsBoard()
{
    RecalcBoardExtents();
    const TBig X1 = CurrentBoard->ExtentX1, Y1 = CurrentBoard->ExtentY1;
    const TBig X2 = CurrentBoard->ExtentX2, Y2 = CurrentBoard->ExtentY2;
    // Nothing moves when both low edges are already at 0 or above, or when the board is too wide
    // or too high to fit anywhere.
    if ((X1 >= 0 && Y1 >= 0) || X2 - X1 >= BoardLimit || Y2 - Y1 >= BoardLimit)
        return;
    auto Offset = [](TBig Low, TBig High) {
        // Aims the low edge at 100 mil: a low edge of -250 mil moves by 350 mil. An edge already
        // beyond 100 mil stays on that axis, and the shift is limited so that the high edge does
        // not pass BoardLimit. Rounding to whole mils keeps on-grid parts on a mil grid.
        const TBig Raw = std::min(std::max<TBig>(0, 100 * TBig(UnitsPerMil) - Low), BoardLimit - High);
        return static_cast<TCoord>(std::llround(double(Raw) / UnitsPerMil) * UnitsPerMil);
    };
    SetTransformOffset(Offset(X1, X2), Offset(Y1, Y2));
    // The transform settings are shared, so centre, rotation and order are reset to make
    // TransformBoard a plain shift.
    SetTransformCenter(0, 0);
    SetTransformRotation(0, false);
    SetTransformOrder(false);
    TransformBoard();
    RecalcBoardExtents();
}

} // namespace

void TPadsImport::Problem(const std::string& Text)
{
    ++ProblemCount;
    if (Problems.size() < ProblemsShown)
        Problems.push_back(Text);
}

bool FitsCoord(TBig V)
{
    // Negative positions are let through because RelocatePadsBoard moves the finished board into
    // the positive range.
    return V >= -TBig(BoardLimit) && V <= BoardLimit;
}

// File layer 0 stands for all layers. For any other number a result of 0 means that it is outside
// the map, which callers test for to count a bad layer.
TLayer PadsBoardLayer(std::int32_t N)
{
    return N == 0 ? TLayer(MultiLayer) : TranslatePadsLayer(N);
}

TNet* TPadsImport::FindNet(const std::string& Name) const
{
    // The name is cut the same way when a net is stored, so long names find their net again, and
    // names that differ only past NetNameMax share one.
    const auto Found = NetsByName.find(Name.substr(0, NetNameMax));
    return Found == NetsByName.end() ? nullptr : Found->second;
}

TNet* TPadsImport::FindOrAddNet(const std::string& Name)
{
    if (TNet* N = FindNet(Name))
        return N;
    TNet* N = NewNet();
    if (!N)
        return nullptr;
    N->Name = Name.substr(0, NetNameMax);
    N->Layer = MultiLayer;
    // The place is the index the new entry is about to get, so it has to be taken before the
    // push_back.
    NetPlaces[N] = Stage.Board.Nets.size();
    Stage.Board.Nets.push_back(TStagedNet { N, {}, {}, 0, 0 });
    NetsByName[N->Name] = N;
    return N;
}

void TPadsImport::AddComponent(TComponent* Comp)
{
    Stage.Board.Components.push_back(TStagedComponent { Comp, {}, {}, {}, {}, {}, {} });
}

TComponent* TPadsImport::FindComponent(const std::string& Designator) const
{
    // Lookup uses the designator cut to DesignatorKeyMax and in upper case, so entries must be
    // stored under keys of that same form.
    const auto Found = ComponentsByDesignator.find(UpperCaseText(Designator.substr(0, DesignatorKeyMax)));
    return Found == ComponentsByDesignator.end() ? nullptr : Found->second;
}

// Width and layer are not arguments: they come from the session's track width and the current
// layer, which the caller sets first. A track that could not be made returns null and is not
// staged.
TTrack* TPadsImport::TrackFromTemplate(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    TTrack* T = NewTrackFromTemplate(X1, Y1, X2, Y2);
    if (T)
        Stage.Board.Tracks.push_back(T);
    return T;
}

TVia* TPadsImport::ViaFromTemplate(TCoord X, TCoord Y)
{
    TVia* V = NewViaFromTemplate(X, Y);
    if (V)
        Stage.Board.Vias.push_back(V);
    return V;
}

bool ImportPadsText(std::string_view Text, TPadsImportCounts* Counts)
{
    if (!CurrentBoard || !SessionSettings)
        return false;
    TPadsImport S(Text);
    S.DesignatorHeight = SessionSettings->DesignatorDefaults.TextHeight;
    S.CommentHeight = SessionSettings->CommentDefaults.TextHeight;
    // The readers overwrite these session values to steer the templates, so they are kept here and
    // put back after the read, aborted or not.
    const TCoord TrackWidth = SessionSettings->TrackWidth;
    const TCoord ViaSize = SessionSettings->ViaSize;
    const TCoord ViaHole = SessionSettings->ViaHoleSize;
    const TLayer Layer = GetCurrentLayer();
    for (int L = 1; L <= 34; ++L)
        SetBoardPadList(L, nullptr);

    TPadsSections(S).Run();
    // A read that was stopped leaves the board as it was.
    if (!AbortRequested)
        S.Stage.HandOver();

    SessionSettings->TrackWidth = TrackWidth;
    SessionSettings->ViaSize = ViaSize;
    SessionSettings->ViaHoleSize = ViaHole;
    SetCurrentLayer(Layer);
    if (!AbortRequested) {
        // Component extents are brought up to date before the board's are recalculated from what
        // it holds.
        ForEachComponent([](TComponent* C) { UpdateComponentExtents(C); });
        RecalcBoardExtents();
        // FitsCoord admits a negative origin, but the board's own origin is held between 0 and
        // BoardLimit: -500 becomes 0.
        SetBoardOrigin(static_cast<TCoord>(std::clamp<TBig>(S.OriginX, 0, BoardLimit)),
            static_cast<TCoord>(std::clamp<TBig>(S.OriginY, 0, BoardLimit)));
        for (int Slot = 1; Slot <= 42; ++Slot)
            SetLayerVisible(Slot, IsLayerInUse(Slot));
    }
    S.Lib.Clear();
    SetSnapGrid(20.0 * UnitsPerMil);
    RelocatePadsBoard();
    RebuildOwnerLinks();
    // Comes after the steps that alter the board, so that a fresh import counts as unmodified.
    ClearBoardModified();

    // The stage keeps its own tallies; they are added in before the messages below are built from
    // the counts.
    S.Counts.Inserted += S.Result.Inserted;
    S.Counts.OffBoard += S.Result.Skipped;
    S.Counts.OutlinesCut += S.Result.OutlinesCut;
    S.Counts.BadLayers += S.Lib.BadLayers;
    // This message appears even after an abort, unlike the summary that follows.
    if (S.Counts.BadBlindVias > 0)
        ShowErrorText("Bad Layer Assignment for Blind/Buried Vias.\n" + std::to_string(S.Counts.BadBlindVias)
            + " Blind/Buried Vias Set to Through-Hole.");
    if (!AbortRequested) {
        // Everything else worth telling is joined into one message, shown only if there is
        // something to say.
        std::string Text;
        for (const std::string& P : S.Problems)
            Text += P + "\n";
        if (S.ProblemCount > static_cast<std::int32_t>(S.Problems.size()))
            Text += "(" + std::to_string(S.ProblemCount - static_cast<std::int32_t>(S.Problems.size()))
                + " more like these)\n";
        if (S.Counts.OutlinesCut > 0)
            Text += HatchBoundText(S.Counts.OutlinesCut) + "\n";
        const std::int32_t Dropped = S.Counts.OffBoard + S.Counts.BadLayers;
        if (Dropped > 0)
            Text += std::to_string(Dropped)
                + " PADS-PCB records were left out: they lie off the board or on a "
                  "layer number outside the layer map.";
        if (!Text.empty())
            ShowErrorText(Text);
    }
    // The counts are handed out after an abort too; only the return value tells whether the read
    // was completed.
    if (Counts)
        *Counts = S.Counts;
    return !AbortRequested;
}

bool ImportPadsFile(const std::string& FileName)
{
    std::string Text;
    if (ReadRegularFile(FileName, Text, MaxTextFileBytes) != 0) {
        ShowErrorText("The PADS-PCB file " + FileName + " could not be read.");
        // Setting the flag as well as returning false also stops callers that watch only
        // AbortRequested.
        AbortRequested = true;
        return false;
    }
    BeginProgress("Loading " + FileName.substr(0, 80) + " (PADS-PCB)", true);
    // The same 100 characters per step as in TPadsSections::Run; the two must change together. The
    // cap keeps the conversion to 32 bits in range.
    SetProgressTotal(static_cast<std::int32_t>(std::min<std::size_t>(Text.size() / 100, INT32_MAX)));
    const bool Ok = ImportPadsText(Text);
    EndProgress();
    // A header over anything else would open as an empty board, as if the file were one.
    if (Ok && BoardHoldsNothing()) {
        ShowErrorText("Nothing was read from " + FileName + ": it holds no PADS-PCB records.");
        AbortRequested = true;
        return false;
    }
    return Ok;
}
