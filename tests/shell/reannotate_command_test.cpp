// File > Re-Annotate through the frame: the back-annotation file's prompt, the order dialog, the new
// designators and the file opened in the text viewer; Cancel in the dialog renames nothing.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "netlist/reannotate.h"
#include "shell/file_commands.h"

#include <filesystem>

namespace {

// Two components are placed on a new board, a script answers the file prompt and the order dialog,
// and the posted command runs while messages are pumped. The tests then check the designators, the
// file and Started, where RecordStart notes each program launch instead of making it.
std::vector<std::vector<std::string>> Started;

bool RecordStart(const std::string& Program, const std::vector<std::string>& Arguments, std::string&)
{
    std::vector<std::string> Line { Program };
    Line.insert(Line.end(), Arguments.begin(), Arguments.end());
    Started.push_back(Line);
    return true;
}

class ReannotateCommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Started outlives a single test, so launches noted by an earlier one are dropped here.
        Started.clear();
        SetProgramStarter(RecordStart);
        PostCommand(110);
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        SetBoardImperialUnits(true);
        SessionSettings->TextReportEditorName = "viewer";
        for (int I = 0; I < 2; ++I) {
            TComponent C;
            CopyComponentDefaults(&C);
            TComponent* Made = AddComponent(C);
            // The first part lands at 2000 mils and the second at 1000, so creation order is the
            // reverse of position order.
            Made->X1 = MilToUnits(1000 * (2 - I));
            Made->X2 = Made->X1 + MilToUnits(10);
            TStringPrim S;
            CopyStringDefaults(&S);
            S.Text = I == 0 ? "R5" : "R6";
            Made->DesignatorString = NewString(S);
            Parts.push_back(Made);
        }
    }
    void TearDown() override
    {
        SetProgramStarter(nullptr);
        // The method is a global that would carry the dialog's choice into later tests.
        ReannotateMethod = 0;
        FrameTest::TearDown();
    }
    std::vector<TComponent*> Parts;
};

TEST_F(ReannotateCommandTest, RenumbersByPositionAndShowsTheBackAnnotationFile)
{
    TInputScript* Script = TInputScript::Start();
    // The answers are queued before the command is posted, because Pump is what brings up the
    // dialogs.
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, (Home / "board").string());
    Script->Click(IDOK);
    Script->WaitFor("SETUP_ANNOTATE");
    Script->Click(101);
    Script->Click(IDOK);
    PostCommand(251);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    // R5 stands right of R6: ascending X makes R6 the first.
    EXPECT_EQ(Parts[1]->DesignatorString->Text, "R1");
    EXPECT_EQ(Parts[0]->DesignatorString->Text, "R2");
    ASSERT_EQ(Started.size(), 1u);
    // The program is the editor name from the settings; the typed name had no extension and gained
    // .WAS.
    EXPECT_EQ(Started[0], (std::vector<std::string> { "viewer", (Home / "board.WAS").string() }));
}

TEST_F(ReannotateCommandTest, CancelInTheDialogRenamesNothing)
{
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, (Home / "board").string());
    Script->Click(IDOK);
    Script->WaitFor("SETUP_ANNOTATE");
    Script->Click(IDCANCEL);
    PostCommand(251);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(Parts[0]->DesignatorString->Text, "R5");
    // The file name was already accepted in the first dialog, yet cancelling the second leaves no
    // file.
    EXPECT_FALSE(std::filesystem::exists(Home / "board.WAS"));
    EXPECT_TRUE(Started.empty());
}

} // namespace
