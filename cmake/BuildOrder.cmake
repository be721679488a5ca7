# Gives the build's order: what a step waits for. Code generators start as soon as their own
# inputs exist (tavlio_generate_early), and a target's moc step waits only for the headers it
# reads, so the libraries and QML modules compile side by side instead of one after another.

# A target's moc step waits for the generated headers of the targets it links, not for those
# targets to be built.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# Ninja runs a target's custom commands only once every target it links is built, so a generator
# that reads only its own files (record codings, embedded files, a QML module's Qt tools) would
# wait for all of them. When two targets of one folder claim a command, CMake orders it after what
# both depend on and no more: the target made here claims OUTPUTS and depends on ONLY. Were CMake
# to order such a command after everything instead, the build would only be slower, never wrong.
# Call it in the folder that adds the commands.
#
#   tavlio_generate_early(<target> OUTPUTS <files>... [ONLY <targets>...])
function(tavlio_generate_early name)
  cmake_parse_arguments(ARG "" "" "OUTPUTS;ONLY" ${ARGN})
  add_custom_target(${name} DEPENDS ${ARG_OUTPUTS})
  foreach(_dependency IN LISTS ARG_ONLY)
    add_dependencies(${name} ${_dependency})
  endforeach()
endfunction()
