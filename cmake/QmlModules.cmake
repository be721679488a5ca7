# Gives tavlio_qml_module: one QML module per feature of the app shell, the folder's .qml files
# and the C++ view models beside them, as a static library with its static plugin (imported by
# the application with Q_IMPORT_QML_PLUGIN). URI Tavlio.App lives at qrc:/qt/qml/Tavlio/App. The
# module's batches take in the C++ that qmlcachegen writes for each .qml file and the type
# registrations: alone, each of those would parse the QML engine's headers again.
#
#   tavlio_qml_module(<name> <folder> URI <uri> PUBLIC_LINKS <items>...)
function(tavlio_qml_module name dir)
  cmake_parse_arguments(ARG "" "URI" "PUBLIC_LINKS" ${ARGN})
  file(GLOB _cpp CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
  file(GLOB _qml CONFIGURE_DEPENDS ${dir}/*.qml)
  foreach(_file IN LISTS _qml)
    get_filename_component(_alias ${_file} NAME)
    set_source_files_properties(${_file} PROPERTIES QT_RESOURCE_ALIAS ${_alias})
  endforeach()
  string(REPLACE "." "/" _path ${ARG_URI})
  qt_add_library(${name} STATIC)
  qt_add_qml_module(${name}
    URI ${ARG_URI}
    VERSION 1.0
    OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${_path}
    RESOURCE_PREFIX /qt/qml
    QML_FILES ${_qml}
    SOURCES ${_cpp})
  # The type registrations name the headers by file name alone.
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated PRIVATE ${dir})
  target_link_libraries(${name} PUBLIC tavlio_flags ${ARG_PUBLIC_LINKS})
  # Qt's tools (moc's type data, the type registrar, qmlcachegen, rcc) read only the module's own
  # files and, through the modules it links, their type data; see tavlio_generate_early.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _tavlio_qml_module_generated ${name})")
endfunction()

# Runs at the end of the folder, after Qt has added the module's last generated source; the
# modules it links were defined before it, so their early targets exist by now.
function(_tavlio_qml_module_generated name)
  get_target_property(_sources ${name} SOURCES)
  get_target_property(_links ${name} LINK_LIBRARIES)
  set(_generated "")
  foreach(_source IN LISTS _sources)
    get_source_file_property(_is_generated ${_source} GENERATED)
    if(_is_generated)
      list(APPEND _generated ${_source})
    endif()
  endforeach()
  set(_modules "")
  foreach(_link IN LISTS _links)
    if(TARGET ${_link}_generated)
      list(APPEND _modules ${_link}_generated)
    endif()
  endforeach()
  tavlio_generate_early(${name}_generated OUTPUTS ${_generated} ONLY ${_modules})
  # The modules that link this one are ordered after its type data through it.
  add_dependencies(${name} ${name}_generated)
endfunction()
