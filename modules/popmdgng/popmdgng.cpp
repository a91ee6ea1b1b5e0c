// Route export for the PMDG 737 NG (.rte); the writer is the one the
// 747-400 module uses (modlib/pmdgroute.h).
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/pmdgroute.h"

namespace {

TModuleTraits Traits() { return pmdg_traits("PMDG 737 NG Files (*.rte)|*.rte|All files (*.*)|*.*"); }

} // namespace

KVX_EXPORT_MODULE(Traits, pmdg_export)
