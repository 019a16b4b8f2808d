// The pipe watch of the tests that give a reader a named pipe.
#include "tests/support/pipe_watch.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

bool MakeNamedPipe(const std::string& Path)
{
    return ::mkfifo(Path.c_str(), 0600) == 0;
}

TPipeWatch::TPipeWatch(std::string PipePath, int Seconds)
    : Pipe(std::move(PipePath))
{
    Watcher = std::thread([this, Seconds] {
        std::unique_lock<std::mutex> Hold(Lock);
        if (Stopping.wait_for(Hold, std::chrono::seconds(Seconds), [this] { return Stopped; }))
            return;
        // A reader still holds the pipe open, waiting for a writer: one comes and goes, and the reader
        // sees an empty pipe. Until someone opens the pipe to read, a writer cannot open it at all.
        struct stat Info { };
        if (::stat(Pipe.c_str(), &Info) != 0 || !S_ISFIFO(Info.st_mode))
            return;
        while (!Stopped) {
            const int Fd = ::open(Pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (Fd >= 0) {
                ::close(Fd);
                Released = true;
            }
            Stopping.wait_for(Hold, std::chrono::milliseconds(50), [this] { return Stopped; });
        }
    });
}

TPipeWatch::~TPipeWatch()
{
    Stop();
}

bool TPipeWatch::Stop()
{
    {
        std::lock_guard<std::mutex> Hold(Lock);
        Stopped = true;
    }
    Stopping.notify_all();
    if (Watcher.joinable())
        Watcher.join();
    return Released;
}
