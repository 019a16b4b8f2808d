// Lookup of the embedded resource files.
#include "resources/resource_files.h"

// Serves the files compiled into the program by walking one table from its start to the entry
// whose name is null. Paths match exactly, case included, and the spans and views returned point
// at the table's own bytes, not at copies.
std::span<const unsigned char> FindResourceFile(std::string_view path)
{
    for (const EmbeddedFile* f = kEmbeddedFiles; f->name; ++f)
        if (path == f->name)
            return { f->data, f->size };
    return {};
}

bool HasResourceFile(std::string_view path)
{
    for (const EmbeddedFile* f = kEmbeddedFiles; f->name; ++f)
        if (path == f->name)
            return true;
    return false;
}

std::string_view ResourceFileText(std::string_view path)
{
    auto bytes = FindResourceFile(path);
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

std::vector<std::string_view> ListResourceFiles(std::string_view prefix)
{
    // Names keep the order of the table; nothing is sorted here.
    std::vector<std::string_view> names;
    for (const EmbeddedFile* f = kEmbeddedFiles; f->name; ++f)
        if (std::string_view(f->name).starts_with(prefix))
            names.emplace_back(f->name);
    return names;
}
