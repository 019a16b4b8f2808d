// A printer for the engine tests: a fixed page, and every call it receives written down as text.
#pragma once

#include "output/print/print_device.h"

#include <cmath>
#include <string>
#include <vector>

// Turns the output calls of a print job into lines of text in Calls, so a test can compare what
// was drawn, and in which order, with plain strings. Questions about size, colours and technology
// are answered from public fields that a test sets beforehand, and leave no line. Drawing calls
// format their numbers with Nums or Points and store the line through Log. MoveTo and LineTo also
// update Pen, so CurrentPosition agrees with the moves logged so far. A job may delete the device,
// so the destructor hands the lines to Sink.
class TRecordingPrintDevice : public TPrintDevice {
public:
    // A 200 x 250 mm page at 100 pixels per mm.
    int HorzMm = 200, VertMm = 250, Colors = 1 << 24;
    // Changes only the answer of Technology; the recorded lines keep the same form either way.
    bool PostScript = false;
    // Makes StartDoc return false. Its line is logged all the same, so a test can see that the job
    // tried.
    bool RefuseDoc = false;
    std::vector<std::string> Calls;
    // Where the calls go when the job deletes the device.
    std::vector<std::string>* Sink = nullptr;
    ~TRecordingPrintDevice() override
    {
        // Sink must outlive the device. Lines are appended, so devices that share one Sink add
        // theirs in the order they are destroyed.
        if (Sink)
            Sink->insert(Sink->end(), Calls.begin(), Calls.end());
    }
    int Pages = 0;
    TDevicePoint Pen;

    // Worked out from the millimetres at each call, so a test that changes HorzMm keeps the
    // density: 200 gives 20000 pixels.
    int HorzRes() override { return HorzMm * 100; }
    int VertRes() override { return VertMm * 100; }
    int HorzSizeMm() override { return HorzMm; }
    int VertSizeMm() override { return VertMm; }
    int NumColors() override { return Colors; }
    bool IsVectorPlotter() override { return false; }
    std::string Technology() override { return PostScript ? "PostScript" : ""; }
    TColorRef NearestColor(TColorRef C) override { return C; }
    bool StartDoc(const std::string& Name) override
    {
        Log("StartDoc " + Name);
        return !RefuseDoc;
    }
    bool StartPage() override
    {
        ++Pages;
        Log("StartPage");
        return true;
    }
    bool EndPage() override
    {
        Log("EndPage");
        return true;
    }
    void EndDoc() override { Log("EndDoc"); }
    void AbortDoc() override { Log("AbortDoc"); }
    // No blank separates the word from the text, unlike the other lines, so an expected string has
    // to join them too.
    void PassThrough(const std::string& Text) override { Log("PassThrough" + Text); }
    void SetMapping(int WX, int WY, int VX, int VY, int OX, int OY) override
    {
        Log("Mapping " + Nums({ WX, WY, VX, VY, OX, OY }));
    }
    void SelectPen(TColorRef C, int W) override { Log("Pen " + Nums({ int(C), W })); }
    void SelectBrush(TColorRef C) override { Log("Brush " + Nums({ int(C) })); }
    void SelectNullPen() override { Log("NullPen"); }
    void SelectNullBrush() override { Log("NullBrush"); }
    TDevicePoint CurrentPosition() override { return Pen; }
    void MoveTo(int X, int Y) override
    {
        Pen = { X, Y };
        Log("MoveTo " + Nums({ X, Y }));
    }
    void LineTo(int X, int Y) override
    {
        Pen = { X, Y };
        Log("LineTo " + Nums({ X, Y }));
    }
    void Rectangle(int X1, int Y1, int X2, int Y2) override { Log("Rectangle " + Nums({ X1, Y1, X2, Y2 })); }
    void Ellipse(int X1, int Y1, int X2, int Y2) override { Log("Ellipse " + Nums({ X1, Y1, X2, Y2 })); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int W, int H) override
    {
        Log("RoundRect " + Nums({ X1, Y1, X2, Y2, W, H }));
    }
    void Polygon(const std::vector<TDevicePoint>& P) override { Log("Polygon " + Points(P)); }
    void Polyline(const std::vector<TDevicePoint>& P) override { Log("Polyline " + Points(P)); }
    void Arc(int X, int Y, int R, double Start, double End) override
    {
        // Angles are rounded to whole numbers, halves away from zero, so 89.6 is logged as 90.
        Log("Arc " + Nums({ X, Y, R, int(std::lround(Start)), int(std::lround(End)) }));
    }

    // The calls that start with Prefix.
    std::vector<std::string> Only(const std::string& Prefix) const
    {
        std::vector<std::string> Out;
        // A search limited to position 0 matches only the start of a line: "Pen" finds "Pen 255 2"
        // but not "NullPen".
        for (const std::string& C : Calls)
            if (C.rfind(Prefix, 0) == 0)
                Out.push_back(C);
        return Out;
    }

private:
    void Log(const std::string& S) { Calls.push_back(S); }
    static std::string Nums(std::initializer_list<int> V)
    {
        std::string S;
        for (int I : V)
            S += (S.empty() ? "" : " ") + std::to_string(I);
        return S;
    }
    // Points (1,2) and (3,4) give "1,2 3,4"; an empty list gives an empty string.
    static std::string Points(const std::vector<TDevicePoint>& P)
    {
        std::string S;
        for (const TDevicePoint& D : P)
            S += (S.empty() ? "" : " ") + std::to_string(D.X) + "," + std::to_string(D.Y);
        return S;
    }
};
