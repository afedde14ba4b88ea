# Interface texts: app/i18n/data/<locale>.json -> typed C++ (generated/app/i18n/strings*.g.*).
# Included from app/CMakeLists.txt in the tovra_app directory scope.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TOVRA_I18N_DIR ${CMAKE_CURRENT_SOURCE_DIR}/i18n)
set(TOVRA_I18N_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated/app/i18n)
file(GLOB TOVRA_I18N_DATA CONFIGURE_DEPENDS ${TOVRA_I18N_DIR}/data/*.json)

set(TOVRA_I18N_OUTPUTS ${TOVRA_I18N_OUT}/strings.g.h ${TOVRA_I18N_OUT}/strings.g.cc)
foreach(locale en de es fr it ja ko pt ru zh)
  list(APPEND TOVRA_I18N_OUTPUTS ${TOVRA_I18N_OUT}/strings_${locale}.g.cc)
endforeach()

add_custom_command(
  OUTPUT ${TOVRA_I18N_OUTPUTS}
  COMMAND ${Python3_EXECUTABLE} ${TOVRA_I18N_DIR}/gen/generate_strings.py
          --data ${TOVRA_I18N_DIR}/data --out ${TOVRA_I18N_OUT}
  DEPENDS ${TOVRA_I18N_DIR}/gen/generate_strings.py ${TOVRA_I18N_DATA}
  COMMENT "Generating interface texts"
  VERBATIM)

target_sources(tovra_app PRIVATE ${TOVRA_I18N_OUTPUTS})
