// Running an engineering-change file against the current board: pins added and removed, nets joined,
// split and renamed, components added, deleted, renamed and re-patterned, all in one undo group with
// the ECO log switched off.
#pragma once

#include "model/primitives.h"

#include <istream>
#include <string>

// What the run needs from above this folder.
struct TEcoRunHooks {
    // Gives the component the library footprint of Pattern; Comp becomes the new record.
    void (*ChangePattern)(TComponent*& Comp, const std::string& Pattern) = nullptr;
};
void InstallEcoRunHooks(const TEcoRunHooks& Hooks);

// Nil for an empty name; the first net of that exact name; else a new net, recorded.
TNet* FindOrCreateNetNamed(const std::string& Name);

// Runs the records of the stream (LineCount steps the progress meter) in the open undo group.
void RunEcoRecords(std::istream& In, std::int32_t LineCount);
// Opens the undo group "Run ECO" and runs the file; false when it cannot be read.
bool RunEcoFileNamed(const std::string& FileName);
