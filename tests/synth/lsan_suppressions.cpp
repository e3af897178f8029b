// fontconfig keeps allocations of its own for the life of the process; the
// filter tests reach it through the text overlay's font lookup. Exported, or
// the sanitizer runtime cannot see it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
