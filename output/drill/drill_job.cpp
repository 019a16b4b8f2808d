// The NC drill job.
#include "output/drill/drill_job.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitives.h"
#include "model/record_gather.h"
#include "model/units.h"
#include "output/drill/drill_format.h"
#include "output/gerber/photoplot_job.h"
#include "output/reports/report_format.h"
#include "services/date_time.h"
#include "services/file_helpers.h"
#include "services/number_text.h"
#include "services/safe_file.h"
#include "services/services.h"
#include "services/texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Runs a complete drill job: an ASCII and an EIA program for each layer pair that has holes, and a
// text report. Collect counts the holes into tools by whole-mil size and sorts the records into a
// grid of buckets. WriteLayerPair then walks that grid once for each of its tools, and WriteBucket
// puts a bucket's holes in a short order and passes them to the line writer. The tool table in the
// global DrillWriter must be complete before the first program starts, AbortRequested carries a
// stop through all levels, and CommitFiles puts the finished files in place at the end.
constexpr int NoHolesText = 266;
constexpr int ProgressTitleText = 144;
constexpr int ReportTitleText = 237;

// The board's free vias, free pads and components by bucket. The job only reads the board, so the
// records stay in their containers and no other handler can see the board half taken apart.
struct TDrillGrid {
    // A drilled hole of the bucket as the walk meets it: each tool's pass looks at these, not the records.
    struct THole {
        TCoord X = 0, Y = 0;
        // Rounded through whole mils exactly as CurrentToolSize is, so the two can be compared for
        // equality.
        TCoord ToolSize = 0; // the hole size in whole mils, in units
        int Pair = 0;
    };
    struct TBucket {
        std::vector<TVia*> Vias;
        std::vector<TPad*> Pads;
        std::vector<std::uint32_t> Components; // positions in the job's component holes
        std::vector<THole> Holes; // filled on the first pass over the bucket
        // A flag of its own, because a bucket with no holes would otherwise be worked out again on
        // each pass.
        bool HolesKnown = false;
    };
    std::vector<TBucket> Buckets = std::vector<TBucket>(DrillGridSize * DrillGridSize);
    TBucket& At(int IX, int IY) { return Buckets[static_cast<std::size_t>(IY * DrillGridSize + IX)]; }
    // The clamp puts records that lie outside the grid, negative positions included, into the
    // nearest edge bucket instead of indexing past the array.
    static int Index(TCoord V) { return std::clamp<int>(V / DrillBucketWidth, 0, DrillGridSize - 1); }
};

// A position as it will be written, already shifted by RelX and RelY; Visited marks the holes
// WriteBucket has already handled.
struct TDrillHole {
    TCoord X = 0, Y = 0;
    bool Visited = false;
};

struct TJob {
    explicit TJob(TDrillJobResult& R)
        : Result(R)
    {
    }
    // Refers to the caller's result, which must outlive the job.
    TDrillJobResult& Result;
    TDrillGrid Grid;
    // Each component's drilled holes, its pads' then its vias', as the grid's buckets take them: component
    // C's run to ComponentHoleEnds[C].
    std::vector<TDrillGrid::THole> ComponentHoles;
    // With 3 holes in component 0 and 2 in component 1 the ends are 3 and 5, so component 1 owns
    // positions 3 and 4.
    std::vector<std::uint32_t> ComponentHoleEnds;
    // Held by pointer because CommitFiles moves it into the batch; Line must not be called after
    // that.
    std::unique_ptr<TSafeFile> Report = std::make_unique<TSafeFile>();
    // The programs wait here, syncing, and replace their old files together at the end of the job.
    TSafeFileBatch Programs;
    std::array<std::uint8_t, 9> LayerPairUsed {};
    // Each hole with a size above zero, including those too large for a tool; it becomes the
    // progress total.
    std::int32_t Expected = 0;
    int CurrentPair = 0;
    TCoord CurrentToolSize = 0;
    double LayerPairTravel = 0, GrandTravel = 0;
    std::int32_t GrandHoleCount = 0;
    bool Imperial = true;
    std::string DrlName;

    void Line(const std::string& Text) { Report->WriteLine(Text); }
    std::vector<std::string> Finished; // the programs handed to the batch

    // Every finished program and the report replace their old files, or (when one cannot) none does.
    void CommitFiles()
    {
        // Read first, since Report is empty once it has been moved into the batch.
        const std::string ReportPath = Report->TargetPath();
        Programs.Add(std::move(Report));
        if (Programs.Commit()) {
            // Names reach Written only here, after the whole batch has succeeded.
            Result.Written.insert(Result.Written.end(), Finished.begin(), Finished.end());
            Result.ReportWritten = true;
        } else {
            // Only programs are listed as failed and mark the job aborted; a failure of the report
            // alone shows by ReportWritten not being set.
            for (const TSafeFileBatch::TFailure& F : Programs.Failures())
                if (F.Path != ReportPath) {
                    Result.Failed.push_back(F.Path);
                    Result.Aborted = true;
                }
        }
        Finished.clear();
    }

    // Holes are written from the board's origin, or, while the photoplots are centred on the film, with
    // the plots' own offset, so that they land on the plotted pads.
    bool Centred = false;
    TCoord OffsetX = 0, OffsetY = 0;
    TCoord RelX(TCoord X) const
    {
        // Worked in 64 bits so that the sum itself cannot overflow. The plot offset is added,
        // whereas the origin is subtracted: with the origin at 1000, a hole at 1500 is written at
        // 500.
        return static_cast<TCoord>(Centred ? std::int64_t(X) + OffsetX : std::int64_t(X) - GetBoardOriginX());
    }
    TCoord RelY(TCoord Y) const
    {
        return static_cast<TCoord>(Centred ? std::int64_t(Y) + OffsetY : std::int64_t(Y) - GetBoardOriginY());
    }

    // Gives the distance in both units, the board's own first and the other in brackets.
    std::string Travel(double Units) const
    {
        // Files never depend on the locale's decimal mark.
        const std::string Inch = FormatFixedReal(UnitsToMilExact(Units) * 0.001, 0, 3) + " Inch";
        const std::string Mm = FormatFixedReal(UnitsToMmExact(Units), 0, 3) + " mm";
        return Imperial ? Inch + " (" + Mm + ")" : Mm + " (" + Inch + ")";
    }
    void ToolRow(const std::string& Tool, const std::string& Size, std::int32_t Count, double TravelUnits)
    {
        Line(PadRight(Tool, 10) + PadRight(Size, 25) + PadRight(std::to_string(Count), 10) + Travel(TravelUnits));
    }

    // Enters one hole in the progress total, the pair flags and the tool table. A size outside 1
    // to 1000 whole mils belongs to no tool and goes to Undrilled, which also keeps the index
    // within Tools.
    void CountHole(TCoord X, TCoord Y, TCoord HoleSize, int Pair)
    {
        // A pad or via with no hole is passed over silently and is not reported as undrilled.
        if (HoleSize <= 0)
            return;
        ++Expected;
        LayerPairUsed[static_cast<std::size_t>(Pair)] = 1;
        const int Mil = UnitsToWholeMil(HoleSize);
        if (Mil < 1 || Mil > DrillMaxToolMil) {
            Result.Undrilled.push_back({ RelX(X), RelY(Y), HoleSize });
            return;
        }
        TDrillTool& T = DrillWriter.Tools[static_cast<std::size_t>(Mil)];
        ++T.HoleCount;
        T.UsedInPair[static_cast<std::size_t>(Pair)] = 1;
    }
    // Values above 8 fall back to pair 0, the through holes, which keeps the result inside the
    // nine-entry pair arrays.
    static int PairOf(const TVia* V) { return V->LayerPair <= 8 ? V->LayerPair : 0; }

    // Counts the holes, builds the tool table and fills the grid.
    void Collect()
    {
        // Cleared so that a stop left over from earlier work does not end this job at once.
        AbortRequested = false;
        ForEachPad([&](TPad* P) {
            CountHole(P->X, P->Y, P->HoleSize, 0);
            // Pads without a hole are stored too; KnowHoles leaves them out later.
            Grid.At(TDrillGrid::Index(P->X), TDrillGrid::Index(P->Y)).Pads.push_back(P);
        });
        // The vias and the components' records, the most of the holes, are read gathered.
        std::vector<TRecordLinks*> Vias;
        GatherVias(Vias);
        for (std::size_t I = 0; I < Vias.size() && !AbortRequested; ++I) {
            FetchRecordAhead(Vias, I);
            TVia* V = static_cast<TVia*>(Vias[I]);
            CountHole(V->X, V->Y, V->HoleSize, PairOf(V));
            Grid.At(TDrillGrid::Index(V->X), TDrillGrid::Index(V->Y)).Vias.push_back(V);
        }
        TGatheredComponents Owned;
        GatherComponents(Owned);
        auto Hole = [this](const TCoord X, TCoord Y, TCoord HoleSize, int Pair) {
            // Uses the same whole-mil conversion as CountHole, so a hole is later picked up by the
            // very tool that counted it.
            if (HoleSize > 0)
                ComponentHoles.push_back({ X, Y, MilToUnits(UnitsToWholeMil(HoleSize)), Pair });
        };
        for (std::size_t C = 0; C < Owned.Components.size() && !AbortRequested; ++C) {
            const std::vector<TRecordLinks*>& R = Owned.Records;
            // Group 5 holds the component's vias and group 2 its pads. The vias are visited twice:
            // here for the count, which puts them ahead of the pads in Undrilled, and again below
            // so that ComponentHoles has pads first.
            for (std::size_t I = Owned.Begin(C, 5); I < Owned.End(C, 5); ++I) {
                const TVia* V = static_cast<const TVia*>(R[I]);
                CountHole(V->X, V->Y, V->HoleSize, PairOf(V));
            }
            for (std::size_t I = Owned.Begin(C, 2); I < Owned.End(C, 2); ++I) {
                FetchRecordAhead(R, I);
                const TPad* P = static_cast<const TPad*>(R[I]);
                CountHole(P->X, P->Y, P->HoleSize, 0);
                Hole(P->X, P->Y, P->HoleSize, 0);
            }
            for (std::size_t I = Owned.Begin(C, 5); I < Owned.End(C, 5); ++I) {
                const TVia* V = static_cast<const TVia*>(R[I]);
                Hole(V->X, V->Y, V->HoleSize, PairOf(V));
            }
            // Pushed even for a component without holes; the entries must stay in step with the
            // component positions.
            ComponentHoleEnds.push_back(static_cast<std::uint32_t>(ComponentHoles.size()));
            const TComponent* Comp = Owned.Components[C];
            // A component goes as a whole into the bucket of its reference point, so some of its
            // holes may lie outside that bucket's area.
            Grid.At(TDrillGrid::Index(Comp->RefX), TDrillGrid::Index(Comp->RefY))
                .Components.push_back(static_cast<std::uint32_t>(C));
        }
        // Numbers run from 1 by growing size over the whole board, not per pair. With sizes 20, 35
        // and 60 mil in use, 35 is tool 2 in every program, even in one that needs no other tool.
        std::int16_t Number = 0;
        for (int Size = 1; Size <= DrillMaxToolMil; ++Size)
            if (DrillWriter.Tools[static_cast<std::size_t>(Size)].HoleCount > 0)
                DrillWriter.Tools[static_cast<std::size_t>(Size)].ToolNumber = ++Number;
    }

    // The bucket's holes in walk order: free vias, free pads (through holes), then each component's pads
    // and vias.
    void KnowHoles(TDrillGrid::TBucket& B)
    {
        // The list is built once and serves every later tool and pair, which relies on the board
        // not changing during the job.
        if (B.HolesKnown)
            return;
        B.HolesKnown = true;
        auto Add = [&B](TCoord X, TCoord Y, TCoord HoleSize, int Pair) {
            if (HoleSize > 0)
                B.Holes.push_back({ X, Y, MilToUnits(UnitsToWholeMil(HoleSize)), Pair });
        };
        for (TVia* V : B.Vias)
            Add(V->X, V->Y, V->HoleSize, PairOf(V));
        for (TPad* P : B.Pads)
            Add(P->X, P->Y, P->HoleSize, 0);
        // Component 0 has no entry before it, so its range starts at 0. These holes are already
        // rounded and filtered by Collect.
        for (const std::uint32_t C : B.Components)
            B.Holes.insert(B.Holes.end(), ComponentHoles.begin() + (C == 0 ? 0 : ComponentHoleEnds[C - 1]),
                ComponentHoles.begin() + ComponentHoleEnds[C]);
    }

    // The current tool's holes of one bucket, in walk order, to Take.
    template <typename Take>
    void BucketHoles(TDrillGrid::TBucket& B, Take Emit)
    {
        KnowHoles(B);
        // Holes that are too large stay in the list but match no tool size, so they are never
        // emitted.
        for (const TDrillGrid::THole& H : B.Holes)
            if (H.Pair == CurrentPair && H.ToolSize == CurrentToolSize)
                Emit(H.X, H.Y);
    }

    // Writes the current tool's holes of one bucket. Up to DrillBucketListMax holes are ordered by
    // nearest neighbour; a fuller bucket is written in walk order, which avoids a search whose
    // time grows with the square of the count.
    void WriteBucket(TDrillGrid::TBucket& B)
    {
        // After an abort the rest of the tool gives no more holes.
        if (AbortRequested)
            return;
        std::vector<TDrillHole> Holes;
        std::size_t Count = 0;
        BucketHoles(B, [&](TCoord X, TCoord Y) {
            // Counting goes on after the list is full, so the test below can tell a full list from
            // a cut one.
            ++Count;
            if (Holes.size() < DrillBucketListMax)
                Holes.push_back({ RelX(X), RelY(Y) });
        });
        if (Count == 0)
            return;
        if (Count > DrillBucketListMax) {
            // Reads the bucket again, because the list holds only the first part of its holes.
            BucketHoles(B, [&](TCoord X, TCoord Y) { WriteDrillHole(RelX(X), RelY(Y)); });
            return;
        }
        // Nearest neighbour by Manhattan distance from the last hole handled; the earliest wins a tie.
        TCoord CX = DrillWriter.LastX, CY = DrillWriter.LastY;
        // Each round handles exactly one unvisited hole, so Best is always a valid position when
        // the search ends.
        for (std::size_t N = 0; N < Holes.size(); ++N) {
            std::size_t Best = Holes.size();
            std::int64_t BestDistance = 0;
            for (std::size_t I = 0; I < Holes.size(); ++I) {
                if (Holes[I].Visited)
                    continue;
                std::int64_t D = std::llabs(std::int64_t(Holes[I].X) - CX) + std::llabs(std::int64_t(Holes[I].Y) - CY);
                // The strict comparison keeps the earlier hole on a tie. From (0, 0) with holes
                // (50, 0), (10, 10) and (20, 0) the distances are 50, 20 and 20, so (10, 10) goes
                // first, then (20, 0), then (50, 0).
                if (Best == Holes.size() || D < BestDistance) {
                    Best = I;
                    BestDistance = D;
                }
            }
            Holes[Best].Visited = true;
            CX = Holes[Best].X;
            CY = Holes[Best].Y;
            // Holes at the same point have distance 0 and so follow each other directly, which is
            // what lets WriteDrillHole recognise them as duplicates.
            WriteDrillHole(CX, CY);
        }
    }

    // The serpentine walk: rows upwards, even rows left to right, odd rows right to left.
    bool WriteToolHoles(TSafeFile& Ascii, TSafeFile& Eia)
    {
        for (int IY = 0; IY < DrillGridSize; ++IY) {
            for (int Step = 0; Step < DrillGridSize; ++Step) {
                // Reversing odd rows makes each row begin in the column where the last one ended,
                // saving a long move back across the board.
                int IX = IY % 2 == 0 ? Step : DrillGridSize - 1 - Step;
                WriteBucket(Grid.At(IX, IY));
            }
            // File errors are looked at once per row. Raising AbortRequested makes the remaining
            // tools give no holes and keeps the job from starting another pair.
            if (Ascii.Failed() || Eia.Failed()) {
                AbortRequested = true;
                return false;
            }
            if (AbortRequested)
                break;
        }
        return true;
    }

    // Writes both programs of one layer pair and its section of the report, then hands the files
    // to the batch. The counters for the pair start from zero here, and those for each tool in the
    // loop.
    void WriteLayerPair(int Pair)
    {
        TDrillWriter& W = DrillWriter;
        LayerPairTravel = 0;
        W.LayerPairHoleCount = 0;
        CurrentPair = Pair;
        const std::string AsciiName = DrillAsciiName(DrlName, Pair);
        const std::string EiaName = DrillEiaName(DrlName, Pair);
        ChangeProgressTitle(GetStringText(ProgressTitleText) + " " + AsciiName);
        auto AsciiFile = std::make_unique<TSafeFile>(AsciiName), EiaFile = std::make_unique<TSafeFile>(EiaName);
        TSafeFile &Ascii = *AsciiFile, &Eia = *EiaFile;
        // The writer only borrows these files; ownership stays with the pointers above until the
        // batch takes them.
        W.AsciiFile = &Ascii;
        W.EiaFile = &Eia;
        WriteUnitsCode();
        WriteDrillHeader(Pair);
        Line("");
        Line("");
        // Pairs count from 0 here, but their names are asked for from 1.
        Line("Layer Pair : " + GetLayerPairName(Pair + 1));
        Line("ASCII File : " + AsciiName);
        Line("EIA File   : " + EiaName);
        Line("");
        Line("Tool         Hole Size          Hole Count        Tool Travel");
        Line(ReportRule());
        for (int Size = 1; Size <= DrillMaxToolMil; ++Size) {
            const TDrillTool& T = W.Tools[static_cast<std::size_t>(Size)];
            // HoleCount covers the whole board, so the pair's own flag is needed to skip tools
            // that are used only elsewhere.
            if (T.HoleCount == 0 || !T.UsedInPair[static_cast<std::size_t>(Pair)])
                continue;
            // Each tool starts afresh from (0, 0), so its travel includes the move from there to
            // its first hole.
            W.LastX = 0;
            W.LastY = 0;
            W.FirstHoleOfTool = true;
            // Has to be set before the walk, since BucketHoles selects by it.
            CurrentToolSize = MilToUnits(Size);
            W.ToolHoleCount = 0;
            W.ToolTravel = 0;
            WriteToolSelect(T.ToolNumber);
            WriteToolHoles(Ascii, Eia);
            // Written after the walk, when the tool's count and travel are complete; duplicates
            // are in neither.
            ToolRow("T" + std::to_string(T.ToolNumber),
                FormatCoordIn(CurrentToolSize, Imperial) + " (" + FormatCoordIn(CurrentToolSize, !Imperial) + ")",
                W.ToolHoleCount, W.ToolTravel);
            LayerPairTravel += W.ToolTravel;
        }
        GrandTravel += LayerPairTravel;
        GrandHoleCount += W.LayerPairHoleCount;
        Line(ReportRule());
        ToolRow("Totals", std::string(25, ' '), W.LayerPairHoleCount, LayerPairTravel);
        WriteProgramEnd();
        // Detached before the files are moved away, so that the writer keeps no pointer to a file
        // it no longer may use.
        W.AsciiFile = nullptr;
        W.EiaFile = nullptr;
        // The two files are judged separately: one can go to the batch while the other is
        // abandoned and listed as failed.
        for (auto* F : { &AsciiFile, &EiaFile }) {
            const std::string Name = F == &AsciiFile ? AsciiName : EiaName;
            if (!(*F)->Failed() && (*F)->IsOpen()) {
                Programs.Add(std::move(*F));
                Finished.push_back(Name);
            } else {
                (*F)->Abandon();
                Result.Failed.push_back(Name);
                AbortRequested = true;
            }
        }
    }
};

} // namespace

// Pair 0 takes the plain extension and the others carry their number: pair 3 gives TX3 here and
// DR3 for the EIA file.
std::string DrillAsciiName(const std::string& DrlName, int Pair)
{
    return SetFileExtension(DrlName, Pair == 0 ? std::string("TXT") : "TX" + std::to_string(Pair));
}

std::string DrillEiaName(const std::string& DrlName, int Pair)
{
    return SetFileExtension(DrlName, Pair == 0 ? std::string("DRL") : "DR" + std::to_string(Pair));
}

// Runs the job from the chosen name, whose extension is replaced for each output file, and returns
// what was written, failed or left undrilled.
TDrillJobResult RunNcDrillJob(const std::string& ChosenName)
{
    TDrillJobResult Result;
    TJob Job(Result);
    Job.DrlName = SetFileExtension(ChosenName, "DRL");
    Job.Imperial = IsBoardImperialUnits();
    TDrillWriter& W = DrillWriter;
    // The writer is global, so the tool counts and duplicates of an earlier run must be wiped
    // before Collect adds to them.
    W = TDrillWriter {};
    W.Imperial = Job.Imperial;
    W.MinDigits = Job.Imperial ? 5 : 7;
    Result.ReportName = SetFileExtension(Job.DrlName, "DRR");
    TTimeOfDay Start;
    GetTimeOfDay(Start);
    Job.Report->Open(Result.ReportName);
    // Must come before Collect, which already uses the offset to store the positions of undrilled
    // holes.
    Job.Centred = CentredPlotOffset(Job.OffsetX, Job.OffsetY);
    Job.Collect();
    const bool AnyTool
        = std::any_of(W.Tools.begin(), W.Tools.end(), [](const TDrillTool& T) { return T.HoleCount > 0; });
    // No program is made in this case, but the report is still committed and can list holes too
    // large for any tool.
    if (!AnyTool) {
        Result.NoHoles = true;
        ShowErrorById(NoHolesText);
    } else {
        SetProgressTotal(Job.Expected);
        BeginProgress(GetStringText(ProgressTitleText) + " " + Job.DrlName, false);
        Job.Line(ReportRule());
        Job.Line(GetStringText(ReportTitleText) + " " + GetBoardTitle() + "   " + GetDateText() + "  " + GetTimeText());
        Job.Line(ReportRule());
        Job.Line("");
        int PairsUsed = 0;
        for (int Pair = 0; Pair <= 8 && !AbortRequested; ++Pair) {
            if (!Job.LayerPairUsed[static_cast<std::size_t>(Pair)])
                continue;
            ++PairsUsed;
            Job.WriteLayerPair(Pair);
        }
        // The stop is saved in the result and the flag then cleared, so that it does not reach
        // into later work.
        Result.Aborted = AbortRequested;
        AbortRequested = false;
        // With a single pair these totals would only repeat that pair's own.
        if (PairsUsed > 1) {
            Job.Line(ReportRule());
            Job.ToolRow("Totals", std::string(25, ' '), Job.GrandHoleCount, Job.GrandTravel);
        }
        // The count covers all duplicates, while the list below it stops at the writer's limit.
        if (W.DuplicateCount > 0) {
            Job.Line("");
            Job.Line("Two holes at same point : " + std::to_string(W.DuplicateCount));
            Job.Line(std::string(23, '-'));
            for (const TDrillPoint& P : W.Duplicates)
                Job.Line(std::to_string(UnitsToWholeMil(P.X)) + "," + std::to_string(UnitsToWholeMil(P.Y)));
        }
        EndProgress();
    }
    // Holes that no tool drills are listed, so that nothing is left off the board unseen.
    if (!Result.Undrilled.empty()) {
        Job.Line("");
        Job.Line("Holes not drilled (0 or above 1000 mil) : " + std::to_string(Result.Undrilled.size()));
        Job.Line(std::string(23, '-'));
        for (const TUndrilledHole& H : Result.Undrilled)
            Job.Line(std::to_string(UnitsToWholeMil(H.X)) + "," + std::to_string(UnitsToWholeMil(H.Y)) + "  "
                + FormatCoordIn(H.HoleSize, Job.Imperial));
    }
    if (!Result.NoHoles) {
        TTimeOfDay End, Elapsed;
        GetTimeOfDay(End);
        GetElapsedTime(Start, End, Elapsed);
        Job.Line("");
        Job.Line("Total Processing Time : " + FormatTimeOfDay(Elapsed));
    }
    // Comes after the last report line, because the report leaves the job here.
    Job.CommitFiles();
    // Counts holes actually written, without duplicates or undrilled ones.
    Result.HoleCount = Job.GrandHoleCount;
    Result.DuplicateCount = W.DuplicateCount;
    return Result;
}
