// Text board fixtures written line by line for any version from the format's version table: a "one of
// each" board whose lines tests can change or cut, with lengths given in mils.
#pragma once

#include "files/text_board_format.h"

#include <functional>
#include <string>
#include <vector>

// A length of Mils in a file of version V: whole mils in 1.0 and 1.1, 1/1,000 mil from 2.00 on.
inline std::string TextMils(int V, long Mils)
{
    return std::to_string(V <= tv_11 ? Mils : Mils * 1000);
}

struct TTextFixtureEdits {
    // Called with the lines before they are joined; may change any of them.
    std::function<void(std::vector<std::string>&)> Lines;
    std::string LineEnd = "\r\n";
    bool WithDefaults = true;
};

// Component U1 (pattern DIP2, locked) with a pad and a track; from 2.00 a polygon of four vertices (the
// second with an edge arc from 2.20); a free string, track, fill (corners unordered), full-circle arc, via
// and pad "TP"; net GND whose nodes are U1's pad, the free pad and a pad U1 lacks, with one connection
// between the first two and one to the dropped node; a DEFAULTS block (origin 100, 100).
inline std::string OneOfEachText(int V, const TTextFixtureEdits& E = {})
{
    auto M = [V](long Mils) { return TextMils(V, Mils); };
    std::vector<std::string> L;
    L.push_back(TextVersionHeader(V));
    if (V >= tv_11)
        L.push_back("1 2 3 1 2 1 1 1 2 3");
    // A string line of this version: position, height, rotation, mirror, font, layer, extent, stroke.
    auto StringLine = [&](long X, long Y, int Layer) {
        std::string S = "0 0 " + M(X) + " " + M(Y) + " " + M(60) + " 0.000 0 1 " + std::to_string(Layer);
        if (V >= tv_11)
            S += " " + M(X) + " " + M(Y) + " " + M(X + 100) + " " + M(Y + 60);
        if (V >= tv_270)
            S += " " + M(9) + " 1";
        return S;
    };
    auto PadLine = [&](long X, long Y, long XSize, long YSize, int Shape, long Hole, int Layer, int Net) {
        std::string S = "0 0 " + M(X) + " " + M(Y) + " ";
        const std::string Sizes = M(XSize) + " " + M(YSize) + " " + std::to_string(Shape);
        S += V >= tv_250 ? Sizes + " " + Sizes + " " + Sizes : Sizes;
        S += " " + M(Hole) + " 0 " + std::to_string(Layer) + " " + std::to_string(Net) + " 0";
        if (V >= tv_270)
            S += " 45.000 " + M(4) + " " + M(1) + " " + M(12) + " " + M(11) + " " + M(13) + " 2 1";
        return S;
    };
    auto TrackLines = [&](const char* Keyword, long X1, long Y1, long X2, long Y2, long Width) {
        L.push_back(Keyword);
        L.push_back("0 0 " + M(X1) + " " + M(Y1) + " " + M(X2) + " " + M(Y2) + " " + M(Width) + " 1 0 1 1");
        if (V >= tv_270)
            L.push_back(" 0 0 1");
        else if (V >= tv_200)
            L.push_back(" 0");
    };
    auto ArcLines = [&](const char* Keyword, long X, long Y, long R, const char* Angles, int Polygon) {
        L.push_back(Keyword);
        L.push_back("0 0 " + M(X) + " " + M(Y) + " " + M(R) + " " + Angles + " " + M(10) + " 1 0 0");
        if (V >= tv_270)
            L.push_back(" " + std::to_string(Polygon) + " 1");
        else if (V >= tv_200)
            L.push_back(" " + std::to_string(Polygon));
    };

    L.push_back("COMP");
    L.push_back("DIP2");
    std::string Head = "0 0 " + M(1000) + " " + M(1000) + " 1 1 1";
    if (V >= tv_11)
        Head += " " + M(900) + " " + M(900) + " " + M(1200) + " " + M(1100);
    if (V >= tv_270)
        Head += " 90.000 0 1";
    L.push_back(Head);
    L.push_back("CS");
    L.push_back(StringLine(1000, 1100, 17));
    L.push_back("U1");
    L.push_back("CS");
    L.push_back(StringLine(1000, 1200, 17));
    L.push_back("DIP2");
    L.push_back("CP");
    L.push_back(PadLine(1000, 1000, 60, 60, 1, 30, 34, 1));
    L.push_back("1");
    TrackLines("CT", 1000, 1000, 1100, 1000, 10);
    L.push_back("ENDCOMP");

    if (V >= tv_200) {
        L.push_back("PG");
        L.push_back("1");
        L.push_back(" 1");
        std::string Flags = "1 1 0 1";
        if (V >= tv_220)
            Flags += " 1";
        if (V >= tv_260)
            Flags += " 0";
        L.push_back(Flags);
        L.push_back(M(20) + " " + M(8));
        L.push_back("3");
        for (auto [X, Y] : { std::pair { 100, 100 }, { 900, 100 }, { 900, 700 }, { 100, 700 } })
            L.push_back(M(X) + " " + M(Y));
        L.push_back(V >= tv_220 ? " 0 1 0 0" : " 0 0 0 0");
        if (V >= tv_220)
            ArcLines("FA", 900, 400, 300, "270.000 90.000", 1);
    }

    L.push_back("FS");
    L.push_back(StringLine(2000, 2000, 17));
    L.push_back("HELLO");
    TrackLines("FT", 2000, 3000, 2500, 3000, 12);
    L.push_back("FF");
    L.push_back("0 0 " + M(3000) + " " + M(3000) + " " + M(2900) + " " + M(2900) + " 28 0");
    if (V >= tv_270)
        L.push_back(" 0 1");
    else if (V >= tv_210)
        L.push_back(" 0");
    ArcLines("FA", 4000, 4000, 100, "0.000 0.000", 0);
    L.push_back("FV");
    std::string Via = "0 0 " + M(5000) + " " + M(5000) + " " + M(50) + " " + M(28) + " 0 0 1 0";
    if (V >= tv_270)
        Via += " " + M(3) + " " + M(15) + " 1";
    L.push_back(Via);
    L.push_back("FP");
    L.push_back(PadLine(6000, 6000, 70, 50, 2, 0, 1, 1));
    L.push_back("TP");

    L.push_back("NETDEF");
    L.push_back("GND");
    if (V >= tv_11)
        L.push_back(M(12) + " " + M(50) + " 3 1");
    L.push_back("(");
    L.push_back(" 1 1 ");
    // Version 1.0 numbers the free pads on from the last component's pads.
    L.push_back(V == tv_10 ? " 0 2 " : " 0 1 ");
    L.push_back(" 1 7 ");
    L.push_back(")");
    L.push_back("{");
    L.push_back(" 1 2 1 0 0");
    L.push_back(" 1 3 0 0 0");
    L.push_back("}");
    if (V >= tv_220)
        L.push_back("1 2 5");
    else if (V >= tv_210)
        L.push_back("1 2");
    if (V >= tv_270)
        L.push_back("34 255 1");
    else if (V >= tv_230)
        L.push_back("34");

    if (E.WithDefaults) {
        L.push_back("DEFAULTS");
        L.push_back("100 100");
        L.push_back("200 300");
        L.push_back("1");
        L.push_back("1 0 1");
        L.push_back(" 1.00000000000000E+0001  2.00000000000000E+0001  5.00000000000000E+0000  2.50000000000000E+0000");
        L.push_back(V == tv_10 ? "3  2.000" : "3 0.002");
        for (int I = 1; I <= 42; ++I)
            L.push_back(I == 2 ? "0" : "1");
        if (V >= tv_220)
            L.push_back("0 /boards/one.eco");
    }
    L.push_back("ENDPCB");
    if (E.Lines)
        E.Lines(L);
    std::string Text;
    for (const std::string& Line : L)
        Text += Line + E.LineEnd;
    return Text;
}
