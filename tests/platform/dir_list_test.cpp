// Directory listings into list boxes: patterns, subdirectories, the selection read-back.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/dir_list.h"
#include "tests/platform/ui_test_helpers.h"
#include "tests/support/scoped_temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the list box from top to bottom, so a test can compare contents and order in one step.
std::vector<std::string> Items(HWindow dialog, int id)
{
    std::vector<std::string> items;
    for (int i = 0; i < GetDlgItemCount(dialog, id); ++i)
        items.push_back(GetDlgItemString(dialog, id, i));
    return items;
}

class DirListFixture : public ::testing::Test {
protected:
    // The names are chosen for what must not be listed: the two that begin with a dot never
    // appear, and lib/inner.pcb would appear under the root only if the listing went down into
    // subdirectories. The directory lib is made first because opening a file does not create its
    // directory.
    void SetUp() override
    {
        root = scratch.Path();
        ASSERT_FALSE(root.empty());
        fs::create_directory(root / "lib");
        fs::create_directory(root / ".hidden");
        for (const char* file : { "b.pcb", "A.PCB", "notes.txt", "lib/inner.pcb", ".secret.pcb" })
            std::ofstream(root / file) << "x";
        TDialogTemplate t
            = TemplateFrom("dialog FILES \"Files\" modeless\n  static 101 \"\"\n  listbox 102\n  listbox 103\nend\n");
        dialog = new Dialog(nullptr, t);
        ASSERT_TRUE(dialog->Create());
        h = dialog->Handle();
    }
    void TearDown() override
    {
        DestroyWindow(h);
        PumpMessages();
    }
    // A member, so the files stay until the dialog has been destroyed in TearDown.
    ScopedTempDir scratch { "dirlist" };
    fs::path root;
    Dialog* dialog = nullptr;
    HWindow h = 0;
};

} // namespace

TEST(DirList, PatternsMatchWithoutRegardToCase)
{
    struct Case {
        const char* Name;
        const char* Pattern;
        bool Match;
    };
    const Case cases[] = {
        { "board.pcb", "*.PCB", true },
        { "board.pcb.bak", "*.PCB", false },
        { "README", "*.*", true },
        { "r12.net", "r??.NET", true },
        { "r1.net", "r??.net", false },
        { "x", "*", true },
        { "abc", "a*c*", true },
        { "abd", "a*c", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFilePattern(c.Name, c.Pattern), c.Match) << c.Name << " " << c.Pattern;
}

TEST_F(DirListFixture, ListsMatchingFilesThenSubdirectoriesAndShowsTheDirectory)
{
    std::string directory, pattern;
    // The path is split at its last slash: the directory goes to the static 101 and to directory,
    // without a slash at its end, and the rest is the pattern.
    ASSERT_TRUE(DlgDirList(h, (root / "*.PCB").string(), 102, 101, DDL_DIRECTORY, &directory, &pattern));
    EXPECT_EQ(Items(h, 102), (std::vector<std::string> { "A.PCB", "b.pcb", "[..]", "[lib]" }));
    EXPECT_EQ(directory, root.string());
    EXPECT_EQ(pattern, "*.PCB");
    EXPECT_EQ(GetDlgItemText(h, 101), root.string());

    // The slash at the end gives a directory with no pattern. DDL_EXCLUSIVE leaves out the
    // ordinary files, so inner.pcb is missing. Id 0 means that no static shows the path.
    ASSERT_TRUE(DlgDirList(h, (root / "lib").string() + "/", 103, 0, DDL_DIRECTORY | DDL_EXCLUSIVE));
    EXPECT_EQ(Items(h, 103), (std::vector<std::string> { "[..]" }));
    // Without a pattern all file types are listed, and without flags there are no bracketed
    // entries.
    ASSERT_TRUE(DlgDirList(h, root.string(), 103, 0, 0));
    EXPECT_EQ(Items(h, 103), (std::vector<std::string> { "A.PCB", "b.pcb", "notes.txt" }));
}

TEST_F(DirListFixture, MissingDirectoryChangesNothing)
{
    // Fills both controls first, so that the refused call below has something it could spoil.
    ASSERT_TRUE(DlgDirList(h, (root / "*.pcb").string(), 102, 101, 0));
    EXPECT_FALSE(DlgDirList(h, (root / "nowhere" / "*.pcb").string(), 102, 101, DDL_DIRECTORY));
    EXPECT_EQ(Items(h, 102).size(), 2u);
    EXPECT_EQ(GetDlgItemText(h, 101), root.string());
}

TEST_F(DirListFixture, SelectionReadsBackDirectoriesAndFiles)
{
    ASSERT_TRUE(DlgDirList(h, (root / "*.pcb").string(), 102, 0, DDL_DIRECTORY));
    // Starts with a text so that the first call, made with nothing selected, is seen to clear it.
    std::string selected = "old";
    EXPECT_FALSE(DlgDirSelect(h, 102, selected));
    EXPECT_EQ(selected, "");
    // The entries are A.PCB, b.pcb, [..] and [lib], so index 3 is the subdirectory. It is read
    // back without brackets and with a slash, ready to be put before a pattern.
    SetDlgItemCurSel(h, 102, 3);
    EXPECT_TRUE(DlgDirSelect(h, 102, selected));
    EXPECT_EQ(selected, "lib/");
    SetDlgItemCurSel(h, 102, 1);
    // A file also gives false. The text tells the cases apart: it is the name for a file and empty
    // when nothing is selected.
    EXPECT_FALSE(DlgDirSelect(h, 102, selected));
    EXPECT_EQ(selected, "b.pcb");
}
