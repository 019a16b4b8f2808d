// Netlist > Netlist Compare... through the frame: two files chosen in the open dialog, the report beside
// the first one, opened in the text viewer.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/session_settings.h"
#include "shell/file_commands.h"

#include <filesystem>
#include <fstream>

namespace {

std::vector<std::vector<std::string>> Started;

bool RecordStart(const std::string& Program, const std::vector<std::string>& Arguments, std::string&)
{
    std::vector<std::string> Line { Program };
    Line.insert(Line.end(), Arguments.begin(), Arguments.end());
    Started.push_back(Line);
    return true;
}

class NetlistCompareCommandTest : public FrameTest {
protected:
    // Netlist Compare on two small files chosen in its dialogs, as a person does.
    void CompareTwoFiles()
    {
        Started.clear();
        SetProgramStarter(RecordStart);
        PostCommand(110);
        Pump();
        std::ofstream(Home / "a.net") << "(\r\nGND\r\nU1-4\r\n)\r\n";
        std::ofstream(Home / "b.net") << "(\r\nGND\r\nU1-4\r\n)\r\n";
        TInputScript* Script = TInputScript::Start();
        for (const char* Name : { "a.net", "b.net" }) {
            Script->WaitFor("FILE_OPEN");
            Script->Type(100, (Home / Name).string());
            Script->Click(IDOK);
        }
        PostCommand(202);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
        SetProgramStarter(nullptr);
    }
};

TEST_F(NetlistCompareCommandTest, TwoChosenFilesGiveTheReportInTheViewer)
{
    SessionSettings->TextReportEditorName = "viewer";
    CompareTwoFiles();
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0], (std::vector<std::string> { "viewer", (Home / "a.Rep").string() }));
    EXPECT_TRUE(std::filesystem::exists(Home / "a.Rep"));
}

// With the factory setting, which names a Windows program, the report opens in the desktop's application.
TEST_F(NetlistCompareCommandTest, TheFactoryViewerOpensTheReportThroughTheDesktop)
{
    SessionSettings->TextReportEditorName = "NotePad.exe";
    SetMessageBoxResponder([](MessageBoxKind, const std::string& Text, const std::string&) {
        ADD_FAILURE() << "unexpected message: " << Text;
        return IDOK;
    });
    CompareTwoFiles();
    SetMessageBoxResponder({});
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0], (std::vector<std::string> { "xdg-open", (Home / "a.Rep").string() }));
    EXPECT_EQ(SessionSettings->TextReportEditorName, "NotePad.exe") << "the setting keeps its value";
}

} // namespace
