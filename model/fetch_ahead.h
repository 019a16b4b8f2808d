// Fetching ahead along a walk of linked records. A walk notes each address it reads; the next walk of
// the same lists asks for the addresses noted last time a few dozen steps before it reaches them, so
// the reads of scattered records overlap instead of each waiting for the link before it. The notes are
// only hints: a list changed since costs wasted fetches, never a wrong record, and nothing noted is
// ever read through.
#pragma once

#include <cstddef>
#include <vector>

// Asks for the first Lines cache lines of a record, which one being handled does not wait for.
inline void FetchLines(const void* Record, int Lines)
{
    const char* P = static_cast<const char*>(Record);
    for (int L = 0; L < Lines; ++L)
        __builtin_prefetch(P + 64 * L);
}

class TFetchAhead {
public:
    // How many notes ahead of the walk the fetches run.
    static constexpr std::size_t Distance = 48;

    void Begin()
    {
        At = 0;
        for (std::size_t K = 0; K < Distance && K < Seen.size(); ++K)
            __builtin_prefetch(Seen[K]);
    }
    void Note(const void* Address)
    {
        if (At + Distance < Seen.size())
            __builtin_prefetch(Seen[At + Distance]);
        if (At < Seen.size())
            Seen[At] = Address;
        else
            Seen.push_back(Address);
        ++At;
    }
    // A walk that went to its end leaves exactly its own notes; a cut one keeps the rest of the old.
    void End(bool Whole)
    {
        if (Whole && At < Seen.size())
            Seen.resize(At);
    }
    std::size_t Size() const { return Seen.size(); }

private:
    std::vector<const void*> Seen;
    std::size_t At = 0;
};
