// The resource script reader: menus, accelerators, dialog templates, string tables and the embedded files.
#include <gtest/gtest.h>

#include "resources/resource_script.h"

#include <string>

namespace {

// Feeds small scripts to the resource parsers and compares the menus, accelerators, dialogs,
// strings and error texts they yield with literal values. Many tests go through Parse, which fills
// a fresh script and, unless the caller passes Errors, fails the test when the parser reports
// anything. Parsing and the duplicate check are separate steps: ParseResourceScript adds to the
// script it is given, so several texts can be gathered before CheckResourceScript compares them.
// For damaged input the results are ignored, and it is enough that the parsers return.
TResourceScript Parse(const std::string& Text, TResourceErrors* Errors = nullptr)
{
    TResourceScript Script;
    TResourceErrors Found = ParseResourceScript(Text, "test.txt", Script);
    // The streamed Found.front() is evaluated only when the expectation fails, so it is not called
    // on an empty list.
    if (Errors)
        *Errors = Found;
    else
        EXPECT_TRUE(Found.empty()) << Found.front();
    return Script;
}

} // namespace

TEST(ResourceScript, EveryEmbeddedResourceLoadsWithoutErrorOrDuplicate)
{
    // ADD_FAILURE does not stop the loop, so one run reports every problem in the list.
    for (const std::string& Error : CheckEmbeddedResources())
        ADD_FAILURE() << Error;
}

TEST(ResourceScript, ReadsMenuTreeWithFlags)
{
    // In a raw string \" and \t reach the parser as two characters each, so the comparisons below
    // also prove that the parser decodes the escapes itself.
    TResourceScript Script = Parse(R"(
# the file menu
menu 1
  popup "&File"
    item 110 "&New"
    separator
    popup "R&un"
      item 113 "&Run..." grayed
    end
    item 331 "Bottom \"Overlay\"" break checked
  end
  popup "&Edit"
    item 99 "&Undo\tAlt+BkSp"
  end
end
)");
    ASSERT_EQ(Script.Menus.size(), 1u);
    const TMenuResource& Menu = Script.Menus[0];
    EXPECT_EQ(Menu.Id, "1");
    ASSERT_EQ(Menu.Items.size(), 2u);
    const TMenuItemResource& File = Menu.Items[0];
    EXPECT_EQ(File.Text, "&File");
    EXPECT_EQ(File.Flags, mif_Popup);
    // The separator takes a place of its own and the nested popup counts once, which gives New,
    // separator, Run popup and Bottom.
    ASSERT_EQ(File.Items.size(), 4u);
    EXPECT_EQ(File.Items[0].Command, 110);
    EXPECT_EQ(File.Items[1].Flags, mif_Separator);
    EXPECT_EQ(File.Items[2].Items.at(0).Flags, mif_Grayed);
    EXPECT_EQ(File.Items[3].Text, "Bottom \"Overlay\"");
    EXPECT_EQ(File.Items[3].Flags, mif_Break | mif_Checked);
    EXPECT_EQ(Menu.Items[1].Items.at(0).Text, "&Undo\tAlt+BkSp");
    // The second argument is not a command number: 1 gives the item whose command is 110, and 5
    // gives null.
    EXPECT_EQ(FindPopupItem(Menu, 1)->Command, 110);
    EXPECT_EQ(FindPopupItem(Menu, 5), nullptr);
}

TEST(ResourceScript, ReadsAcceleratorsByCharacterAndKey)
{
    TResourceScript Script = Parse(R"(
accelerators HotKeys1
  char 21 99
  char 'A' 284
  key Backspace 99 alt
  key F4 24337 shift
  key Numpad2 100
  key Insert 29 ctrl
end
)");
    ASSERT_EQ(Script.Accelerators.size(), 1u);
    const auto& E = Script.Accelerators[0].Entries;
    ASSERT_EQ(E.size(), 6u);
    EXPECT_TRUE(E[0].IsChar);
    // A char entry takes a number or a quoted character: 21 is stored as it stands, 'A' as its
    // character code.
    EXPECT_EQ(E[0].Code, 21);
    EXPECT_EQ(E[1].Code, 'A');
    EXPECT_EQ(E[2].Code, rk_Back);
    EXPECT_TRUE(E[2].Alt);
    // Function keys are numbered consecutively from rk_F1, so F4 is rk_F1 + 3; the numpad digits
    // follow rk_Numpad0 in the same way.
    EXPECT_EQ(E[3].Code, rk_F1 + 3);
    EXPECT_TRUE(E[3].Shift);
    EXPECT_EQ(E[4].Code, rk_Numpad0 + 2);
    EXPECT_TRUE(E[5].Ctrl);
    EXPECT_EQ(E[5].Command, 29);
}

TEST(ResourceScript, ReadsDialogTemplateWithContainers)
{
    TResourceScript Script = Parse(R"(
dialog STATUS "" size 582 16 modeless child
  edit 101 "abc" limit 80 uppercase label "Name"
  group 102 "Options" columns 2
    radio 104 "&Mil" group
    radio 105 "M&m"
  end
  more
    listbox 106 multicolumn sorted
    combo 107 editable
  end
  static -1 "one"
  static -1 "two"
  button 1 "OK" default
end
)");
    ASSERT_EQ(Script.Dialogs.size(), 1u);
    const TDialogTemplate& D = Script.Dialogs[0];
    EXPECT_EQ(D.Name, "STATUS");
    EXPECT_EQ(D.Width, 582);
    EXPECT_EQ(D.Height, 16);
    EXPECT_TRUE(D.Modeless);
    EXPECT_TRUE(D.Child);
    // Only the outer level is counted: edit, group, more, two statics and the button. The radios,
    // the list box and the combo belong to the Children of their containers.
    ASSERT_EQ(D.Controls.size(), 6u);
    const TControlTemplate& Edit = D.Controls[0];
    EXPECT_EQ(Edit.Kind, ck_Edit);
    EXPECT_EQ(Edit.Text, "abc");
    EXPECT_EQ(Edit.Limit, 80);
    EXPECT_EQ(Edit.Label, "Name");
    EXPECT_EQ(Edit.Style, cs_UpperCase);
    EXPECT_EQ(D.Controls[1].Columns, 2);
    EXPECT_EQ(D.Controls[1].Children.at(0).Style, cs_Group);
    EXPECT_EQ(D.Controls[2].Kind, ck_More);
    // Control 106 sits inside the more block, so the search has to descend into containers.
    EXPECT_EQ(FindControlTemplate(D, 106)->Style, cs_MultiColumn | cs_Sorted);
    EXPECT_EQ(FindControlTemplate(D, 107)->Style, cs_Editable);
    EXPECT_EQ(FindControlTemplate(D, 1)->Style, cs_Default);
    // Both statics carry -1, an id that may repeat, so looking it up answers null instead of
    // picking one of them.
    EXPECT_EQ(FindControlTemplate(D, -1), nullptr);
}

TEST(ResourceScript, ErrorsNameFileAndLineAndDropOnlyTheBadResource)
{
    struct TCase {
        const char* Text;
        const char* Error;
    };
    const TCase Cases[] = {
        { "menu 1\n  item x \"a\"\nend\n", "test.txt:2: an item needs a command number" },
        { "menu 1\n  popup \"a\"\n    item 1 \"b\"\n", "test.txt:2: popup \"a\" has no end" },
        { "menu 1\n  item 5 \"open\nend\n", "test.txt:2: text without its closing quote" },
        { "menu 1\n  item 5 \"a\" shiny\nend\n", "test.txt:2: unknown menu flag \"shiny\"" },
        { "accelerators T\n  key Hyper 5\nend\n", "test.txt:2: unknown key \"Hyper\"" },
        { "accelerators T\n  char 300 5\nend\n", "test.txt:2: character code out of range" },
        { "accelerators T\n  char 8 5 ctrl\nend\n", "test.txt:2: a character entry takes no modifiers" },
        { "dialog D \"c\"\n  slider 1\nend\n", "test.txt:2: unknown control kind \"slider\"" },
        { "dialog D \"c\" size 0 5\nend\n", "test.txt:1: size needs a width and a height" },
        { "dialog D \"c\"\n  check 1 \"a\" default\nend\n", "test.txt:2: only a button can be the default" },
        { "dialog D \"c\"\n  edit 1 \"\" limit -4\nend\n", "test.txt:2: limit needs a number" },
        { "window X\nend\n", "test.txt:1: unknown resource kind \"window\"" },
    };
    for (const TCase& Case : Cases) {
        TResourceErrors Errors;
        // The good menu follows the broken text directly. In the second case the popup is still
        // open there, so the parser has to start afresh at the menu line and not take the good
        // menu's end for the popup's.
        std::string Text = std::string(Case.Text) + "menu GOOD\n  item 1 \"x\"\nend\n";
        TResourceScript Script = Parse(Text, &Errors);
        // Stops here when there is no error, because Errors[0] is read next.
        ASSERT_FALSE(Errors.empty()) << Case.Text;
        // With position 0, rfind can match only at the start, so this is a prefix test and the
        // message may go on after the expected part.
        EXPECT_EQ(Errors[0].rfind(Case.Error, 0), 0u) << Errors[0];
        bool GoodKept = false;
        for (const TMenuResource& M : Script.Menus) {
            EXPECT_NE(M.Id, "1") << "a menu with an error is left out";
            GoodKept = GoodKept || M.Id == "GOOD";
        }
        EXPECT_TRUE(GoodKept) << Case.Text;
    }
}

TEST(ResourceScript, DuplicateNamesControlIdsAndStringIdsAreErrors)
{
    TResourceScript Script;
    // Parsing alone accepts the repeated control id 5; the clash comes out in CheckResourceScript.
    EXPECT_TRUE(ParseResourceScript("dialog A \"a\"\n  group 5 \"g\"\n    check 5 \"x\"\n  end\n  static -1 \"l\"\n"
                                    "  static -1 \"m\"\nend\nmenu 1\nend\n",
        "one.txt", Script)
                    .empty());
    // Goes into the same Script as one.txt, so both files' resources are compared with each other.
    EXPECT_TRUE(ParseResourceScript("dialog A \"b\"\nend\nmenu 1\nend\n", "two.txt", Script).empty());
    TResourceErrors Clashes = CheckResourceScript(Script);
    // Three clashes and no more: the two statics with id -1 do not count as one.
    ASSERT_EQ(Clashes.size(), 3u);
    EXPECT_EQ(Clashes[0], "two.txt:3: menu 1 is already defined in one.txt:8");
    EXPECT_EQ(Clashes[1], "two.txt:1: dialog A is already defined in one.txt:1");
    EXPECT_EQ(Clashes[2], "one.txt:3: control id 5 of dialog A is already used on line 2");

    std::map<int, std::string> Strings;
    EXPECT_TRUE(
        ParseStringResource("# c\n5 \"five # not a comment\"\n\n6 \"say \\\"hi\\\"\"\n", "a.txt", Strings).empty());
    EXPECT_EQ(Strings.at(5), "five # not a comment");
    EXPECT_EQ(Strings.at(6), "say \"hi\"");
    TResourceErrors Errors = ParseStringResource("5 \"again\"\nx \"bad\"\n", "b.txt", Strings);
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[0], "b.txt:1: string 5 is already defined");
    EXPECT_EQ(Strings.at(5), "five # not a comment");
    EXPECT_EQ(Errors[1].rfind("b.txt:2:", 0), 0u);
}

TEST(ResourceScript, DamagedScriptsGiveErrorsNotCrashes)
{
    const std::string good = "menu 1\n  popup \"&File\"\n    item 110 \"&New\" grayed\n  end\nend\n"
                             "accelerators K\n  char 'A' 5\n  key F4 6 shift\nend\n"
                             "dialog D \"c\" size 10 10\n  group 5 \"g\" columns 2\n    radio 6 \"r\" group\n  end\n"
                             "  more\n    edit 7 \"\" limit 4 label \"x\"\n  end\nend\n";
    // A fixed seed with wrapping 32-bit arithmetic gives the same damage in each run, so a failure
    // can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    const char noise[] = "\"'\\#\n end 0-9x";
    for (int round = 0; round < 1000; ++round) {
        std::string text = good;
        for (int edits = 1 + next() % 4; edits > 0; --edits) {
            std::size_t at = next() % text.size();
            switch (next() % 3) {
            case 0:
                // erase stops at the end of the text, so a count of up to 6 is valid even at the
                // last character.
                text.erase(at, 1 + next() % 6);
                break;
            case 1:
                // The - 1 leaves out the closing zero byte of the noise array.
                text.insert(at, 1, noise[next() % (sizeof noise - 1)]);
                break;
            default:
                text[at] = noise[next() % (sizeof noise - 1)];
                break;
            }
            // The text's size is the divisor when the next position is drawn, so it must stay
            // above zero.
            if (text.empty())
                text = "x";
        }
        TResourceScript script;
        ParseResourceScript(text, "damaged.txt", script);
        CheckResourceScript(script);
        std::map<int, std::string> strings;
        ParseStringResource(text, "damaged.txt", strings);
    }
}

TEST(ResourceScript, KeyNames)
{
    EXPECT_EQ(AcceleratorKeyCode("F12"), rk_F1 + 11);
    // F12 is the last function key accepted, and 0 is the answer for an unknown name. Letters
    // count only as capitals.
    EXPECT_EQ(AcceleratorKeyCode("F13"), 0);
    EXPECT_EQ(AcceleratorKeyCode("Q"), 'Q');
    EXPECT_EQ(AcceleratorKeyCode("q"), 0);
    EXPECT_EQ(AcceleratorKeyCode("PageDown"), rk_Next);
}
