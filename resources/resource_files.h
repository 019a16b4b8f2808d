// Access to the data files compiled into the program (menus, dialogs, strings,
// fonts, images, help pages), by their path below resources/.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// The table the generator writes; ends with a null entry.
extern const EmbeddedFile kEmbeddedFiles[];

// The bytes of an embedded file, or an empty span when there is none of that name.
std::span<const unsigned char> FindResourceFile(std::string_view path);
bool HasResourceFile(std::string_view path);
std::string_view ResourceFileText(std::string_view path);
// Every embedded path that begins with prefix, in sorted order.
std::vector<std::string_view> ListResourceFiles(std::string_view prefix = {});
