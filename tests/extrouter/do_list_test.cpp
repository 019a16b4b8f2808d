// The do list's step-list frame and do script: exact lines, round trips and damaged files.
#include <gtest/gtest.h>

#include "extrouter/do_list.h"
#include "services/services.h"
#include "tests/support/scoped_temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Resets the current steps first, so that an entry does not depend on what an earlier test left in
// them. The result is dereferenced unchecked: Code must be one that MakeDoListEntry accepts, which
// 0 and 52 are not.
TDoListEntry Entry(int Code)
{
    ResetCurrentSteps();
    return *MakeDoListEntry(Code);
}

std::string Frame(const TDoList& List)
{
    std::ostringstream File;
    WriteDoList(File, List);
    return File.str();
}

} // namespace

TEST(DoList, FrameHoldsCountCodesNamesAndSections)
{
    // The count comes first, then a code line and a name line for each entry. Route has settings,
    // so its section name and three values follow, while quit has none and ends after its name.
    EXPECT_EQ(Frame({ Entry(32), Entry(28) }), "2\r\n32\r\nroute\r\n[ADRoute]\r\n25\r\n1\r\n0\r\n28\r\nquit\r\n");
    EXPECT_EQ(Frame({}), "0\r\n");
    EXPECT_EQ(Frame({ Entry(5), Entry(7), Entry(11), Entry(28), Entry(41) }),
        "5\r\n5\r\ncenter\r\n7\r\ncheck\r\n11\r\ncritic\r\n28\r\nquit\r\n41\r\nstop\r\n");
    EXPECT_EQ(Entry(29).Name, "read_wire");
    EXPECT_FALSE(MakeDoListEntry(0).has_value());
    EXPECT_FALSE(MakeDoListEntry(52).has_value());
}

TEST(DoList, ListReadsBackWithEveryEntryNameAndValue)
{
    TDoList List;
    // Codes start at 1 and indexes at 0, so List[32] below is the entry of code 33.
    for (int Code = 1; Code <= CommandKindCount; ++Code)
        List.push_back(Entry(Code));
    List[32].Step->SetText("Name", "[Font]"); // a text that looks like a settings section
    List[32].Step->Set("Value", -12.5);
    List[0].Step->SetText("Components", "U1 U2");
    // The line after the list must stay unread: End has to equal the length of the frame alone, so
    // that a caller can go on from there.
    std::stringstream File(Frame(List) + "[After]\r\n");
    // Starts with an entry in it, so that the comparison also shows that reading replaces the old
    // contents.
    TDoList Back { Entry(9) };
    ClearIOResult();
    std::streamoff End = 0;
    EXPECT_TRUE(ReadDoList(File, Back, &End));
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(Back, List);
    EXPECT_EQ(static_cast<std::size_t>(End), Frame(List).size());
}

TEST(DoList, DamagedFilesKeepTheSoundEntriesAndSayTheyWereDamaged)
{
    struct TCase {
        std::string Text;
        bool Sound;
        std::vector<int> Codes;
    };
    // In the fourth case "abc" stands where clean's section needs a value. Clean is dropped and
    // reading stops there, so the stop entry after it is not kept either.
    const TCase Cases[] = {
        { "0\r\n", true, {} },
        { "3\r\n28\r\nquit\r\n99\r\nbogus\r\n41\r\nstop\r\n", true, { 28, 41 } }, // unknown code passed over
        { "3\r\n28\r\nquit\r\n0\r\n\r\n41\r\nstop\r\n", true, { 28 } }, // a code of 0 ends the list
        { "4\r\n28\r\nquit\r\n9\r\nclean\r\n[ADClean]\r\nabc\r\n41\r\nstop\r\n", false, { 28 } },
        { "5\r\n28\r\nquit\r\n", false, { 28 } }, // cut short
        { "x\r\n", false, {} },
        { "", false, {} },
    };
    for (const TCase& Case : Cases) {
        std::istringstream File(Case.Text);
        TDoList List { Entry(9) };
        ClearIOResult();
        EXPECT_EQ(ReadDoList(File, List), Case.Sound) << Case.Text;
        EXPECT_EQ(IOResult() == 0, Case.Sound) << Case.Text;
        std::vector<int> Codes;
        for (const TDoListEntry& E : List)
            Codes.push_back(E.Kind);
        EXPECT_EQ(Codes, Case.Codes) << Case.Text;
    }
}

// A real beyond what the router can use is repaired where the list is read, so that the do text's
// whole numbers stay in range; values inside keep their digits and are not reported.
TEST(DoList, RealsOutOfRangeAreRepairedWhereTheListIsRead)
{
    struct TCase {
        const char* Kind;
        const char* Limit;
        bool Repaired;
        const char* DoText;
    };
    // The repair clamps to 999990000 with the sign kept, and that value itself still counts as in
    // range. 2.5 is not repaired, though the via text shows it as a whole number.
    const TCase Cases[] = {
        { "0", " 1.70000000000000E+0038", true, "limit via 999990000\r\n" },
        { "1", "2e20", true, "limit cross 999990000\r\n" },
        { "2", "-1.7e38", true, "limit bend -999990000\r\n" },
        { "3", "-3.0e9", true, "limit way -999990000.000000\r\n" },
        { "0", " 2.50000000000000E+0000", false, "limit via 2\r\n" },
        { "2", "999990000", false, "limit bend 999990000\r\n" },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Limit);
        std::istringstream File(
            std::string("1\r\n24\r\nlimit\r\n[ADLimit]\r\n") + Case.Kind + "\r\n" + Case.Limit + "\r\n");
        TDoList List;
        // Starts as the opposite of the expected answer, so the read has to set it in both
        // directions.
        bool Repaired = !Case.Repaired;
        ClearIOResult();
        EXPECT_TRUE(ReadDoList(File, List, nullptr, &Repaired));
        EXPECT_EQ(Repaired, Case.Repaired);
        ASSERT_EQ(List.size(), 1u);
        std::ostringstream Do;
        WriteEntryDoText(Do, List[0]);
        EXPECT_EQ(Do.str(), Case.DoText);
    }
}

TEST(DoList, ACountAboveTheListSizeKeepsOneThousandEntries)
{
    std::string Text = "1500\r\n";
    for (int I = 0; I < 1500; ++I)
        Text += "28\r\nquit\r\n";
    std::istringstream File(Text);
    TDoList List;
    // Cutting the list at the limit is not damage: the read still succeeds.
    EXPECT_TRUE(ReadDoList(File, List));
    EXPECT_EQ(List.size(), MaxDoListEntries);
    // Here the input ends after one entry, so the read fails, yet that entry replaces the thousand
    // from before.
    std::istringstream Huge("999999999\r\n28\r\nquit\r\n");
    EXPECT_FALSE(ReadDoList(Huge, List));
    EXPECT_EQ(List.size(), 1u);
    ClearIOResult();
    // The writer applies the same limit, and the count line gives what is written, 1000, not 1200.
    TDoList Many(1200, Entry(28));
    EXPECT_TRUE(Frame(Many).starts_with("1000\r\n"));
}

TEST(DoList, ScriptHoldsTheHeaderAndEveryEntrysDoText)
{
    const ScopedTempDir Temp(ScopedTempDir::CurrentTestTag());
    const auto& Dir = Temp.Path();
    const std::string Name = (Dir / "board.ado").string();
    auto Read = [&] {
        // Binary mode keeps each CR LF as it stands in the file.
        std::ifstream In(Name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    };
    ASSERT_TRUE(WriteDoListScript({}, Name));
    EXPECT_EQ(Read(), "#KESTRA TREMOLAN DO FILE 1.0\r\n");
    TDoListEntry Wire = Entry(29);
    Wire.Step->SetText("FileName", "old.w");
    // Five entries give four lines after the header, so one of them adds no text. Route's third
    // value, 0 in the frame, is not in its do text.
    ASSERT_TRUE(WriteDoListScript({ Entry(32), Wire, Entry(37), Entry(10), Entry(28) }, Name));
    EXPECT_EQ(
        Read(), "#KESTRA TREMOLAN DO FILE 1.0\r\nroute 25 1\r\nread wire old.w\r\nset update_interval -1\r\nquit\r\n");
    EXPECT_FALSE(WriteDoListScript({}, (Dir / "missing" / "x.ado").string()));
    // Drops any error left by the failed write, so that it cannot reach a later test.
    ClearIOResult();
}
