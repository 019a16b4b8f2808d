// The placement tools' commands of the Auto menu and its Placement Tools submenu: the row and align
// tools, Align Components, Shove and Place from file.
#pragma once

constexpr int AlignBottomCommand = 8;
constexpr int AlignLeftCommand = 9;
constexpr int AlignRightCommand = 10;
constexpr int AlignTopCommand = 11;
constexpr int CenterHorizontalCommand = 12;
constexpr int CenterVerticalCommand = 13;
constexpr int ContractHorizontalCommand = 16;
constexpr int ContractVerticalCommand = 17;
constexpr int ExpandHorizontalCommand = 18;
constexpr int ExpandVerticalCommand = 19;
constexpr int AlignComponentsCommand = 20;
constexpr int SpreadHorizontalCommand = 21;
constexpr int SpreadVerticalCommand = 22;
constexpr int PlaceFromFileCommand = 238;
constexpr int ShoveCommand = 507;

void RunAlignComponents();
void ShoveComponentsCommand();
void RunPlaceFromFile();
void RegisterPlacementToolCommands();
