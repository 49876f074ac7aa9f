// These tests open SDL windows, which load the system's GL driver. The driver leaks a little
// and is unloaded before exit, so LeakSanitizer reports it from an unknown module that no
// suppression can name; leak checks are off here (AddressSanitizer itself stays on).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
