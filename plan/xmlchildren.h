// The children of one name under an XML element, addressed by their
// position among themselves (other children are passed over): the list
// elements of the plan document and of the aircraft list.
#pragma once
#include <pugixml.hpp>

#include <vector>

int CountXmlChildren(pugi::xml_node Parent, const char* Name);
// The Index-th child of the name; raises std::out_of_range outside 0..Count-1.
pugi::xml_node XmlChildAt(pugi::xml_node Parent, const char* Name, int Index);
// Every child of the name in document order.
std::vector<pugi::xml_node> XmlChildren(pugi::xml_node Parent, const char* Name);
// A new child of the name before the Index-th one (Count appends); raises
// std::out_of_range outside 0..Count.
pugi::xml_node InsertXmlChild(pugi::xml_node Parent, const char* Name, int Index);
