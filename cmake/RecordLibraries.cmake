# Gives the layers beneath the service client, none of which links Qt: foundation, codec, the
# names of the resources that records hold, and the records with their codings. The application's
# build and the fuzz build (fuzz/) define them alike.
set(_src ${PROJECT_SOURCE_DIR}/src)
tavlio_library(tavlio_foundation ${_src}/Foundation PUBLIC_LINKS ICU::uc ICU::i18n)
tavlio_library(tavlio_codec ${_src}/Codec PUBLIC_LINKS tavlio_foundation simdjson::simdjson Boost::headers)
# The names of the catalogue's images and of the icon set's glyphs, as records hold them: a library
# of its own, beneath the records and without Qt, on which the drawing side builds.
tavlio_library(tavlio_resource_names ${_src}/Resources/Names PUBLIC_LINKS tavlio_codec)
tavlio_library(tavlio_models ${_src}/Models PUBLIC_LINKS tavlio_codec tavlio_resource_names)
tavlio_record_codings(tavlio_models ${_src}/Models)
# Every source of the records parses the codec with its JSON parser, the heaviest of its headers:
# parsed once for the library's batches and generated codings. A precompiled
# header pays only where three or more sources use it; the layers above include only the codec's
# declarations (Codec/Wire.hpp), and none of them compiles three batches.
target_precompile_headers(tavlio_models PRIVATE ${_src}/Codec/Codable.hpp)
include(${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake)
foreach(_samples Vocabulary:VocabPreviewSamples Content:ContentPreviewSamples Lessons:LessonPreviewSamples)
  string(REPLACE ":" ";" _samples ${_samples})
  list(GET _samples 0 _folder)
  list(GET _samples 1 _name)
  file(GLOB _previews CONFIGURE_DEPENDS ${_src}/Models/${_folder}/previews/*.json)
  tavlio_embed_files(tavlio_models NAME ${_name} FILES ${_previews})
endforeach()
