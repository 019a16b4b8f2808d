// The undo journal at scale: recording 100,000 changes in one group, undoing and redoing them, and the
// redo fold of a large undone group.
#include "bench/bench_setup.h"
#include "edit/undo_redo.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/undo_journal.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int ChangeCount = 100'000;

// A board of free vias, each moved once by the recorded command.
struct TJournalBoard {
    std::vector<TVia*> Vias;
    TJournalBoard()
    {
        StartBenchModel();
        NewBoard();
        Vias.reserve(ChangeCount);
        for (int I = 0; I < ChangeCount; ++I) {
            TVia V;
            V.X = (I % 1000) * 100'000, V.Y = (I / 1000) * 100'000, V.Diameter = 500'000;
            Vias.push_back(AddVia(V));
        }
    }
    ~TJournalBoard()
    {
        ClearUndoList();
        ClearRedoList();
        DisposeBoard(CurrentBoard);
        CurrentBoard = nullptr;
    }
    void RecordMoves()
    {
        BeginUndoGroup("Move Vias");
        for (TVia* V : Vias) {
            RecordMove(uo_Via, V, V->X + 1'000, V->X, V->Y, V->Y);
            V->X += 1'000;
        }
    }
};

void BM_RecordChanges(benchmark::State& State)
{
    TJournalBoard B;
    for (auto _ : State) {
        B.RecordMoves();
        State.PauseTiming();
        ClearUndoList();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * ChangeCount);
}
BENCHMARK(BM_RecordChanges)->Unit(benchmark::kMillisecond);

void BM_UndoAndRedoChanges(benchmark::State& State)
{
    TJournalBoard B;
    B.RecordMoves();
    for (auto _ : State) {
        UndoLastCommand();
        RedoLastCommand();
    }
    State.SetItemsProcessed(State.iterations() * 2 * ChangeCount);
}
BENCHMARK(BM_UndoAndRedoChanges)->Unit(benchmark::kMillisecond);

// Undo the large group and start a command: the fold shares the group's changes instead of copying them.
void BM_FoldUndoneGroup(benchmark::State& State)
{
    TJournalBoard B;
    B.RecordMoves();
    for (auto _ : State) {
        State.PauseTiming();
        UndoLastCommand();
        State.ResumeTiming();
        BeginUndoGroup("Place Via");
    }
    State.counters["groups"] = static_cast<double>(UndoListLength(CurrentBoard->UndoList));
}
// Each round replays the whole group untimed first, so the rounds are counted out.
BENCHMARK(BM_FoldUndoneGroup)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace
