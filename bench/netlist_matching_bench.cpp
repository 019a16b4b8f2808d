// Netlist matching at scale: a board of routed nets takes a new netlist naming the same pins, so every old
// connection is looked up among the new ones. Found through a pad-pair index, the time grows with the
// board, not with its square.
#include "bench/bench_setup.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "netlist/net_topology.h"
#include "netlist/netlist_matching.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Serves both as the pads of a component and the nodes of a net, so every pad ends up in exactly
// one net.
constexpr int PinsPerNet = 3;

// Component I has three pads; net I joins pad 1 of component I, pad 2 of I + 1 and pad 3 of I + 2.
std::vector<TComponent*> MakeComponents(int Count)
{
    std::vector<TComponent*> Components;
    for (int I = 0; I < Count; ++I) {
        TComponent* C = AddComponent(TComponent {});
        TStringPrim S;
        S.Text = "U" + std::to_string(I + 1);
        C->DesignatorString = NewString(S);
        for (int P = 1; P <= PinsPerNet; ++P) {
            TPad Pad;
            Pad.Designator = std::to_string(P);
            // Components stand in rows of 200. For I = 201 the column is 1 and the row is 1, so
            // pad 2 lies at X = 1'200'000, Y = 1'000'000.
            Pad.X = (I % 200) * 1'000'000 + P * 100'000;
            Pad.Y = (I / 200) * 1'000'000;
            Pad.Layer = MultiLayer;
            InsertComponentPad(NewPad(Pad), C);
        }
        MarkPrimitiveVisited(C);
        Components.push_back(C);
    }
    return Components;
}

// Answers nullptr for an unknown pin. MakeNets uses the result unchecked, so it may ask only for
// pins 1 to PinsPerNet.
TPad* PadOf(TComponent* C, int Pin)
{
    for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
        if (P->Designator == std::to_string(Pin))
            return P;
    return nullptr;
}

void MakeNets(const std::vector<TComponent*>& Components, bool Reversed)
{
    const int Count = static_cast<int>(Components.size());
    for (int I = 0; I < Count; ++I) {
        TNet* N = AddNet();
        N->Name = "N" + std::to_string(I + 1);
        for (int K = 0; K < PinsPerNet; ++K) {
            // Reversed takes the pins as 3, 2, 1 instead of 1, 2, 3: net names and pins stay the
            // same, and only the order in which nodes are added differs.
            const int Pin = Reversed ? PinsPerNet - K : K + 1;
            // The modulo wraps the last nets round to the first components. With 1,000 components,
            // N1000 joins pad 1 of U1000, pad 2 of U1 and pad 3 of U2.
            TComponent* C = Components[static_cast<std::size_t>((I + Pin - 1) % Count)];
            TPad* Pad = PadOf(C, Pin);
            Pad->Net = N;
            TNode* Node = AddNodeToList(N->NodeList);
            Node->Component = C;
            Node->Pad = Pad;
        }
    }
}

// Each iteration builds the board, the old routed nets and the new nets with the clock stopped;
// only the matching call is timed.
void BM_MatchRoutedNetlist(benchmark::State& State)
{
    StartBenchModel();
    SessionSettings->NetlistDeleteInvalidPrimitives = 1;
    SessionSettings->NetlistDeleteUnconnectedComps = 1;
    const int Nets = static_cast<int>(State.range(0));
    std::int64_t Connections = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TBoard* Board = NewBoard();
        std::vector<TComponent*> Components = MakeComponents(Nets);
        MakeNets(Components, false);
        // Every connection routed, with a track routed for it.
        for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next)) {
            RebuildNetConnections(N);
            for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
                TTrack T;
                T.X1 = C->Node1->Pad->X;
                T.Y1 = C->Node1->Pad->Y;
                T.X2 = C->Node2->Pad->X;
                T.Y2 = C->Node2->Pad->Y + 1;
                if (TTrack* Track = AddTrack(T)) {
                    Track->Net = N;
                    // Ties the track to its old connection, so the matching meets connections that
                    // have copper attached.
                    Track->RouteConnection = C;
                }
                MarkConnectionRouted(C, 1);
                ++Connections;
            }
        }
        // Taken before the new nets are made: the matching reads the old nets through this
        // pointer, and the loop after it frees them.
        TNet* Old = GetBoardNetList();
        ClearComponentPadNets();
        MakeNets(Components, true);
        State.ResumeTiming();
        MatchNewNetlistToOld(Old);
        State.PauseTiming();
        for (TNet* N = Old; N;) {
            // The link is read first, since the net is gone after the call.
            TNet* Next = static_cast<TNet*>(N->Next);
            FreeNetWithContents(N);
            N = Next;
        }
        DisposeBoard(Board);
        // Leaves no pointer to the disposed board behind.
        CurrentBoard = nullptr;
        State.ResumeTiming();
    }
    // The count runs over all iterations, so it is divided to give one board's figure: three
    // rounds of 2,000 report 2,000, not 6,000.
    State.counters["connections"] = benchmark::Counter(
        static_cast<double>(Connections) / static_cast<double>(State.iterations()), benchmark::Counter::kDefaults);
}
// Each size is four times the one before: time growing with the board rises about fourfold per
// step, with its square about sixteenfold.
BENCHMARK(BM_MatchRoutedNetlist)->Arg(1'000)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
