# Debian's hardening flags (what dpkg-buildflags gives with hardening=+all
# on Debian 12): stack protector, fortified C library calls, format checks,
# and a read-only relocation table bound at start-up. Executables are
# position-independent already, Debian's compilers make them so; forcing
# -fPIE here would override the -fPIC that Qt needs for the dialog. Left
# out of the sanitizer and fuzzing builds, whose run-times replace the same
# library calls; the fortified calls need an optimised build, so not in
# Debug.
option(FENNIMARCH_HARDENING "Build with Debian's hardening flags" ON)
if(FENNIMARCH_HARDENING AND NOT FENNIMARCH_SANITIZE AND NOT FENNIMARCH_TSAN AND NOT FENNIMARCH_FUZZ)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
