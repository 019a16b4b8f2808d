// The converters of the two older library formats ("KESTRA PCBLIB 10" and "PCB 4 LIBRARY") into a new
// "KESTRA PCBLIB 22" file; the old file is never changed.
#pragma once

#include <cstdint>
#include <string>

// True when TargetName now holds the complete converted library; on a file error or an abort the target
// is left as it was and nothing of the scratch file remains.
bool ConvertVersion10Library(const std::string& SourceName, const std::string& TargetName);
bool ConvertPcb4Library(const std::string& SourceName, const std::string& TargetName);

// The bounds of the contiguous run of set quadrants (bit 0: 0..90, ... bit 3: 270..360), counter-clockwise.
// Masks 5 and 10 (two opposite quadrants) give two arcs: Second is then set.
struct TQuadrantArcs {
    double Start = 0, End = 0;
    bool Second = false;
    double Start2 = 0, End2 = 0;
};
TQuadrantArcs QuadrantsToAngles(std::uint8_t Quadrants);
// An old string orientation byte: rotation and mirror.
void DecodeOldOrientation(std::uint8_t Orientation, double& Rotation, bool& Mirrored);
// An old layer code through the old layer table; codes past the table go to the top layer.
int OldLayerToLayer(std::uint8_t Code);
