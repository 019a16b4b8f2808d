// The designator index: sorting (exchange-sorted short ranges, partitioned longer ones), lookups, no cap
// on its size, and the resolution of node texts with and without the index.
#include "netlist/designator_index.h"

#include "netlist/key_table.h"
#include "tests/netlist/netlist_fixture.h"

#include <algorithm>
#include <random>

namespace {

// Tests the sorted key table and the designator index that maps a component's name to the
// component, then the parsing of node texts such as "U1-14" into a component and a pad. The index
// is shared state that a test builds after placing its parts. It answers with pointers to the
// board's components, so teardown drops it before the base fixture takes the board down.
class DesignatorIndex : public NetlistTest {
protected:
    void TearDown() override
    {
        FreeDesignatorIndex();
        NetlistTest::TearDown();
    }
};

TEST(KeyTable, SortsEveryRangeSize)
{
    std::mt19937 Random(7);
    // 10 entries stay with the exchange sort, 11 are partitioned first; the rest mix both with duplicates.
    for (int Size : { 0, 1, 2, 9, 10, 11, 12, 50, 1000, 20000 }) {
        std::vector<std::string> Keys;
        // The remainder is taken before the halving, so numbers run from 0 to Size / 2. At Size 10
        // that is 0 to 5, six possible keys for ten entries, which forces duplicates.
        for (int I = 0; I < Size; ++I)
            Keys.push_back("K" + std::to_string(Random() % (Size + 1) / 2));
        std::vector<std::string> Expected = Keys;
        // Keys compare as text, not as numbers: "K10" comes before "K2".
        std::sort(Expected.begin(), Expected.end());
        SortKeyTable(Keys, [](const std::string& S) -> const std::string& { return S; });
        EXPECT_EQ(Keys, Expected) << Size;
        for (const std::string& K : Expected)
            ASSERT_NE(SearchKeyTable(Keys, K, [](const std::string& S) -> const std::string& { return S; }), nullptr);
        // "Z" sorts after every "K" key, so the search must run off the upper end and still return
        // null. For Size 0 this is the only search made, on an empty table.
        EXPECT_EQ(SearchKeyTable(Keys, "Z", [](const std::string& S) -> const std::string& { return S; }), nullptr);
    }
    // Already sorted and reverse-sorted input, the pivot's worst friends.
    std::vector<std::string> Sorted;
    // Starting at 100000 keeps each number at six digits, so text order matches numeric order and
    // the list is built already sorted.
    for (int I = 0; I < 5000; ++I)
        Sorted.push_back(std::to_string(100000 + I));
    std::vector<std::string> Reversed(Sorted.rbegin(), Sorted.rend());
    SortKeyTable(Reversed, [](const std::string& S) -> const std::string& { return S; });
    EXPECT_EQ(Reversed, Sorted);
}

TEST_F(DesignatorIndex, LookupIsExactAndCutToEightCharacters)
{
    TComponent* U1 = Part("U1");
    TComponent* Long = Part("CONNECTOR12");
    TComponent* R = Part("R1");
    BuildDesignatorIndex();
    ASSERT_TRUE(HasDesignatorIndex());
    EXPECT_EQ(DesignatorIndexCount(), 3);
    // Entries stand in sorted order, not list order: the cut name "CONNECTO" comes before "R1" and
    // "U1" although its part was made second.
    EXPECT_EQ(DesignatorIndexEntry(0).Designator, "CONNECTO");
    EXPECT_EQ(LookupDesignator("U1"), U1);
    EXPECT_EQ(LookupDesignator("u1"), nullptr);
    EXPECT_EQ(LookupDesignator("CONNECTO"), Long);
    EXPECT_EQ(LookupDesignator("R1"), R);
    // A prefix is no match: "R" must not find "R1".
    EXPECT_EQ(LookupDesignator("R"), nullptr);
    // Components numbered in list order.
    EXPECT_EQ(R->Index, 1);
    // The part made first gets the highest number, so the component list runs from newest to
    // oldest.
    EXPECT_EQ(U1->Index, 3);
    FreeDesignatorIndex();
    EXPECT_FALSE(HasDesignatorIndex());
    EXPECT_EQ(LookupDesignator("U1"), nullptr);
}

TEST_F(DesignatorIndex, GrowsPastFiveThousandComponents)
{
    for (int I = 1; I <= 6000; ++I)
        Part("C" + std::to_string(I), { { "1", 0, 0 } });
    BuildDesignatorIndex();
    EXPECT_EQ(DesignatorIndexCount(), 6000);
    TComponent* First = LookupDesignator("C1");
    ASSERT_NE(First, nullptr);
    // C1 was made first and so stands last in the list, which gives it number 6000.
    EXPECT_EQ(First->Index, 6000);
    std::string Text = "C1-1", D, P;
    TComponent* Comp = nullptr;
    TPad* Pad = nullptr;
    EXPECT_TRUE(ResolveNodeText(Text, D, P, Comp, Pad));
    EXPECT_EQ(Comp, First);
}

// Each row gives a node text, whether the index is built, and the expected outcome. A blank or
// comma separator is rewritten to a dash in the text itself, while the cuts to eight and four
// characters affect only the designator and pin handed back. Without a usable separator, both
// outputs receive the text: "U1" gives "U1" twice. A known part with an unknown pin, as in
// "U1-99", fails but still returns the component.
TEST_F(DesignatorIndex, NodeTextTable)
{
    TComponent* U1 = Part("U1", { { "14", 0, 0 }, { "ABCD", 0, 0 } });
    TComponent* Lower = Part("q2", { { "1", 0, 0 } });
    struct Case {
        std::string Text;
        bool WithIndex;
        bool Found;
        std::string Changed, Designator, Pin;
        TComponent* Comp;
        const char* PadName;
    };
    const Case Cases[] = {
        { "U1-14", true, true, "U1-14", "U1", "14", U1, "14" },
        { "U1 14", true, true, "U1-14", "U1", "14", U1, "14" },
        { "U1,14", false, true, "U1-14", "U1", "14", U1, "14" },
        { "U1-ABCDE", true, true, "U1-ABCDE", "U1", "ABCD", U1, "ABCD" }, // pin cut to 4
        { "Q2-1", true, true, "Q2-1", "Q2", "1", Lower, "1" }, // index misses on case; the walk finds it
        { "u1-14", false, true, "u1-14", "u1", "14", U1, "14" },
        { "U1-99", true, false, "U1-99", "U1", "99", U1, nullptr },
        { "U9-1", true, false, "U9-1", "U9", "1", nullptr, nullptr },
        { "-14", true, false, "-14", "-14", "-14", nullptr, nullptr }, // dash first: no pin named
        { "U1", true, false, "U1", "U1", "U1", nullptr, nullptr },
        { "LONGNAME99-1", true, false, "LONGNAME99-1", "LONGNAME", "1", nullptr, nullptr },
    };
    for (const Case& C : Cases) {
        // Rows switch the index on and off, so each one sets the state it needs instead of relying
        // on the row before.
        if (C.WithIndex)
            BuildDesignatorIndex();
        else
            FreeDesignatorIndex();
        // The outputs start with wrong but plausible values, so a failed lookup passes only if it
        // really clears the component and pad.
        std::string Text = C.Text, D = "x", P = "x";
        TComponent* Comp = U1;
        TPad* Pad = U1->PadList;
        EXPECT_EQ(ResolveNodeText(Text, D, P, Comp, Pad), C.Found) << C.Text;
        EXPECT_EQ(Text, C.Changed) << C.Text;
        EXPECT_EQ(D, C.Designator) << C.Text;
        EXPECT_EQ(P, C.Pin) << C.Text;
        EXPECT_EQ(Comp, C.Comp) << C.Text;
        EXPECT_EQ(Pad, C.PadName && C.Comp ? PadOf(C.Comp, C.PadName) : nullptr) << C.Text;
    }
}

// The index accepts two parts with one name, and the lookup may return either, since their order
// after sorting is not fixed.
TEST_F(DesignatorIndex, EqualDesignatorsFindOneOfThem)
{
    TComponent* A = Part("R1");
    TComponent* B = Part("R1");
    BuildDesignatorIndex();
    TComponent* Found = LookupDesignator("R1");
    EXPECT_TRUE(Found == A || Found == B);
    // A null component is a permitted argument and yields no pin, so a failed lookup can be passed
    // straight on.
    EXPECT_EQ(FindComponentPin(nullptr, "1"), nullptr);
}

} // namespace
