// The tables of the binary board format: blocks of tagged 16-bit words, the versions, the attribute codes
// and which sections accept them, and the text form of reals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t BinaryBlockWords = 2048;
constexpr std::size_t BinaryBlockBytes = 2 * BinaryBlockWords;

// High bytes of the tag words.
constexpr std::uint16_t bw_Filler = 0xA000;
constexpr std::uint16_t bw_String = 0xA100;
constexpr std::uint16_t bw_End = 0xA200;
constexpr std::uint16_t bw_Attribute = 0xA300;

inline constexpr bool IsTagHighByte(std::uint16_t Word)
{
    return (Word >> 8) >= 0xA0 && (Word >> 8) <= 0xA3;
}

constexpr int BinaryVersionCount = 9;
// Binary version indexes 0 (1.10) to 8 (2.70).
constexpr int bv_110 = 0, bv_200 = 1, bv_210 = 2, bv_220 = 3, bv_230 = 4, bv_240 = 5, bv_250 = 6, bv_260 = 7,
              bv_270 = 8;
// "PCB FILE 9 VERSION 1.10" .. "PCB FILE 9 VERSION 2.70".
std::string BinaryVersionHeader(int VersionIndex);
// The progress label: " (Binary 1.1)" .. " (Binary)".
std::string BinaryVersionLabel(int VersionIndex);

// Attribute codes.
enum TBinaryAttribute : std::uint8_t {
    ba_Status = 0,
    ba_Layer = 1,
    ba_Net = 2,
    ba_TrackWidth = 3,
    ba_TrackPlaced = 4,
    ba_ViaDiameter = 5,
    ba_ViaHole = 6,
    ba_ViaPlaced = 7,
    ba_ViaLayerPair = 8,
    ba_PadXSize = 9,
    ba_PadYSize = 10,
    ba_Unused = 11,
    ba_PadHole = 12,
    ba_PadPlane = 13,
    ba_PadX = 14,
    ba_PadY = 15,
    ba_VirtualNodeLow = 16,
    ba_VirtualNodeHigh = 17,
    ba_StringHeight = 18,
    ba_StringLineWidth = 19,
    ba_StringMirrored = 20,
    ba_StringFont = 21,
    ba_Polygon = 22,
    ba_PadTopX = 23,
    ba_PadTopY = 24,
    ba_PadMidX = 25,
    ba_PadMidY = 26,
    ba_PadBottomX = 27,
    ba_PadBottomY = 28,
    ba_Unlocked = 29,
};
constexpr int BinaryAttributeCount = 30;
// True for the attributes whose value is 32-bit (one word in version 1.10).
bool IsLongAttribute(int Code);

// The record kinds of the sections; each accepts its own attribute codes.
enum class TBinaryRecordKind : std::uint8_t { Track, Arc, Fill, Via, Pad, String, Polygon };
bool SectionAcceptsAttribute(TBinaryRecordKind Kind, int Code);

// The five forms of tracks and their section tags (free "TH".."TN", in components "th".."tn").
enum class TTrackForm : std::uint8_t { Horizontal, Vertical, Rising, Falling, Other };
constexpr std::array<TTrackForm, 5> TrackForms
    = { TTrackForm::Horizontal, TTrackForm::Vertical, TTrackForm::Rising, TTrackForm::Falling, TTrackForm::Other };
const char* TrackSectionTag(TTrackForm Form, bool InComponent);
// The form a track is written in; nullopt for a track whose two ends coincide (never written).
std::optional<TTrackForm> TrackFormOf(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);

// Status words: 0x0100 selected, plus 1 for a rule-check marker.
constexpr std::uint16_t bs_Selected = 0x0100;
constexpr std::uint16_t bs_DrcError = 0x0001;

// Reals travel as a string in the exponent form of width 23: " 1.25000000000000E+0001".
std::string FormatBinaryReal(double Value);
// The value of such a text (blanks around it allowed); nullopt when it does not convert whole.
std::optional<double> ParseBinaryReal(std::string_view Text);
