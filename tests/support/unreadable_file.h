// A file that this process cannot read, also when the tests run as the superuser: its permission bits
// go, and a superuser's thread gives up, while the scope lasts, the capabilities that pass over them.
#pragma once

#include <string>

class TUnreadableFile {
public:
    explicit TUnreadableFile(std::string Path);
    ~TUnreadableFile();
    TUnreadableFile(const TUnreadableFile&) = delete;
    TUnreadableFile& operator=(const TUnreadableFile&) = delete;

    // False when the file could still be read (the thread could not give up its capabilities).
    bool Ready() const { return IsReady; }

private:
    std::string Path;
    bool Dropped = false;
    bool IsReady = false;
};
