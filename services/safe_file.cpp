// The one way the system replaces a file: temporary file, checked writes, rename.
#include "services/safe_file.h"

#include "services/regular_file.h"
#include "services/services.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Faults are taken on the caller's thread only, also for a batch, so tests stay deterministic.
TSafeFileFault PendingFault = TSafeFileFault::None;
int PendingFaultSkip = 0;
TSafeFileStep KillStep = TSafeFileStep::None;

bool TakeFault(TSafeFileFault Step)
{
    if (PendingFault != Step)
        return false;
    if (PendingFaultSkip > 0) {
        --PendingFaultSkip;
        return false;
    }
    PendingFault = TSafeFileFault::None;
    return true;
}

void Reached(TSafeFileStep Step)
{
    if (KillStep == Step)
        std::_Exit(SafeFileKilledExitCode);
}

std::string TemporaryNameFor(const std::string& Path)
{
    static std::atomic<unsigned> Counter { 0 };
    std::filesystem::path Target(Path);
    for (;;) {
        std::filesystem::path Candidate = Target;
        Candidate += ".kdx-tmp" + std::to_string(Counter++);
        std::error_code Error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(Candidate, Error)))
            return Candidate.string();
    }
}

// The file a chain of symbolic links ends at (which need not exist yet); Path itself when it is no link.
std::string FollowLinks(const std::string& Path)
{
    namespace fs = std::filesystem;
    fs::path Current(Path);
    for (int Hop = 0; Hop < 40; ++Hop) {
        std::error_code Error;
        if (!fs::is_symlink(fs::symlink_status(Current, Error)))
            break;
        fs::path Next = fs::read_symlink(Current, Error);
        if (Error)
            break;
        Current = Next.is_absolute() ? Next : Current.parent_path() / Next;
    }
    return Current.string();
}

std::string DirectoryOf(const std::string& Path)
{
    const std::filesystem::path Parent = std::filesystem::path(Path).parent_path();
    return Parent.empty() ? std::string(".") : Parent.string();
}

// A rename is durable only once its directory is synced; file systems that cannot sync a directory
// are left to their own guarantees.
void SyncDirectory(const std::string& Path)
{
    const int Dir = ::open(DirectoryOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Dir < 0)
        return;
    ::fsync(Dir);
    ::close(Dir);
}

// Copies From to a new file To, synced; 0 or the I/O code. For file systems without hard links.
int CopyWhole(const std::string& From, const std::string& To)
{
    int OpenCode = 0;
    const int In = OpenRegularFile(From, OpenCode);
    if (In < 0)
        return OpenCode;
    const int Out = ::open(To.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (Out < 0) {
        const int Code = IOResultFromErrno(errno);
        ::close(In);
        return Code;
    }
    int Code = 0;
    char Buffer[65536];
    for (;;) {
        const ssize_t Got = ::read(In, Buffer, sizeof Buffer);
        if (Got == 0)
            break;
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            Code = IOResultFromErrno(errno);
            break;
        }
        for (ssize_t Done = 0; Done < Got;) {
            const ssize_t Put = ::write(Out, Buffer + Done, static_cast<std::size_t>(Got - Done));
            if (Put < 0 && errno == EINTR)
                continue;
            if (Put <= 0) {
                Code = Put < 0 ? IOResultFromErrno(errno) : io_WriteError;
                break;
            }
            Done += Put;
        }
        if (Code)
            break;
    }
    if (!Code && ::fsync(Out) != 0)
        Code = IOResultFromErrno(errno);
    if (::close(Out) != 0 && !Code)
        Code = IOResultFromErrno(errno);
    ::close(In);
    if (Code)
        ::unlink(To.c_str());
    return Code;
}

} // namespace

void InjectSafeFileFault(TSafeFileFault Fault, int Skip)
{
    PendingFault = Fault;
    PendingFaultSkip = Skip;
}

void InjectSafeFileKill(TSafeFileStep Step)
{
    KillStep = Step;
}

TSafeFile::~TSafeFile()
{
    if (File || !Temporary.empty())
        Abandon();
}

void TSafeFile::Fail(int Code)
{
    if (ErrorCode == 0)
        ErrorCode = Code ? Code : io_WriteError;
}

bool TSafeFile::Open(const std::string& Path)
{
    return OpenTemporary(Path, TakeFault(TSafeFileFault::Open));
}

bool TSafeFile::OpenTemporary(const std::string& Path, bool Faulted)
{
    if (File || !Temporary.empty())
        Abandon();
    // Renaming over a symbolic link would replace the link and leave the file it names old.
    Target = Path.empty() ? Path : FollowLinks(Path);
    ErrorCode = 0;
    if (Path.empty()) {
        Fail(io_FileNotFound);
        return false;
    }
    if (Faulted) {
        Fail(io_PathNotFound);
        return false;
    }
    Temporary = TemporaryNameFor(Target);
    errno = 0;
    File = std::fopen(Temporary.c_str(), "wbx");
    if (!File) {
        Fail(IOResultFromErrno(errno));
        Temporary.clear();
        return false;
    }
    return true;
}

bool TSafeFile::Write(std::string_view Data)
{
    if (!File || ErrorCode)
        return false;
    if (TakeFault(TSafeFileFault::Write)) {
        Fail(io_WriteError);
        return false;
    }
    errno = 0;
    if (!Data.empty() && std::fwrite(Data.data(), 1, Data.size(), File) != Data.size()) {
        Fail(IOResultFromErrno(errno));
        return false;
    }
    return true;
}

bool TSafeFile::WriteLine(std::string_view Line)
{
    return Write(Line) && Write("\r\n");
}

bool TSafeFile::Commit(const std::string& BackupPath)
{
    if (!File) {
        Fail(io_FileNotOpen);
        return false;
    }
    Reached(TSafeFileStep::Written);
    SyncAndClose();
    if (TakeFault(TSafeFileFault::Flush))
        Fail(io_WriteError);
    if (ErrorCode) {
        Abandon();
        return false;
    }
    Reached(TSafeFileStep::Synced);

    namespace fs = std::filesystem;
    std::error_code Error;
    // The new file keeps the old one's permissions.
    const auto Status = fs::status(Target, Error);
    const bool HadTarget = !Error && fs::is_regular_file(Status);
    if (HadTarget)
        fs::permissions(Temporary, Status.permissions(), Error);

    // The old file takes its backup name under a temporary name first: the target keeps its name
    // until the rename below, and the old backup stays until the new file is in place.
    std::string NewBackup;
    if (!BackupPath.empty() && HadTarget) {
        const auto BackupStatus = fs::status(BackupPath, Error);
        if (fs::exists(BackupStatus) && !fs::is_regular_file(BackupStatus)) {
            Fail(io_AccessDenied);
            Abandon();
            return false;
        }
        NewBackup = TemporaryNameFor(BackupPath);
        if (::link(Target.c_str(), NewBackup.c_str()) != 0) {
            if (const int Code = CopyWhole(Target, NewBackup)) {
                Fail(Code);
                Abandon();
                return false;
            }
        }
        Reached(TSafeFileStep::BackupMade);
    }
    errno = 0;
    const bool Renamed = !TakeFault(TSafeFileFault::Rename) && std::rename(Temporary.c_str(), Target.c_str()) == 0;
    if (!Renamed) {
        Fail(errno ? IOResultFromErrno(errno) : io_AccessDenied);
        if (!NewBackup.empty())
            ::unlink(NewBackup.c_str());
        Abandon();
        return false;
    }
    Temporary.clear();
    Reached(TSafeFileStep::Replaced);
    if (!NewBackup.empty()) {
        errno = 0;
        if (std::rename(NewBackup.c_str(), BackupPath.c_str()) != 0) {
            Fail(IOResultFromErrno(errno));
            ::unlink(NewBackup.c_str());
        }
        Reached(TSafeFileStep::BackupRenewed);
    }
    SyncDirectory(Target);
    if (!BackupPath.empty() && DirectoryOf(BackupPath) != DirectoryOf(Target))
        SyncDirectory(BackupPath);
    Reached(TSafeFileStep::DirectorySynced);
    return true;
}

bool TSafeFile::SyncAndClose()
{
    if (!File)
        return false;
    errno = 0;
    bool Flushed = std::fflush(File) == 0 && !std::ferror(File);
    // A file system that cannot sync (EINVAL) keeps its own guarantees; any other failure is the disk's.
    if (Flushed && ::fsync(::fileno(File)) != 0 && errno != EINVAL)
        Flushed = false;
    if (!Flushed)
        Fail(IOResultFromErrno(errno));
    errno = 0;
    const bool Closed = std::fclose(File) == 0;
    File = nullptr;
    if (!Closed)
        Fail(IOResultFromErrno(errno));
    return ErrorCode == 0;
}

void TSafeFile::Abandon()
{
    if (File) {
        std::fclose(File);
        File = nullptr;
    }
    if (!Temporary.empty()) {
        std::remove(Temporary.c_str());
        Temporary.clear();
    }
}

bool ReplaceFileContent(const std::string& Path, std::string_view Content)
{
    TSafeFile File;
    if (File.Open(Path) && File.Write(Content) && File.Commit())
        return true;
    SetIOResult(File.IOCode());
    return false;
}

// A few threads, kept for the whole program, make, write and sync the files batches hand over: syncs
// of separate files then share the journal's commits instead of waiting for one each, and no run pays
// for starting threads. They also free the old files once the new ones are in place and sync the
// directories.
struct TSafeFileSyncPool {
    static constexpr unsigned MaxThreads = 8;
    enum class TKind : std::uint8_t { Sync, Unlink, SyncDirectory, Close };
    static constexpr int MaxHeldOldFiles = 64;
    static inline std::atomic<int> HeldOldFiles { 0 };
    static void CloseOld(int File)
    {
        ::close(File);
        --HeldOldFiles;
    }
    struct TJob {
        // The batch's count of unfinished jobs, guarded by Lock; none for a job nobody waits for (closing
        // an old file, which frees its blocks).
        std::size_t* Pending = nullptr;
        TKind Kind = TKind::Sync;
        TSafeFileBatch::TEntry* Entry = nullptr;
        std::string Path;
        int File = -1;
    };
    struct TState {
        std::mutex Lock;
        std::condition_variable Work, Done;
        std::deque<TJob> Queue;
        std::size_t Idle = 0;
        bool Stopping = false;
        std::vector<std::thread> Threads;
        std::size_t Background = 0; // jobs no batch waits for
    };
    // A forked child has none of its parent's threads, and its copies of their lock and conditions still
    // count them: the child lets that state go (taking over the jobs not started) and begins its own.
    TState* S = new TState;

    static TSafeFileSyncPool& Get()
    {
        static TSafeFileSyncPool Pool;
        return Pool;
    }
    TSafeFileSyncPool()
    {
        ::pthread_atfork([] { Get().S->Lock.lock(); }, [] { Get().S->Lock.unlock(); },
            [] {
                TSafeFileSyncPool& P = Get();
                TState* Fresh = new TState;
                Fresh->Queue = std::move(P.S->Queue);
                P.S = Fresh;
            });
    }
    // The threads finish every job handed over, then end with the program.
    ~TSafeFileSyncPool()
    {
        {
            std::lock_guard<std::mutex> Hold(S->Lock);
            S->Stopping = true;
        }
        S->Work.notify_all();
        for (std::thread& T : S->Threads)
            T.join();
        delete S;
    }
    void Push(std::size_t& Pending, TKind Kind, TSafeFileBatch::TEntry* Entry, std::string Path = {})
    {
        Push(&Pending, Kind, Entry, std::move(Path), -1);
    }
    void Push(std::size_t* Pending, TKind Kind, TSafeFileBatch::TEntry* Entry, std::string Path, int File)
    {
        std::vector<TJob> One;
        One.push_back({ Pending, Kind, Entry, std::move(Path), File });
        PushAll(One);
    }
    // Jobs handed over together wake the workers together: one call, not one per job.
    void PushAll(std::vector<TJob>& Jobs)
    {
        if (Jobs.empty())
            return;
        TState& St = *S;
        const bool Several = Jobs.size() > 1;
        {
            std::lock_guard<std::mutex> Hold(St.Lock);
            for (TJob& J : Jobs) {
                if (!J.Pending)
                    J.Pending = &St.Background;
                ++*J.Pending;
                St.Queue.push_back(std::move(J));
            }
            for (std::size_t Waiting = St.Idle; Waiting < St.Queue.size() && St.Threads.size() < MaxThreads; ++Waiting)
                St.Threads.emplace_back([&St] { Run(St); });
        }
        Jobs.clear();
        if (Several)
            St.Work.notify_all();
        else
            St.Work.notify_one();
    }
    static void Run(TState& St)
    {
        std::unique_lock<std::mutex> Hold(St.Lock);
        for (;;) {
            ++St.Idle;
            St.Work.wait(Hold, [&St] { return St.Stopping || !St.Queue.empty(); });
            --St.Idle;
            if (St.Queue.empty())
                return;
            TJob Job = std::move(St.Queue.front());
            St.Queue.pop_front();
            Hold.unlock();
            if (Job.Kind == TKind::Sync)
                Sync(*Job.Entry);
            else if (Job.Kind == TKind::Unlink)
                ::unlink(Job.Path.c_str());
            else if (Job.Kind == TKind::Close)
                CloseOld(Job.File);
            else
                SyncDirectory(Job.Path);
            Hold.lock();
            if (--*Job.Pending == 0)
                St.Done.notify_all();
        }
    }
    void Wait(const std::size_t& Pending)
    {
        TState& St = *S;
        std::unique_lock<std::mutex> Hold(St.Lock);
        St.Done.wait(Hold, [&Pending] { return Pending == 0; });
    }
    // The new file also takes the old one's permissions here, so they reach the disk with it.
    static void Sync(TSafeFileBatch::TEntry& Entry)
    {
        TSafeFile& File = *Entry.File;
        if (!Entry.Path.empty())
            File.OpenTemporary(Entry.Path, false);
        errno = 0;
        if (File.File && !Entry.Content.empty()
            && std::fwrite(Entry.Content.data(), 1, Entry.Content.size(), File.File) != Entry.Content.size())
            File.Fail(IOResultFromErrno(errno));
        std::string().swap(Entry.Content);
        struct stat Old;
        Entry.TargetIsFile = File.File && ::stat(File.Target.c_str(), &Old) == 0 && S_ISREG(Old.st_mode);
        if (Entry.TargetIsFile) {
            ::fchmod(::fileno(File.File), Old.st_mode & 07777);
            // A few at a time, so that a large batch leaves the process its descriptors.
            // The target may have become a pipe since the stat: the open must not wait on it.
            int OpenCode = 0;
            if (HeldOldFiles.fetch_add(1) < MaxHeldOldFiles)
                Entry.OldFile = OpenRegularFile(File.Target, OpenCode);
            if (Entry.OldFile < 0)
                --HeldOldFiles;
        }
        File.SyncAndClose();
    }
};

TSafeFileBatch::TSafeFileBatch() = default;

TSafeFileBatch::~TSafeFileBatch()
{
    Abandon();
}

void TSafeFileBatch::Add(std::unique_ptr<TSafeFile> F, std::string Content)
{
    if (!F)
        return;
    // A write fault is taken here, where the caller would have written.
    if (!Content.empty() && F->File && !F->ErrorCode && TakeFault(TSafeFileFault::Write))
        F->Fail(io_WriteError);
    Files.push_back(std::make_unique<TEntry>(TEntry { std::move(F), std::move(Content), {} }));
    TEntry* Raw = Files.back().get();
    if (Raw->File->File && !Raw->File->ErrorCode)
        TSafeFileSyncPool::Get().Push(Pending, TSafeFileSyncPool::TKind::Sync, Raw);
}

void TSafeFileBatch::Add(const std::string& Path, std::string Content)
{
    auto F = std::make_unique<TSafeFile>();
    // The faults a test injects are taken here, in the order the files are handed over.
    const bool Faulted = TakeFault(TSafeFileFault::Open);
    if (Faulted || (!Content.empty() && TakeFault(TSafeFileFault::Write))) {
        F->Target = Path;
        F->Fail(Faulted ? io_PathNotFound : io_WriteError);
        Files.push_back(std::make_unique<TEntry>(TEntry { std::move(F), {}, {} }));
        return;
    }
    Files.push_back(std::make_unique<TEntry>(TEntry { std::move(F), std::move(Content), Path }));
    if (Holding)
        Held.push_back(Files.back().get());
    else
        TSafeFileSyncPool::Get().Push(Pending, TSafeFileSyncPool::TKind::Sync, Files.back().get());
}

int TSafeFileBatch::CheckCreatable(const std::string& Path)
{
    if (Path.empty())
        return io_FileNotFound;
    errno = 0;
    if (::access(DirectoryOf(FollowLinks(Path)).c_str(), W_OK | X_OK) != 0)
        return IOResultFromErrno(errno);
    return 0;
}

std::size_t TSafeFileBatch::Size() const
{
    return Files.size();
}

void TSafeFileBatch::WaitForSyncs()
{
    if (Pending)
        TSafeFileSyncPool::Get().Wait(Pending);
}

bool TSafeFileBatch::Commit()
{
    for (TEntry* Entry : Held)
        TSafeFileSyncPool::Get().Push(Pending, TSafeFileSyncPool::TKind::Sync, Entry);
    Held.clear();
    WaitForSyncs();
    FailureList.clear();
    for (const auto& Entry : Files) {
        TSafeFile* F = Entry->File.get();
        if (!F->File && F->Temporary.empty() && !F->ErrorCode)
            F->Fail(io_FileNotOpen);
        if (TakeFault(TSafeFileFault::Flush))
            F->Fail(io_WriteError);
        if (F->ErrorCode)
            FailureList.push_back({ F->Target, F->ErrorCode });
    }
    if (!FailureList.empty()) {
        Abandon();
        return false;
    }
    Reached(TSafeFileStep::Synced);

    // Each old target keeps a name until every new file is in place, so a failed rename can put back the
    // ones replaced before it: the new file trades names with it in one step where the file system can,
    // else the old file gets a second link (or a copy) before the rename.
    std::vector<std::string> Kept(Files.size());
    std::size_t Replaced = 0;
    for (; Replaced < Files.size(); ++Replaced) {
        TEntry& E = *Files[Replaced];
        TSafeFile& F = *E.File;
        int Code = 0;
        bool Done = false;
        errno = 0;
        if (TakeFault(TSafeFileFault::Rename)) {
            Code = io_AccessDenied;
        } else if (E.TargetIsFile) {
            if (::renameat2(AT_FDCWD, F.Temporary.c_str(), AT_FDCWD, F.Target.c_str(), RENAME_EXCHANGE) == 0) {
                Kept[Replaced] = std::move(F.Temporary);
                Done = true;
            } else if (errno != ENOENT) {
                // A file system that cannot trade names (or will not here) gets the second link.
                Kept[Replaced] = TemporaryNameFor(F.Target);
                if (::link(F.Target.c_str(), Kept[Replaced].c_str()) != 0)
                    Code = CopyWhole(F.Target, Kept[Replaced]);
                if (Code)
                    Kept[Replaced].clear();
            }
        }
        errno = 0;
        if (!Code && !Done && std::rename(F.Temporary.c_str(), F.Target.c_str()) != 0)
            Code = errno ? IOResultFromErrno(errno) : io_AccessDenied;
        if (Code) {
            F.Fail(Code);
            FailureList.push_back({ F.Target, Code });
            break;
        }
        F.Temporary.clear();
    }
    std::set<std::string> Directories;
    for (const auto& F : Files)
        Directories.insert(DirectoryOf(F->File->Target));
    if (!FailureList.empty()) {
        for (std::size_t I = Replaced; I-- > 0;) {
            const std::string& Target = Files[I]->File->Target;
            if (!Kept[I].empty())
                std::rename(Kept[I].c_str(), Target.c_str());
            else
                ::unlink(Target.c_str());
        }
        if (!Kept[Replaced].empty())
            ::unlink(Kept[Replaced].c_str());
        for (const std::string& D : Directories)
            SyncDirectory(D + "/.");
        Abandon();
        return false;
    }
    Reached(TSafeFileStep::Replaced);
    // The old files go while the renames reach the disk.
    TSafeFileSyncPool& Pool = TSafeFileSyncPool::Get();
    using TKind = TSafeFileSyncPool::TKind;
    std::vector<TSafeFileSyncPool::TJob> Jobs;
    for (std::string& K : Kept)
        if (!K.empty())
            Jobs.push_back({ &Pending, TKind::Unlink, nullptr, std::move(K), -1 });
    for (const std::string& D : Directories)
        Jobs.push_back({ &Pending, TKind::SyncDirectory, nullptr, D + "/.", -1 });
    Pool.PushAll(Jobs);
    WaitForSyncs();
    Reached(TSafeFileStep::DirectorySynced);
    for (const auto& E : Files)
        if (E->OldFile >= 0) {
            Jobs.push_back({ nullptr, TKind::Close, nullptr, {}, E->OldFile });
            E->OldFile = -1;
        }
    Pool.PushAll(Jobs);
    Files.clear();
    return true;
}

void TSafeFileBatch::Abandon()
{
    Held.clear();
    WaitForSyncs();
    for (const auto& F : Files)
        if (F->OldFile >= 0) {
            TSafeFileSyncPool::CloseOld(F->OldFile);
            F->OldFile = -1;
        }
    for (const auto& F : Files)
        F->File->Abandon();
    Files.clear();
}
