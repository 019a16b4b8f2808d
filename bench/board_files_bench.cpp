// Opening and saving a generated board of 100,000 primitives in the binary format.
#include "files/binary_board_reader.h"
#include "files/binary_board_writer.h"
#include "files/binary_format.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"
#include "tests/support/board_generator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Asked of the generator as a size; the primitives counter reports what CountPrimitives finds on
// the board.
constexpr int BenchPrimitives = 100'000;

TBoard* MakeBigBoard()
{
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    TBoard* Board = NewBoard();
    // A fixed seed, so saving and opening work on the same board. The caller disposes of the board
    // returned.
    GenerateBoard(2024, BoardShapeOfSize(BenchPrimitives));
    return Board;
}

int CountPrimitives()
{
    int N = 0;
    ForEachTrack([&](TTrack*) { ++N; });
    ForEachVia([&](TVia*) { ++N; });
    ForEachPad([&](TPad*) { ++N; });
    ForEachArc([&](TArc*) { ++N; });
    ForEachFill([&](TFill*) { ++N; });
    ForEachString([&](TStringPrim*) { ++N; });
    ForEachPolygon([&](TPolygon*) { ++N; });
    // A component counts as one and each of its primitives as one more: 14 pads and 4 tracks in a
    // component add 19.
    ForEachComponent([&](TComponent* C) {
        ++N;
        ForEachPrimitiveOfComponent(
            C, [&](TArc*) { ++N; }, [&](TFill*) { ++N; }, [&](TPad*) { ++N; }, [&](TStringPrim*) { ++N; },
            [&](TTrack*) { ++N; }, [&](TVia*) { ++N; });
    });
    return N;
}

std::string EncodeCurrentBoard()
{
    std::string Bytes;
    WriteBinaryBoard(
        [&](std::string_view Block) {
            Bytes.append(Block);
            return true;
        },
        "BENCH.PCB");
    return Bytes;
}

std::string BenchPath()
{
    // The process id keeps two runs at the same time apart. Within one process the path is always
    // the same, so each benchmark removes its file when done.
    return (std::filesystem::temp_directory_path() / ("kdx_bench_" + std::to_string(::getpid()) + ".PCB")).string();
}

void SaveBinaryBoard(benchmark::State& State)
{
    TBoard* Board = MakeBigBoard();
    const std::string Path = BenchPath();
    for (auto _ : State) {
        // Cleared on every pass, so that a request left from earlier work does not carry into this
        // save.
        AbortRequested = false;
        if (!SaveBoardFile(Path, bsf_Binary))
            State.SkipWithError("save failed");
    }
    // Read before the file is removed below; it is the size left by the last save.
    State.counters["bytes"] = double(std::filesystem::file_size(Path));
    State.counters["primitives"] = double(CountPrimitives());
    std::filesystem::remove(Path);
    // Cuts the four characters of .PCB and puts .BAK in their place; removing a file that does not
    // exist is no error.
    std::filesystem::remove(Path.substr(0, Path.size() - 4) + ".BAK");
    DisposeBoard(Board);
}

void OpenBinaryBoard(benchmark::State& State)
{
    TBoard* Source = MakeBigBoard();
    const std::string Path = BenchPath();
    {
        // The inner block closes the stream, so all bytes are written out before the first load
        // opens the file.
        std::ofstream Out(Path, std::ios::binary);
        Out << EncodeCurrentBoard();
    }
    DisposeBoard(Source);
    for (auto _ : State) {
        // Making and disposing of the board are kept off the clock, so each pass times one load
        // into a new board.
        State.PauseTiming();
        TBoard* Board = NewBoard();
        State.ResumeTiming();
        bool ViewRestored = false;
        AbortRequested = false;
        if (LoadBoardFile(Path, ViewRestored) != lr_Loaded)
            State.SkipWithError("open failed");
        State.PauseTiming();
        DisposeBoard(Board);
        State.ResumeTiming();
    }
    std::filesystem::remove(Path);
}

} // namespace

BENCHMARK(SaveBinaryBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBinaryBoard)->Unit(benchmark::kMillisecond);
