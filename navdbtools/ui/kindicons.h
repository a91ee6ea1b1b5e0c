// 16 x 16 icons of the navaid and airway kinds, shared by the database
// window's rows and the plan list's legs.
#pragma once
#include <QIcon>

// The icon of a kind code (kcNdb, kcVor, kcIls, kcAirport, kcGps, kcFix,
// kcVictorAirway, kcJetRoute); a null icon for any other kind.
const QIcon& NavKindIcon(int Kind);
