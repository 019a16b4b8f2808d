// What the import fuzz targets share: the model started once, and each input read into a board of its
// own that is thrown away afterwards.
#pragma once

#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/services.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

inline void StartFuzzModel()
{
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    ResetSettingsToDefaults();
}

template <class F>
void ReadIntoFreshBoard(const std::uint8_t* Data, std::size_t Size, F&& Read)
{
    TBoard* Board = NewBoard();
    if (!Board)
        return;
    AbortRequested = false;
    Read(std::string_view(reinterpret_cast<const char*>(Data), Size));
    DisposeBoard(Board);
    CurrentBoard = nullptr;
}
