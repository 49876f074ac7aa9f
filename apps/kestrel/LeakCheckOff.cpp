// The window loads the system's GL driver, which leaks a little and is unloaded before exit,
// so LeakSanitizer would report it from an unknown module that no suppression can name; in
// sanitizer builds the program runs with leak checks off (AddressSanitizer itself stays on).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif
