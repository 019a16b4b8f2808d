// A board past what the readers take back is refused before saving, and the
// previous file stays as it was.
#include "files/board_file_io.h"
#include "files/file_services.h"
#include "model/factory.h"
#include "tests/files/files_fixture.h"

TEST_F(FilesTest, SaveRefusesMoreComponentsThanTheReadersTake)
{
    OpenBoard();
    for (int I = 0; I < 16001; ++I)
        ASSERT_NE(AddComponent(TComponent {}), nullptr);
    WriteFile(PathOf("BIG.PCB"), "previous board");
    EXPECT_FALSE(WriteBoardInFormat(PathOf("BIG.PCB"), bsf_Binary));
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(ReadFile(PathOf("BIG.PCB")), "previous board");
    ASSERT_EQ(Services->Messages.size(), 1u);
}
