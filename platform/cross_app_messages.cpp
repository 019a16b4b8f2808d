// Datagram sockets in a private directory carry the companion programs' private messages; the
// kernel's sender credentials keep out anyone but the same user.
#include "platform/cross_app_messages.h"

#include "platform/messages.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>

namespace {

// DecodePeerMessage accepts these two ids and drops a line with any other, so a new message kind
// must be added there too. EncodePeerMessage does not check the id.
constexpr std::uint32_t PeerFocusMessage = 0x30D6;
constexpr std::uint32_t PeerProbeMessage = 0x30D7;
// Bounds both the encode buffer and what the receiver accepts. The longest line is 10 characters
// of head, 10 digits of id, 20 characters each for the two 64-bit values, two blanks and a line
// feed: 63, plus the terminating zero.
constexpr std::size_t MaxDatagram = 96;
constexpr const char* EndpointPrefix = "peer-";
constexpr const char* EndpointSuffix = ".sock";

// The process has at most one link, described by these four variables. StartPeerLink sets them
// only after bind has succeeded and StopPeerLink resets them together; LinkSocket >= 0 is the test
// for a running link.
int LinkSocket = -1;
HWindow LinkReceiver = 0;
std::string LinkPath;
QSocketNotifier* LinkNotifier = nullptr;

// lstat does not follow a symbolic link, so a link to a directory fails the S_ISDIR test. Mode
// 0700 passes; 0750 fails, because any group or other bit is refused.
bool IsPrivateDirectory(const std::string& Dir)
{
    struct stat S { };
    if (lstat(Dir.c_str(), &S) != 0)
        return false;
    return S_ISDIR(S.st_mode) && S.st_uid == getuid() && (S.st_mode & 077) == 0;
}

// A path that would leave no room for its terminating zero is refused rather than cut, since a
// shortened path would name a different socket.
bool FillAddress(const std::string& Path, sockaddr_un& Address)
{
    std::memset(&Address, 0, sizeof Address);
    Address.sun_family = AF_UNIX;
    if (Path.size() >= sizeof Address.sun_path)
        return false;
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    return true;
}

bool IsEndpointName(const char* Name)
{
    std::string N(Name);
    return N.starts_with(EndpointPrefix) && N.ends_with(EndpointSuffix);
}

// Runs when the notifier reports data and reads until recvmsg would block. Each datagram must pass
// the sender, size and format tests before it is posted to LinkReceiver; one that fails is dropped
// and the loop goes on to the next.
void DrainLink()
{
    for (;;) {
        // The extra byte exposes an oversized datagram: one of 97 bytes gives Got = 97, and a
        // longer one sets MSG_TRUNC.
        char Data[MaxDatagram + 1];
        alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(ucred))];
        iovec Io { Data, MaxDatagram + 1 };
        msghdr Header {};
        Header.msg_iov = &Io;
        Header.msg_iovlen = 1;
        Header.msg_control = Control;
        Header.msg_controllen = sizeof Control;
        ssize_t Got = recvmsg(LinkSocket, &Header, MSG_DONTWAIT);
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stays false when no credentials came with the datagram, so a message of unknown origin
        // is dropped.
        bool SameUser = false;
        for (cmsghdr* C = CMSG_FIRSTHDR(&Header); C; C = CMSG_NXTHDR(&Header, C)) {
            if (C->cmsg_level == SOL_SOCKET && C->cmsg_type == SCM_CREDENTIALS) {
                ucred Cred {};
                std::memcpy(&Cred, CMSG_DATA(C), sizeof Cred);
                SameUser = Cred.uid == getuid();
            }
        }
        std::uint32_t Id = 0;
        WParam W = 0;
        LParam L = 0;
        if (!SameUser || (Header.msg_flags & MSG_TRUNC) || static_cast<std::size_t>(Got) > MaxDatagram)
            continue;
        if (DecodePeerMessage(Data, static_cast<std::size_t>(Got), Id, W, L) && LinkReceiver)
            PostMessage(LinkReceiver, Id, W, L);
    }
}

// An endpoint nobody is bound to any more (its program was killed) refuses a connection.
bool IsStaleEndpoint(const std::string& Path)
{
    sockaddr_un Address;
    if (!FillAddress(Path, Address))
        return false;
    int Fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return false;
    // Connecting a datagram socket sends nothing, so a live peer does not notice the test. Any
    // failure other than ECONNREFUSED counts as not stale, which keeps the file. errno is read
    // here, before close can change it.
    const bool Refused
        = connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 && errno == ECONNREFUSED;
    close(Fd);
    return Refused;
}

// Removes the endpoints that programs of this user left behind when they were killed.
void RemoveStaleEndpoints(const std::string& Dir)
{
    DIR* List = opendir(Dir.c_str());
    if (!List)
        return;
    // Paths are collected first and unlinked after closedir, so the directory does not change
    // while it is being read.
    std::vector<std::string> Stale;
    while (dirent* Entry = readdir(List)) {
        if (!IsEndpointName(Entry->d_name))
            continue;
        std::string Path = Dir + Entry->d_name;
        struct stat S { };
        if (lstat(Path.c_str(), &S) == 0 && S_ISSOCK(S.st_mode) && S.st_uid == getuid() && IsStaleEndpoint(Path))
            Stale.push_back(Path);
    }
    closedir(List);
    for (const std::string& Path : Stale)
        unlink(Path.c_str());
}

} // namespace

// Creates the directory when needed and returns its path with a trailing slash, ready for a file
// name to be appended; an empty string means failure. The runtime directory is used only if it is
// private itself, otherwise user 1000 gets /tmp/kdx-1000/.
std::string GetPeerDirectoryPath()
{
    std::string Dir;
    if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR"); Runtime && *Runtime && IsPrivateDirectory(Runtime))
        Dir = std::string(Runtime) + "/kdx";
    else
        Dir = "/tmp/kdx-" + std::to_string(getuid());
    // An existing directory is accepted at this point, but it may belong to someone else or be
    // open to others, so the check below decides.
    if (mkdir(Dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateDirectory(Dir) ? Dir + "/" : std::string();
}

// Id 0x30D6 with W 7 and L -5 becomes "KDXPEER 1 12502 7 -5" and a line feed. ReadField accepts
// exactly this plain decimal form.
std::string EncodePeerMessage(std::uint32_t Id, WParam W, LParam L)
{
    char Line[MaxDatagram];
    std::snprintf(Line, sizeof Line, "KDXPEER 1 %u %ju %jd\n", static_cast<unsigned>(Id),
        static_cast<std::uintmax_t>(W), static_cast<std::intmax_t>(L));
    return Line;
}

namespace {

// One field of the line: decimal digits only (a leading "-" where Signed), no "+", no blanks, no leading
// zeros beyond a lone 0, within Low..High. Moves Pos past the field.
bool ReadField(const std::string& Line, std::size_t& Pos, bool Signed, std::intmax_t Low, std::uintmax_t High,
    std::uintmax_t& Magnitude, bool& Negative)
{
    Negative = Signed && Pos < Line.size() && Line[Pos] == '-';
    if (Negative)
        ++Pos;
    const std::size_t Start = Pos;
    Magnitude = 0;
    // The magnitude allowed for a negative number is -Low, computed through Low + 1 because
    // negating the smallest intmax_t would overflow. For Low = -128 this gives 127 + 1 = 128.
    const std::uintmax_t Limit = Negative ? static_cast<std::uintmax_t>(-(Low + 1)) + 1 : High;
    while (Pos < Line.size() && Line[Pos] >= '0' && Line[Pos] <= '9') {
        const unsigned Digit = static_cast<unsigned>(Line[Pos] - '0');
        // Tests before multiplying, so Magnitude cannot wrap. With Limit 255 and 25 read so far,
        // digit 5 passes as 25 <= 250 / 10, while digit 6 fails as 249 / 10 is 24.
        if (Magnitude > (Limit - Digit) / 10)
            return false;
        Magnitude = Magnitude * 10 + Digit;
        ++Pos;
    }
    const std::size_t Digits = Pos - Start;
    if (Digits == 0 || (Digits > 1 && Line[Start] == '0'))
        return false;
    // Refuses "-0", so zero has a single spelling.
    return !(Negative && Magnitude == 0);
}

bool Expect(const std::string& Line, std::size_t& Pos, char C)
{
    if (Pos >= Line.size() || Line[Pos] != C)
        return false;
    ++Pos;
    return true;
}

} // namespace

// Id, W and L are written only after the whole line has been accepted; on false they keep the
// caller's values.
bool DecodePeerMessage(const char* Data, std::size_t Size, std::uint32_t& Id, WParam& W, LParam& L)
{
    if (Size == 0 || Size > MaxDatagram || std::memchr(Data, '\0', Size))
        return false;
    const std::string Line(Data, Size);
    const std::string Head = "KDXPEER 1 ";
    if (Line.compare(0, Head.size(), Head) != 0)
        return false;
    std::size_t Pos = Head.size();
    std::uintmax_t RawId = 0, RawW = 0, RawL = 0;
    bool Negative = false;
    // Each ReadField call overwrites Negative, so after the chain it holds the sign of the last
    // field, L.
    if (!ReadField(Line, Pos, false, 0, UINT32_MAX, RawId, Negative) || !Expect(Line, Pos, ' ')
        || !ReadField(Line, Pos, false, 0, UINTPTR_MAX, RawW, Negative) || !Expect(Line, Pos, ' ')
        || !ReadField(Line, Pos, true, INTPTR_MIN, INTPTR_MAX, RawL, Negative))
        return false;
    // One line feed may end the line, and nothing may follow it.
    if (!(Pos == Line.size() || (Pos + 1 == Line.size() && Line[Pos] == '\n')))
        return false;
    if (RawId != PeerFocusMessage && RawId != PeerProbeMessage)
        return false;
    Id = static_cast<std::uint32_t>(RawId);
    W = static_cast<WParam>(RawW);
    // Subtracting 1 before the conversion keeps the smallest value in range: a magnitude of 5
    // gives -4 - 1 = -5, and 2^63 gives -(2^63 - 1) - 1.
    L = Negative ? static_cast<LParam>(-static_cast<std::intmax_t>(RawL - 1) - 1) : static_cast<LParam>(RawL);
    return true;
}

// While a link is running, a further call only redirects it to the new Receiver. The notifier
// needs a running Qt event loop in the calling thread to deliver anything.
bool StartPeerLink(HWindow Receiver)
{
    if (LinkSocket >= 0) {
        LinkReceiver = Receiver;
        return true;
    }
    std::string Dir = GetPeerDirectoryPath();
    if (Dir.empty())
        return false;
    RemoveStaleEndpoints(Dir);
    std::string Path = Dir + EndpointPrefix + std::to_string(getpid()) + EndpointSuffix;
    sockaddr_un Address;
    if (!FillAddress(Path, Address))
        return false;
    int Fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0)
        return false;
    int On = 1;
    // Set before bind, so that no datagram can arrive before credentials are asked for; DrainLink
    // drops those without them.
    setsockopt(Fd, SOL_SOCKET, SO_PASSCRED, &On, sizeof On);
    // A socket left by an earlier process of the same number is stale.
    struct stat S { };
    // bind fails when the name already exists, so the old socket file has to go first.
    if (lstat(Path.c_str(), &S) == 0 && S_ISSOCK(S.st_mode) && S.st_uid == getuid())
        unlink(Path.c_str());
    // bind creates the socket file under the umask, which leaves it open to the owner alone. The
    // umask belongs to the whole process and is restored at once.
    mode_t Old = umask(077);
    int Bound = bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address);
    umask(Old);
    if (Bound != 0) {
        close(Fd);
        return false;
    }
    LinkSocket = Fd;
    LinkReceiver = Receiver;
    LinkPath = Path;
    LinkNotifier = new QSocketNotifier(Fd, QSocketNotifier::Read);
    QObject::connect(LinkNotifier, &QSocketNotifier::activated, [] { DrainLink(); });
    return true;
}

void StopPeerLink()
{
    if (LinkSocket < 0)
        return;
    // The notifier goes before the descriptor is closed, so it never watches a closed or reused
    // number.
    delete LinkNotifier;
    LinkNotifier = nullptr;
    close(LinkSocket);
    LinkSocket = -1;
    unlink(LinkPath.c_str());
    LinkPath.clear();
    LinkReceiver = 0;
}

bool IsPeerLinkRunning()
{
    return LinkSocket >= 0;
}

// Empty while no link is running.
std::string GetPeerEndpointPath()
{
    return LinkPath;
}

// Sends through the link's own socket when there is one, otherwise through a temporary one closed
// afterwards. True means the datagram was queued, not that the peer has read or accepted it. A
// full queue makes the call fail instead of wait.
bool SendPeerMessage(const std::string& Endpoint, std::uint32_t Id, WParam W, LParam L)
{
    sockaddr_un Address;
    if (!FillAddress(Endpoint, Address))
        return false;
    int Fd = LinkSocket >= 0 ? LinkSocket : socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return false;
    std::string Line = EncodePeerMessage(Id, W, L);
    ssize_t Sent = sendto(Fd, Line.data(), Line.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
        reinterpret_cast<sockaddr*>(&Address), sizeof Address);
    if (Fd != LinkSocket)
        close(Fd);
    return Sent == static_cast<ssize_t>(Line.size());
}

// Returns the number of endpoints that took the datagram, leaving out this process's own. It works
// without a running link too: LinkPath is then empty and matches no entry.
int BroadcastPeerMessage(std::uint32_t Id, WParam W, LParam L)
{
    std::string Dir = GetPeerDirectoryPath();
    if (Dir.empty())
        return 0;
    DIR* List = opendir(Dir.c_str());
    if (!List)
        return 0;
    int Reached = 0;
    while (dirent* Entry = readdir(List)) {
        if (!IsEndpointName(Entry->d_name))
            continue;
        std::string Path = Dir + Entry->d_name;
        if (Path == LinkPath)
            continue;
        struct stat S { };
        if (lstat(Path.c_str(), &S) != 0 || !S_ISSOCK(S.st_mode) || S.st_uid != getuid())
            continue;
        if (SendPeerMessage(Path, Id, W, L))
            ++Reached;
        else if (errno == ECONNREFUSED)
            unlink(Path.c_str());
    }
    closedir(List);
    return Reached;
}

// Lines end in LF or CR LF and are returned without them, cut to MaxLength. Reading stops at
// MaxLines. After a read error the result is false, but Lines keeps what was complete by then.
bool ReadPrivateTextLines(const std::string& Path, int MaxLines, std::size_t MaxLength, std::vector<std::string>& Lines)
{
    Lines.clear();
    // O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps a FIFO
    // from hanging the open before the type check.
    int Fd = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0)
        return false;
    struct stat S { };
    // Checks the opened descriptor, not the path, so the file tested is the file read.
    if (fstat(Fd, &S) != 0 || !S_ISREG(S.st_mode) || S.st_uid != getuid()) {
        close(Fd);
        return false;
    }
    std::string Current;
    bool Skipping = false;
    char Buffer[4096];
    bool Ok = true;
    while (static_cast<int>(Lines.size()) < MaxLines) {
        ssize_t Got = read(Fd, Buffer, sizeof Buffer);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0) {
            Ok = false;
            break;
        }
        if (Got == 0)
            break;
        for (ssize_t I = 0; I < Got && static_cast<int>(Lines.size()) < MaxLines; ++I) {
            char C = Buffer[I];
            if (C == '\n') {
                if (!Current.empty() && Current.back() == '\r')
                    Current.pop_back();
                Lines.push_back(Current);
                Current.clear();
                Skipping = false;
            } else if (!Skipping) {
                Current.push_back(C);
                // One character over, so a CR before the LF can still be dropped.
                if (Current.size() > MaxLength + 1) {
                    Current.resize(MaxLength);
                    Skipping = true;
                }
            }
        }
    }
    // Takes a last line that has no line feed. A file ending in LF leaves Current empty and gains
    // no extra line.
    if (Ok && static_cast<int>(Lines.size()) < MaxLines && !Current.empty()) {
        if (Current.back() == '\r')
            Current.pop_back();
        Lines.push_back(Current);
    }
    // A line of exactly MaxLength + 1 characters without a CR was not cut above and loses its last
    // character here.
    for (std::string& Line : Lines)
        if (Line.size() > MaxLength)
            Line.resize(MaxLength);
    close(Fd);
    return Ok;
}

// Writes a temporary file beside the target and renames it over Path, so a reader finds either the
// old content or the complete new one. On failure Path stays as it was.
bool WritePrivateTextLines(const std::string& Path, const std::vector<std::string>& Lines)
{
    std::string Temporary = Path + ".tmp" + std::to_string(getpid());
    int Fd = open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0)
        return false;
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line + "\r\n";
    bool Ok = true;
    for (std::size_t Done = 0; Ok && Done < Text.size();) {
        ssize_t Put = write(Fd, Text.data() + Done, Text.size() - Done);
        if (Put < 0 && errno == EINTR)
            continue;
        Ok = Put > 0;
        if (Ok)
            Done += static_cast<std::size_t>(Put);
    }
    // fsync comes before the rename so the data reaches the disk before the name points to it.
    // Both calls stand left of the &&, so they run even after a failed write and the descriptor is
    // always closed.
    Ok = fsync(Fd) == 0 && Ok;
    Ok = close(Fd) == 0 && Ok;
    if (Ok)
        Ok = rename(Temporary.c_str(), Path.c_str()) == 0;
    if (!Ok)
        unlink(Temporary.c_str());
    return Ok;
}
