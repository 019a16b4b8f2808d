// The maze router's board tests: a generated routing board routed by the maze and smoothing passes in a
// full routing run, checked by the batch design-rule check, with the maze's module state put back.
#pragma once

#include "autoroute/cell_map.h"
#include "autoroute/maze_pass.h"
#include "autoroute/pass_driver.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "netlist/design_rule_check.h"
#include "netlist/netlist_export.h"
#include "tests/autoroute/route_fixture.h"
#include "tests/support/board_generator.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

class MazeRouteTest : public RouteTest {
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        ResetMazeTableState();
        RoutePassEngines = BuiltRoutePassEngines();
    }
    // A new empty board in place of the fixture's, with the generated board's router set-up to come.
    void FreshBoard()
    {
        DisposeBoard(Board);
        Board = NewBoard();
        ResetMazeTableState();
        ResetRouteRunState();
        InitClearanceKernel();
    }
    // The maze and smoothing passes alone, after the generator has set the board's layers up.
    void MazeOnly()
    {
        TRouterSetup& S = *GetRouterSetup();
        S.PreRouter = S.SmdStringer = S.MemoryPass = S.LineProbe = S.SmdFanOut = S.MiterCorners = 0;
        S.MazePass = S.SmoothPass = 1;
        S.MazePasses = 2;
        S.SmoothPasses = 1;
        S.OutputFileName.clear();
        SetBoardTitle(Dir.PathOf("MAZE.PCB"));
        TDesignRules& R = *GetDesignRules();
        R.TrackClearance = R.PadClearance = R.ViaClearance = R.ArcClearance = R.FillClearance = R.TextClearance
            = Mil(10);
    }
    void TearDown() override
    {
        ResetMazeTableState();
        RoutePassEngines = BuiltRoutePassEngines();
        RouteTest::TearDown();
    }
    static void ResetMazeTableState()
    {
        FreeCellMap();
        InitCellMapUnit();
        InitMazeTables();
        ResetMazePassState();
        MazeBuild = TMazeBuildValues {};
        SearchTouched = TTouchedCells {};
        MarkedConnection = nullptr;
        MazeRouteNet = nullptr;
    }

    // Runs Route All's passes with the log written into the test's directory.
    void RouteEverything()
    {
        MazeOnly();
        std::filesystem::remove(Dir.PathOf("MAZE.LOG"));
        Fake.AnswerFile(Dir.PathOf("MAZE.LOG"));
        RunAutorouterPasses();
    }
    int Connections(bool RoutedOnly = false) const
    {
        int N = 0;
        ForEachConnection([&](TConnection* C) { N += !RoutedOnly || IsConnectionRouted(C); });
        return N;
    }
    // Clearance errors of the batch check against the board's own netlist.
    int ClearanceErrors()
    {
        const std::string Net = Dir.PathOf("MAZE.NET"), Report = Dir.PathOf("MAZE.DRC");
        EXPECT_TRUE(WriteNetlistExportFile(Net));
        TDesignRules& R = *GetDesignRules();
        const TDesignRules Saved = R;
        R = TDesignRules {};
        R.TrackClearance = Saved.TrackClearance, R.PadClearance = Saved.PadClearance;
        R.ViaClearance = Saved.ViaClearance, R.ArcClearance = Saved.ArcClearance;
        R.FillClearance = Saved.FillClearance, R.TextClearance = Saved.TextClearance;
        R.CheckClearances = 1;
        R.GenerateReportFile = 1;
        EXPECT_TRUE(RunDesignRuleCheckOn(Net, Report).ReportWritten);
        R = Saved;
        std::ifstream In(Report);
        int N = 0;
        for (std::string L; std::getline(In, L);)
            N += L.rfind("Clearance Error", 0) == 0;
        return N;
    }
    using TCopper = std::vector<std::tuple<int, int, int, int, int, int>>;
    // Every router track and via, in a stable order.
    static TCopper Copper()
    {
        TCopper C;
        ForEachTrack([&](TTrack* T) { C.emplace_back(0, T->Layer, T->X1, T->Y1, T->X2, T->Y2); });
        ForEachVia([&](TVia* V) { C.emplace_back(1, V->LayerPair, V->X, V->Y, 0, 0); });
        std::sort(C.begin(), C.end());
        return C;
    }

    FakeServices Fake;
    ScopedTempDir Dir { ScopedTempDir::CurrentTestTag() };
};
