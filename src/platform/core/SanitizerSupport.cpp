// Sanitizer builds only: shared libraries stay loaded until the process ends,
// so leak reports inside them (the GL driver loads and unloads its own modules)
// name the library instead of "<unknown module>" and can be told apart from
// leaks in our code (see tests/sanitizer/lsan.supp).
#if defined(__SANITIZE_ADDRESS__)
extern "C" int dlclose(void*) { return 0; }
#endif
