// A generated navigation database of about 23,000 navaids (gennavdb's world
// at a tenth of its size, seed 7) as the plan reads navaids: the record
// tables and the navaid index in the loader's order (NDB, VOR, airports,
// intersections, fixes). Made once per test program.
#pragma once
#include "map/navindex.h"
#include "plan/plannavaids.h"
#include "tools/gennavdb_lib.h"

struct TWorldFixture {
    TPlanNavaidTables Navaids;
    TNavIndex Index;

    TWorldFixture()
    {
        TGenNavDbOptions o;
        o.Seed = 7;
        o.Airports = 2500;
        o.Vors = 400;
        o.Ndbs = 500;
        o.Ils = 0;
        o.Waypoints = 20000;
        o.Centres = 0;
        TNavaids db;
        GenerateNavaids(o, db);
        for (const _tag_ndb_rec& r : db.Ndbs)
            Navaids.Ndbs.push_back(r);
        for (const _tag_vor_rec& r : db.Vors)
            Navaids.Vors.push_back(r);
        for (const TBuilderAirport* a : db.Airports)
            Navaids.Airports.push_back(*a);
        for (const TGpsNodeObject* g : db.GpsNodes)
            Navaids.GpsNodes.push_back(*g);
        for (const _tag_fix_rec& r : db.UserWaypoints)
            Navaids.Fixes.push_back(r);
        for (int kind : {kcNdb, kcVor, kcAirport, kcGps, kcFix})
            for (int i = 0; i < Navaids.Count(kind); ++i)
                Index.Add(i, static_cast<int16_t>(kind));
    }

    static const TWorldFixture& Get()
    {
        static const TWorldFixture fixture;
        return fixture;
    }
};
