// fontconfig keeps 288 bytes from its first FcInit() where LeakSanitizer
// cannot see them (they are freed only by FcFini, which a plug-in must never
// call: the host may use fontconfig too). Read by LeakSanitizer at start-up;
// inert in builds without it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

// Keep the suppression table out of every test's output.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
  return "print_suppressions=0";
}
