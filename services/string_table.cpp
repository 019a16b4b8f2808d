// The string table and popup texts over the resource reader.
#include "services/string_table.h"

#include "resources/resource_script.h"

std::string FindStringTableText(int Id)
{
    return LoadResourceString(Id);
}

bool HasStringTableText(int Id)
{
    return HasResourceString(Id);
}

std::string FindPopupMenuItemText(const std::string& MenuName, int N)
{
    const TMenuResource* Menu = FindMenuResource(MenuName);
    if (!Menu)
        return {};
    const TMenuItemResource* Item = FindPopupItem(*Menu, N);
    return Item ? Item->Text : std::string();
}
