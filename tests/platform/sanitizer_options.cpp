// Leak checking of this suite: the system's font and OpenGL libraries keep (or lose on unload)
// a few hundred bytes of their own state for the life of the process. Those are suppressed by
// library, so a leak in our code still fails the run. Full stacks are needed to see which
// library an allocation came from once Mesa's driver has been unloaded.
extern "C" {
const char* __asan_default_options();
const char* __lsan_default_suppressions();

const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:libEGL.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libgallium\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libglapi.so\n"
         "leak:libdrm.so\n";
}
}
