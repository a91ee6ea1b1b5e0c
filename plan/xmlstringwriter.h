// A pugixml writer that collects the document's text in a string.
#pragma once
#include <pugixml.hpp>

#include <cstddef>
#include <string>

struct TStringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};
