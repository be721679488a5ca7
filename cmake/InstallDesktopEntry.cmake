# Run by `cmake --install` (src/CMakeLists.txt): writes the desktop entry with the installed
# program's full path in Exec, made from this install's prefix (--prefix, else the configured
# one). The desktop's menu then starts the program whether or not the prefix's bin folder is on
# PATH: Debian puts ~/.local/bin there only from the next login on. DESTDIR stages the file
# without entering Exec, as it stages the program.
# Given: TAVLIO_DESKTOP_TEMPLATE (the entry, "@TAVLIO_EXEC@" for the program), TAVLIO_BINDIR and
# TAVLIO_APPLICATIONS_DIR (each relative to the prefix, or absolute).
foreach(_dir BINDIR APPLICATIONS_DIR)
  if(IS_ABSOLUTE "${TAVLIO_${_dir}}")
    set(_${_dir} "${TAVLIO_${_dir}}")
  else()
    set(_${_dir} "${CMAKE_INSTALL_PREFIX}/${TAVLIO_${_dir}}")
  endif()
endforeach()
set(_program "${_BINDIR}/tavlio")
if(_program MATCHES "[\n\r]")
  message(FATAL_ERROR "The install prefix holds a line break, which a desktop entry's Exec cannot name: ${_program}")
endif()

# Bare when nothing in the path needs quoting. Else in double quotes, inside which \ " ` $ take a
# backslash (the Desktop Entry quoting), and then every backslash doubled (a key file's string
# escape, read before the quoting). A literal % is %% either way.
set(_exec "${_program}")
if(NOT _program MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
  foreach(_special "\\" "\"" "`" "$")
    string(REPLACE "${_special}" "\\${_special}" _exec "${_exec}")
  endforeach()
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  set(_exec "\"${_exec}\"")
endif()
string(REPLACE "%" "%%" _exec "${_exec}")

file(READ "${TAVLIO_DESKTOP_TEMPLATE}" _entry_text)
string(REPLACE "@TAVLIO_EXEC@" "${_exec}" _entry_text "${_entry_text}")
set(_entry "${_APPLICATIONS_DIR}/app.tavlio.Tavlio.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${_entry}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${_APPLICATIONS_DIR}")
file(WRITE "$ENV{DESTDIR}${_entry}" "${_entry_text}")
# Listed in install_manifest.txt like every installed file, so the uninstall removes it.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_entry}")
