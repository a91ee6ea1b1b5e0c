// TDataStore: the program's settings, the XML settings file "kvx35.ini" in
// the per-user data folder. Each user creates a store, reads and writes, and
// frees it at once; freeing a changed store writes the whole document back.
// Two stores open at the same time each hold their own copy: the one freed
// last rewrites the file, and the other's changes are lost.
#pragma once
#include "core/xmlIniFile.h"

class TDataStore : public TXmlIniFile {
public:
    // The data folder is created when missing; the file itself only at the
    // first save. A file that cannot be read (a folder of that name, no read
    // permission) gives an empty store that never writes over it; the user is
    // told once ("Can't read the settings file ..."), and again only after a
    // store has read the file in between. A damaged file set aside as ".bad"
    // is told when it is set aside.
    TDataStore();
};
