// Load support: counts and limits, the token reader, and number tables that
// refuse damaged record numbers.
#include <gtest/gtest.h>

#include "model/containers.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

#include <string>

namespace {

// Checks what surrounds the reading of a board: limits on counts and memory, the text counter and
// token reader, and the tables that turn record numbers into pointers. Records are entered under
// their Index, references are looked up by number, and pads without a component are held apart
// until they are resolved. Several checks and resolvers answer true for failure, while
// NumberReferencedRecords answers true for success. The tables, the hooks and the abort flag are
// shared state, so the order of calls within a test matters.
std::int64_t FreeHeap()
{
    return 260'000;
}

class LoadSupport : public ModelTest {
protected:
    void TearDown() override
    {
        // The tables and hooks outlive a test, so they are cleared here, before the base class
        // takes the model down.
        FreeRecordNumbering();
        LoadSupportHooks = TLoadSupportHooks {};
        ModelTest::TearDown();
    }
    FakeServices Fake;
};

} // namespace

TEST_F(LoadSupport, CountsLimitsAndMemory)
{
    EXPECT_EQ(EstimateLoadMemory(0, 0, 0, 0, 0, 0, 0, 0, 1000, 0), 68'400);
    // True means refused: 16000 records of a kind pass, while 16001 or a negative count do not.
    EXPECT_FALSE(CheckRecordCounts(0, 0, 0, 16000, 0, 0, 16000, 0, 0, 0));
    EXPECT_TRUE(CheckRecordCounts(0, 0, 0, 0, 0, 0, 16001, 0, 0, 0));
    EXPECT_TRUE(CheckRecordCounts(0, 0, 0, 16001, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(CheckRecordCounts(0, -1, 0, 0, 0, 0, 0, 0, 0, 0));
    LoadSupportHooks.FreeMemory = FreeHeap;
    // With 260,000 bytes reported free, needing 60,000 leaves exactly 200,000 and passes; one byte
    // more sets the abort flag and shows the message.
    CheckMemoryBeforeLoad(60'000);
    EXPECT_FALSE(AbortRequested);
    CheckMemoryBeforeLoad(60'001);
    EXPECT_TRUE(AbortRequested);
    ASSERT_EQ(Fake.MessageTexts().size(), 1u);
    EXPECT_EQ(Fake.MessageTexts()[0], "Insufficient Real memory to load file.");
}

TEST_F(LoadSupport, CountsTextBoardRecordsAndRewinds)
{
    const std::string Text = "COMP\nFT\nCT\nFV\nNETDEF\n(\nU1-1\nU1-2\nU2-1\n)\n{\nA B\n}\nPG\nFTX\n(\nU3-1\nU3-2\n";
    // Position 7 is already past COMP and FT. Both are still counted, so counting starts at the
    // beginning of the text and leaves the position there.
    TTextSource F { Text, 7 };
    CountTextBoardRecords(F);
    EXPECT_EQ(F.Position, 0u);
    EXPECT_EQ(LoadStatistics.Components, 1);
    EXPECT_EQ(LoadStatistics.Tracks, 2);
    EXPECT_EQ(LoadStatistics.Vias, 1);
    EXPECT_EQ(LoadStatistics.Nets, 1);
    // Three pins, then an unterminated list counted to the end of the file.
    EXPECT_EQ(LoadStatistics.Nodes, 5);
    EXPECT_EQ(LoadStatistics.Connections, 1);
    EXPECT_EQ(LoadStatistics.Polygons, 1);
}

TEST(LoadSupportTokens, ReadsTokensQuotesAndComments)
{
    std::string Token;
    bool LineEnded = false;
    // A quoted token keeps its quotes and its inner blank, although a blank is a delimiter. The
    // comment between the tokens is skipped.
    TTextSource F { "  PAD 'two words' {skip me} X\r\nY {never closed" };
    EXPECT_FALSE(ReadBoardFileToken(F, " \n", Token, "{", LineEnded));
    EXPECT_EQ(Token, "PAD");
    EXPECT_FALSE(ReadBoardFileToken(F, " \n", Token, "{", LineEnded));
    EXPECT_EQ(Token, "'two words'");
    EXPECT_FALSE(ReadBoardFileToken(F, " \r\n", Token, "{", LineEnded));
    EXPECT_EQ(Token, "X");
    EXPECT_TRUE(LineEnded);
    EXPECT_FALSE(ReadBoardFileToken(F, " \r\n", Token, "{", LineEnded));
    EXPECT_EQ(Token, "Y");
    // The comment runs to the end of the file: the reading ends there.
    EXPECT_TRUE(ReadBoardFileToken(F, " \r\n", Token, "{", LineEnded));
    EXPECT_EQ(Token, "");
}

TEST_F(LoadSupport, NumberTablesRefuseDamagedIndexesAndClearWhatWasEntered)
{
    ASSERT_NE(OpenBoard(), nullptr);
    ResetRecordNumbering();
    TNet Good, Negative, Huge;
    Good.Index = 16000;
    Negative.Index = -5;
    Huge.Index = 32000;
    RegisterNetNumber(&Good);
    // Both this number and the next are refused, but a single message appears; the damage flag
    // stays set until the numbering is reset.
    RegisterNetNumber(&Negative);
    RegisterNetNumber(&Huge);
    EXPECT_EQ(NetByNumber(16000), &Good);
    // 48767 finds the same net as 48767 - 32767 = 16000.
    EXPECT_EQ(NetByNumber(16000 + 32767), &Good);
    EXPECT_EQ(NetByNumber(0), nullptr);
    EXPECT_EQ(NetByNumber(16001), nullptr);
    EXPECT_EQ(NetByNumber(-5), nullptr);
    EXPECT_TRUE(RecordNumberingDamaged());
    ASSERT_EQ(Fake.MessageTexts().size(), 1u);
    EXPECT_EQ(Fake.MessageTexts()[0], "File Corruption Error");

    TNode A, B;
    A.Index = 3;
    // The two numbers lie far apart, so clearing must reach every number entered, not just the low
    // ones.
    B.Index = 9000;
    RegisterNodeNumber(&A);
    RegisterNodeNumber(&B);
    ClearNumberTable();
    EXPECT_EQ(NodeByNumber(3), nullptr);
    EXPECT_EQ(NodeByNumber(9000), nullptr);
    ResetRecordNumbering();
    EXPECT_FALSE(RecordNumberingDamaged());
}

TEST_F(LoadSupport, ResolvesNodesThroughComponentPads)
{
    ASSERT_NE(OpenBoard(), nullptr);
    ResetRecordNumbering();
    TComponent* C = AddComponent(TComponent {});
    C->Index = 2;
    RegisterComponentNumber(C);
    TPad* P = NewPad(TPad {});
    P->Index = 5;
    InsertComponentPad(P, C);
    TPad* Loose = NewPad(TPad {});
    Loose->Index = 1;
    HoldLoosePad(Loose);
    TNode N1, N2;
    N1.Index = 1, N2.Index = 2;
    // False means resolved. The arguments are the component's number and the pad's number;
    // component 0 selects the loose pads. Success also enters the node under its own number, which
    // lets the connection below find nodes 1 and 2.
    EXPECT_FALSE(ResolveNodeRefs(&N1, 2, 5));
    EXPECT_EQ(N1.Pad, P);
    EXPECT_EQ(N1.Component, C);
    EXPECT_FALSE(ResolveNodeRefs(&N2, 0, 1));
    EXPECT_EQ(N2.Pad, Loose);
    TNode N3;
    EXPECT_TRUE(ResolveNodeRefs(&N3, 2, -1));
    TConnection K;
    EXPECT_FALSE(ResolveConnectionRefs(&K, 1, 2));
    EXPECT_EQ(K.Node2, &N2);
    EXPECT_TRUE(ResolveConnectionRefs(&K, 1, 7));
    // The pad was held but never put on the board, so the test frees it.
    delete Loose;
}

TEST_F(LoadSupport, RefusesToNumberABoardItsReadersWouldReject)
{
    ASSERT_NE(OpenBoard(), nullptr);
    for (int I = 0; I < 16000; ++I)
        ASSERT_NE(AddComponent(TComponent {}), nullptr);
    // 16000 components is the most that can be numbered, starting from 1; the next one makes the
    // call refuse and request an abort.
    EXPECT_TRUE(NumberReferencedRecords());
    EXPECT_EQ(GetBoardComponentList()->Index, 1);
    ASSERT_NE(AddComponent(TComponent {}), nullptr);
    EXPECT_FALSE(NumberReferencedRecords());
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(Fake.MessageTexts().size(), 1u);
}

TEST_F(LoadSupport, ResolvesHeldReferencesAfterARead)
{
    ASSERT_NE(OpenBoard(), nullptr);
    ResetRecordNumbering();
    TNet* Net = AddNet();
    Net->Index = 1;
    RegisterNetNumber(Net);
    TConnection* Conn = AddConnectionToList(Net->ConnectionList);
    Conn->Index = 2;
    TComponent* Comp = AddComponent(TComponent {});
    TNode* Real = AddNodeToList(Net->NodeList);
    Real->Index = 1;
    Real->Component = Comp;

    TTrack T;
    T.X2 = 100;
    TTrack* Track = AddTrack(T);
    // The numbers stand for net, connection, polygon and node. No polygon has number 7, so that
    // reference ends up null.
    HoldReferenceNumbers(Track, { 1, 2, 7, 0 });
    TPad Loose;
    Loose.Layer = 1;
    TPad* Kept = NewPad(Loose);
    HoldReferenceNumbers(Kept, { 1, 0, 0, 0 });
    HoldLoosePad(Kept);
    Loose.TopShape = ShapeVirtual;
    // A virtual pad without any held references does not reach the board list, unlike the next
    // one, which names node 1.
    TPad* Dropped = NewPad(Loose);
    HoldLoosePad(Dropped);
    TPad* Virtual = NewPad(Loose);
    Virtual->Designator = "X";
    HoldReferenceNumbers(Virtual, { 1, 0, 0, 1 });
    HoldLoosePad(Virtual);
    TNode* OnVirtual = AddNodeToList(Net->NodeList);
    // This node has no component of its own; it gets one through the virtual pad, whose node
    // number leads to Real.
    OnVirtual->Pad = Virtual;

    ResolveAllReferences();
    EXPECT_EQ(Track->Net, Net);
    EXPECT_EQ(Track->RouteConnection, Conn);
    EXPECT_EQ(Track->Polygon, nullptr);
    EXPECT_EQ(Kept->Net, Net);
    // Held newest first, inserted in that order, so the board list holds them reversed.
    EXPECT_EQ(GetBoardPadList(1), Kept);
    EXPECT_EQ(Kept->Next, Virtual);
    EXPECT_EQ(Virtual->Next, nullptr);
    EXPECT_EQ(Virtual->VirtualNode, Real);
    EXPECT_EQ(Virtual->Designator, "");
    EXPECT_EQ(OnVirtual->Component, Comp);
    EXPECT_EQ(NetByNumber(1), nullptr);
}
