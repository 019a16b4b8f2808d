// The earlier program's board format ("PCB FILE 4" and "PCB FILE 5"): whole mils, its own layer numbers,
// arcs as quarter circles, string orientation codes and net nodes named by designator and pin. Read in
// both versions, written as version 4.
#pragma once

#include "files/binary_board_writer.h"
#include "model/model_types.h"

#include <cstdint>
#include <string>

// The format's layer (1..13) of a board layer; false when the layer has no place in the format (0).
bool QuillbedLayerOf(TLayer Layer, int& Quillbed);
// Bits 1, 2, 4, 8 for the quarter circles 0..90 ... 270..360 that an arc from Start to End touches.
int ArcQuadrantMask(double StartAngle, double EndAngle);
// The orientation code of a string and its reading.
int StringRotationCode(double Rotation, bool Mirrored);
void DecodeQuillbedRotation(int Code, double& Rotation, bool& Mirrored);

// Encodes CurrentBoard into Sink; DisplayName goes into the progress title. False, reported and with
// AbortRequested set, when a write failed or the designer stopped the save.
bool WriteQuillbedBoard(TBinaryBlockSink Sink, const std::string& DisplayName);
// Reads a whole file's bytes into CurrentBoard; false, reported, with AbortRequested set, on damage.
bool ReadQuillbedBytes(const std::string& Bytes);
bool ReadQuillbedBoardFile(const std::string& FileName);
void InstallQuillbedBoardFormat();
