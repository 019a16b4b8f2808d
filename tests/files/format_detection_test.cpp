// Format detection at open: PDIF is asked before a file is called unrecognised.
#include "files/board_file_io.h"
#include "files/file_services.h"
#include "tests/files/files_fixture.h"

TEST_F(FilesTest, APdifFileIsNotCalledUnrecognisedFirst)
{
    // Static because the importer below captures nothing, so it can't reach a local variable.
    static std::string Imported;
    BoardFormatHooks.IsPdifFile
        = [](const std::string& Name) { return ReadFile(Name).find("{ENVIRONMENT") != std::string::npos; };
    BoardFormatHooks.ImportPdif = [](const std::string& Name) {
        Imported = Name;
        return true;
    };
    const std::string Pdif = PathOf("BOARD.PDF");
    WriteFile(Pdif, "{COMPONENT PCB\n {ENVIRONMENT\n");
    OpenBoard();
    bool ViewRestored = false;
    EXPECT_EQ(LoadBoardFile(Pdif, ViewRestored), lr_Loaded);
    EXPECT_EQ(Imported, Pdif);
    EXPECT_TRUE(Messages().empty());
    // Anything else still gets the stop box.
    const std::string Other = PathOf("OTHER.TXT");
    WriteFile(Other, "hello\n");
    EXPECT_EQ(LoadBoardFile(Other, ViewRestored), lr_Failed);
    EXPECT_EQ(Messages(), std::vector<std::string> { "Unrecognised PCB File Format" });
    // The hooks outlive the test, so they are cleared before another test loads a file.
    BoardFormatHooks.IsPdifFile = nullptr;
    BoardFormatHooks.ImportPdif = nullptr;
}
