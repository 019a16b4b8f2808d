// What the fuzz targets share: the model started once, each input run on a board of its own that is
// thrown away afterwards, and the scratch files of the targets whose readers take a file name.
#pragma once

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/process_state.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unistd.h>

inline void StartFuzzModel()
{
    ResetProcessState();
}

inline std::string_view FuzzText(const std::uint8_t* Data, std::size_t Size)
{
    return std::string_view(reinterpret_cast<const char*>(Data), Size);
}

// The abort flag and the I/O result are cleared on both sides, so that no input sees the last one's.
template <class F>
void RunOnFreshBoard(F&& Run)
{
    TBoard* Board = NewBoard();
    if (!Board)
        return;
    AbortRequested = false;
    ClearIOResult();
    Run();
    DisposeBoard(Board);
    CurrentBoard = nullptr;
    AbortRequested = false;
    ClearIOResult();
}

template <class F>
void ReadIntoFreshBoard(const std::uint8_t* Data, std::size_t Size, F&& Read)
{
    RunOnFreshBoard([&] { Read(FuzzText(Data, Size)); });
}

// A component with a designator, an empty comment and a row of numbered pads.
inline void AddFuzzPart(
    const std::string& Designator, const std::string& Pattern, std::initializer_list<const char*> Pins)
{
    TComponent* C = AddComponent(TComponent {});
    C->Pattern = Pattern;
    TStringPrim S;
    S.Text = Designator;
    C->DesignatorString = NewString(S);
    C->CommentString = NewString(TStringPrim {});
    TCoord X = 0;
    for (const char* Pin : Pins) {
        TPad P;
        P.Designator = Pin;
        P.X = X += 100'000;
        InsertComponentPad(NewPad(P), C);
    }
}

// A name in /tmp of this process's own, so that parallel fuzz jobs do not share it.
inline std::string FuzzScratchName(const std::string& Stem, const std::string& Suffix)
{
    return "/tmp/kdx_" + Stem + "_" + std::to_string(::getpid()) + Suffix;
}

inline void WriteFuzzScratch(const std::string& Name, const std::uint8_t* Data, std::size_t Size)
{
    if (std::FILE* F = std::fopen(Name.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
}
