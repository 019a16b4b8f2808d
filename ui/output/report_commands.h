// The report commands of the File/Reports menu: the format question, the file prompt, the writer and the
// viewer, one frame for every report.
#pragma once

#include <string>

void BillOfMaterialsCommand(); // 265
void NetlistStatusCommand(); // 266
void PickAndPlaceCommand(); // 267
void BoardSpecificationsCommand(); // 268
void RegisterReportCommands();
