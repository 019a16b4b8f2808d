// The HyperLynx writer.
#include "exchange/hyperlynx/hyperlynx_export.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/units.h"
#include "services/number_text.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "services/texts.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace {

// Stack-up values: copper 10 mil with the resistivity of copper, dielectric 100 mil of FR4.
constexpr TCoord CopperThickness = 100'000;
// Coordinates count 10,000 to the mil, as the pair of thicknesses shows: 1,000,000 here is 100
// mil, which HypLength prints as 0.1000.
constexpr TCoord DielectricThickness = 1'000'000;
constexpr double CopperResistivity = 1.724e-8;
constexpr double DielectricConstant = 4.8;

// Collects the whole file in memory, so nothing reaches the disk until the text is complete.
// Whoever raises Depth for a section must lower it again by the same amount before writing the
// closing brace.
class THypWriter {
public:
    std::string Text;
    int Depth = 0;

    void Line(const std::string& S)
    {
        // Depth counts pairs of blanks, and sections raise it by 2, so each nesting level moves in
        // by four blanks.
        Text.append(static_cast<std::size_t>(2 * Depth), ' ');
        Text.append(S);
        Text.append("\r\n");
    }
};

// The writer shared by the Write functions. It is set only while DrawBoard runs and points at a
// local there; the functions use it without a null check, so they must not be called from anywhere
// else.
THypWriter* W = nullptr;

std::string Upper(std::string S)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold for letters beyond ASCII.
    for (char& C : S)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return S;
}

// Word N (1-based) of a text whose words are separated by runs of blanks and commas.
std::string NthWord(const std::string& Text, int N)
{
    // Any run of separators counts as one, so "HYPERLYNX IC,, 7400" has 7400 as word 3: an empty
    // place between commas does not keep its number. Asking for more words than there are gives an
    // empty text.
    int Count = 0;
    std::size_t I = 0;
    while (I < Text.size()) {
        while (I < Text.size() && (Text[I] == ' ' || Text[I] == ','))
            ++I;
        if (I >= Text.size())
            break;
        std::size_t J = I;
        while (J < Text.size() && Text[J] != ' ' && Text[J] != ',')
            ++J;
        if (++Count == N)
            return Text.substr(I, J - I);
        I = J;
    }
    return "";
}

// A value that is empty or all blanks drops the key as well, so a record holds no bare "KEY=". The
// result brings its own leading blank, which lets callers append fields one after another.
std::string Field(const std::string& Key, const std::string& Value)
{
    std::size_t I = 0;
    while (I < Value.size() && Value[I] == ' ')
        ++I;
    if (I >= Value.size())
        return "";
    return " " + Key + "=" + Value.substr(I);
}

std::string Length(TCoord V)
{
    return HypLength(V);
}

std::string Exponent(double V)
{
    return FormatExponentReal(V);
}

std::string CommentOf(const TComponent* C)
{
    return C->CommentString ? C->CommentString->Text : "";
}

std::string DesignatorOf(const TComponent* C)
{
    return C->DesignatorString ? C->DesignatorString->Text : "";
}

// A trailing run of blanks, digits and "_" taken off, in upper case.
std::string StemOf(const std::string& Text)
{
    // Works from the end only: "U12" gives "U" and "dip_16" gives "DIP", but "R1A" stays whole
    // because it ends in a letter. A text made of digits alone gives an empty stem.
    std::size_t End = Text.size();
    while (End > 0
        && (Text[End - 1] == ' ' || Text[End - 1] == '_' || std::isdigit(static_cast<unsigned char>(Text[End - 1]))))
        --End;
    return Upper(Text.substr(0, End));
}

// The stem must equal a listed name exactly: "PLCC44" gives PLCC, while "SOIC16" gives nothing and
// Field then leaves PKG out.
std::string Package(const TComponent* C)
{
    const std::string Stem = StemOf(C->Pattern);
    for (const char* Known : { "DIP", "SO", "PLCC", "LCC", "PGA", "QFP", "BGA" })
        if (Stem == Known)
            return Stem;
    return "";
}

// The comment's leading run of blanks, points and digits as a real, and the letter after it.
void LeadingValue(const std::string& Comment, double& Value, char& Multiplier)
{
    // For "4.7K" the run is "4.7", so Value is 4.7 and Multiplier is K. A run that does not parse,
    // such as an empty one, counts as 0, and Multiplier is 0 when the run reaches the end of the
    // comment.
    std::size_t End = 0;
    while (End < Comment.size()
        && (Comment[End] == ' ' || Comment[End] == '.' || std::isdigit(static_cast<unsigned char>(Comment[End]))))
        ++End;
    std::string Run = Comment.substr(0, End);
    std::size_t Lead = 0;
    while (Lead < Run.size() && Run[Lead] == ' ')
        ++Lead;
    const auto Parsed = ParseDecimalReal(std::string_view(Run).substr(Lead));
    Value = Parsed ? *Parsed : 0.0;
    Multiplier = End < Comment.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(Comment[End]))) : 0;
}

struct TPadCount {
    int Pads = 0;
    std::vector<const TPad*> List;
};

TPadCount PadsOf(const TComponent* C)
{
    TPadCount R;
    for (const TPad* P = C->PadList; P; P = static_cast<const TPad*>(P->Next)) {
        ++R.Pads;
        R.List.push_back(P);
    }
    return R;
}

// What Claims and WriteDevice need to know of one component, worked out afresh in every pass. Code
// stays empty unless the comment's first word is HYPERLYNX, and that emptiness is what allows
// classing by prefix and pads.
struct TDeviceView {
    std::string Code, Prefix, Comment, Ref, Layer;
    int Pads = 0;
    std::vector<const TPad*> PadList;
};

// Passes run from 1 to 8 and the first to accept a component keeps it, so the order of the cases
// matters. An uncoded part with more than three pads is an IC even if its prefix is R or C, and
// pass 8 takes whatever is left.
bool Claims(int Pass, const TDeviceView& D)
{
    const bool Empty = D.Code.empty();
    switch (Pass) {
    case 1:
        return (D.Code == "IC" || (Empty && D.Pads > 3)) && !(D.Code == "J" || D.Prefix == "J");
    case 2:
        // The test for exactly two pads comes before PadList[0] and PadList[1] are read, which
        // keeps the indexing in range; pass 3 relies on the same order.
        return D.Code == "R"
            || (Empty && D.Pads == 2 && D.Prefix == "R" && D.PadList[0]->PlaneConnection == 0
                && D.PadList[1]->PlaneConnection == 0);
    case 3:
        return D.Code == "C" || D.Prefix == "C"
            || (Empty && D.Pads == 2 && D.PadList[0]->PlaneConnection != 0 && D.PadList[1]->PlaneConnection != 0
                && D.PadList[0]->PlaneConnection != D.PadList[1]->PlaneConnection);
    case 4:
        return D.Code == "J" || D.Prefix == "J";
    case 5:
        return D.Code == "L";
    case 6:
        return D.Code == "D";
    case 7:
        // Beads carry their own device code.
        return D.Code == "BD";
    default:
        return true;
    }
}

// Indexed by pass number, so the order must match the cases in Claims. Entry 0 is a filler because
// passes start at 1.
const char* const RecordNames[] = { "", "(IC", "(R", "(C", "(J", "(L", "(CR", "(BD", "(?" };

void WriteDevice(int Pass, const TComponent* C, const TDeviceView& D)
{
    // In a coded comment words 1 and 2 are HYPERLYNX and the device code, so the name or value is
    // word 3 and the package word 4. Uncoded parts get theirs derived from the comment or the
    // pattern.
    const std::string Word3 = Upper(NthWord(D.Comment, 3));
    const std::string Word4 = Upper(NthWord(D.Comment, 4));
    const bool Coded = !D.Code.empty();
    std::string R = RecordNames[Pass];
    R += Field("REF", D.Ref);
    switch (Pass) {
    case 1:
    case 8:
        R += Field("NAME", Coded ? Word3 : SanitizeName(D.Comment));
        R += Field("L", D.Layer);
        R += Field("PKG", Coded ? Word4 : Package(C));
        break;
    case 2:
        R += Field("VAL", Coded ? Word3 : HypResistance(D.Comment));
        R += Field("L", D.Layer);
        break;
    case 3:
        R += Field("VAL", Coded ? Word3 : HypCapacitance(D.Comment));
        R += Field("L", D.Layer);
        break;
    case 5:
        // Claims lets only coded parts into passes 5 and 6, so the value comes from word 3, and
        // VAL is omitted when the comment has no third word.
        R += Field("VAL", Coded ? Word3 : "");
        R += Field("L", D.Layer);
        break;
    case 6:
        R += Field("NAME", Coded ? Word3 : "");
        R += Field("L", D.Layer);
        break;
    default: // 4, 7
        R += Field("NAME", Coded ? Word3 : SanitizeName(D.Comment));
        R += Field("L", D.Layer);
        break;
    }
    W->Line(R + ")");
}

void WriteDevices()
{
    W->Line("{DEVICES");
    W->Depth += 2;
    std::vector<TComponent*> Components;
    ForEachComponent([&](TComponent* C) {
        // The primitive index serves as the "already written" mark, 0 for waiting and 1 for done,
        // and overwrites whatever number the component had.
        SetPrimitiveIndex(C, 0);
        Components.push_back(C);
    });
    for (int Pass = 1; Pass <= 8; ++Pass) {
        for (TComponent* C : Components) {
            // Stepping before the skip keeps the count at eight per component, as
            // HyperLynxStepCount promises, even for parts written in an early pass.
            StepProgress();
            if (GetPrimitiveIndex(C) != 0)
                continue;
            TDeviceView D;
            D.Comment = CommentOf(C);
            D.Code = Upper(NthWord(D.Comment, 1)) == "HYPERLYNX" ? Upper(NthWord(D.Comment, 2)).substr(0, 2) : "";
            D.Ref = DesignatorOf(C);
            D.Prefix = HypDesignatorPrefix(D.Ref);
            D.Layer = HypLayerName(C->Layer);
            const TPadCount P = PadsOf(C);
            D.Pads = P.Pads;
            D.PadList = P.List;
            if (!Claims(Pass, D))
                continue;
            SetPrimitiveIndex(C, 1);
            WriteDevice(Pass, C, D);
        }
    }
    W->Depth -= 2;
    W->Line("}");
}

void WriteStackup()
{
    W->Line("{STACKUP");
    W->Depth += 2;
    // The scan has to come before the IsLayerInUse tests below, which decide what layers get a
    // record.
    ScanLayersInUse();
    const std::string Copper = " C=" + Exponent(CopperResistivity);
    auto Dielectric = [&](int L) {
        W->Line("(DIELECTRIC T=" + Length(DielectricThickness) + " C=" + Exponent(DielectricConstant) + " L=DE_"
            + HypLayerName(L) + " M=FR4)");
    };
    for (int L = 1; L <= 16; ++L) {
        if (!IsLayerInUse(L))
            continue;
        W->Line("(SIGNAL T=" + Length(CopperThickness) + " P=0" + Copper + " L=" + HypLayerName(L) + " M=COPPER)");
        // A dielectric follows each signal layer except 16, the last one. With only 1 and 16 in
        // use this gives signal, dielectric, signal.
        if (L != 16)
            Dielectric(L);
    }
    W->Text.append("\r\n");
    bool AnyPlane = false;
    for (int L = 23; L <= 26; ++L)
        AnyPlane = AnyPlane || IsLayerInUse(L);
    for (int L = 23; L <= 26; ++L) {
        // Layer 23 is written even when no plane is in use, so the stack-up has at least one plane
        // record.
        if (!IsLayerInUse(L) && !(L == 23 && !AnyPlane))
            continue;
        Dielectric(L);
        W->Line("(PLANE T=" + Length(CopperThickness) + Copper + " L=" + HypLayerName(L) + " M=COPPER)");
    }
    W->Depth -= 2;
    W->Line("}");
}

// Every net walks all tracks, vias and pads of the board and picks its own, so the time grows with
// nets times primitives. The four progress steps are the ones HyperLynxStepCount counts per net.
void WriteNet(TNet* N)
{
    StepProgress();
    W->Line("{NET=" + SanitizeName(N->Name));
    W->Depth += 2;
    ForEachTrack([&](TTrack* T) {
        if (T->Net == N)
            W->Line("(SEG X1=" + Length(T->X1) + " Y1=" + Length(T->Y1) + " X2=" + Length(T->X2)
                + " Y2=" + Length(T->Y2) + " W=" + Length(T->Width) + " L=" + HypLayerName(T->Layer) + ")");
    });
    StepProgress();
    ForEachVia([&](TVia* V) {
        if (V->Net == N)
            W->Line("(VIA X=" + Length(V->X) + " Y=" + Length(V->Y) + " D=" + Length(V->Diameter)
                + " L1=" + HypLayerName(GetViaStartLayer(V)) + " L2=" + HypLayerName(GetViaEndLayer(V)) + ")");
    });
    StepProgress();
    auto Pad = [&](TPad* P) {
        // Only pads on layers 1 to 16 become PAD records; pads on MultiLayer are written as PIN
        // records from the node list below.
        if (P->Net != N || P->Layer < 1 || P->Layer > 16 || IsPadVirtual(P))
            return;
        const TCoord XS = GetPadXSizeOnOwnLayer(P), YS = GetPadYSizeOnOwnLayer(P);
        std::string Shape;
        switch (GetPadShapeOnOwnLayer(P)) {
        case 1:
            // Shape 1 covers both forms: 60 by 60 is ROUND, 60 by 100 is OVAL. Codes without a
            // case of their own end up as RECT.
            Shape = XS == YS ? "ROUND" : "OVAL";
            break;
        case 3:
            Shape = "ROUND";
            break;
        case 7:
            Shape = "OVAL";
            break;
        default:
            Shape = "RECT";
            break;
        }
        W->Line("(PAD X=" + Length(P->X) + " Y=" + Length(P->Y) + " L=" + HypLayerName(P->Layer) + " S=" + Shape
            + " SX=" + Length(XS) + " SY=" + Length(YS) + ")");
    };
    ForEachPad(Pad);
    ForEachComponentPad(Pad);
    StepProgress();
    // Pins come from the node list because a PIN record names its component, as in "U1.14"; a node
    // without a component gives no record.
    ForEachNodeInList(
        [&](TNode* Node) {
            TPad* P = GetNodeRealPad(Node);
            if (!P || P->Layer != MultiLayer || IsPadVirtual(P) || !Node->Component)
                return;
            W->Line("(PIN X=" + Length(P->X) + " Y=" + Length(P->Y)
                + " R=" + SanitizeName(DesignatorOf(Node->Component)) + "." + SanitizeName(P->Designator) + ")");
        },
        N->NodeList);
    W->Depth -= 2;
    W->Line("}");
}

// Without a current board the text is empty, and WriteHyperLynxFile then writes an empty file.
std::string DrawBoard()
{
    THypWriter Writer;
    W = &Writer;
    if (CurrentBoard) {
        NumberRecordsForSave();
        W->Line("{VERSION=1.04}");
        W->Line("{UNITS=ENGLISH LENGTH}");
        W->Line("{BOARD " + GetBoardTitle());
        W->Depth += 2;
        ForEachTrackOnLayer(
            [&](TTrack* T) {
                W->Line("(PERIMETER_SEGMENT X1=" + Length(T->X1) + " Y1=" + Length(T->Y1) + " X2=" + Length(T->X2)
                    + " Y2=" + Length(T->Y2) + ")");
            },
            KeepOutLayer);
        W->Depth -= 2;
        W->Line("}");
        WriteStackup();
        WriteDevices();
        ForEachNet(WriteNet);
        W->Line("{END}");
    }
    W = nullptr;
    // Text is a member of a local, which is not moved implicitly on return, so the move spares a
    // copy of the whole file.
    return std::move(Writer.Text);
}

} // namespace

// Dividing mils by 1000 gives inches, to match the UNITS line: 100,000 units are 10 mil and print
// as 0.0100. Four decimals resolve a tenth of a mil.
std::string HypLength(TCoord V)
{
    return FormatFixedReal(UnitsToMil(V) / 1000.0, 0, 4);
}

std::string HypLayerName(TLayer Layer)
{
    if (Layer == KeepOutLayer || Layer == MultiLayer)
        return "signal";
    std::string Name = GetLayerName(Layer);
    // Blanks separate the fields of a record, so a layer name must not contain them.
    for (char& C : Name)
        if (C == ' ')
            C = '_';
    return Name;
}

// WriteDevices works out the same code inline, so a change to the rule must be made in both
// places.
std::string HypDeviceCode(const std::string& Comment)
{
    if (Upper(NthWord(Comment, 1)) != "HYPERLYNX")
        return "";
    return Upper(NthWord(Comment, 2)).substr(0, 2);
}

std::string HypDesignatorPrefix(const std::string& Designator)
{
    return StemOf(Designator);
}

std::string HypCapacitance(const std::string& Comment)
{
    double V = 0;
    char M = 0;
    LeadingValue(Comment, V, M);
    // M divides by a thousand here but multiplies by a million in HypResistance. "10uF" gives 10 /
    // 1e6 = 0.00001 farad.
    if (M == 'M')
        V /= 1e3;
    else if (M == 'U')
        V /= 1e6;
    else if (M == 'P')
        V /= 1e12;
    return FormatFixedReal(V, 15, 12);
}

std::string HypResistance(const std::string& Comment)
{
    double V = 0;
    char M = 0;
    LeadingValue(Comment, V, M);
    // "4.7K" gives 4700; a letter other than K or M leaves the number as it stands.
    if (M == 'K')
        V *= 1e3;
    else if (M == 'M')
        V *= 1e6;
    return FormatFixedReal(V, 12, 3);
}

// Must agree with the StepProgress calls in WriteNet and WriteDevices, or the meter stops short or
// runs over.
std::int32_t HyperLynxStepCount()
{
    std::int32_t N = 0;
    if (!CurrentBoard)
        return 0;
    ForEachNet([&](TNet*) { N += 4; });
    ForEachComponent([&](TComponent*) { N += 8; });
    return N;
}

std::string HyperLynxTextOfBoard()
{
    return DrawBoard();
}

bool WriteHyperLynxFile(const std::string& FileName)
{
    return ReplaceFileContent(FileName, DrawBoard());
}
