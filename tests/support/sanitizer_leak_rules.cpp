// Under AddressSanitizer only: what the leak check leaves to system libraries, which keep some
// allocations for the life of the process by design (GL drivers, fontconfig). So that the check
// can name them, no library is unloaded before the process ends: a GL driver unloaded at
// SDL_Quit leaves its allocations as "<unknown module>", which no rule can match.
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
    // fontconfig's configuration and caches live until the process ends.
    return "leak:libfontconfig.so\n";
}
#endif
