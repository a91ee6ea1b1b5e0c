// A shared library in the modules folder that is no module: it exports
// nothing the host looks for.
extern "C" __attribute__((visibility("default"))) int tst_not_a_module() { return 7; }
