// The DXF reader.
#include "exchange/dxf/dxf_import.h"

#include "exchange/common/imported_primitives.h"
#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/primitives.h"
#include "model/units.h"
#include "services/number_text.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace {

// The cut is made before the blanks are trimmed, so leading blanks count towards the 80
// characters.
constexpr std::size_t DxfLineMax = 80;
constexpr double UnitsPerInch = 10'000'000.0;

// Reads lines from the text, trimmed and cut to their first 80 characters.
class TDxfScanner {
public:
    // Only a view of the text is kept, so the caller's buffer must outlive the scanner.
    explicit TDxfScanner(std::string_view T)
        : Text(T)
    {
    }

    // Turns true as soon as the last line has been handed out, while that line still waits in Line
    // to be used. Ended turns true one read later. Loops that must still handle the last line
    // therefore test Ended, not AtEnd.
    bool AtEnd() const { return Pos >= Text.size(); }
    // The next line into Line; at the end Line reads empty.
    void Next()
    {
        if (AtEnd()) {
            Line.clear();
            Ended = true;
            return;
        }
        std::size_t End = Text.find('\n', Pos);
        if (End == std::string_view::npos)
            End = Text.size();
        std::string_view Raw = Text.substr(Pos, End - Pos);
        // Steps over the line break. When the last line has no break, Pos lands one past the end
        // of the text, which is why AtEnd compares with >= and not with ==.
        Pos = End + 1;
        StepProgress();
        if (Raw.size() > DxfLineMax)
            Raw = Raw.substr(0, DxfLineMax);
        // Dropping the carriage return lets files with CR LF line ends compare equal to plain
        // names such as "ENDSEC", and dropping leading blanks lets a padded code "  0" match "0".
        const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\0'; };
        while (!Raw.empty() && Blank(Raw.front()))
            Raw.remove_prefix(1);
        while (!Raw.empty() && Blank(Raw.back()))
            Raw.remove_suffix(1);
        Line.assign(Raw);
    }
    // True once a read went past the last line.
    bool Ended = false;
    std::string Line;

private:
    std::string_view Text;
    std::size_t Pos = 0;
};

// A value line as a real; a decimal comma reads as a point. Nothing when it is not a number.
std::optional<double> RealOf(std::string Value)
{
    // Only the first comma is changed, so "2,5" is parsed as 2.5.
    const std::size_t Comma = Value.find(',');
    if (Comma != std::string::npos)
        Value[Comma] = '.';
    return ParseDecimalReal(Value);
}

std::optional<int> CodeOf(const std::string& Line)
{
    // Codes are held to the signed 16-bit range. Anything else counts as no code at all, which
    // also makes the cast to int lossless.
    const auto V = ParseDecimalInteger(Line);
    if (!V || *V < -32768 || *V > 32767)
        return std::nullopt;
    return static_cast<int>(*V);
}

// Inches to a 0.1-mil grain, in 64 bits; checked against the board before use.
TBig CoordOf(double Inches)
{
    // One grain is 1000 board units, so 1.25 inches gives 12,500 grains and then 12,500,000 units.
    // The limit of 1e15 keeps the product within 64 bits, at 1e18 at most. Values past it,
    // infinities and NaN become -1.
    const double Grains = Inches * 10000.0;
    if (!std::isfinite(Grains) || std::fabs(Grains) > 1e15)
        return -1;
    return RoundToBig(Grains) * 1000;
}

// What a vertex needs to know of its polyline and of the vertex before it. It is a member of the
// reader, not a local, because a VERTEX met after the polyline has ended still draws from the last
// point held here.
struct TPolyState {
    TBig Width = 0;
    bool First = true;
    // The previous vertex with its width and bulge. Both describe the segment that leaves that
    // vertex, so they wait here until the next point is known.
    TBig PrevX = 0, PrevY = 0, PrevWidth = 0;
    double PrevBulge = 0;
    // For the closing segment of a closed polyline.
    bool Closed = false;
    TBig FirstX = 0, FirstY = 0;
};

// Reads the drawing in one forward pass, without stepping back. Run finds the sections, EntityLoop
// finds each entity's "0" line and Entity picks the method for its kind. Each of those methods
// collects values through Pairs, then inserts primitives into Stage. They share the scanner's
// current line, and each must leave it on the next "0" line or at the end of the text.
class TDxfReader {
public:
    explicit TDxfReader(std::string_view Text)
        : S(Text)
    {
    }

    TDxfImportResult Run()
    {
        while (!S.AtEnd()) {
            S.Next();
            // Sections are recognised by the bare name on a line. The ones listed here are read
            // through to ENDSEC, so that nothing inside them, such as the entities of a block
            // definition, is taken for part of the drawing.
            if (S.Line == "HEADER" || S.Line == "TABLES" || S.Line == "BLOCKS" || S.Line == "CLASSES"
                || S.Line == "OBJECTS") {
                Result.Sections = true;
                while (!S.AtEnd() && S.Line != "ENDSEC")
                    S.Next();
            } else if (S.Line == "ENTITIES") {
                Result.Sections = true;
                EntityLoop();
            }
        }
        // The primitives stay in the stage during reading. The hand-over comes before Result is
        // returned, and after the last entity.
        Stage.HandOver();
        return Result;
    }

private:
    TDxfScanner S;
    TDxfImportResult Result;
    // Built from Result, so it must stay declared after it: members are initialised in order of
    // declaration.
    TImportStage Stage { Result };
    // The layer last named by a code 8. It carries over to later entities that name none, and
    // serves only to recognise the "DONUTS" layer; the primitives themselves go on the board's
    // current layer.
    std::string LayerName;
    TPolyState Poly;
    // One mil is 10,000 board units.
    const TBig DefaultWidth = static_cast<TBig>(DxfDefaultWidthMil) * 10'000;

    bool CodeLine(int& Code)
    {
        const auto C = CodeOf(S.Line);
        // An unreadable code becomes -1, which no handler accepts, so Pairs passes over its value
        // and stays in step.
        Code = C ? *C : -1;
        return C.has_value();
    }
    // The value line of the current code.
    std::optional<double> Real()
    {
        // The value line is consumed even when it holds no number, which keeps codes and values in
        // step.
        S.Next();
        return RealOf(S.Line);
    }
    void Coord(TBig& V)
    {
        // A value that is not a number leaves V as it was, so a default width or an earlier
        // coordinate survives it.
        if (const auto R = Real())
            V = CoordOf(*R);
    }
    void Angle(double& A)
    {
        if (const auto R = Real())
            A = *R;
    }

    // Reads pairs up to the next code line "0", which stays current. Handler answers whether it used
    // the value; a value it does not use is skipped.
    template <class F>
    void Pairs(F&& Handle)
    {
        // The first read moves from the entity's type name to its first code line. A handler that
        // returns true must have read exactly one line, the value; one that returns false must
        // have read none. Otherwise codes and values would change places for the rest of the
        // entity. Only code lines are compared with "0", so a value of "0" does not end the loop.
        S.Next();
        while (!S.Ended && S.Line != "0") {
            int Code = -1;
            CodeLine(Code);
            if (!Handle(Code))
                S.Next();
            S.Next();
        }
    }

    bool LayerCode(int Code)
    {
        if (Code != 8)
            return false;
        S.Next();
        LayerName = S.Line;
        return true;
    }

    void EntityLoop()
    {
        S.Next();
        while (!S.Ended && S.Line != "ENDSEC") {
            if (S.Line == "0") {
                S.Next();
                if (S.Ended)
                    break;
                // A copy, because the scanner's line changes with the next read.
                const std::string Type = S.Line;
                // The section's end, or the file's where a damaged one lacks it.
                if (Type == "ENDSEC" || Type == "EOF")
                    break;
                Entity(Type);
            } else {
                // Moves on line by line until a "0" turns up, for instance after stray lines
                // between entities.
                S.Next();
            }
        }
    }

    void Entity(const std::string& Type)
    {
        if (Type == "POLYLINE")
            Polyline();
        else if (Type == "VERTEX")
            VertexEntity();
        else if (Type == "LINE")
            Line();
        else if (Type == "CIRCLE")
            ArcEntity(true);
        else if (Type == "ARC")
            ArcEntity(false);
        else if (Type == "TRACE")
            Trace();
        else if (Type == "SOLID")
            Solid();
        else if (Type == "TEXT")
            Text();
        else if (Type == "POINT")
            Point();
        else if (Type == "LWPOLYLINE")
            LightweightPolyline();
        else
            SkipKind(Type);
    }

    void SkipKind(const std::string& Type)
    {
        // A damaged file may name any number of kinds: past the first few they are counted together.
        constexpr std::size_t NamedKinds = 20;
        auto& Kinds = Result.SkippedKinds;
        // The first 19 kinds get entries of their own. The 20th entry is created as "other kinds",
        // and from then on each kind not found in the list adds to its count.
        auto It = std::find_if(Kinds.begin(), Kinds.end(), [&](const auto& K) { return K.first == Type; });
        if (It == Kinds.end() && Kinds.size() >= NamedKinds)
            It = Kinds.begin() + (NamedKinds - 1);
        if (It != Kinds.end())
            ++It->second;
        else
            Kinds.emplace_back(Kinds.size() + 1 == NamedKinds ? std::string("other kinds") : Type.substr(0, 40), 1);
        SkipEntity();
    }

    // Its vertices in one entity: each 10 begins a vertex, and the 20, 40 (start width) and 42 (bulge)
    // after it belong to that vertex. A width of 0 (the usual constant width) draws 1 mil wide.
    void LightweightPolyline()
    {
        struct TVertexPoint {
            // A Width of -1 means that the vertex gave none, which differs from a given 0.
            TBig X = 0, Y = 0, Width = -1;
            double Bulge = 0;
        };
        std::vector<TVertexPoint> Points;
        TBig Constant = 0;
        bool Closed = false;
        Pairs([&](int Code) {
            switch (Code) {
            case 8:
                return LayerCode(Code);
            case 10:
                Points.emplace_back();
                Coord(Points.back().X);
                return true;
            case 20:
                // Before the first vertex there is nothing to attach the value to, so it is
                // refused and Pairs skips it. Codes 40 and 42 do the same.
                if (Points.empty())
                    return false;
                Coord(Points.back().Y);
                return true;
            case 40:
                if (Points.empty())
                    return false;
                Coord(Points.back().Width);
                return true;
            case 42:
                if (Points.empty())
                    return false;
                Angle(Points.back().Bulge);
                return true;
            case 43:
                Coord(Constant);
                return true;
            case 70:
                // Bit 1 of the flags marks a closed polyline: 129 is closed, 128 is open. The
                // range test comes first because converting a NaN or an oversized real to an
                // integer is undefined.
                if (const auto R = Real())
                    Closed = std::isfinite(*R) && std::fabs(*R) < 65536 && (static_cast<long>(*R) & 1) != 0;
                return true;
            default:
                return false;
            }
        });
        const auto WidthOf = [&](const TVertexPoint& P) {
            // The vertex's own width wins over the constant one, even when it is 0. A result of 0
            // or less then becomes the default width, so a vertex width of 0 with a constant of
            // 0.02 draws at the default.
            const TBig W = P.Width >= 0 ? P.Width : Constant;
            return W > 0 ? W : DefaultWidth;
        };
        // Written as I + 1 < size because size - 1 would wrap round for an empty list. Each
        // segment takes its width and bulge from the vertex it starts at.
        for (std::size_t I = 0; I + 1 < Points.size(); ++I)
            Segment(Points[I].X, Points[I].Y, Points[I + 1].X, Points[I + 1].Y, WidthOf(Points[I]), Points[I].Bulge);
        if (Closed && Points.size() > 2) {
            const TVertexPoint& L = Points.back();
            // When the last vertex repeats the first, the outline is closed already and a further
            // segment would have no length.
            if (L.X != Points[0].X || L.Y != Points[0].Y)
                Segment(L.X, L.Y, Points[0].X, Points[0].Y, WidthOf(L), L.Bulge);
        }
    }

    // Pair by pair, so that a value that reads "0" (the layer named "0") does not end the entity.
    void SkipEntity()
    {
        Pairs([](int) { return false; });
    }

    // Insertions onto the current layer.
    void AddTrack(TBig X1, TBig Y1, TBig X2, TBig Y2, TBig Width)
    {
        AddImportedTrack(Stage, GetCurrentLayer(), X1, Y1, X2, Y2, Width);
    }
    void AddArc(TBig CX, TBig CY, TBig Radius, double Start, double End, TBig Width)
    {
        AddImportedArc(Stage, GetCurrentLayer(), CX, CY, Radius, Start, End, Width);
    }
    void AddFill(TBig X1, TBig Y1, TBig X2, TBig Y2) { AddImportedFill(Stage, GetCurrentLayer(), X1, Y1, X2, Y2); }

    // Rounds towards zero, so a midpoint built from two halves can be one unit off: 5 and 7 give 2
    // + 3 = 5.
    static TBig Half(TBig V) { return V / 2; }

    void Line()
    {
        TBig X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Width = DefaultWidth;
        Pairs([&](int Code) {
            switch (Code) {
            case 8:
                return LayerCode(Code);
            case 10:
                Coord(X1);
                return true;
            case 20:
                Coord(Y1);
                return true;
            case 11:
                Coord(X2);
                return true;
            case 21:
                Coord(Y2);
                return true;
            case 39:
                Coord(Width);
                return true;
            default:
                return false;
            }
        });
        // A line without length is stretched by one unit, a ten-thousandth of a mil, so that its
        // ends differ.
        if (X1 == X2 && Y1 == Y2)
            X1 += 1;
        if (LayerName == "DONUTS") {
            // The line is taken as the horizontal diameter of a ring. From X 0 to X 1,000,000 the
            // centre is at 500,000 and the radius is 500,000. Only the X distance enters the
            // radius.
            AddArc(Half(X1) + Half(X2), Half(Y1) + Half(Y2), std::llabs(Half(X1) - Half(X2)), 0, 360, Width);
            return;
        }
        AddTrack(X1, Y1, X2, Y2, Width);
    }

    void Polyline()
    {
        // Clears the previous polyline's points before any vertex is read; without this the first
        // vertex would be joined to the old last one.
        Poly = TPolyState {};
        Poly.Width = DefaultWidth;
        Pairs([&](int Code) {
            switch (Code) {
            case 8:
                return LayerCode(Code);
            case 40:
                // This becomes the width of each vertex that gives none of its own.
                Coord(Poly.Width);
                return true;
            case 70:
                if (const auto R = Real())
                    Poly.Closed = std::isfinite(*R) && std::fabs(*R) < 65536 && (static_cast<long>(*R) & 1) != 0;
                return true;
            default:
                return false;
            }
        });
        // The vertices up to SEQEND; the current line is the "0" before each entity type.
        while (!S.Ended) {
            // The test falls on value lines only. A vertex leaves the scanner on the next "0", and
            // the other branch reads on to the next code line, so this read again reaches a value.
            S.Next();
            if (S.Ended || S.Line == "SEQEND")
                break;
            if (S.Line == "VERTEX")
                Vertex();
            else
                S.Next();
        }
        // Vertices draw the segment that leads to them, so the one from the last vertex back to
        // the first is still due here. It uses the last vertex's width and bulge.
        if (Poly.Closed && !Poly.First && (Poly.PrevX != Poly.FirstX || Poly.PrevY != Poly.FirstY))
            Segment(Poly.PrevX, Poly.PrevY, Poly.FirstX, Poly.FirstY, Poly.PrevWidth, Poly.PrevBulge);
        Poly.Closed = false;
        // SEQEND has pairs of its own, such as a layer. They are passed over without changing
        // LayerName.
        if (!S.Ended)
            SkipEntity();
    }

    // A VERTEX outside a polyline continues the last one.
    void VertexEntity() { Vertex(); }

    void Vertex()
    {
        TBig X = 0, Y = 0, Width = Poly.Width;
        double Bulge = 0;
        Pairs([&](int Code) {
            switch (Code) {
            case 8:
                return LayerCode(Code);
            case 10:
                Coord(X);
                return true;
            case 20:
                Coord(Y);
                return true;
            case 39:
            case 40:
                Coord(Width);
                return true;
            case 42:
                Angle(Bulge);
                return true;
            default:
                return false;
            }
        });
        // The first vertex only records the starting point. Each later one draws from the previous
        // vertex, with that vertex's width and bulge and not its own.
        if (!Poly.First)
            Segment(Poly.PrevX, Poly.PrevY, X, Y, Poly.PrevWidth, Poly.PrevBulge);
        else {
            Poly.FirstX = X;
            Poly.FirstY = Y;
        }
        Poly.First = false;
        Poly.PrevX = X;
        Poly.PrevY = Y;
        Poly.PrevWidth = Width;
        Poly.PrevBulge = Bulge;
    }

    void Segment(TBig X1, TBig Y1, TBig X2, TBig Y2, TBig Width, double Bulge)
    {
        if (LayerName == "DONUTS") {
            const TBig CX = Half(X1) + Half(X2), CY = Half(Y1) + Half(Y2);
            // Two half circles make the full ring. As in Line, the radius is half the X distance
            // between the ends.
            const TBig R = std::llabs(Half(X2) - Half(X1));
            AddArc(CX, CY, R, 0, 180, Width);
            AddArc(CX, CY, R, 180, 360, Width);
            return;
        }
        // With equal ends there is no chord to give a direction, and a bulge of 0 means a straight
        // segment, for which the sine below would be 0 and the radius would divide by it.
        if (Bulge == 0 || !std::isfinite(Bulge) || (X1 == X2 && Y1 == Y2)) {
            AddTrack(X1, Y1, X2, Y2, Width);
            return;
        }
        const double Rad = std::numbers::pi / 180.0;
        // The bulge is the tangent of a quarter of the arc's angle, so 1 gives 180 degrees and -1
        // gives -180. Theta and R keep this sign, which puts the centre on the correct side of the
        // chord.
        const double Theta = 4.0 * std::atan(Bulge) / Rad;
        const double Chord = PointDistance(double(X1), double(Y1), double(X2), double(Y2));
        const double R = (Chord / 2.0) / std::sin(Theta / 2.0 * Rad);
        const double Alpha = GetLineAngle(double(X1), double(Y1), double(X2), double(Y2));
        // For the chord (0,0) to (10,0) with bulge 1, R is 5. With Alpha at 180, Beta is -180 and
        // the centre comes to (5,0), halfway along the chord.
        const double Beta = (90.0 - Theta / 2.0) - Alpha;
        const TBig CX = RoundToBig(double(X2) + R * std::cos(Beta * Rad));
        const TBig CY = RoundToBig(double(Y2) - R * std::sin(Beta * Rad));
        const double A1 = GetLineAngle(double(X1), double(Y1), double(CX), double(CY));
        const double A2 = GetLineAngle(double(X2), double(Y2), double(CX), double(CY));
        // Board arcs run counterclockwise from Start to End. A positive bulge already runs that
        // way from the first point to the second; a negative one runs clockwise, so its ends are
        // swapped.
        double Start = Bulge > 0 ? A1 : A2;
        double End = Bulge > 0 ? A2 : A1;
        // Keeps the sweep positive: 180 to 0 becomes 180 to 360.
        if (Start > End)
            End += 360;
        // R is negative for a negative bulge, and only its size is the radius.
        AddArc(CX, CY, RoundToBig(std::fabs(R)), Start, End, Width);
    }

    // An ARC, or with Whole a CIRCLE, which takes no angles.
    void ArcEntity(bool Whole)
    {
        TBig X = 0, Y = 0, R = 0, Width = DefaultWidth;
        TArc Defaults;
        CopyArcDefaults(&Defaults);
        // An ARC that lacks code 50 or 51 keeps the board's default angle for that end.
        double Start = Whole ? 0 : Defaults.StartAngle, End = Whole ? 360 : Defaults.EndAngle;
        Pairs([&](int Code) {
            if (Whole && (Code == 50 || Code == 51))
                return false;
            switch (Code) {
            case 8:
                return LayerCode(Code);
            case 10:
                Coord(X);
                return true;
            case 20:
                Coord(Y);
                return true;
            case 40:
                Coord(R);
                return true;
            case 39:
                Coord(Width);
                return true;
            case 50:
                Angle(Start);
                return true;
            case 51:
                Angle(End);
                return true;
            default:
                return false;
            }
        });
        AddArc(X, Y, R, Start, End, Width);
    }

    void Trace()
    {
        TBig X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Width = DefaultWidth;
        // The second corner of each end makes the end its midpoint with the first.
        const auto Towards = [&](TBig& P) {
            // Starting V at P means an unreadable corner leaves the end where it was, to within
            // the rounding of Half. The first corner must have been read before the second: 10 at
            // 0, then 11 at 1,000,000, gives 500,000.
            TBig V = P;
            Coord(V);
            P = Half(V) + Half(P);
        };
        Pairs([&](int Code) {
            switch (Code) {
            case 10:
                Coord(X1);
                return true;
            case 20:
                Coord(Y1);
                return true;
            case 11:
                Towards(X1);
                return true;
            case 21:
                Towards(Y1);
                return true;
            case 12:
                Coord(X2);
                return true;
            case 22:
                Coord(Y2);
                return true;
            case 13:
                Towards(X2);
                return true;
            case 23:
                Towards(Y2);
                return true;
            case 39:
                Coord(Width);
                return true;
            case 8:
                return LayerCode(Code);
            default:
                return false;
            }
        });
        AddTrack(X1, Y1, X2, Y2, Width);
    }

    void Solid()
    {
        TBig X[4] = { 0, 0, 0, 0 }, Y[4] = { 0, 0, 0, 0 };
        Pairs([&](int Code) {
            if (Code >= 10 && Code <= 13) {
                Coord(X[Code - 10]);
                return true;
            }
            if (Code >= 20 && Code <= 23) {
                Coord(Y[Code - 20]);
                return true;
            }
            return Code == 8 ? LayerCode(Code) : false;
        });
        // Two pairs of corners that share an X, or two that share a Y, count as an upright
        // rectangle and become one fill over the corners' bounds. Corners (0,0), (10,0), (0,10),
        // (10,10) pass by the Y test. Other shapes become four tracks joining the corners in code
        // order, the last back to the first.
        if ((X[0] == X[1] && X[2] == X[3]) || (Y[0] == Y[1] && Y[2] == Y[3])) {
            AddFill(std::min({ X[0], X[1], X[2], X[3] }), std::min({ Y[0], Y[1], Y[2], Y[3] }),
                std::max({ X[0], X[1], X[2], X[3] }), std::max({ Y[0], Y[1], Y[2], Y[3] }));
            return;
        }
        for (int I = 0; I < 4; ++I)
            AddTrack(X[I], Y[I], X[(I + 1) % 4], Y[(I + 1) % 4], DefaultWidth);
    }

    void Point()
    {
        TBig X = 0, Y = 0;
        Pairs([&](int Code) {
            if (Code == 10) {
                Coord(X);
                return true;
            }
            if (Code == 20) {
                Coord(Y);
                return true;
            }
            return Code == 8 ? LayerCode(Code) : false;
        });
        const TBig Arm = 25 * 10'000;
        // The marker is a diagonal cross inside a circle, reaching 25 mils each way. Its whole
        // extent is tested before anything is added, so a point near the edge counts as one
        // skipped entity and leaves no partial marker.
        if (!IsOnBoard(X - Arm) || !IsOnBoard(X + Arm) || !IsOnBoard(Y - Arm) || !IsOnBoard(Y + Arm)) {
            ++Result.Skipped;
            return;
        }
        AddTrack(X - Arm, Y - Arm, X + Arm, Y + Arm, 10);
        AddTrack(X - Arm, Y + Arm, X + Arm, Y - Arm, 10);
        AddArc(X, Y, Arm, 0, 360, 10);
    }

    void Text()
    {
        TBig X = 0, Y = 0, Height = 0;
        double Rotation = 0;
        bool Mirrored = false, HeightGiven = false;
        std::string Value;
        Pairs([&](int Code) {
            switch (Code) {
            case 8:
                return LayerCode(Code);
            case 10:
                Coord(X);
                return true;
            case 20:
                Coord(Y);
                return true;
            case 40:
                Coord(Height);
                HeightGiven = true;
                return true;
            case 1:
                S.Next();
                Value = S.Line;
                return true;
            case 50:
                Angle(Rotation);
                return true;
            case 71:
                // Bit 2 of the flags marks text written backwards: 2 and 6 mirror it, 4 does not.
                if (const auto R = Real())
                    Mirrored = std::isfinite(*R) && std::fabs(*R) < 65536 && (static_cast<long>(*R) & 2) != 0;
                return true;
            default:
                return false;
            }
        });
        TStringPrim* Str = nullptr;
        if (!NewDefaultString(Str))
            return;
        // The checks come before the casts to TCoord, since the 64-bit values may not fit. A
        // refused string was never staged, so it is freed here.
        if (!IsOnBoard(X) || !IsOnBoard(Y) || !IsBoardLength(Height) || !std::isfinite(Rotation)) {
            ++Result.Skipped;
            FreeString(Str);
            return;
        }
        Str->X = static_cast<TCoord>(X);
        Str->Y = static_cast<TCoord>(Y);
        // Without a code 40 the string keeps the height it got from NewDefaultString.
        if (HeightGiven)
            Str->Height = static_cast<TCoord>(Height);
        Str->Text = Value;
        Str->Rotation = NormalizeArcAngle(Rotation);
        // A full turn is stored as 0, so one orientation has one value.
        if (Str->Rotation == 360)
            Str->Rotation = 0;
        Str->Mirrored = Mirrored ? 1 : 0;
        Str->Layer = GetCurrentLayer();
        // The stroke width depends on the height and font, and the extents on the finished string,
        // so both follow the other assignments.
        Str->LineWidth = GetStringStrokeWidth(Str->Height, Str->Font);
        UpdateStringExtents(Str);
        AddImportedString(Stage, Str);
    }
};

} // namespace

std::string DxfSkippedKindsText(const TDxfImportResult& Result)
{
    // An empty text tells the caller that no entity kind was skipped.
    if (Result.SkippedKinds.empty())
        return {};
    std::string Text = "These DXF entities were not read:";
    for (const auto& [Kind, Count] : Result.SkippedKinds)
        Text += "\n" + Kind + " (" + std::to_string(Count) + ")";
    return Text;
}

TDxfImportResult ReadDxfText(std::string_view Text)
{
    // A reader serves one text only, since its scanner cannot go back to the start.
    TDxfReader Reader(Text);
    return Reader.Run();
}
