// A watch on a named pipe given where a file belongs: a reader that waits on the pipe's open is let go
// after a few seconds (the watch opens the pipe for writing and closes it), so a fault fails the test
// instead of hanging it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Makes a named pipe at Path; false when it cannot.
bool MakeNamedPipe(const std::string& Path);

class TPipeWatch {
public:
    explicit TPipeWatch(std::string Pipe, int Seconds = 3);
    ~TPipeWatch();
    TPipeWatch(const TPipeWatch&) = delete;
    TPipeWatch& operator=(const TPipeWatch&) = delete;

    // Ends the watch: true when someone was still waiting on the pipe when the time ran out (never when
    // the path is no pipe).
    bool Stop();

private:
    std::string Pipe;
    std::mutex Lock;
    std::condition_variable Stopping;
    bool Stopped = false;
    bool Released = false;
    std::thread Watcher;
};
