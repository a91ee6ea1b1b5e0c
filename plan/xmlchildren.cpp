// Position-addressed children of one name under an XML element.
#include "plan/xmlchildren.h"

#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void RaiseOutOfBounds(int Index)
{
    throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
}

} // namespace

int CountXmlChildren(pugi::xml_node Parent, const char* Name)
{
    int n = 0;
    for (pugi::xml_node c = Parent.child(Name); c; c = c.next_sibling(Name))
        ++n;
    return n;
}

pugi::xml_node XmlChildAt(pugi::xml_node Parent, const char* Name, int Index)
{
    if (Index >= 0) {
        pugi::xml_node c = Parent.child(Name);
        for (int i = 0; c && i < Index; ++i)
            c = c.next_sibling(Name);
        if (c)
            return c;
    }
    RaiseOutOfBounds(Index);
}

std::vector<pugi::xml_node> XmlChildren(pugi::xml_node Parent, const char* Name)
{
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node c = Parent.child(Name); c; c = c.next_sibling(Name))
        items.push_back(c);
    return items;
}

pugi::xml_node InsertXmlChild(pugi::xml_node Parent, const char* Name, int Index)
{
    const int count = CountXmlChildren(Parent, Name);
    if (Index < 0 || Index > count)
        RaiseOutOfBounds(Index);
    if (Index == count)
        return Parent.append_child(Name);
    return Parent.insert_child_before(Name, XmlChildAt(Parent, Name, Index));
}
