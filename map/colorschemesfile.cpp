// Creation of the default colour-schemes file.
#include "map/colorschemesfile.h"

#include "map/map_color_scheme.h"
#include "map/mapcolors.h"
#include "platform/folders.h"
#include "platform/savefile.h"

std::string GetColorSchemesFileName() { return DataFilePath("map_color_schemes.ini"); }

int EnsureColorSchemesFile()
{
    const std::string path = GetColorSchemesFileName();
    if (FileExists(path))
        return 0;
    auto schemes = NewMapColors();
    TXMLSchemeType scheme = schemes->Add();
    scheme.SetName("Default");
    scheme.SetColors(DefaultMapColors);
    schemes->SetEncoding("UTF-16");
    return schemes->Save(path);
}
