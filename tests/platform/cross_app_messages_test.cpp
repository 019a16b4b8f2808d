// Tests of the messages between programs: the private directory, the wire form, a peer in another
// process whose messages arrive in the queue, and the bounded private files.
#include <gtest/gtest.h>

#include "platform/cross_app_messages.h"
#include "platform/messages.h"
#include "recording_window.h"
#include "tests/support/scoped_temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

// POSIX leaves the declaration of this variable to the program. RunPeer passes it to posix_spawnp
// so the child keeps the test's environment.
extern char** environ;

namespace {

// A stand-in for the companion program: another process that sends one raw datagram to every
// endpoint of the directory.
void RunPeer(const std::string& Payload)
{
    // The name filter leaves other files of the directory alone. A send that fails raises an
    // exception in the script, so the interpreter exits with a non-zero status and the last check
    // of RunPeer sees it.
    std::string Script = "import os,socket,sys\n"
                         "d=sys.argv[1]\n"
                         "for n in os.listdir(d):\n"
                         "  if n.startswith('peer-') and n.endswith('.sock'):\n"
                         "    s=socket.socket(socket.AF_UNIX,socket.SOCK_DGRAM)\n"
                         "    s.sendto(sys.argv[2].encode('latin-1'),os.path.join(d,n))\n";
    std::string Dir = GetPeerDirectoryPath();
    // After -c the interpreter counts its arguments from the directory, so Dir is sys.argv[1] and
    // Payload is sys.argv[2]. Arguments are zero-terminated, so a payload with a zero byte inside
    // would be cut there. The null pointer ends the list.
    const char* Argv[] = { "python3", "-c", Script.c_str(), Dir.c_str(), Payload.c_str(), nullptr };
    pid_t Pid = 0;
    // A failed ASSERT returns from this helper only. The calling test is marked as failed but runs
    // on.
    ASSERT_EQ(posix_spawnp(&Pid, "python3", nullptr, nullptr, const_cast<char**>(Argv), environ), 0);
    int Status = 0;
    // Waiting for the exit also orders the test: the script's sends are finished when RunPeer
    // returns, so Collect need not allow for the start of the interpreter.
    waitpid(Pid, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}

// Lets the toolkit deliver the socket's readiness, then takes the messages for Window.
std::vector<Message> Collect(HWindow Window, int Milliseconds = 500)
{
    // Returns as soon as one round has taken something, so a test that expects a message rarely
    // waits long. A test that expects none pays the full Milliseconds.
    std::vector<Message> Got;
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < Milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Message Msg;
        // The range admits just the two private messages, 0x30D6 and 0x30D7. Others stay in the
        // queue. The loop empties what is there, so two messages that arrived together are both
        // returned.
        while (PeekMessage(Msg, Window, 0x30D6, 0x30D7, PM_REMOVE))
            Got.push_back(Msg);
        if (!Got.empty())
            break;
    }
    return Got;
}

// Gives each test its own runtime directory through XDG_RUNTIME_DIR, so the endpoints and private
// files of a test never mix with those of the user's session.
class PeerLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RuntimeDir = std::make_unique<ScopedTempDir>("run");
        Runtime = RuntimeDir->Path();
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may not survive the change.
        if (const char* Old = std::getenv("XDG_RUNTIME_DIR"))
            SavedRuntime = Old;
        ::setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
    }
    void TearDown() override
    {
        // The link stops before its directory is removed, and also after tests that never started
        // it or whose start was refused.
        StopPeerLink();
        RuntimeDir.reset();
        ::setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
    }
    // Held by pointer so that TearDown can remove the directory at a chosen moment, after the link
    // has stopped, and not only when the fixture dies.
    std::unique_ptr<ScopedTempDir> RuntimeDir;
    std::filesystem::path Runtime;
    std::string SavedRuntime;
};

TEST_F(PeerLinkTest, DirectoryIsPrivateAndRefusedWhenOthersCanEnter)
{
    std::string Dir = GetPeerDirectoryPath();
    ASSERT_FALSE(Dir.empty());
    struct stat S { };
    ASSERT_EQ(::lstat(Dir.c_str(), &S), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may do everything,
    // group and others nothing.
    EXPECT_EQ(S.st_mode & 0777, 0700u);
    ::chmod(Dir.c_str(), 0755);
    // The same call gave a path a moment ago, so the permissions are examined again on a later
    // call and an earlier good answer is not reused.
    EXPECT_EQ(GetPeerDirectoryPath(), "");
    EXPECT_FALSE(StartPeerLink(1));
    ::chmod(Dir.c_str(), 0700);
    // A link in place of the directory is not followed.
    std::filesystem::remove_all(Dir);
    // Dir ends with a slash, which is cut off to name the link itself. The link leads to a
    // directory that exists, so the refusal is not due to a missing target.
    std::filesystem::create_directory_symlink(Runtime, Dir.substr(0, Dir.size() - 1));
    EXPECT_EQ(GetPeerDirectoryPath(), "");
}

// Encodes and decodes a message, then tries lines that differ from the accepted form in small
// ways, then the extreme values that must still be read.
TEST(PeerMessageTest, WireFormIsOneBoundedLineOfTheTwoMessages)
{
    std::string Line = EncodePeerMessage(0x30D7, 0xFF06, 1200);
    std::uint32_t Id = 0;
    WParam W = 0;
    LParam L = 0;
    ASSERT_TRUE(DecodePeerMessage(Line.data(), Line.size(), Id, W, L));
    EXPECT_EQ(Id, 0x30D7u);
    EXPECT_EQ(W, 0xFF06u);
    EXPECT_EQ(L, 1200);
    // Several entries would pass a careless reader. 4294979799 is 12503 + 4294967296 and would
    // turn into the valid id 12503 if cut to 32 bits. 18446744073709551616 is one above the
    // largest 64-bit unsigned value. The entry with a zero byte gives its length, 21, because a
    // string built from the bare literal would stop after 19 characters.
    const std::string Refused[] = {
        EncodePeerMessage(0x0111, 229, 0), // a command: nothing but the two private messages
        "KDXPEER 2 12503 1 1\n", // unknown version
        "KDXPEER 1 12503 1 1 extra\n",
        "KDXPEER 1 12503\n",
        std::string("KDXPEER 1 12503 1 1\0\n", 21),
        std::string(200, 'K'),
        "",
        // Strictly decimal: no signs where none belong, no blanks, no overflow.
        "KDXPEER 1 -12503 1 1\n",
        "KDXPEER 1 +12503 1 1\n",
        "KDXPEER 1 12503 -1 1\n",
        "KDXPEER 1 12503 +1 1\n",
        "KDXPEER 1 12503 1 +1\n",
        "KDXPEER 1 12503 1 -0\n",
        "KDXPEER 1  12503 1 1\n",
        "KDXPEER 1 12503 1 1 \n",
        "KDXPEER 1 012503 1 1\n",
        "KDXPEER 1 4294979799 1 1\n", // 0x30D7 plus 2^32
        "KDXPEER 1 12503 18446744073709551616 1\n",
        "KDXPEER 1 12503 1 9223372036854775808\n",
        "KDXPEER 1 12503 1 -9223372036854775809\n",
        "KDXPEER 1 12503 0x10 1\n",
        "KDXPEER 1 12503 1 1\n\n",
    };
    for (const std::string& Bad : Refused)
        EXPECT_FALSE(DecodePeerMessage(Bad.data(), Bad.size(), Id, W, L)) << Bad;
    // The ends of the ranges still read.
    const std::string Ends = "KDXPEER 1 12502 18446744073709551615 -9223372036854775808";
    // This line has no line feed at its end and is still accepted, while two line feeds are
    // refused above.
    ASSERT_TRUE(DecodePeerMessage(Ends.data(), Ends.size(), Id, W, L));
    EXPECT_EQ(Id, 0x30D6u);
    EXPECT_EQ(W, UINTPTR_MAX);
    EXPECT_EQ(L, INTPTR_MIN);
    Line = EncodePeerMessage(0x30D7, 0, -5);
    ASSERT_TRUE(DecodePeerMessage(Line.data(), Line.size(), Id, W, L));
    EXPECT_EQ(L, -5);
}

TEST_F(PeerLinkTest, MessagesOfAPeerProcessArriveInTheQueue)
{
    RecordingWindow Frame;
    ASSERT_TRUE(Frame.Create());
    ASSERT_TRUE(StartPeerLink(Frame.Handle()));
    ASSERT_FALSE(GetPeerEndpointPath().empty());
    // 12503 is 0x30D7 and 65286 is 0xFF06, the values expected below.
    RunPeer("KDXPEER 1 12503 65286 1200\n");
    std::vector<Message> Got = Collect(Frame.Handle());
    ASSERT_EQ(Got.size(), 1u);
    EXPECT_EQ(Got[0].id, 0x30D7u);
    EXPECT_EQ(Got[0].wparam, 0xFF06u);
    EXPECT_EQ(Got[0].lparam, 1200);
    // Anything else the peer sends is dropped.
    RunPeer("KDXPEER 1 273 229 0\n");
    // Neither payload may reach the queue: 273 is 0x0111, outside the two private ids, and the
    // second does not have the form at all.
    RunPeer("hello");
    EXPECT_TRUE(Collect(Frame.Handle(), 200).empty());
}

TEST_F(PeerLinkTest, BroadcastReachesEveryOtherEndpointAndDropsDeadOnes)
{
    RecordingWindow Frame;
    ASSERT_TRUE(Frame.Create());
    std::string Dir = GetPeerDirectoryPath();
    // An endpoint left behind by a program that has gone.
    std::string Dead = Dir + "peer-999999.sock";
    {
        // Binding creates the socket file and closing the descriptor does not remove it. What
        // remains is a name with no receiver, as after a program that was killed.
        int Fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un A {};
        A.sun_family = AF_UNIX;
        std::snprintf(A.sun_path, sizeof A.sun_path, "%s", Dead.c_str());
        ASSERT_EQ(::bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
        ::close(Fd);
    }
    ASSERT_TRUE(StartPeerLink(Frame.Handle()));
    // The result is 0 because the only other endpoint has no receiver and the sender's own
    // endpoint is not counted.
    EXPECT_EQ(BroadcastPeerMessage(0x30D6, 0, 1200), 0);
    EXPECT_FALSE(std::filesystem::exists(Dead));
    // Our own endpoint gets what another process sends to it directly.
    EXPECT_TRUE(SendPeerMessage(GetPeerEndpointPath(), 0x30D6, 0, 1200));
    // Exactly one message, the direct one. A broadcast that also came back to its sender would
    // make it two.
    EXPECT_EQ(Collect(Frame.Handle()).size(), 1u);
}

// Endpoints of killed programs go at start-up, before anything is sent; live ones and other files stay.
TEST_F(PeerLinkTest, StartRemovesEndpointsOfProgramsThatHaveGone)
{
    RecordingWindow Frame;
    ASSERT_TRUE(Frame.Create());
    std::string Dir = GetPeerDirectoryPath();
    // The descriptor goes back to the caller, who decides whether the endpoint is dead (closed at
    // once) or live (kept open). EXPECT is used because ASSERT cannot return from a function with
    // a result.
    auto Bind = [](const std::string& Path) {
        int Fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un A {};
        A.sun_family = AF_UNIX;
        std::snprintf(A.sun_path, sizeof A.sun_path, "%s", Path.c_str());
        EXPECT_EQ(::bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A), 0) << Path;
        return Fd;
    };
    const std::string Dead = Dir + "peer-999998.sock", Live = Dir + "peer-999997.sock";
    ::close(Bind(Dead));
    // Must stay open until the checks are done, since the open descriptor is all that tells Live
    // from Dead.
    int LiveFd = Bind(Live);
    const std::string Other = Dir + "KestCom.$$$";
    ASSERT_TRUE(WritePrivateTextLines(Other, { "U1" }));
    ASSERT_TRUE(StartPeerLink(Frame.Handle()));
    EXPECT_FALSE(std::filesystem::exists(Dead));
    EXPECT_TRUE(std::filesystem::exists(Live));
    EXPECT_TRUE(std::filesystem::exists(Other));
    ::close(LiveFd);
    ::unlink(Live.c_str());
}

TEST_F(PeerLinkTest, PrivateFilesAreBoundedAndNeverFollowLinks)
{
    std::string Dir = GetPeerDirectoryPath();
    std::string Path = Dir + "KestCom.$$$";
    ASSERT_TRUE(WritePrivateTextLines(Path, { "U1", std::string(300, 'p'), "third" }));
    struct stat S { };
    ASSERT_EQ(::stat(Path.c_str(), &S), 0);
    EXPECT_EQ(S.st_mode & 0777, 0600u);
    std::vector<std::string> Lines;
    // At most 2 lines of at most 80 characters: "third" is left out and the 300 letters are cut to
    // 80.
    ASSERT_TRUE(ReadPrivateTextLines(Path, 2, 80, Lines));
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[0], "U1");
    EXPECT_EQ(Lines[1], std::string(80, 'p'));
    // One line without an end, and a CR LF file, read the same.
    {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before it is read.
        std::ofstream(Path, std::ios::binary) << "R7\r";
    }
    ASSERT_TRUE(ReadPrivateTextLines(Path, 2, 80, Lines));
    EXPECT_EQ(Lines, std::vector<std::string> { "R7" });
    std::string Link = Dir + "link.$$$";
    std::filesystem::create_symlink(Path, Link);
    EXPECT_FALSE(ReadPrivateTextLines(Link, 2, 80, Lines));
    // Lines still held "R7" from the read before, so this shows that a refused read empties the
    // result.
    EXPECT_TRUE(Lines.empty());
    EXPECT_FALSE(ReadPrivateTextLines(Dir, 2, 80, Lines));
    EXPECT_FALSE(ReadPrivateTextLines(Dir + "missing", 2, 80, Lines));
}

} // namespace
