# The flags of a build that is installed: checked buffer functions and a read-only relocation
# table bound at start (what Debian expects of its packages), and no path of the build machine in
# any file the build writes (file names in assertions and debug information read relative to the
# source and build folders instead).
#
# The checked functions need optimisation, so a Debug build goes without them; the test units'
# -Og is enough. The map of the build folder comes last: GCC tries the maps from the last one, and
# the build folder may be inside the source folder.
set(_optimised_configs Release,RelWithDebInfo,MinSizeRel)
add_compile_options("$<$<CONFIG:${_optimised_configs}>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options("$<$<CONFIG:${_optimised_configs}>:LINKER:-z,relro,-z,now>")
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
