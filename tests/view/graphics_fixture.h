// A board with a small back buffer in the drawing layer, read back as rows of letters.
#pragma once

#include <gtest/gtest.h>

#include "model/board.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "platform/gdi.h"
#include "services/services.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/paint_rules.h"
#include "view/shape_painters.h"
#include "view/stroke_font.h"
#include "view/view_transform.h"

#include <map>
#include <string>
#include <vector>

constexpr TCoord Mil = 10'000;

// One pixel per mil; the view's lower-left corner is the board origin, on the row just below the buffer.
class GraphicsFixture : public testing::Test {
protected:
    int Width = 40, Height = 30;

    void SetUp() override { Start(40, 30); }

    void Start(int W, int H)
    {
        Width = W;
        Height = H;
        InitSessionSettings();
        ResetSessionSettingsToDefaults();
        SessionSettings->DraftTrackThreshold = 0;
        SessionSettings->TextAsRectangleThreshold = 0;
        Board = NewBoard();
        ASSERT_NE(Board, nullptr);
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
            SetLayerVisible(Slot, true);
        SetCurrentLayer(1);
        SetBoardZoom(1.0 / Mil);
        SetBoardViewArea(0, 0, W * Mil, H * Mil);
        SetBoardPaintArea(0, 0, W * Mil, H * Mil);
        BoardClientRect = { 0, 0, W, H };
        InitDrawingLayer();
        InitLayerColorTable();
        InitShapePainters();
        InitStrokeFonts();
        RepaintPollHook = nullptr;
        // An abort left by an earlier test would cut every walk short.
        AbortRequested = false;
        Dc = CreateCompatibleDC(0);
        Bitmap = CreateCompatibleBitmap(Dc, W, H);
        OldBitmap = SelectObject(Dc, Bitmap);
        InstallDrawingContext(Dc);
        InvalidateDrawCache();
        Clear(0);
    }

    void TearDown() override
    {
        RemoveDrawingContext();
        FreeDrawingObjects();
        SelectObject(Dc, OldBitmap);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
        DisposeBoard(Board);
        CurrentBoard = nullptr;
        AbortRequested = false;
    }

    void Clear(ColorRef Color)
    {
        HGdiObj Brush = CreateSolidBrush(Color);
        Rect R { 0, 0, Width, Height };
        FillRect(Dc, R, Brush);
        DeleteObject(Brush);
    }

    ColorRef Pixel(int X, int Y) const { return GetPixel(Dc, X, Y); }

    std::vector<ColorRef> Pixels() const
    {
        std::vector<ColorRef> Out;
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                Out.push_back(Pixel(X, Y));
        return Out;
    }

    int CountNonBackground() const
    {
        int N = 0;
        for (ColorRef C : Pixels())
            N += C != 0;
        return N;
    }

    // The buffer (or a part of it) as rows of letters: '.' black, and the first letter of the colour's
    // name for the layer colours the tests use.
    std::string Picture(int X0 = 0, int Y0 = 0, int W = -1, int H = -1) const
    {
        static const std::map<ColorRef, char> Letters = {
            { RGB(0, 0, 0), '.' },
            { RGB(255, 0, 0), 'R' },
            { RGB(0, 0, 255), 'B' },
            { RGB(255, 255, 255), 'W' },
            { RGB(0, 255, 0), 'G' },
            { RGB(192, 192, 192), 'S' },
            { RGB(255, 255, 0), 'Y' },
            { RGB(128, 0, 0), 'm' },
            { RGB(0, 0, 128), 'n' },
            { RGB(128, 0, 128), 'p' },
            { RGB(0, 128, 128), 't' },
            { RGB(0, 128, 0), 'g' },
        };
        if (W < 0)
            W = Width - X0;
        if (H < 0)
            H = Height - Y0;
        std::string Out;
        for (int Y = Y0; Y < Y0 + H; ++Y) {
            for (int X = X0; X < X0 + W; ++X) {
                auto It = Letters.find(Pixel(X, Y));
                Out += It == Letters.end() ? '?' : It->second;
            }
            Out += '\n';
        }
        return Out;
    }

    // Rows joined as the golden pictures are written in the tests.
    static std::string Rows(std::initializer_list<const char*> Lines)
    {
        std::string Out;
        for (const char* L : Lines) {
            Out += L;
            Out += '\n';
        }
        return Out;
    }

    // Board Y of the pixel row: the view's lower edge lies on row Height.
    TCoord RowY(int Row) const { return (Height - Row) * Mil; }

    TBoard* Board = nullptr;
    HDc Dc = 0;
    HGdiObj Bitmap = 0, OldBitmap = 0;
};
