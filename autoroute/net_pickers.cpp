// Net and pad pickers and the length measures.
#include "autoroute/net_pickers.h"

#include "autoroute/net_length.h"
#include "autoroute/route_run.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "services/texts.h"

#include <cmath>

namespace {

// Looks up nets, components and pads by name, collects the selected pads and vias, and measures
// routed and unrouted length. The searches walk the board's linked lists and hand back pointers to
// the board's own objects, whereas the gathering fills a buffer with copies. Names searched for
// are cut to this length first, but the stored names are compared whole.
constexpr std::size_t NameMax = 80;

std::string Cut(const std::string& Text)
{
    return Text.substr(0, NameMax);
}

double InBoardUnit(double Units)
{
    return IsBoardImperialUnits() ? UnitsToMilExact(Units) : UnitsToMmExact(Units);
}

} // namespace

// Net is written only on a match, so after false it still holds what the caller put there.
bool FindNetByName(const std::string& Name, TNet*& Net)
{
    const std::string Wanted = Cut(Name);
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        if (N->Name == Wanted) {
            Net = N;
            return true;
        }
    return false;
}

bool AskOrCreateNet(TNet*& Net)
{
    return AskNetByNameOr(Net, [](const std::string& Name, TNet*& Made) {
        if (!ConfirmCreateNet())
            return false;
        Made = AddNet();
        // A failed AddNet still returns true, with Made null, which sets it apart from the user
        // declining.
        if (!Made)
            return true;
        RecordInsertion(uo_Net, Made);
        Made->NodeList = nullptr;
        Made->ConnectionList = nullptr;
        Made->Name = Name.substr(0, NetNameMax);
        return true;
    });
}

void FindPadInComponent(TPad*& Pad, const TComponent* Comp, const std::string& PinName)
{
    Pad = nullptr;
    if (!Comp || PinName.empty())
        return;
    const std::string Wanted = Cut(PinName);
    for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
        if (P->Designator == Wanted) {
            Pad = P;
            return;
        }
}

void FindComponentPad(const std::string& Designator, const std::string& PinName, TComponent*& Comp, TPad*& Pad)
{
    Comp = FindComponentByDesignator(Designator);
    FindPadInComponent(Pad, Comp, PinName);
    // Comp and Pad come back both set or both null: a component without the wanted pin, or an
    // empty pin name, counts as not found.
    if (!Pad)
        Comp = nullptr;
}

void GatherSelectedPadsAndVias(int& Count, TGatheredPads& Buffer)
{
    Count = 0;
    ForEachComponentPad([&](TPad* P) {
        if (!IsPadSelectedUnvisited(P))
            return;
        // Marked even when the buffer is full, so items past the limit are dropped but still count
        // as visited. The marks are not cleared here.
        MarkPadVisited(P);
        if (Count < GatheredPadMax) {
            TPad& Copy = Buffer[static_cast<std::size_t>(Count++)];
            Copy = *P;
            // A copy, in no list.
            Copy.Next = Copy.Prev = nullptr;
        }
    });
    ForEachVia([&](TVia* V) {
        if (!IsViaSelectedUnvisited(V))
            return;
        MarkViaVisited(V);
        if (Count >= GatheredPadMax)
            return;
        // A via is entered as a round multilayer pad of the same diameter at every level, so
        // readers of the buffer handle one type.
        TPad P;
        P.X = V->X, P.Y = V->Y;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = V->Diameter;
        P.Layer = MultiLayer;
        P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
        P.Net = V->Net;
        Buffer[static_cast<std::size_t>(Count++)] = P;
    });
}

std::int32_t NetRoutedLength(const TNet* Net)
{
    return GetNetRoutedLength(Net);
}

std::int32_t UnroutedConnectionLength()
{
    double Units = 0;
    ForEachConnection([&](TConnection* C) {
        // LoadConnectionEnds fills the shared ConnectionEnds record, so it must succeed before the
        // ends are read below.
        if (IsConnectionRouted(C) || !LoadConnectionEnds(C))
            return;
        const TConnectionEnds& E = ConnectionEnds;
        Units += ManhattanDistance(E.X1, E.Y1, E.X2, E.Y2);
    });
    return static_cast<std::int32_t>(std::lround(InBoardUnit(Units)));
}
