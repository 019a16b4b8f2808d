// The PDIF symbols, instances, pad stacks and nets.
#include "exchange/common/layer_translation.h"
#include "exchange/pdif/pdif_import_state.h"
#include "model/board.h"
#include "model/factory.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads the parts of a PDIF text that define nets, pad stacks and symbols, and turns each use of a
// symbol into a placed copy. The readers walk nested blocks with OpenBlock() and Keyword(), and
// shared state such as Layer, Width, Net and Target decides what a figure becomes and where it
// goes. SelectNet() stages nets at once, while symbols and instances stay plain data in Library
// and Instances until the text has been read. Instance() copies from Library, so a symbol has to
// be defined before it is used.
constexpr TBig PinSize = 50 * UnitsPerMil;

// Rotation by whole degrees about the origin, then the offset.
struct TPlacement {
    TBig OffsetX = 0, OffsetY = 0;
    double Rotation = 0;
    // Both inputs are copied to FX and FY first, because X is overwritten before Y is computed.
    // With Rotation 90 and an offset of (1000, 500), the point (100, 0) turns to (0, 100) and
    // lands on (1000, 600). Rounding also removes the tiny error that cos and sin leave at right
    // angles.
    void Map(TBig& X, TBig& Y) const
    {
        const double A = Rotation * M_PI / 180, C = std::cos(A), S = std::sin(A);
        const double FX = static_cast<double>(X), FY = static_cast<double>(Y);
        X = RoundToBig(FX * C - FY * S) + OffsetX;
        Y = RoundToBig(FX * S + FY * C) + OffsetY;
    }
};

} // namespace

// Finds or creates the staged net for a name. An empty name or a question mark means no net and
// gives null, and so does running out of memory, so callers must accept null. Two long names that
// agree in their first NetNameMax characters share one net.
TNet* TPdifImport::SelectNet(const std::string& Name)
{
    if (Name.empty() || Name == "?")
        return nullptr;
    // Names are stored cut, so the name looked up is cut the same way: a long name finds its net.
    const std::string Cut = Name.substr(0, NetNameMax);
    for (const TStagedNet& Staged : Stage.Board.Nets)
        if (Staged.Record->Name == Cut)
            return Staged.Record;
    TNet* N = NewNet();
    if (!N) {
        HandleOutOfMemory();
        return nullptr;
    }
    // Once the record is on the stage, the loop above finds it, so a name used by many pins still
    // makes a single net.
    Stage.Board.Nets.push_back(TStagedNet { N, {}, {}, 0, 0 });
    N->Name = Cut;
    N->Index = 0;
    N->NodeList = nullptr;
    N->ConnectionList = nullptr;
    return N;
}

// Net serves as the current net while its block is read: the figure readers called below copy it
// into what they create. Each of them consumes its block up to the closing brace, so
// SkipPdifBlock() is needed just for the keywords not handled here.
void TPdifImport::NetDefs()
{
    while (OpenBlock()) {
        if (Keyword() != pt_N) {
            SkipPdifBlock(L);
            continue;
        }
        Keyword();
        Net = SelectNet(L.LastText);
        while (OpenBlock()) {
            if (Keyword() != pt_Dg) {
                SkipPdifBlock(L);
                continue;
            }
            while (OpenBlock()) {
                switch (Keyword()) {
                case pt_T:
                    Text();
                    break;
                case pt_Poly:
                    Polygon();
                    break;
                case pt_W:
                    TrackPath();
                    break;
                case pt_V:
                    Via();
                    break;
                case pt_Nn:
                    NetLabels();
                    break;
                default:
                    SkipPdifBlock(L);
                    break;
                }
            }
        }
    }
    // Without this reset, symbols and drawings read after the net definitions would inherit the
    // last net.
    Net = nullptr;
}

// Two kinds of block work together. A pad block gives a numbered stack its two names, and a pad
// definition then draws shapes for the stacks that carry its name. The names must therefore come
// first; a definition that matches no stack is read without effect.
void TPdifImport::PadStacks()
{
    while (OpenBlock()) {
        const TPdifToken K = Keyword();
        if (K == pt_Pad) {
            const long Index = ReadPdifInteger(L);
            const std::string Name = ReadPdifString(L).substr(0, 20);
            const std::string Alt = ReadPdifString(L).substr(0, 20);
            if (TPdifPadStack* S = L.NumberMissing ? nullptr : Stack(Index)) {
                S->Name = Name;
                S->AltName = Alt;
            } else {
                Bad();
            }
            SkipPdifBlock(L);
        } else if (K == pt_PadDef) {
            Keyword();
            const std::string Name = L.LastText;
            SelectedStacks.clear();
            // Several stacks may share a name, and each match gets the same shapes. An empty name
            // selects none, since it would otherwise match stacks that have no name yet.
            for (int I = 0; I < PdifPadStackCount; ++I)
                if (!Name.empty()
                    && (Stacks[static_cast<std::size_t>(I)].Name == Name
                        || Stacks[static_cast<std::size_t>(I)].AltName == Name))
                    SelectedStacks.push_back(I);
            while (OpenBlock()) {
                if (Keyword() != pt_Pic) {
                    SkipPdifBlock(L);
                    continue;
                }
                while (OpenBlock()) {
                    const TPdifToken R = Keyword();
                    // Worked out again for each figure, because a bracket group passed by
                    // OpenBlock() may have changed Layer since the previous one.
                    const bool Side = Layer == 1 || Layer == 16 || Layer == 34;
                    // Stores a figure's size in the selected stacks: layer 1 goes to the top
                    // fields, 16 to the bottom fields and 34 to the middle ones. A second figure
                    // on the same layer overwrites the first, so the last one drawn decides.
                    auto Apply = [&](std::int16_t Shape, TBig SX, TBig SY) {
                        for (int I : SelectedStacks) {
                            TPdifPadStack& S = Stacks[static_cast<std::size_t>(I)];
                            std::int16_t& Sh = Layer == 1 ? S.TopShape : Layer == 16 ? S.BottomShape : S.MidShape;
                            TBig& X = Layer == 1 ? S.TopX : Layer == 16 ? S.BottomX : S.MidX;
                            TBig& Y = Layer == 1 ? S.TopY : Layer == 16 ? S.BottomY : S.MidY;
                            Sh = Shape;
                            X = SX;
                            Y = SY;
                        }
                    };
                    if (Side && (R == pt_R || R == pt_Fr)) {
                        // The declarators run from left to right, so the four numbers are taken in
                        // file order, and the later ones are still read when an earlier one fails.
                        auto X1 = Coordinate(), Y1 = Coordinate(), X2 = Coordinate(), Y2 = Coordinate();
                        // The stroke adds half its width on each side, which makes one full Width
                        // per axis. Corners (0, 0) and (40, 20) with Width 10 give a pad of 50 by
                        // 30. The absolute difference lets the corners come in either order.
                        if (X1 && Y1 && X2 && Y2)
                            Apply(ShapeRectangle, std::abs(*X2 - *X1) + Width, std::abs(*Y2 - *Y1) + Width);
                    } else if (Side && R == pt_C) {
                        auto X = Coordinate(), Y = Coordinate(), Rad = Coordinate();
                        if (X && Y && Rad)
                            Apply(ShapeRound, 2 * *Rad + Width, 2 * *Rad + Width);
                    } else if (Layer == HoleLayer && R == pt_C) {
                        auto X = Coordinate(), Y = Coordinate(), Rad = Coordinate();
                        if (X && Y && Rad)
                            for (int I : SelectedStacks)
                                Stacks[static_cast<std::size_t>(I)].Hole = 2 * *Rad + Width;
                    } else if (Layer == 27 && R == pt_T) {
                        // The drill size written as text is a length in the file's units like any other.
                        long V = 0;
                        if (ConvertPdifInteger(ReadPdifString(L), V)) {
                            const TBig Hole
                                = RoundToBig(static_cast<double>(V) * UnitScale * static_cast<double>(Grid)) + Width;
                            for (int I : SelectedStacks)
                                Stacks[static_cast<std::size_t>(I)].Hole = Hole;
                        }
                    }
                    SkipPdifBlock(L);
                }
            }
        } else {
            SkipPdifBlock(L);
        }
    }
    FinishPadStacks();
}

// Completes the stacks after their shapes are read, so that the builders find a size for top,
// middle and bottom wherever at least one of them was drawn, together with the layer the pad
// belongs on.
void TPdifImport::FinishPadStacks()
{
    for (TPdifPadStack& S : Stacks) {
        if (S.TopX > 0) {
            // A hole or a bottom shape makes the stack go through the board. A top size of 60 with
            // a hole of 30 and nothing else becomes a multi-layer pad of 60 on all three sides;
            // without the hole it is a surface pad on TopLayer.
            const bool Through = S.Hole > 0 || S.BottomX > 0;
            S.PadLayer = Through ? MultiLayer : TopLayer;
            if (!Through || S.MidX <= 0) {
                S.MidShape = S.TopShape;
                S.MidX = S.TopX;
                S.MidY = S.TopY;
            }
            if (!Through || S.BottomX <= 0) {
                S.BottomShape = S.TopShape;
                S.BottomX = S.TopX;
                S.BottomY = S.TopY;
            }
        } else if (S.BottomX > 0) {
            S.PadLayer = BottomLayer;
            S.TopShape = S.MidShape = S.BottomShape;
            S.TopX = S.MidX = S.BottomX;
            S.TopY = S.MidY = S.BottomY;
        } else {
            // Neither outer side was drawn, so the middle size serves for both. If that is zero
            // too, the stack has no size: TBuilder::Via() then refuses a via that uses it, and
            // TBuilder::Pad() puts the pad on the top layer.
            S.PadLayer = MultiLayer;
            S.TopShape = S.BottomShape = S.MidShape;
            S.TopX = S.BottomX = S.MidX;
            S.TopY = S.BottomY = S.MidY;
        }
    }
}

// Each entry holds a stack index and three more numbers, the last two being positions in
// PdifLayerTable, which must be filled before this runs. The index is read with Keyword() so that
// the closing brace can be told from another entry.
void TPdifImport::StackLayers()
{
    for (;;) {
        const TPdifToken T = Keyword();
        if (T == pt_CloseBrace || T == pt_Empty)
            break;
        long Index = 0;
        const bool HaveIndex = ConvertPdifInteger(L.LastText, Index);
        const long A = ReadPdifInteger(L), B = ReadPdifInteger(L), C = ReadPdifInteger(L);
        TPdifPadStack* S = HaveIndex ? Stack(Index) : nullptr;
        if (!S) {
            Bad();
            // The three numbers of the entry have already been read, so the loop goes on with the
            // next entry in step.
            continue;
        }
        // The value -1 stands for the full span from layer 1 to layer 16, and the two table
        // positions are then ignored.
        if (A == -1) {
            S->LayerA = 1;
            S->LayerB = 16;
            continue;
        }
        const TPdifLayerEntry* EB = PdifLayerTable.At(B);
        const TPdifLayerEntry* EC = PdifLayerTable.At(C);
        // Positions the layer table does not hold, or targets that are no signal layers, leave the span.
        if (EB && EC && EB->TargetLayer >= 1 && EB->TargetLayer <= 16 && EC->TargetLayer >= 1
            && EC->TargetLayer <= 16) {
            S->LayerA = EB->TargetLayer;
            S->LayerB = EC->TargetLayer;
        } else {
            Bad();
        }
    }
    if (L.LastCode == pt_Empty)
        SkipPdifBlock(L);
}

// Appends a symbol to Library and points Target at it, so that the figures read by Picture()
// collect there. A package block may replace the name given at the start. A repeated name adds a
// second entry instead of replacing the first.
void TPdifImport::SymbolDefinition()
{
    Library.emplace_back();
    const std::size_t At = Library.size() - 1;
    Keyword();
    Library[At].Pattern = L.LastText.substr(0, PatternNameMax);
    Target = &Library[At];
    while (OpenBlock()) {
        switch (Keyword()) {
        case pt_Pic:
            Picture();
            break;
        case pt_PinDef:
            while (OpenBlock()) {
                if (Keyword() != pt_P) {
                    SkipPdifBlock(L);
                    continue;
                }
                Keyword();
                // The pad starts at the origin with stack -1, meaning no stack, and
                // TBuilder::Pad() then uses its default size. Layer and Net are taken from the
                // drawing state as it stands here, before the pad's own blocks are read.
                TPdifPad P { 0, 0, L.LastText.substr(0, PadDesignatorMax), -1, Layer, Net };
                while (OpenBlock()) {
                    const TPdifToken K = Keyword();
                    if (K == pt_Ploc) {
                        auto X = Coordinate(), Y = Coordinate();
                        if (X && Y) {
                            P.X = *X;
                            P.Y = *Y;
                        }
                    } else if (K == pt_Pt) {
                        const long Index = ReadPdifInteger(L);
                        // A missing number leaves the pad without a stack and is not reported,
                        // while a number the stack table does not hold is.
                        P.Stack = !L.NumberMissing && Stack(Index) ? Index : -1;
                        if (!L.NumberMissing && !Stack(Index))
                            Bad();
                    }
                    SkipPdifBlock(L);
                }
                Library[At].Pads.push_back(P);
                Target = &Library[At];
            }
            break;
        case pt_Pkg:
            while (OpenBlock()) {
                if (Keyword() == pt_Pid) {
                    Keyword();
                    Library[At].Pattern = L.LastText.substr(0, PatternNameMax);
                }
                SkipPdifBlock(L);
            }
            break;
        default:
            SkipPdifBlock(L);
            break;
        }
    }
    // Figures read later must not land in this symbol, and a pointer into Library would not
    // survive the vector growing.
    Target = nullptr;
}

// Works in two phases, because the blocks may come in varying order. Placement, texts and net
// assignments are first collected; after the last block they are applied to the copy of the
// symbol: nets, then bottom-side layers, then coordinates.
void TPdifImport::Instance()
{
    Keyword();
    const std::string Name = L.LastText.substr(0, PatternNameMax);
    // The search runs from the back, so the latest definition of a repeated name wins.
    auto Found
        = std::find_if(Library.rbegin(), Library.rend(), [&](const TPdifSymbol& S) { return S.Pattern == Name; });
    // An instance of a symbol the file never defined is reported and dropped, never built from another.
    const bool Known = Found != Library.rend();
    // For an unknown symbol the reading goes on with an empty one, so that its blocks are consumed
    // and the records after it stay in step. The result is dropped after the loop.
    TPdifSymbol I;
    if (Known)
        I = *Found;
    I.Pattern = Name;
    Keyword();
    I.Designator = L.LastText;
    TPlacement Place;
    double XScale = 1, YScale = 1;
    bool MirrorX = false;
    std::vector<std::pair<std::string, std::string>> Named; // pin, net
    std::vector<std::string> Positional;
    bool DesignatorPlaced = false;
    TPdifSymbol Assigned; // the part-number texts
    while (OpenBlock()) {
        const TPdifToken K = Keyword();
        if (K == pt_Atr) {
            while (OpenBlock()) {
                const TPdifToken Group = Keyword();
                if (Group == pt_Ex) {
                    // Attribute texts: a name and a value at a position, turned with the component.
                    while (OpenBlock()) {
                        if (Keyword() == pt_At) {
                            Keyword();
                            const std::string Name = L.LastText;
                            const std::string Value = ReadPdifString(L);
                            auto X = Coordinate();
                            auto Y = X ? Coordinate() : std::nullopt;
                            if (X && Y)
                                I.Strings.push_back(TPdifString { *X, *Y, TextSize, 0, false, Layer,
                                    (Name + " " + Value).substr(0, StringTextMax), 0, 0 });
                            else
                                Bad();
                        }
                        SkipPdifBlock(L);
                    }
                    // The loop above has already read the closing brace of this group, so there is
                    // nothing left of it to skip.
                    continue;
                }
                if (Group != pt_In) {
                    SkipPdifBlock(L);
                    continue;
                }
                while (OpenBlock()) {
                    switch (Keyword()) {
                    case pt_Org:
                        if (auto X = Coordinate(); X)
                            if (auto Y = Coordinate(); Y) {
                                I.RefX = *X;
                                I.RefY = *Y;
                            }
                        break;
                    case pt_Pl:
                        if (auto X = Coordinate(); X)
                            if (auto Y = Coordinate(); Y) {
                                Place.OffsetX = *X;
                                Place.OffsetY = *Y;
                            }
                        break;
                    case pt_Ro: {
                        const long R = ReadPdifInteger(L);
                        // Quarter turns and the angle in degrees below add up: 1 here and 45 there
                        // turn the part by 135 degrees. The remainder keeps its sign, so -1 turns
                        // by -90.
                        if (!L.NumberMissing)
                            Place.Rotation += 90.0 * static_cast<double>(R % 4);
                        break;
                    }
                    case pt_Pa: {
                        const long R = ReadPdifInteger(L);
                        if (!L.NumberMissing)
                            Place.Rotation += static_cast<double>(R % 360);
                        break;
                    }
                    case pt_Nl:
                        if (auto X = Coordinate(); X)
                            if (auto Y = Coordinate(); Y) {
                                I.DesignatorX = *X;
                                I.DesignatorY = *Y;
                                DesignatorPlaced = true;
                            }
                        break;
                    case pt_Ps:
                        if (ReadPdifString(L) != "T")
                            I.Layer = BottomLayer;
                        break;
                    case pt_Sc: {
                        const long SX = ReadPdifInteger(L);
                        const bool Missing = L.NumberMissing;
                        const long SY = ReadPdifInteger(L);
                        // The scales are percentages, so 50 becomes 0.5. Both numbers must lie
                        // between 1 and 10,000, or both scales stay as they were; a zero would
                        // collapse the part onto its reference point.
                        if (!Missing && !L.NumberMissing && SX > 0 && SY > 0 && SX <= 10'000 && SY <= 10'000) {
                            XScale = SX / 100.0;
                            YScale = SY / 100.0;
                        }
                        break;
                    }
                    case pt_Mr:
                        MirrorX = ReadPdifString(L) == "Y";
                        break;
                    default:
                        break;
                    }
                    SkipPdifBlock(L);
                }
            }
        } else if (K == pt_Asg) {
            while (OpenBlock()) {
                const TPdifToken A = Keyword();
                if (A == pt_Pn) {
                    // Part-number texts keep their own direction: they move with the placement only.
                    TPdifSymbol* Saved = Target;
                    Target = &Assigned;
                    Text();
                    Target = Saved;
                    continue;
                }
                if (A == pt_Rd) {
                    I.Designator = ReadPdifString(L);
                    if (auto X = Coordinate(); X)
                        if (auto Y = Coordinate(); Y) {
                            I.DesignatorX = *X;
                            I.DesignatorY = *Y;
                            DesignatorPlaced = true;
                        }
                }
                SkipPdifBlock(L);
            }
        } else if (K == pt_Cn) {
            Keyword();
            std::string First = L.LastText;
            // The list comes in two forms, told apart by its first word. With pads 1 and 2, the
            // list 1 GND 2 VCC is read as pin and net pairs, while GND VCC gives nets in pad
            // order. A net whose name equals a pad designator, standing first, selects the pair
            // form.
            const bool IsNamed = First == "*"
                || std::any_of(I.Pads.begin(), I.Pads.end(), [&](const TPdifPad& P) { return P.Designator == First; });
            if (IsNamed) {
                std::string Pin = First;
                while (L.LastCode != pt_CloseBrace && !L.AtEnd()) {
                    if (Keyword() == pt_CloseBrace)
                        break;
                    Named.emplace_back(Pin, L.LastText);
                    if (Keyword() == pt_CloseBrace)
                        break;
                    Pin = L.LastText;
                }
            } else {
                // This Net is a local string that hides the current net of the same name; the
                // current net is not touched here.
                std::string Net = First;
                for (;;) {
                    if (L.LastCode == pt_CloseBrace || L.LastCode == pt_Empty)
                        break;
                    Positional.push_back(Net);
                    Keyword();
                    Net = L.LastText;
                }
                if (L.LastCode == pt_Empty)
                    SkipPdifBlock(L);
            }
        } else {
            SkipPdifBlock(L);
        }
    }
    if (!Known) {
        Bad();
        return;
    }
    // Nets of the pins; a pin name the symbol does not have is reported, the others keep their nets.
    for (const auto& Assignment : Named) {
        const std::string& Pin = Assignment.first;
        const std::string& NetName = Assignment.second;
        auto P = std::find_if(I.Pads.begin(), I.Pads.end(), [&](const TPdifPad& Pad) { return Pad.Designator == Pin; });
        if (P == I.Pads.end()) {
            if (Pin != "*")
                Bad();
            continue;
        }
        // When a pin is assigned twice, the later net stays. SelectNet() gives null for a question
        // mark, which leaves the pin without a net.
        P->Net = SelectNet(NetName);
    }
    // Nets go to the pads in the order in which the symbol defined them. GND ? VCC leaves the
    // second pad unconnected, and surplus names or pads are passed over.
    for (std::size_t N = 0; N < Positional.size() && N < I.Pads.size(); ++N)
        I.Pads[N].Net = SelectNet(Positional[N]);
    // A component on the bottom side has its top-layer copper on the bottom and its texts on the bottom
    // overlay, before it is turned: its copper must be on its final layers when it is placed.
    if (I.Layer == BottomLayer) {
        for (auto& T : I.Tracks)
            if (T.Layer == TopLayer)
                T.Layer = BottomLayer;
        for (auto& A : I.Arcs)
            if (A.Layer == TopLayer)
                A.Layer = BottomLayer;
        for (auto& F : I.Fills)
            if (F.Layer == TopLayer)
                F.Layer = BottomLayer;
        for (auto& P : I.Pads)
            if (P.Layer == TopLayer)
                P.Layer = BottomLayer;
    }
    // Turns and moves a point, then mirrors and scales it about the placed reference point. Take
    // reference (0, 0), offset (1000, 500), 90 degrees, mirrored, at 50 percent: (0, 100) goes to
    // (900, 500), is mirrored to (1100, 500) and scaled to (1050, 500).
    auto MapPoint = [&](TBig& X, TBig& Y) {
        Place.Map(X, Y);
        if (MirrorX)
            X = 2 * I.RefX - X;
        X = I.RefX + RoundToBig(static_cast<double>(X - I.RefX) * XScale);
        Y = I.RefY + RoundToBig(static_cast<double>(Y - I.RefY) * YScale);
    };
    // Widths, radii and text heights are single values, so they follow the X scale even where the
    // Y scale differs.
    auto Len = [&](TBig V) { return RoundToBig(static_cast<double>(V) * XScale); };
    // Must come before the loops: MapPoint reads I.RefX and I.RefY by reference and needs them in
    // board coordinates already.
    Place.Map(I.RefX, I.RefY);
    for (auto& T : I.Tracks) {
        MapPoint(T.X1, T.Y1);
        MapPoint(T.X2, T.Y2);
        T.Width = Len(T.Width);
    }
    for (auto& A : I.Arcs) {
        MapPoint(A.X, A.Y);
        A.Radius = Len(A.Radius);
        A.Width = Len(A.Width);
        A.Start += Place.Rotation;
        A.End += Place.Rotation;
        if (MirrorX) {
            const double S = A.Start;
            A.Start = 540 - A.End;
            A.End = 180 - S;
        }
    }
    for (auto& F : I.Fills) {
        MapPoint(F.X1, F.Y1);
        MapPoint(F.X2, F.Y2);
    }
    for (auto& S : I.Strings) {
        MapPoint(S.X, S.Y);
        S.Height = Len(S.Height);
        S.Rotation += Place.Rotation;
        if (MirrorX)
            S.Mirror = !S.Mirror;
    }
    for (auto& S : Assigned.Strings) {
        S.X += Place.OffsetX;
        S.Y += Place.OffsetY;
        I.Strings.push_back(S);
    }
    // Vias and pads are moved but not resized, because their sizes come from the pad stack, which
    // other parts may share.
    for (auto& V : I.Vias)
        MapPoint(V.X, V.Y);
    for (auto& P : I.Pads)
        MapPoint(P.X, P.Y);
    // A position given for the designator is in symbol coordinates and takes the same path as the
    // drawing. The fallback is already mapped, so mapping it again would move it twice.
    if (DesignatorPlaced)
        MapPoint(I.DesignatorX, I.DesignatorY);
    else {
        I.DesignatorX = I.RefX;
        I.DesignatorY = I.RefY;
    }
    Instances.push_back(std::move(I));
}

// Definitions and instances are handled in file order, and each instance takes its copy of the
// symbol at once.
void TPdifImport::Subcomp()
{
    while (OpenBlock()) {
        const TPdifToken K = Keyword();
        if (K == pt_CompDef)
            SymbolDefinition();
        else if (K == pt_I)
            Instance();
        else
            SkipPdifBlock(L);
    }
}
