// Under AddressSanitizer only (linked into the program, the tests and the benchmarks): what the
// leak check leaves to system libraries, which keep some allocations for the life of the
// process by design. So that the check can tell them apart, no library is unloaded before the
// process ends: a GL driver unloaded at SDL_Quit leaves what it keeps as "<unknown module>",
// which no rule can match, while a loaded one's globals still reach it.
#if defined(__SANITIZE_ADDRESS__)
#define VALDRIX_LEAK_RULES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALDRIX_LEAK_RULES 1
#endif
#endif

#ifdef VALDRIX_LEAK_RULES
extern "C" int dlclose(void*) noexcept {
    return 0;
}

extern "C" const char* __lsan_default_suppressions() {
    // fontconfig's configuration and caches, and the D-Bus connection SDL opens for the
    // screen saver and input methods, live until the process ends.
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

extern "C" const char* __lsan_default_options() {
    // The rules above are expected to match: a count of them on every exit would only add
    // lines to what the program writes, which its callers and tests read.
    return "print_suppressions=0";
}
#endif
