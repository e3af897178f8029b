// fontconfig (2.14) loses a few hundred bytes while it parses its
// configuration, once per process; that is not ours to fix, and a
// LeakSanitizer build should not fail on it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
