// Loads fine but offers no entry point.
extern "C" __attribute__((visibility("default"))) int host_test_not_an_entry_point() { return 42; }
