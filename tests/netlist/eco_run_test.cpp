// Engineering-change files: the log written while the netlist is edited replays onto a copy of the board
// and gives the same netlist; each record kind against a small board; the log is silent during a run.
#include "netlist/eco_run.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/primitive_access.h"
#include "model/undo_journal.h"
#include "netlist/eco_log.h"
#include "netlist/net_editing.h"
#include "netlist/netlist_load.h"
#include "netlist/netlist_matching.h"
#include "netlist/unroute.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using TNetlist = std::map<std::string, std::set<std::string>>;

// A component with pads "1" to Pins, 1,000 mil apart from X.
TComponent* MakePart(const std::string& Designator, const std::string& Pattern, int Pins, TCoord X)
{
    // The part is only created here, not put on the board; MakeBoard inserts it itself, and a
    // library part is returned to the loader.
    TComponent Record;
    Record.Pattern = Pattern;
    TComponent* C = NewComponent(Record);
    TStringPrim S;
    S.Text = Designator;
    C->DesignatorString = NewString(S);
    C->DesignatorString->Component = C;
    for (int I = 1; I <= Pins; ++I) {
        TPad P;
        P.Designator = std::to_string(I);
        // Pads start one step past X: U1 at 0 has them at 10, 20 and 30 million, U2 at 50 million
        // has them at 60, 70 and 80 million, so parts made by MakeBoard do not overlap.
        P.X = X + I * 10'000'000;
        P.Y = 5'000'000;
        P.Layer = MultiLayer;
        InsertComponentPad(NewPad(P), C);
    }
    return C;
}

// Takes the place of a component library that holds one pattern, the two-pin AXIAL. Other patterns
// give null, which is how the "R8 NONE" record comes to add no part.
TComponent* MakeLibraryPart(const std::string& Pattern, const std::string& Designator, const std::string&)
{
    return Pattern == "AXIAL" ? MakePart(Designator, Pattern, 2, 0) : nullptr;
}

// The search runs on the current board, so after a second MakeBoard the same names give the pads
// of the new board.
TPad* Pin(const std::string& Designator, const std::string& Pad)
{
    return FindPadByName(FindComponentByDesignator(Designator), Pad);
}

// Runs change files against a small known board. MakeBoard builds it, WriteEco supplies the file,
// and Netlist and Components turn the result into sorted sets, so tests compare what is connected
// and not the order of the lists. The loader hooks are installed for each test and removed in
// TearDown, because they are shared by the whole program.
class EcoRunTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        TNetlistLoadHooks Hooks;
        Hooks.MakeLibraryComponent = MakeLibraryPart;
        InstallNetlistLoadHooks(Hooks);
        // Connects the log to the model's edit hooks; without it the edits in the replay test
        // would leave no records to replay.
        InstallEcoLog();
    }
    void TearDown() override
    {
        InstallNetlistLoadHooks({});
        ModelSession::TearDown();
    }

    // U1 and U2 with three pins, R1 with two; GND U1.1 U2.1 R1.1, VCC U1.3 R1.2, SIG U2.2, each net
    // chained through its nodes.
    TBoard* MakeBoard()
    {
        TBoard* B = OpenBoard();
        // InsertComponent, AddNet and Pin take no board, so the new board has to be current before
        // they are called.
        CurrentBoard = B;
        for (auto [Designator, Pins, X] :
            { std::tuple { "U1", 3, 0 }, { "U2", 3, 50'000'000 }, { "R1", 2, 100'000'000 } }) {
            TComponent* C = MakePart(Designator, Pins == 2 ? "AXIAL" : "DIP6", Pins, X);
            InsertComponent(C);
        }
        for (auto [Name, Pins] :
            { std::pair<const char*, std::vector<std::string>> { "GND", { "U1.1", "U2.1", "R1.1" } },
                { "VCC", { "U1.3", "R1.2" } }, { "SIG", { "U2.2" } } }) {
            TNet* Net = AddNet();
            Net->Name = Name;
            TNode* Previous = nullptr;
            for (const std::string& P : Pins) {
                // Splits "U1.3" into "U1" and "3"; the fixed positions need designators of exactly
                // two characters.
                TPad* Pad = Pin(P.substr(0, 2), P.substr(3));
                Pad->Net = Net;
                TNode* N = AddNodeToList(Net->NodeList);
                N->Component = Pad->Component;
                N->Pad = Pad;
                // The first node has nothing to link back to, so GND's three pins give two
                // connections, VCC's two give one, and SIG's single pin gives none. U1.2 and U2.3
                // stay without a net for the records to use.
                if (Previous) {
                    TConnection* C = AddConnectionToList(Net->ConnectionList);
                    C->Node1 = Previous;
                    C->Node2 = N;
                }
                Previous = N;
            }
        }
        return B;
    }

    // Net name and its pins, nets without nodes left out; every node and connection checked against its net.
    static TNetlist Netlist()
    {
        TNetlist Result;
        for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next)) {
            for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next)) {
                EXPECT_EQ(GetNodeRealPad(Node)->Net, N) << N->Name;
                // The entry is made with the first node, so a net emptied by a join or a deletion
                // drops out of the result even if its record is still in the list.
                Result[N->Name].insert(
                    GetComponentDesignator(Node->Component) + "." + GetNodeRealPad(Node)->Designator);
            }
            for (auto* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
                EXPECT_TRUE(GetNodeRealPad(C->Node1)->Net == N && GetNodeRealPad(C->Node2)->Net == N) << N->Name;
        }
        return Result;
    }
    static std::set<std::string> Components()
    {
        std::set<std::string> Result;
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            Result.insert(GetComponentDesignator(C) + " " + C->Pattern);
        return Result;
    }

    // Each call overwrites the same file. The texts use a bare LF, while the log itself writes CR
    // LF, so the runner has to accept both.
    std::string WriteEco(const std::string& Text)
    {
        const std::string Path = Scratch.PathOf("change.ECO");
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }

    ScopedTempDir Scratch { "eco-run-" + ScopedTempDir::CurrentTestTag() };
};

TEST_F(EcoRunTest, TheLogOfNetlistEditsReplaysOntoACopyOfTheBoard)
{
    TBoard* Edited = MakeBoard();
    const std::string Log = Scratch.PathOf("edited.ECO");
    SetEcoFileName(Log);
    SetEcoLogging(true);
    BeginUndoGroup("Edits");
    // The edits move pins step by step: U2.3 joins VCC, U1.1 goes from GND to SIG, R1.2 leaves
    // VCC, and the swap puts U1.3 in GND and U2.1 in VCC. R9.1 then joins GND, and removing U2
    // empties VCC.
    AddPadToNet(FindNetByName("VCC"), Pin("U2", "3"), FindComponentByDesignator("U2"));
    AddPadToNet(FindNetByName("SIG"), Pin("U1", "1"), FindComponentByDesignator("U1"));
    RemoveNodeFromNet(FindNodeOfPad(Pin("R1", "2")));
    SwapPinNets(Pin("U1", "3"), FindComponentByDesignator("U1"), Pin("U2", "1"), FindComponentByDesignator("U2"));
    TComponent* R9 = LoadNetlistComponent("", "AXIAL", "R9");
    ASSERT_NE(R9, nullptr);
    AddPadToNet(FindNetByName("GND"), Pin("R9", "1"), R9);
    TComponent* U2 = FindComponentByDesignator("U2");
    // The pins leave their nets while U2 is still on the board; unlinked first, it would leave
    // nodes that name a component no longer there.
    for (TPad* P = U2->PadList; P; P = static_cast<TPad*>(P->Next))
        RemoveNodeFromNet(FindNodeOfPad(P));
    UnlinkComponent(U2);
    RecordDeletion(uo_Component, U2);
    const TNetlist Expected = Netlist();
    const std::set<std::string> ExpectedParts = Components();
    // The edited board is checked against written-out values first, or a replay that repeats a
    // wrong edit would still compare equal.
    ASSERT_EQ(Expected, (TNetlist { { "GND", { "U1.3", "R1.1", "R9.1" } }, { "SIG", { "U1.1" } } }));
    ASSERT_EQ(ExpectedParts, (std::set<std::string> { "R1 AXIAL", "R9 AXIAL", "U1 DIP6" }));

    MakeBoard();
    const std::string CopyLog = Scratch.PathOf("copy.ECO");
    // The copy gets its own log name, so a record written by the replay would create this file and
    // be noticed.
    SetEcoFileName(CopyLog);
    SetEcoLogging(true);
    ASSERT_TRUE(RunEcoFileNamed(Log));
    EXPECT_EQ(Netlist(), Expected);
    EXPECT_EQ(Components(), ExpectedParts);
    // The replay does not log itself, and logging is on again afterwards.
    EXPECT_FALSE(std::filesystem::exists(CopyLog));
    EXPECT_TRUE(IsEcoLogging());
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Run ECO");
    EXPECT_NE(CurrentBoard, Edited);
}

TEST_F(EcoRunTest, EachRecordKindChangesTheBoardAsWritten)
{
    // Nets and Parts hold the whole expected board, not just the change, so a record that also
    // touches something else fails its case.
    struct TCase {
        const char* Name;
        const char* Text;
        TNetlist Nets;
        std::set<std::string> Parts;
    };
    const TNetlist Made { { "GND", { "U1.1", "U2.1", "R1.1" } }, { "VCC", { "U1.3", "R1.2" } }, { "SIG", { "U2.2" } } };
    const std::set<std::string> Parts { "R1 AXIAL", "U1 DIP6", "U2 DIP6" };
    // Names that match nothing are skipped without ending the block: in the first case U2.3 and
    // U1.1 join VCC although U9 and pad 77 do not exist. In the split case the line after *SPLIT*
    // and the pin U1.1 change nothing; only U1.2, after the *SIGNAL* line, enters the new net
    // HALF.
    const std::vector<TCase> Cases {
        { "pins join the net of the signal line, a pin of another net leaves it",
            "*REMARK* x\n*NET*\n*SIGNAL* VCC 12\nU2.3 U1.1\nU9.1 U1.77\n",
            { { "GND", { "U2.1", "R1.1" } }, { "VCC", { "U1.1", "U1.3", "U2.3", "R1.2" } }, { "SIG", { "U2.2" } } },
            Parts },
        { "a keyword line ends the block: *NET* with a blank after it is no record", "*SIGNAL* VCC 12\n*NET* \nU2.3\n",
            Made, Parts },
        { "swap records are read and ignored", "*SIGNAL* SIG 10\n*SWPGATE*\nU1.2\n*SWPPIN*\nU1.2 U1.3\n", Made, Parts },
        { "joined nets move every node, also one that no connection touches", "*JOINNETS*\nSIG GND\n",
            { { "GND", { "U1.1", "U2.1", "U2.2", "R1.1" } }, { "VCC", { "U1.3", "R1.2" } } }, Parts },
        { "a net joined from a new name adds nothing", "*JOINNETS*\nNEW GND\n", Made, Parts },
        { "delete-pin lines", "*DELPIN*\nU1.1 GND\nU2.1 GND\nR1.7 GND\n",
            { { "GND", { "R1.1" } }, { "VCC", { "U1.3", "R1.2" } }, { "SIG", { "U2.2" } } }, Parts },
        { "a split names the net of the pins that follow", "*SPLIT*\nskipped\nU1.1\n*SIGNAL* HALF\nU1.2\n",
            { { "GND", { "U1.1", "U2.1", "R1.1" } }, { "VCC", { "U1.3", "R1.2" } }, { "SIG", { "U2.2" } },
                { "HALF", { "U1.2" } } },
            Parts },
        { "renamed net", "*RENNET*\nVCC POWER\nNONAME\n",
            { { "GND", { "U1.1", "U2.1", "R1.1" } }, { "POWER", { "U1.3", "R1.2" } }, { "SIG", { "U2.2" } } }, Parts },
        { "renamed component", "*RENPART*\nR1 R7\n",
            { { "GND", { "U1.1", "U2.1", "R7.1" } }, { "VCC", { "U1.3", "R7.2" } }, { "SIG", { "U2.2" } } },
            { "R7 AXIAL", "U1 DIP6", "U2 DIP6" } },
        // The component's pins leave their nets; a net stays while another component's pin is in it.
        { "deleted component, and a record without a blank", "*DELPART*\nR1 AXIAL\n*DELPART*\nU2\n",
            { { "GND", { "U1.1", "U2.1" } }, { "VCC", { "U1.3" } }, { "SIG", { "U2.2" } } }, { "U1 DIP6", "U2 DIP6" } },
        { "added component, and one whose pattern no library holds",
            "*PART*\nR9 AXIAL\n*PART*\nR8 NONE\n*SIGNAL* SIG 1\nR9.2\n",
            { { "GND", { "U1.1", "U2.1", "R1.1" } }, { "VCC", { "U1.3", "R1.2" } }, { "SIG", { "U2.2", "R9.2" } } },
            { "R1 AXIAL", "R9 AXIAL", "U1 DIP6", "U2 DIP6" } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new board for each case keeps one record's changes out of the next comparison.
        MakeBoard();
        ASSERT_TRUE(RunEcoFileNamed(WriteEco(C.Text)));
        EXPECT_EQ(Netlist(), C.Nets);
        EXPECT_EQ(Components(), C.Parts);
    }
}

TEST_F(EcoRunTest, BrokenRecordsChangeNothing)
{
    const TNetlist Made { { "GND", { "U1.1", "U2.1", "R1.1" } }, { "VCC", { "U1.3", "R1.2" } }, { "SIG", { "U2.2" } } };
    // The texts cover a keyword at the end of the file, records cut short, a net joined to itself,
    // empty names before a blank or a dot, and control characters among the pins.
    for (const char* Text :
        { "*", "*SIGNAL*", "*SIGNAL*\n.1 U1. .. U1.1.1 \x01\x02", "*JOINNETS*", "*JOINNETS*\nGND",
            "*JOINNETS*\nGND GND\n", "*PART*", "*DELPART*", "*CHGPART*\nU1\n", "*SPLIT*\n", "*RENNET*\n GND\n",
            "*RENPART*\nU1\n", "*DELPIN*\nU1.1\n.1 GND\n", "*SIGNAL* VCC 1\nU1.1", "*SIGNAL* VCC 1\n*REMARK*\nU1.1" }) {
        SCOPED_TRACE(Text);
        MakeBoard();
        // The last two name the pin after the block ended, or without its end of line (it still counts).
        const bool Moves = std::string(Text) == "*SIGNAL* VCC 1\nU1.1";
        // The returned value is not checked, since only the state of the board matters here.
        RunEcoFileNamed(WriteEco(Text));
        const TNetlist Moved { { "GND", { "U2.1", "R1.1" } }, { "VCC", { "U1.1", "U1.3", "R1.2" } },
            { "SIG", { "U2.2" } } };
        EXPECT_EQ(Netlist(), Moves ? Moved : Made);
        // Three parts must remain, so a broken record may neither add nor delete one.
        EXPECT_EQ(Components().size(), 3u);
    }
}

TEST_F(EcoRunTest, JoinedNetsCarryTheirCopperAndAFileThatCannotBeReadChangesNothing)
{
    MakeBoard();
    TNet* Sig = FindNetByName("SIG");
    TTrack T;
    T.X1 = 0, T.Y1 = 0, T.X2 = 1'000'000, T.Y2 = 0, T.Width = 100'000, T.Layer = TopLayer;
    TTrack* Track = AddTrack(T);
    Track->Net = Sig;
    // GND must take over this width along with the track, so the joined net keeps the 15 mil set
    // for SIG.
    Sig->TrackWidth = 150'000;
    ASSERT_TRUE(RunEcoFileNamed(WriteEco("*JOINNETS*\nSIG GND\n")));
    TNet* Gnd = FindNetByName("GND");
    EXPECT_EQ(Track->Net, Gnd);
    EXPECT_EQ(Gnd->TrackWidth, 150'000);
    // Sig is still read after the join, so the test relies on the emptied net's record staying in
    // memory.
    EXPECT_EQ(Sig->NodeList, nullptr);
    EXPECT_EQ(Sig->ConnectionList, nullptr);

    const TNetlist Before = Netlist();
    // The join has marked the board as modified; clearing the mark lets the last check speak for
    // the failed run alone.
    ClearBoardModified();
    EXPECT_FALSE(RunEcoFileNamed(Scratch.PathOf("missing.ECO")));
    EXPECT_EQ(Netlist(), Before);
    EXPECT_FALSE(IsBoardModified());
}

} // namespace
