// The printer list.
#include "output/print/print_device.h"

// Holds the printer hooks and reads the printer list through them; without a ListPrinters hook the
// list is empty.
TPrintDeviceHooks PrintDeviceHooks;

namespace {

constexpr std::size_t MaxPrinters = 21;

} // namespace

std::vector<TPrinterEntry> ReadPrinterList()
{
    std::vector<TPrinterEntry> List;
    if (PrintDeviceHooks.ListPrinters)
        List = PrintDeviceHooks.ListPrinters();
    // Printers after the first 21 are dropped.
    if (List.size() > MaxPrinters)
        List.resize(MaxPrinters);
    for (TPrinterEntry& E : List) {
        E.Device = E.Device.substr(0, 80);
        E.Driver = E.Driver.substr(0, 80);
        E.Port = E.Port.substr(0, 80);
    }
    return List;
}
