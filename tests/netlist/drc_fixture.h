// Boards and netlists for the rule-check tests: components with round through-hole pads and texts,
// copper by net, a fixed clock, and the report read back as lines.
#pragma once

#include "model/board.h"
#include "model/extents.h"
#include "model/units.h"
#include "services/date_time.h"
#include "tests/netlist/copper_fixture.h"
#include "tests/support/scoped_temp_dir.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Gives rule-check tests a repeatable start: a scratch directory, a frozen clock, a board titled
// inside that directory, and the design-rule checks switched on. A test builds its board in mil
// with Comp and Wire, writes a netlist beside it, and reads the report back as lines or as one
// text. The directory and the clock hook last from SetUp to TearDown, so helpers that go through
// Dir work only between the two.
class DrcTest : public CopperTest {
protected:
    void SetUp() override
    {
        CopperTest::SetUp();
        Dir = std::make_unique<ScopedTempDir>(ScopedTempDir::CurrentTestTag());
        // 26 Dec 2026, 13:05:09 at the start and at the end: the report's dates and elapsed time are fixed.
        ClockHooks.Now = [] { return std::int64_t(1'798'290'309); };
        SetBoardImperialUnits(true);
        // The title lies in the scratch directory where WriteNetlist puts BOARD.NET, so board and
        // netlist share a folder and a stem.
        CurrentBoard->Title = Dir->PathOf("BOARD.PCB");
        TDesignRules* R = GetDesignRules();
        R->GenerateReportFile = R->GenerateMarkers = 1;
        R->CheckMissingComponents = R->CheckExtraUnnamedPins = R->CheckMissingPins = R->CheckExtraPins = 1;
        R->CheckSplitNets = R->CheckClearances = R->CheckExtraNets = R->CheckExtraComponents = 1;
        R->CheckPatterns = R->CheckComponentClearances = R->SplitNetDetails = R->CheckValues = 1;
        Rules(8);
    }
    void TearDown() override
    {
        // The hook is global; left set, it would give later tests in the same program the fixed
        // time.
        ClockHooks.Now = nullptr;
        Dir.reset();
        CopperTest::TearDown();
    }

    static TCoord Mil(double M) { return MilToUnits(M); }

    // One value goes to all six object kinds; a test calls this again to replace the 8 mil from
    // SetUp.
    void Rules(double ClearanceMil)
    {
        TDesignRules* R = GetDesignRules();
        R->ArcClearance = R->FillClearance = R->PadClearance = Mil(ClearanceMil);
        R->TrackClearance = R->TextClearance = R->ViaClearance = Mil(ClearanceMil);
    }

    struct TPinAt {
        const char* Name;
        double X, Y;
    };

    // A component with 60-mil round pads and 30-mil holes at the points (in mil), its designator and
    // comment on the top overlay, and its box from its pads.
    TComponent* Comp(const std::string& Designator, const std::string& Pattern, const std::string& Comment,
        std::initializer_list<TPinAt> Pins, int Side = TopLayer)
    {
        TComponent* C = AddComponent(TComponent {});
        C->Pattern = Pattern;
        const auto Text = [&](const std::string& T) {
            TStringPrim S;
            S.Text = T;
            // A Side other than TopLayer sends both texts to the bottom overlay.
            S.Layer = Side == TopLayer ? TopOverlayLayer : BottomOverlayLayer;
            TStringPrim* P = NewString(S);
            P->Component = C;
            return P;
        };
        C->DesignatorString = Text(Designator);
        C->CommentString = Text(Comment);
        for (const TPinAt& Pin : Pins) {
            TPad P;
            P.Designator = Pin.Name;
            P.X = Mil(Pin.X), P.Y = Mil(Pin.Y);
            P.Layer = MultiLayer;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = Mil(60);
            P.HoleSize = Mil(30);
            InsertComponentPad(NewPad(P), C);
        }
        UpdateComponentExtents(C);
        C->Layer = static_cast<TLayer>(Side);
        return C;
    }

    TTrack* Wire(double X1, double Y1, double X2, double Y2, double Width = 10, int Layer = TopLayer)
    {
        return Track(Layer, Mil(X1), Mil(Y1), Mil(X2), Mil(Y2), Mil(Width));
    }

    std::string WriteNetlist(const std::string& Text, const std::string& Name = "BOARD.NET")
    {
        const std::string Path = Dir->PathOf(Name);
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the path is returned.
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }

    static std::vector<std::string> ReadLines(const std::string& Path)
    {
        std::ifstream In(Path, std::ios::binary);
        std::vector<std::string> Lines;
        std::string L;
        while (std::getline(In, L)) {
            // Binary mode leaves the CR of a CR LF pair on the line; dropping it makes both kinds
            // of line end read alike.
            if (!L.empty() && L.back() == '\r')
                L.pop_back();
            Lines.push_back(L);
        }
        return Lines;
    }

    // A file that cannot be opened gives an empty string, just as an empty file does.
    static std::string ReadText(const std::string& Path)
    {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }

    static int CountLines(const std::vector<std::string>& Lines, const std::string& Prefix)
    {
        int N = 0;
        // Searching back from position 0 can match only at the start of the line, so an indented
        // line is not counted.
        for (const std::string& L : Lines)
            N += L.rfind(Prefix, 0) == 0;
        return N;
    }

    std::unique_ptr<ScopedTempDir> Dir;
};
