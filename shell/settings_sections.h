// The settings file's sections of the eight per-board settings records, in the groups in which the
// file interleaves them with the shell's own sections.
#pragma once

#include "shell/settings_codec.h"

#include <vector>

enum class TBoardSectionGroup {
    RouterSizes, // "[Route Track]" .. "[Route Grid]"
    Clearances, // "[Arc Clear]" .. "[Via Clear]"
    Planes, // "[BackPlane ...]"
    ShapeRouter, // the 47 "[Shape_Based ...]" sections
    RuleChecks, // "[DRC ...]"
    ViaKind, // "[Route Via Kind]"
    PlacementFirst, // "[By-Pass Net 1]" .. "[Place Use Grouping]"
    PlacementLast, // "[Place Grid]" .. "[Place Small Clear]"
    PrintPlot, // the 39 print, plot and artwork sections
    Photoplot, // the 14 "[Gerber ...]" sections
    RouterPasses, // "[Maze Route Passes]" .. "[Route Smooth Pre-Routes]"
    ReadOnly, // older spellings, never written
};

std::vector<TSettingsSection> BoardSettingsSections(TBoardSectionGroup Group);

// The ranges that reading enforces.
void ClampClearance(std::int32_t& Clearance);
void ClampSetback(std::int32_t& Setback);

// Loads an aperture library named by "[Gerber Aperture File]"; the photoplot unit installs it. Null:
// the name is kept and nothing is loaded.
extern void (*ApertureFileLoader)(const std::string& FileName);
